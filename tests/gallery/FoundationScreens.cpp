// The foundation's screens: login (both modes), splash, main window for the
// administrator and for a front-desk clerk, options dialog.
#include "gallery/Gallery.h"

#include "engine/Database.h"
#include "foundation/MainWindowSettings.h"
#include "foundation/SettingsFile.h"
#include "foundation/TOptionStore.h"
#include "foundation/TRibbonBar.h"
#include "foundation/TdmPublic.h"
#include "foundation/TfrmLogin.h"
#include "foundation/TfrmMain.h"
#include "foundation/TfrmOptionEdit.h"
#include "foundation/TfrmSplash.h"
#include "resources/StartingContent.h"
#include "resources/StringTable.h"

#include <QSet>
#include <QTabWidget>
#include <QTemporaryDir>

using namespace tyke;

namespace {

// Builds the sign-in, splash, main window and options screens on a studio held in memory. The
// factory signs in personnel 1 before it loads the options, and mainWindow then replaces the name
// and applies a set of rights. The administrator's and the clerk's windows differ only in person,
// allowed operations and chosen tab. Widgets that use the data module keep it alive with them.
std::shared_ptr<TdmPublic> studio()
{
    auto db = std::make_unique<Database>(Connection::openInMemory(mainDatabaseDefinition()), QStringLiteral("Tykeshot"));
    auto dm = std::make_shared<TdmPublic>(std::move(db), nullptr);
    dm->CurrentPersonnelID = 1;
    dm->CurrentPersonnelName = QStringLiteral("admin");
    dm->LoadOptions();
    return dm;
}

QWidget *login(bool changeMode)
{
    auto dm = studio();
    // The login gets a settings file in a fresh temporary folder, so the picture does not depend
    // on settings stored on the machine. The folder must last as long as the window.
    auto dir = std::make_shared<QTemporaryDir>();
    auto *w = new TfrmLogin(dm->main(), SettingsFile(dir->filePath(QStringLiteral("Tykeshot.dat"))));
    if (changeMode)
        w->setChangeMode(true);
    gallery::keepAlive(w, dm);
    gallery::keepAlive(w, dir);
    return w;
}

// Turns a set of operation numbers into the callbacks the ribbon asks. Table rights are granted
// for every table, so only the operations tell one person from another.
RibbonRights rightsOf(QSet<int> operations)
{
    RibbonRights r;
    r.useRight = true;
    // The set is captured by value because the callback outlives the argument.
    r.hasOperation = [operations](int op) { return operations.contains(op); };
    r.hasTableRight = [](const QString &, int) { return true; };
    return r;
}

QWidget *mainWindow(const QString &person, const RibbonRights &rights, const QString &tab)
{
    auto dm = studio();
    dm->CurrentPersonnelName = person;
    auto *w = new TfrmMain;
    w->setDataModule(dm.get());
    MainWindowSettings settings = MainWindowSettings::fromOptions(dm->options());
    // These two settings are forced on, whatever the loaded options say.
    settings.InspectSale = true;
    settings.CloseData = true;
    w->applySignIn(settings, rights);
    w->serverTimeTick();
    w->resize(1280, 760);
    // The tab is found by its caption from the string table, not by a fixed position. An empty
    // name, or a caption that is not on the ribbon, leaves the current tab as it is.
    if (!tab.isEmpty())
        for (int i = 0; i < w->ribbon()->tabs()->count(); ++i)
            if (w->ribbon()->tabs()->tabText(i) == Str(QStringLiteral("Ribbon/") + tab))
                w->ribbon()->tabs()->setCurrentIndex(i);
    gallery::keepAlive(w, dm);
    return w;
}

// Not a full range: 5, 16, 17 and 18 are left out. An operation missing here is refused even for
// the administrator's screens.
const QSet<int> kEverything{0,  1,  2,  3,  4,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 19, 20,
                            21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33};
// A front-desk clerk: orders, members, cash-in, SMS.
const QSet<int> kClerk{0, 1, 2, 3, 4, 6, 7, 9, 12};

} // namespace

GALLERY_SCREEN("foundation-login") { return login(false); }
GALLERY_SCREEN("foundation-login-change-password") { return login(true); }

// The splash needs neither database nor data module, so nothing has to be kept alive.
GALLERY_SCREEN("foundation-splash")
{
    auto *w = new TfrmSplash({});
    w->setHint(Str(QStringLiteral("Splash/Step2")));
    return w;
}

GALLERY_SCREEN("foundation-main-admin") { return mainWindow(QStringLiteral("admin"), rightsOf(kEverything), QString()); }
GALLERY_SCREEN("foundation-main-admin-analysis")
{
    return mainWindow(QStringLiteral("admin"), rightsOf(kEverything), QStringLiteral("TabAnalysis"));
}
GALLERY_SCREEN("foundation-main-admin-basic")
{
    return mainWindow(QStringLiteral("admin"), rightsOf(kEverything), QStringLiteral("TabBasic"));
}
GALLERY_SCREEN("foundation-main-admin-system")
{
    return mainWindow(QStringLiteral("admin"), rightsOf(kEverything), QStringLiteral("TabSystem"));
}
GALLERY_SCREEN("foundation-main-clerk") { return mainWindow(QStringLiteral("王芳"), rightsOf(kClerk), QString()); }
GALLERY_SCREEN("foundation-main-clerk-basic")
{
    // Same tab name as the administrator's screen above but with the clerk's smaller set, so the
    // two pictures show what the rights change.
    return mainWindow(QStringLiteral("王芳"), rightsOf(kClerk), QStringLiteral("TabBasic"));
}

GALLERY_SCREEN("foundation-options")
{
    // No settings file is passed here and no tab is chosen, unlike the database page's screens.
    auto dm = studio();
    auto *w = new TfrmOptionEdit(dm->options(), QStringLiteral("/home/studio/Documents/kelvo/Tykeshot/Backup/"));
    gallery::keepAlive(w, dm);
    return w;
}
