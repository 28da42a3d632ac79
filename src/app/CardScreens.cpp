/*
 * Connects card maintenance and the card reader to the ribbon. Reader readiness is held both by
 * the main window and by the framework context; it is copied across at sign-in and worked out
 * again from the settings after the set-up dialog closes.
 */
#include "app/CardScreens.h"

#include "foundation/MessageBoxes.h"
#include "foundation/SettingsFile.h"
#include "foundation/TfrmMain.h"
#include "framework/FrameworkContext.h"
#include "members/CardReader.h"
#include "members/TfrmCardEdit.h"
#include "members/TfrmVIPCardEdit.h"
#include "shell/TStudioSession.h"

namespace tyke {

void RegisterCardScreens(TStudioSession &studio)
{
    studio.setCardReaderTest([](int port) { return CardReaderPresent(port); });
    studio.onSignedIn([](TfrmMain &m, TdmPublic &) { FrameworkContext::current().cardReaderReady = m.cardReaderReady(); });
    TfrmMain &main = studio.mainWindow();
    main.setActionHandler(QStringLiteral("actVIPCard"), [&main] {
        FrameworkContext &ctx = FrameworkContext::current();
        if (!ctx.db)
            return;
        TfrmVIPCardEdit dlg(ctx, &main);
        RunModal(dlg);
    });
    // This dialog works from the settings file alone, so unlike actVIPCard it needs no open
    // database.
    main.setActionHandler(QStringLiteral("actNewCard"), [&main] {
        TfrmCardEdit dlg(SettingsFile::current(), &main);
        RunModal(dlg);
    });
    main.setActionHandler(QStringLiteral("actSetCard"), [&main] {
        TfrmCardEdit dlg(SettingsFile::current(), &main);
        RunModal(dlg);
        // The card buttons follow what the set-up found.
        const bool ready = cardReaderReadyFromSettings(SettingsFile::current());
        // Both copies must change together, or the ribbon and the framework's screens would
        // disagree.
        main.setCardReaderReady(ready);
        FrameworkContext::current().cardReaderReady = ready;
    });
}

} // namespace tyke
