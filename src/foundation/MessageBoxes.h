// Message boxes captioned with the application title; questions are Yes/No with
// No preselected. Tests replace the boxes with an interceptor.
#pragma once
#include <QString>
#include <functional>

class QDialog;
class QWidget;

namespace tyke {

enum class MessageKind { Information, Warning, Question };

struct MessageInterceptor {
    // Every message and question as it would be shown.
    std::function<void(MessageKind kind, const QString &text)> shown;
    // The answer to a question (Yes = true); No when unset.
    std::function<bool(const QString &text)> answer;
};

// Installs (or with nullptr removes) the interceptor; the caller keeps it alive.
void setMessageInterceptor(MessageInterceptor *interceptor);

QString applicationTitle();
// A second program of the maker captions its boxes with its own title (empty: this program's).
void setApplicationTitle(const QString &title);
void ShowInformation(QWidget *parent, const QString &text);
void ShowWarning(QWidget *parent, const QString &text);
bool AskYesNo(QWidget *parent, const QString &text);
// Runs a modal dialog (exec), or hands it to the runner tests install.
int RunModal(QDialog &dialog);
// Tests answer the dialogs of RunModal (the returned value is the dialog's result);
// an empty runner lets them run as usual.
void setModalRunner(std::function<int(QDialog &dialog)> runner);
// Yes/No/Cancel with No preselected; true only for Yes.
bool AskYesNoCancel(QWidget *parent, const QString &text);

} // namespace tyke
