// The options dialog's database page: a desk pointed at the studio's server,
// after a successful connection test.
#include "gallery/Gallery.h"

#include "foundation/DatabaseSettings.h"
#include "foundation/SettingsFile.h"
#include "foundation/TOptionStore.h"
#include "foundation/TdmPublic.h"
#include "foundation/TfrmOptionEdit.h"
#include "resources/StartingContent.h"
#include "resources/StringTable.h"
#include "engine/Database.h"

#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>

using namespace tyke;

namespace {

// Builds the options dialog on an in-memory database and opens its database page, with or without
// a configured server. For the server case, settings are written to a file in a temporary folder
// before the dialog receives that file, and the labels are then set by hand, so no server is
// contacted. The data module and the folder must both outlive the dialog.
std::shared_ptr<TdmPublic> optionsStudio()
{
    auto conn = Connection::openInMemory(mainDatabaseDefinition());
    auto dm = std::make_shared<TdmPublic>(std::make_unique<Database>(std::move(conn), QStringLiteral("Tykeshot")), nullptr);
    dm->options().Load(1);
    return dm;
}

QWidget *databasePage(bool server)
{
    auto dm = optionsStudio();
    // QTemporaryDir deletes its folder when destroyed, so it is held by a shared pointer that can
    // be tied to the dialog below.
    auto dir = std::make_shared<QTemporaryDir>();
    const SettingsFile settings(dir->filePath(QStringLiteral("Tykeshot.dat")));
    // Without a server nothing is written, and the dialog gets a path in a fresh folder where no
    // file exists.
    if (server) {
        DatabaseSettings s;
        s.engine = DatabaseSettings::Engine::Postgres;
        s.server.host = QStringLiteral("192.168.1.10");
        s.server.port = 5432;
        s.server.database = QStringLiteral("tykeshot");
        s.server.user = QStringLiteral("qiantai");
        s.write(settings);
    }
    auto *w = new TfrmOptionEdit(dm->options(), QStringLiteral("/home/studio/Documents/kelvo/Tykeshot/Backup/"), nullptr,
                                 settings);
    // Tabs count from 0, so this is the second page.
    w->tabs()->setCurrentIndex(1);
    if (server) {
        // What a successful test leaves on the page.
        w->lblTestResult()->setText(Str(QStringLiteral("Database/TestOkStudio")).arg(w->databaseSettings().serverLabel()));
        w->lblTestResult()->setStyleSheet(QStringLiteral("color: #1b7a2f;"));
        // The user is changed only after the result label has been composed from the page's
        // settings.
        w->edtUser()->setText(QStringLiteral("xuanpian"));   // an edit not yet saved shows the restart note
    }
    gallery::keepAlive(w, dm);
    gallery::keepAlive(w, dir);
    return w;
}

} // namespace

GALLERY_SCREEN("foundation-options-database-server") { return databasePage(true); }
GALLERY_SCREEN("foundation-options-database-local") { return databasePage(false); }
