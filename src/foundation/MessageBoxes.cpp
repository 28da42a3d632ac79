/*
 * Shows messages and questions under one title, or diverts them to an installed interceptor
 * without opening a box. Dialogs passed to RunModal() have a separate hook, so replacing the boxes
 * leaves them alone and the other way round. The hooks and the title are globals without locking:
 * set them from the thread that shows the boxes.
 */
#include "foundation/MessageBoxes.h"

#include "resources/StringTable.h"

#include <QDialog>
#include <QMessageBox>
#include <QPushButton>

namespace tyke {
namespace {
// Not owned; it must be removed with nullptr before the object it points to goes away.
MessageInterceptor *g_interceptor = nullptr;
std::function<int(QDialog &)> g_modal;

// The texts break lines with "\r" as the Windows boxes did; Qt breaks at "\n".
QString displayed(const QString &text)
{
    QString t = text;
    // The pair is replaced first: "a\r\nb" becomes "a\nb", whereas turning single "\r" first would
    // leave two line breaks.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}
} // namespace

void setMessageInterceptor(MessageInterceptor *interceptor) { g_interceptor = interceptor; }

namespace {
QString &titleOverride()
{
    static QString title;
    return title;
}
} // namespace

void setApplicationTitle(const QString &title) { titleOverride() = title; }

// Looked up on every call, so a title set later applies from the next box on. Setting an empty one
// brings back the text from the string table.
QString applicationTitle() { return titleOverride().isEmpty() ? Str(QStringLiteral("AppTitle")) : titleOverride(); }

void ShowInformation(QWidget *parent, const QString &text)
{
    // The interceptor gets the text as passed in, with any "\r" still there, because displayed()
    // is applied only to real boxes. An installed interceptor without a shown function silences
    // the message.
    if (g_interceptor) {
        if (g_interceptor->shown)
            g_interceptor->shown(MessageKind::Information, text);
        return;
    }
    QMessageBox box(QMessageBox::Information, applicationTitle(), displayed(text), QMessageBox::Ok, parent);
    // The caption is set by hand so that it does not depend on a Qt translation being loaded.
    box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    box.exec();
}

void ShowWarning(QWidget *parent, const QString &text)
{
    if (g_interceptor) {
        if (g_interceptor->shown)
            g_interceptor->shown(MessageKind::Warning, text);
        return;
    }
    QMessageBox box(QMessageBox::Warning, applicationTitle(), displayed(text), QMessageBox::Ok, parent);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    box.exec();
}

bool AskYesNo(QWidget *parent, const QString &text)
{
    if (g_interceptor) {
        if (g_interceptor->shown)
            g_interceptor->shown(MessageKind::Question, text);
        // Without an answer function the result is No, the same as the preselected button.
        return g_interceptor->answer ? g_interceptor->answer(text) : false;
    }
    QMessageBox box(QMessageBox::Question, applicationTitle(), displayed(text), QMessageBox::Yes | QMessageBox::No, parent);
    box.setDefaultButton(QMessageBox::No);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("是(&Y)"));
    box.button(QMessageBox::No)->setText(QStringLiteral("否(&N)"));
    // Only an explicit Yes gives true; dismissing the box with Esc counts as No.
    return box.exec() == QMessageBox::Yes;
}

int RunModal(QDialog &dialog)
{
    // An empty std::function tests as false, so clearing the runner brings exec() back.
    if (g_modal)
        return g_modal(dialog);
    return dialog.exec();
}

void setModalRunner(std::function<int(QDialog &dialog)> runner) { g_modal = std::move(runner); }

// No and Cancel both return false, so a caller that must tell them apart cannot use this. The
// interceptor sees the same Question kind as from AskYesNo().
bool AskYesNoCancel(QWidget *parent, const QString &text)
{
    if (g_interceptor) {
        if (g_interceptor->shown)
            g_interceptor->shown(MessageKind::Question, text);
        return g_interceptor->answer ? g_interceptor->answer(text) : false;
    }
    QMessageBox box(QMessageBox::Question, applicationTitle(), displayed(text),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parent);
    box.setDefaultButton(QMessageBox::No);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("是(&Y)"));
    box.button(QMessageBox::No)->setText(QStringLiteral("否(&N)"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("取消"));
    return box.exec() == QMessageBox::Yes;
}

} // namespace tyke
