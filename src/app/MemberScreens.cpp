#include "app/MemberScreens.h"

#include "foundation/AppFolders.h"
#include "foundation/MessageBoxes.h"
#include "foundation/TdmPublic.h"
#include "foundation/TfrmMain.h"
#include "shell/TStudioSession.h"
#include "framework/FrameworkContext.h"
#include "framework/PageHost.h"
#include "catalogue/TCatalogue.h"
#include "members/LedgerGridDelete.h"
#include "members/TfrmMemberEdit.h"
#include "members/TfrmMemberList.h"
#include "members/TfrmVIPTypeEdit.h"

#include <QVBoxLayout>
#include <memory>

namespace tyke {

namespace {

// The framework context of the sign-in; parts another module already set are kept.
void fillContext(TStudioSession &studio, TfrmMain &main, TdmPublic &dm)
{
    static std::unique_ptr<MainWindowPageHost> host;
    static TfrmMain *hostWindow = nullptr;
    FrameworkContext &ctx = FrameworkContext::current();
    ctx.db = &dm.main();
    ctx.catalogue = studio.catalogue();
    ctx.rights = studio.rights();
    ctx.options = &dm.options();
    // Our own host follows the main window (a new one after the session was made anew).
    if (!ctx.pages || (host && ctx.pages == host.get() && hostWindow != &main)) {
        host = std::make_unique<MainWindowPageHost>(main);
        hostWindow = &main;
        ctx.pages = host.get();
    }
    ctx.personnelId = dm.CurrentPersonnelID;
    if (ctx.userDataDir.isEmpty())
        ctx.userDataDir = appFolders().UserDataDir;
    if (ctx.cacheDir.isEmpty())
        ctx.cacheDir = appFolders().CacheDir;
    // Deleting from a list reverses the ledger and removes what hangs on the record.
    ctx.deleteRecord = ledgerDeleteAction(dm.main());
}

void fillPage(QWidget *page, QWidget *content)
{
    auto *lay = page->layout() ? page->layout() : new QVBoxLayout(page);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(content);
    content->show();
}

} // namespace

void RegisterMemberScreens(TStudioSession &studio)
{
    // Every list of U_Member opens the member editor.
    TfrmMemberEdit::Register();
    TfrmMain &main = studio.mainWindow();
    studio.onSignedIn([&studio](TfrmMain &m, TdmPublic &dm) { fillContext(studio, m, dm); });
    studio.onSigningOut([] { FrameworkContext::current().deleteRecord = nullptr; });

    main.setActionHandler(QStringLiteral("actMemberList"), [&main] {
        FrameworkContext &ctx = FrameworkContext::current();
        if (!ctx.db)
            return;
        const QString caption = ctx.catalogue ? ctx.catalogue->TableDisplayName(QStringLiteral("U_Member")) : QString();
        QWidget *page = main.OpenPage(caption.isEmpty() ? main.action(QStringLiteral("actMemberList"))->text() : caption,
                                      TfrmMain::TableImageIndex(QStringLiteral("U_Member")));
        if (!page)
            return;
        fillPage(page, new TfrmMemberList(ctx, page));
    });
    main.setActionHandler(QStringLiteral("actNewMember"), [&main] {
        FrameworkContext &ctx = FrameworkContext::current();
        if (!ctx.db)
            return;
        const QString caption = main.OperationCaption(QStringLiteral("U_Member"), 1);
        QWidget *page = main.OpenPage(caption, TfrmMain::TableImageIndex(QStringLiteral("U_Member")));
        if (!page)
            return;
        auto *editor = new TfrmMemberEdit(ctx, page);
        editor->setWindowTitle(caption);
        editor->setHostPage(page);
        main.setPageBusy(page, true);
        // The record starts before the editor is shown: showing an editor without
        // its data set is the "unexpected error" case.
        editor->open(EditMode::Add, 0, {QStringLiteral("0"), QStringLiteral("0")});
        fillPage(page, editor);
    });
    main.setActionHandler(QStringLiteral("actVIPType"), [&main] {
        FrameworkContext &ctx = FrameworkContext::current();
        if (!ctx.db)
            return;
        TfrmVIPTypeEdit editor(*ctx.db, ctx.option(QStringLiteral("UseCreditedPoint")) == QLatin1String("True"), &main);
        editor.start(TfrmVIPTypeEdit::Browse, 0);
        RunModal(editor);
    });
}

} // namespace tyke
