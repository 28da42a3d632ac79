// From the open database to the shown main window and back: connecting (with
// the retry question), the sign-in sequence, change of user and restore.
#pragma once
#include "engine/DatabaseCompaction.h"
#include "foundation/RibbonLayout.h"
#include "foundation/TfrmSplash.h"

#include <QObject>
#include <functional>
#include <memory>

class QDialog;

namespace tyke {

class TdmPublic;
class TfrmMain;

// What the subsystems above the foundation add to a sign-in.
struct SignInHooks {
    // Steps "正在初始登录人员信息..." to "正在读取字段信息...": the person's department
    // and rights, then the catalogue. Unset: only the department is read.
    std::function<TfrmSplash::StepResult(TdmPublic &dm, bool useRight, const TfrmSplash::Hint &setHint)>
        loadRightsAndCatalogue;
    // The rights the ribbon asks. Unset: nobody holds an operation.
    std::function<RibbonRights(bool useRight)> ribbonRights;
    // Captions from the catalogue and other decorations of the main window.
    std::function<void(TfrmMain &main)> decorateMainWindow;
    // Whether a card reader answers on the port.
    std::function<bool(int port)> testCardReader;
    // After the splash (modules of other subsystems) and before they must go.
    std::function<void(TfrmMain &main, TdmPublic &dm)> signedIn;
    std::function<void()> signingOut;
};

class TApplicationSession : public QObject {
    Q_OBJECT
public:
    explicit TApplicationSession(SignInHooks hooks, QObject *parent = nullptr);
    ~TApplicationSession() override;

    TfrmMain &mainWindow() { return *m_main; }
    TdmPublic *dataModule() { return m_dm.get(); }

    // Creates the data module and connects, asking to retry while it fails;
    // false when the user gave up.
    bool connectDatabase();
    // Login, splash, main window shown. False when the login or the splash was cancelled.
    bool SignIn();
    // Program start: connect, then sign in.
    bool start();

    // Modal dialogs run through this (tests answer them without an event loop of their own).
    void setDialogRunner(std::function<int(QDialog &dialog)> runner) { m_runDialog = std::move(runner); }
    // The file the data module opens (AppFolders by default).
    void setDatabaseFiles(const QString &mainFile, const QString &smsFile);
    // The settings file naming where the studio is ([Database]; SettingsFile::current() by default).
    void setSettingsFile(const QString &path) { m_settingsFile = path; }

    // Closes every page and connection, runs whileClosed (which may replace the
    // database file), then opens the database again with the same person signed
    // in (splash, rights and catalogue anew). False when the program must end.
    bool Reopen(const std::function<void()> &whileClosed);

    // Puts a finished compaction in place of the database: under the database lock,
    // with every page and connection closed, then the same person signs in again.
    DatabaseCompaction::Failure SwapInCompaction(DatabaseCompaction &job);

public slots:
    void ChangeUser();
    void Restore(const QString &backupFile);

signals:
    // The program must end (a cancelled sign-in after a change of user or restore).
    void ended();

private:
    void signOut();
    // personnelId 0: the login dialog decides who signs in.
    bool signIn(qint64 personnelId, const QString &personnelName);
    int run(QDialog &dialog);
    std::vector<TfrmSplash::Step> splashSteps();

    SignInHooks m_hooks;
    std::unique_ptr<TfrmMain> m_main;
    std::unique_ptr<TdmPublic> m_dm;
    std::function<int(QDialog &)> m_runDialog;
    QString m_mainFile;
    QString m_smsFile;
    QString m_settingsFile;   // empty: SettingsFile::current()
};

} // namespace tyke
