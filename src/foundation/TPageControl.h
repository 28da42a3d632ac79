// The main window's pages: one tab per opened list or editor, a page limit,
// single or multiple pages per caption, and busy pages that cannot be left.
#pragma once
#include <QIcon>
#include <QTabWidget>
#include <functional>

namespace tyke {

class TPageControl : public QTabWidget {
    Q_OBJECT
public:
    explicit TPageControl(QWidget *parent = nullptr);

    void setMaxPageCount(int n) { m_maxPageCount = n; }
    int maxPageCount() const { return m_maxPageCount; }
    void setMultiPage(bool on) { m_multiPage = on; }
    bool multiPage() const { return m_multiPage; }
    // How refusals are told to the user (page limit, busy page).
    void setMessageSink(std::function<void(const QString &)> sink) { m_sink = std::move(sink); }

    // A new active page, or null: at the page limit (after the message), or when
    // an equal caption is already open and pages are single (that page is activated).
    QWidget *OpenPage(const QString &caption, const QIcon &icon);
    // Frees the page with every form on it.
    void ClosePage(QWidget *page);
    void CloseAllPages();

    void setPageBusy(QWidget *page, bool busy);
    bool pageBusy(QWidget *page) const;
    // Activates another page unless the active one is busy (then tells the user why not).
    bool activatePage(int index);
    void activatePrior() { activatePage(currentIndex() - 1); }
    void activateNext() { activatePage(currentIndex() + 1); }

    void setTabStripHidden(bool hidden);

signals:
    void pagesChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void onCurrentChanged(int index);
    void tell(const QString &text) { if (m_sink) m_sink(text); }

    int m_maxPageCount = 20;
    bool m_multiPage = false;
    QWidget *m_current = nullptr;
    bool m_reverting = false;
    std::function<void(const QString &)> m_sink;
};

} // namespace tyke
