// Where list pages and record editors open their pages: the main window in the
// program, a bare page control in tests and the gallery.
#pragma once
#include <QString>

class QWidget;

namespace tyke {

class TfrmMain;
class TPageControl;
class TCatalogue;

class PageHost {
public:
    virtual ~PageHost() = default;
    virtual QWidget *OpenPage(const QString &caption, int imageIndex) = 0;
    virtual void ClosePage(QWidget *page) = 0;
    virtual void setPageBusy(QWidget *page, bool busy) = 0;
    // Editors show their own caption group while the page tabs are hidden.
    virtual bool pageTabsVisible() const { return true; }
    virtual QString OperationCaption(const QString &table, int operation) const = 0;
    virtual int TableImageIndex(const QString &table) const;
};

// The program's main window.
class MainWindowPageHost : public PageHost {
public:
    explicit MainWindowPageHost(TfrmMain &main) : m_main(main) {}
    QWidget *OpenPage(const QString &caption, int imageIndex) override;
    void ClosePage(QWidget *page) override;
    void setPageBusy(QWidget *page, bool busy) override;
    bool pageTabsVisible() const override;
    QString OperationCaption(const QString &table, int operation) const override;

private:
    TfrmMain &m_main;
};

// A page control of its own, captions from the catalogue.
class PageControlHost : public PageHost {
public:
    PageControlHost(TPageControl &pages, const TCatalogue *catalogue) : m_pages(pages), m_catalogue(catalogue) {}
    QWidget *OpenPage(const QString &caption, int imageIndex) override;
    void ClosePage(QWidget *page) override;
    void setPageBusy(QWidget *page, bool busy) override;
    QString OperationCaption(const QString &table, int operation) const override;

private:
    TPageControl &m_pages;
    const TCatalogue *m_catalogue;
};

} // namespace tyke
