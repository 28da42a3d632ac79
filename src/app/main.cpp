// Tykeshot: the studio's front-desk program.
#include "app/Screens.h"
#include "foundation/AppFolders.h"
#include "foundation/BrandArt.h"
#include "foundation/MessageBoxes.h"
#include "foundation/ProductRegistry.h"
#include "foundation/SettingsFile.h"
#include "foundation/StoredTextCipher.h"
#include "foundation/TSingleInstance.h"
#include "foundation/TfrmMain.h"
#include "shell/TStudioSession.h"

#include <QApplication>
#include <QFont>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    app.setOrganizationName(QStringLiteral("kelvo"));
    app.setApplicationName(QStringLiteral("Tykeshot"));
    app.setApplicationDisplayName(tyke::applicationTitle());
    // Sign-in hides and shows windows; the program ends only when it says so.
    app.setQuitOnLastWindowClosed(false);
    // The default font is replaced only when a family was found; otherwise Qt's own choice stays.
    if (const QString cjk = tyke::BrandArt::cjkFamily(); !cjk.isEmpty()) {
        QFont font(cjk);
        font.setPointSize(10);
        app.setFont(font);
    }

    // One program per workstation: a second start brings the first forward and ends.
    tyke::TSingleInstance instance;
    // Leaves before folders are created or program values written, so a second start changes
    // nothing of the running program's set-up.
    if (instance.activateRunning())
        return 0;
    instance.listen();

    tyke::AppFolders &folders = tyke::appFolders();
    // Assigned through the reference, so other callers of appFolders() see the computed paths.
    folders = tyke::AppFolders::compute(QCoreApplication::applicationDirPath(), tyke::AppFolders::documentsLocation());
    folders.createFolders();
    tyke::setCipherKeyText(tyke::SettingsFile::current().cipherKeyText());
    tyke::ProductRegistry::writeProgramValues(folders.AppPath, tyke::applicationTitle());
    app.setWindowIcon(tyke::BrandArt::windowIcon());

    tyke::TStudioSession studio;
    // Screens register their sign-in callbacks here, so this must come before the session starts.
    tyke::plugInScreens(studio);
    tyke::TfrmMain &main = studio.mainWindow();
    QObject::connect(&instance, &tyke::TSingleInstance::activateRequested, &main, [&main] {
        // Raising alone does not restore a minimised window.
        if (main.isMinimized())
            main.showNormal();
        main.raise();
        main.activateWindow();
    });
    // Queued, so the window finishes its close handling before the application is told to quit.
    QObject::connect(&main, &tyke::TfrmMain::closed, &app, &QApplication::quit, Qt::QueuedConnection);
    QObject::connect(&studio.session(), &tyke::TApplicationSession::ended, &app, &QApplication::quit,
                     Qt::QueuedConnection);

    // A sign-in that does not go through ends the program without entering the event loop.
    if (!studio.session().start())
        return 0;
    return app.exec();
}
