/*
 * Ties the administration actions of the main window to the screens they start. Registration
 * itself shows nothing: each handler looks up the context or data module when its action fires,
 * and returns quietly if there is none. Two screens open as pages in the window, the others run as
 * modal dialogs. The handlers keep references to the studio and its window, so both must outlive
 * them.
 */
#include "app/AdminScreens.h"

#include "admin/TfrmBackup.h"
#include "admin/TfrmCompanyEdit.h"
#include "admin/TfrmDepartmentPersonnel.h"
#include "admin/TfrmPersonnelEdit.h"
#include "admin/TfrmRight.h"
#include "admin/TfrmUpkeep.h"
#include "foundation/AppFolders.h"
#include "foundation/MessageBoxes.h"
#include "foundation/RibbonLayout.h"
#include "foundation/ServerUpkeep.h"
#include "foundation/TdmPublic.h"
#include "foundation/TfrmMain.h"
#include "framework/FrameworkContext.h"
#include "shell/TStudioSession.h"

#include <QAction>

namespace tyke {

void RegisterAdminScreens(TStudioSession &studio)
{
    // Every list of U_Personnel opens the staff editor.
    TfrmPersonnelEdit::Register();
    TfrmMain &main = studio.mainWindow();

    // The page is opened first because make passes it to the screen's constructor; when OpenPage
    // gives null, no screen is built.
    auto openPage = [&main](const char *action, auto make) {
        FrameworkContext &ctx = FrameworkContext::current();
        if (!ctx.db)
            return;
        const QString name = QLatin1String(action);
        QWidget *page = main.OpenPage(main.action(name)->text(), RibbonLayout::imageIndex(name));
        if (page)
            main.showInPage(page, make(ctx, page));
    };
    // openPage is captured by value, since the local lambda is gone once registration returns.
    main.setActionHandler(QStringLiteral("actDepartmentPersonnel"), [openPage] {
        openPage("actDepartmentPersonnel",
                 [](FrameworkContext &ctx, QWidget *page) { return new TfrmDepartmentPersonnel(ctx, page); });
    });
    main.setActionHandler(QStringLiteral("actRight"), [openPage] {
        openPage("actRight", [](FrameworkContext &ctx, QWidget *page) { return new TfrmRight(ctx, page); });
    });
    main.setActionHandler(QStringLiteral("actCompany"), [&main] {
        FrameworkContext &ctx = FrameworkContext::current();
        if (!ctx.db)
            return;
        TfrmCompanyEdit editor(ctx, &main);
        // A failed load ends the handler without showing the editor.
        if (editor.load())
            RunModal(editor);
    });
    // The null test must stay first: || stops there, so the refusal check gets a data module that
    // exists.
    main.setActionHandler(QStringLiteral("actBackup"), [&main] {
        if (!main.dataModule() || refuseFileUpkeepOnServer(main.dataModule(), &main))
            return;
        TfrmBackup dialog(TfrmBackup::Mode::Backup, appFolders().mainDatabaseFile(), {appFolders().smsDatabaseFile()},
                          appFolders().UserDataDir, &main);
        RunModal(dialog);
    });
    main.setActionHandler(QStringLiteral("actRestore"), [&main] {
        if (!main.dataModule() || refuseFileUpkeepOnServer(main.dataModule(), &main))
            return;
        TfrmBackup dialog(TfrmBackup::Mode::Restore, appFolders().mainDatabaseFile(), {appFolders().smsDatabaseFile()},
                          appFolders().UserDataDir, &main);
        // The path is read only after acceptance; a cancelled dialog requests nothing.
        if (RunModal(dialog) == QDialog::Accepted)
            main.RequestRestore(dialog.path());
    });
    main.setActionHandler(QStringLiteral("actUpkeep"), [&main, &studio] {
        if (!main.dataModule() || refuseFileUpkeepOnServer(main.dataModule(), &main))
            return;
        // Declared outside the block so the job outlives the dialog, which is destroyed before the
        // swap starts.
        std::unique_ptr<DatabaseCompaction> job;
        {
            TfrmUpkeep dialog(appFolders().mainDatabaseFile(), &main);
            if (RunModal(dialog) != QDialog::Accepted)
                return;
            job = dialog.takeCompaction();
        }
        if (!job)
            return;
        const DatabaseCompaction::Failure result = studio.session().SwapInCompaction(*job);
        // Success and failure are both reported here; a hidden main window is not used as the
        // message's parent.
        ShowInformation(main.isVisible() ? &main : nullptr,
                        TfrmUpkeep::compactionText(result, job->sizeBefore(), job->sizeAfter()));
    });
}

} // namespace tyke
