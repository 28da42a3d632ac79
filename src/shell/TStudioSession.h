// The program's sign-in with everything above the foundation: the person's
// rights and the catalogue are loaded in the splash and asked by the ribbon.
// Screens of other subsystems reach the session objects through current().
#pragma once
#include "foundation/TApplicationSession.h"

#include <functional>
#include <memory>
#include <vector>

namespace tyke {

class TCatalogue;
class TRightControl;
class TdmPublic;
class TfrmMain;

class TStudioSession {
public:
    TStudioSession();
    ~TStudioSession();
    TStudioSession(const TStudioSession &) = delete;
    TStudioSession &operator=(const TStudioSession &) = delete;

    // The session of this process while one exists.
    static TStudioSession *current();

    TApplicationSession &session() { return *m_session; }
    TfrmMain &mainWindow() { return m_session->mainWindow(); }
    TdmPublic *dataModule() { return m_session->dataModule(); }
    // Valid from the splash of a sign-in to the next sign-out; null outside.
    TRightControl *rights() { return m_rights.get(); }
    TCatalogue *catalogue() { return m_catalogue.get(); }

    // Data modules of other subsystems (the SMS module) live from sign-in to sign-out.
    void onSignedIn(std::function<void(TfrmMain &, TdmPublic &)> fn) { m_signedIn.push_back(std::move(fn)); }
    void onSigningOut(std::function<void()> fn) { m_signingOut.push_back(std::move(fn)); }
    // Whether an IC card reader answers on a port (the card screens provide it).
    void setCardReaderTest(std::function<bool(int port)> fn) { m_cardReaderTest = std::move(fn); }

    // Reads the field catalogue again (after the table customisation reported a change).
    bool reloadFieldCatalogue();

private:
    SignInHooks hooks();

    std::unique_ptr<TApplicationSession> m_session;
    std::unique_ptr<TCatalogue> m_catalogue;
    std::unique_ptr<TRightControl> m_rights;
    std::vector<std::function<void(TfrmMain &, TdmPublic &)>> m_signedIn;
    std::vector<std::function<void()>> m_signingOut;
    std::function<bool(int port)> m_cardReaderTest;
};

} // namespace tyke
