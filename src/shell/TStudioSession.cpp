/*
 * Builds the rights and the catalogue during sign-in and answers the shell's questions from them
 * through a set of callbacks. The callbacks capture this and look at the members when they run, so
 * their answers follow the current sign-in. The rights object holds a reference to the catalogue,
 * so it is created after it and released before it. Signing out runs the registered functions
 * first and then drops both objects.
 */
#include "shell/TStudioSession.h"

#include "foundation/TdmPublic.h"
#include "foundation/TfrmMain.h"
#include "catalogue/TCatalogue.h"
#include "rights/SignInRights.h"
#include "rights/TRightControl.h"

namespace tyke {
namespace {
TStudioSession *g_current = nullptr;
}

TStudioSession::TStudioSession()
{
    m_session = std::make_unique<TApplicationSession>(hooks());
    g_current = this;
    // The main window is the context object, so the connection ends with it; a switch made while
    // there are no rights or no data module is ignored.
    QObject::connect(&m_session->mainWindow(), &TfrmMain::rightsSwitched, &m_session->mainWindow(), [this](bool useRight) {
        if (m_rights && dataModule())
            m_rights->LoadRights(dataModule()->CurrentPersonnelID, useRight);
    });
}

TStudioSession::~TStudioSession()
{
    // The explicit reset matters: m_session is declared first and would otherwise be destroyed
    // last, after the members its hooks use.
    m_session.reset(); // signs out while the rights still exist
    m_rights.reset();
    m_catalogue.reset();
    if (g_current == this)
        g_current = nullptr;
}

TStudioSession *TStudioSession::current() { return g_current; }

bool TStudioSession::reloadFieldCatalogue() { return m_catalogue && m_catalogue->LoadFieldCatalogue(); }

SignInHooks TStudioSession::hooks()
{
    SignInHooks h;
    h.loadRightsAndCatalogue = [this](TdmPublic &dm, bool useRight, const TfrmSplash::Hint &setHint) {
        // The old rights go first because they refer to the catalogue that the next line replaces.
        m_rights.reset();
        m_catalogue = std::make_unique<TCatalogue>(dm.main());
        m_rights = std::make_unique<TRightControl>(dm.main(), *m_catalogue);
        const SignInLoadResult r = LoadRightsAndCatalogue(*m_rights, *m_catalogue, dm.CurrentPersonnelID,
                                                          dm.CurrentPersonnelName, useRight, setHint);
        dm.CurrentDepartmentID = m_rights->departmentId();
        dm.CurrentDepartmentName = m_rights->departmentName();
        switch (r) {
        case SignInLoadResult::Loaded: return TfrmSplash::StepResult::Ok;
        case SignInLoadResult::NoVisibleTable: return TfrmSplash::StepResult::Explained;
        case SignInLoadResult::Failed: break;
        }
        return TfrmSplash::StepResult::Failed;
    };
    h.ribbonRights = [this](bool useRight) {
        RibbonRights r;
        r.useRight = useRight;
        // Tests m_rights on each call, so a copy of this function kept past sign-out answers
        // false.
        r.hasOperation = [this](int op) { return m_rights && m_rights->HasOperation(op); };
        r.hasTableRight = [this](const QString &table, int kind) {
            return m_rights && m_rights->HasTableRight(table, static_cast<TableRight>(kind));
        };
        return r;
    };
    h.decorateMainWindow = [this](TfrmMain &main) {
        if (!m_catalogue)
            return;
        main.setActionCaption(QStringLiteral("actProductType"),
                              m_catalogue->FieldDisplayName(QStringLiteral("U_Product"), QStringLiteral("Type")));
        main.setActionCaption(QStringLiteral("actVIPType"),
                              m_catalogue->FieldDisplayName(QStringLiteral("U_Member"), QStringLiteral("VIPType")));
        main.setTableDisplayNames([this](const QString &table) {
            return m_catalogue ? m_catalogue->TableDisplayName(table) : QString();
        });
    };
    h.testCardReader = [this](int port) { return m_cardReaderTest && m_cardReaderTest(port); };
    h.signedIn = [this](TfrmMain &main, TdmPublic &dm) {
        for (auto &fn : m_signedIn)
            fn(main, dm);
    };
    h.signingOut = [this] {
        // The last registered runs first, so a module can still rely on those registered before
        // it.
        for (auto it = m_signingOut.rbegin(); it != m_signingOut.rend(); ++it)
            (*it)();
        m_rights.reset();
        m_catalogue.reset();
    };
    return h;
}

} // namespace tyke
