// The phrase check list beside a memo: checking a phrase adds it as a line,
// unchecking removes its last occurrence; the memo's text goes to the record.
#pragma once
#include <QString>
#include <QWidget>
#include <functional>

class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;

namespace tyke {

class FrameworkContext;

class TframeCheckMemo : public QWidget {
    Q_OBJECT
public:
    explicit TframeCheckMemo(FrameworkContext &context, QWidget *parent = nullptr);

    void LoadPhrases(const QString &key, const QString &caption);
    // Where the memo's whole text is written after every check or uncheck.
    void setWriter(std::function<void(const QString &text)> writer) { m_writer = std::move(writer); }

    // Text with line appended as a new last line / with its last equal line removed.
    static QString withLineAdded(const QString &text, const QString &line);
    static QString withLastLineRemoved(const QString &text, const QString &line);

    QListWidget *lstPhrases = nullptr;
    QPushButton *btnMaintain = nullptr;
    QPlainTextEdit *memo = nullptr;

private:
    void onItemChanged(QListWidgetItem *item);

    FrameworkContext &m_ctx;
    QString m_key;
    QString m_caption;
    bool m_loading = false;
    std::function<void(const QString &)> m_writer;
};

} // namespace tyke
