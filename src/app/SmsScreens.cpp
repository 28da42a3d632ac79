/*
 * Keeps one SMS data module from sign-in to sign-out and opens the screens that use it. The module
 * and a weak pointer to the workbench sit in one shared session object. The reminder page receives
 * a callback that leads back to the SMS editor, so it can send texts without knowing that module.
 */
#include "app/SmsScreens.h"

#include "foundation/MessageBoxes.h"
#include "foundation/TdmPublic.h"
#include "foundation/TfrmMain.h"
#include "framework/FrameworkContext.h"
#include "reminders/TfrmRemandToday.h"
#include "resources/StringTable.h"
#include "shell/TStudioSession.h"
#include "sms/TdmSMS.h"
#include "sms/TfrmSMS.h"
#include "sms/TfrmSMSEdit.h"

#include <QAction>
#include <QPointer>
#include <QVBoxLayout>
#include <memory>

namespace tyke {

namespace {

// From sign-in to sign-out.
struct SmsSession {
    std::unique_ptr<TdmSMS> dm;
    // Clears itself when the workbench is destroyed, so a closed window never leaves a dangling
    // pointer.
    QPointer<TfrmSMS> workbench;
};

SmsSession &session()
{
    static SmsSession s;
    return s;
}

void compose(TfrmMain &main, const QString &caption, const QString &numbers)
{
    SmsSession &s = session();
    // Signed out: there is no module to compose with.
    if (!s.dm)
        return;
    if (!s.dm->isConnected()) {
        ShowInformation(&main, Str(QStringLiteral("SmsForm/StoreMissing")));
        return;
    }
    SmsEditRequest r;
    r.caption = caption;
    r.recipients = numbers;
    r.hideSave = true;
    TfrmSMSEdit editor(*s.dm, &FrameworkContext::current(), &main);
    editor.open(r);
    editor.exec();
}

} // namespace

void RegisterSmsScreens(TStudioSession &studio)
{
    TfrmMain &main = studio.mainWindow();
    studio.onSignedIn([](TfrmMain &, TdmPublic &dm) {
        SmsSession &s = session();
        s.dm = std::make_unique<TdmSMS>(dm.sms(), &dm.main(), dm.CurrentPersonnelID);
        // Without its database the module stays inert and the workbench says so.
        s.dm->ConnectStore();
    });
    studio.onSigningOut([] {
        SmsSession &s = session();
        // The workbench holds a reference to the data module and must go first. Deleting a null
        // pointer is harmless, so no check is needed.
        delete s.workbench.data();
        s.dm.reset();
    });

    main.setActionHandler(QStringLiteral("actSMS"), [&main] {
        SmsSession &s = session();
        if (!s.dm)
            return;
        // Only one workbench exists at a time; a second click brings the open one forward. Closing
        // deletes it, and the next click builds a new one.
        if (!s.workbench) {
            s.workbench = new TfrmSMS(*s.dm, FrameworkContext::current(), &main);
            s.workbench->setAttribute(Qt::WA_DeleteOnClose);
        }
        s.workbench->show();
        s.workbench->raise();
        s.workbench->activateWindow();
    });

    main.setActionHandler(QStringLiteral("actRemindToday"), [&main] {
        FrameworkContext &ctx = FrameworkContext::current();
        if (!ctx.db)
            return;
        QWidget *page = main.OpenPage(main.action(QStringLiteral("actRemindToday"))->text(),
                                      RibbonLayout::imageIndex(QStringLiteral("actRemindToday")));
        if (!page)
            return;
        auto *form = new TfrmRemandToday(ctx, page);
        // Set before the tree is built, so the form is fully wired when its entries appear.
        form->composeSms = [&main](const QString &caption, const QString &numbers) { compose(main, caption, numbers); };
        main.showInPage(page, form);
        form->BuildTree();
    });
}

} // namespace tyke
