/*
 * Holds one main window for the life of the program and a data module that is created and
 * destroyed with each database session. Starting connects first and then signs in: login dialog,
 * splash steps, signedIn hook, window shown. Changing user, restoring and swapping in a compaction
 * go through signOut, which drops the data module, and then connect and sign in again. The window
 * keeps a plain pointer to the data module, so that pointer is cleared before the module is
 * destroyed. When a session cannot be brought back, ended() is emitted.
 */
#include "foundation/TApplicationSession.h"

#include "foundation/AppFolders.h"
#include "foundation/DatabaseSettings.h"
#include "foundation/ServerConnectionCheck.h"
#include "foundation/DatabaseRestore.h"
#include "foundation/FileJobRunner.h"
#include "foundation/MainWindowSettings.h"
#include "foundation/MessageBoxes.h"
#include "foundation/SettingsFile.h"
#include "foundation/TdmPublic.h"
#include "foundation/TfrmLogin.h"
#include "foundation/TfrmMain.h"
#include "resources/StartingContent.h"
#include "resources/StringTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

namespace tyke {
namespace {
QString S(const char *key) { return Str(QStringLiteral("Splash/") + QLatin1String(key)); }
QString F(const char *key) { return Str(QStringLiteral("Foundation/") + QLatin1String(key)); }
QString D(const char *key) { return Str(QStringLiteral("Database/") + QLatin1String(key)); }

// Why a server could not be used, in words that say what to check.
QString serverFailureText(const DatabaseSettings &location, OpenStatus status, const QString &error)
{
    // Two statuses have fixed explanations; any other is worked out from the server's error text
    // and the settings used.
    QString reason;
    switch (status) {
    case OpenStatus::NotADatabase: reason = D("StartNotStudio"); break;
    case OpenStatus::TooNew: reason = D("StartTooNew"); break;
    default: reason = describeServerFailure(error, location.server); break;
    }
    return D("StartFailed").arg(location.serverLabel(), reason);
}

QString statusText(OpenStatus status)
{
    switch (status) {
    case OpenStatus::NotADatabase: return F("DbRetryNotADatabase");
    case OpenStatus::TooNew: return F("DbRetryTooNew");
    default: return F("DbRetryFailed");
    }
}
} // namespace

// The window and its connections are made once and survive every sign-out. The data module stays
// null until connectDatabase.
TApplicationSession::TApplicationSession(SignInHooks hooks, QObject *parent)
    : QObject(parent), m_hooks(std::move(hooks)), m_main(std::make_unique<TfrmMain>()),
      m_mainFile(appFolders().mainDatabaseFile()), m_smsFile(appFolders().smsDatabaseFile())
{
    connect(m_main.get(), &TfrmMain::changeUserRequested, this, &TApplicationSession::ChangeUser);
    connect(m_main.get(), &TfrmMain::restoreRequested, this, &TApplicationSession::Restore);
}

TApplicationSession::~TApplicationSession()
{
    // After signOut the data module is already gone, so the hook is not called a second time here.
    if (m_hooks.signingOut && m_dm)
        m_hooks.signingOut();
    // Members are destroyed in reverse order, m_dm before m_main, so the window must let go of the
    // module first.
    m_main->setDataModule(nullptr);
}

// The paths are handed over when a data module is constructed, so a change here takes effect at
// the next connectDatabase.
void TApplicationSession::setDatabaseFiles(const QString &mainFile, const QString &smsFile)
{
    m_mainFile = mainFile;
    m_smsFile = smsFile;
}

int TApplicationSession::run(QDialog &dialog) { return m_runDialog ? m_runDialog(dialog) : dialog.exec(); }

bool TApplicationSession::connectDatabase()
{
    TfrmMain *owner = m_main.get();
    // Messages are parented to the main window only while it is visible; during start-up or
    // sign-out they stand alone.
    m_dm = std::make_unique<TdmPublic>(m_mainFile, m_smsFile, [owner](const QString &text) {
        ShowInformation(owner->isVisible() ? owner : nullptr, text);
    });
    for (;;) {
        // Read again at every try: the settings file may have been put right meanwhile.
        const SettingsFile settings = m_settingsFile.isEmpty() ? SettingsFile::current() : SettingsFile(m_settingsFile);
        const DatabaseSettings location = DatabaseSettings::read(settings);
        m_dm->setLocation(location);
        QString error;
        OpenStatus status = OpenStatus::Failed;
        if (m_dm->Connect(&error, &status))
            return true;
        // The engine never overwrites a database it cannot use; the user decides what to do.
        QString text;
        QString detail = error;
        // The wording follows the configured engine: a server label, the unrecognised engine text
        // with the settings path, or the database file's path.
        switch (location.engine) {
        case DatabaseSettings::Engine::Postgres:
            text = serverFailureText(location, status, error);
            break;
        case DatabaseSettings::Engine::Unknown:
            text = D("StartUnknownEngine").arg(location.engineText, QDir::toNativeSeparators(settings.path()));
            // The text already names the bad setting, so no further detail is shown.
            detail.clear();
            break;
        case DatabaseSettings::Engine::Sqlite:
            text = F("DbRetryText").arg(QDir::toNativeSeparators(m_mainFile), statusText(status));
            break;
        }
        QMessageBox box(QMessageBox::Warning, applicationTitle(), text);
        box.setInformativeText(detail);
        QPushButton *retry = box.addButton(F("DbRetryButton"), QMessageBox::AcceptRole);
        box.addButton(F("DbCancelButton"), QMessageBox::RejectRole);
        box.setDefaultButton(retry);
        run(box);
        // Anything but the retry button, including closing the box, gives up. The module is
        // dropped so that signIn and Reopen, which test m_dm, refuse to go on.
        if (box.clickedButton() != retry) {
            m_dm.reset();
            return false;
        }
    }
}

// The steps capture this and look up m_dm when they run, so the list is only good while the data
// module lives. Order matters: options are loaded in the second step and read by the later two.
std::vector<TfrmSplash::Step> TApplicationSession::splashSteps()
{
    using R = TfrmSplash::StepResult;
    auto ok = [](bool b) { return b ? R::Ok : R::Failed; };
    std::vector<TfrmSplash::Step> steps;
    steps.push_back({S("Step1"), [this, ok](const TfrmSplash::Hint &) {
                         // Opening the file has already brought an older schema up to date; the fixed
                         // update batch runs at every sign-in, and its failure ends the start-up.
                         return ok(m_dm->main().connection().schemaVersion() >= mainDatabaseDefinition().version()
                                   && m_dm->main().ExecuteSql(Str(QStringLiteral("Splash/UpdateBatch"))));
                     }});
    steps.push_back({S("Step2"), [this, ok](const TfrmSplash::Hint &) { return ok(m_dm->LoadOptions()); }});
    steps.push_back({S("Step3"), [this, ok](const TfrmSplash::Hint &hint) {
                         // A missing option counts as true, so rights are enforced unless switched
                         // off.
                         const bool useRight = m_dm->options().isTrue(QStringLiteral("UseRight"), true);
                         // The hook takes over the whole step, so the department fields set below
                         // are then its responsibility.
                         if (m_hooks.loadRightsAndCatalogue)
                             return m_hooks.loadRightsAndCatalogue(*m_dm, useRight, hint);
                         ResultSet rs;
                         const QString sql = Str(QStringLiteral("Login/DepartmentSql")) +
                                             QString::number(m_dm->CurrentPersonnelID);
                         if (!m_dm->main().OpenQuery(sql, rs))
                             return R::Failed;
                         // A person without a department row gets id 0 and an empty name and may
                         // still sign in; only a failed query stops the splash.
                         m_dm->CurrentDepartmentID = rs.isEmpty() ? 0 : rs.integer(0, QStringLiteral("DepartmentID"));
                         m_dm->CurrentDepartmentName = rs.isEmpty() ? QString() : rs.text(0, QStringLiteral("DepartmentName"));
                         return ok(true);
                     }});
    steps.push_back({S("Step7"), [this](const TfrmSplash::Hint &) {
                         const MainWindowSettings settings = MainWindowSettings::fromOptions(m_dm->options());
                         RibbonRights rights;
                         rights.useRight = settings.UseRight;
                         if (m_hooks.ribbonRights)
                             rights = m_hooks.ribbonRights(settings.UseRight);
                         // The window gets its data module before the sign-in is applied, and
                         // decorations come last so they work on the finished layout.
                         m_main->setDataModule(m_dm.get());
                         m_main->applySignIn(settings, rights);
                         if (m_hooks.decorateMainWindow)
                             m_hooks.decorateMainWindow(*m_main);
                         // No saved port: no reader was found when it was set up, so none is asked.
                         const QString portText = SettingsFile::current()
                                                      .read(QStringLiteral("ICCard"), QStringLiteral("CardPort"))
                                                      .trimmed();
                         bool numeric = false;
                         int port = portText.toInt(&numeric);
                         // A saved text that is no number, such as "COM1", falls back to port 100.
                         // An empty text does too, but the isEmpty test below keeps the reader
                         // from being asked.
                         if (!numeric)
                             port = 100;
                         m_main->setCardReaderReady(!portText.isEmpty() && m_hooks.testCardReader
                                                    && m_hooks.testCardReader(port));
                         // An absent card reader does not fail the step; it only leaves the reader
                         // marked as not ready.
                         return TfrmSplash::StepResult::Ok;
                     }});
    return steps;
}

bool TApplicationSession::SignIn() { return signIn(0, QString()); }

bool TApplicationSession::signIn(qint64 personnelId, const QString &personnelName)
{
    if (!m_dm || !m_dm->connected())
        return false;
    // Reopen passes a known person and skips the login dialog. Id 0 always asks.
    if (personnelId > 0) {
        m_dm->CurrentPersonnelID = personnelId;
        m_dm->CurrentPersonnelName = personnelName;
    } else {
        TfrmLogin login(m_dm->main(), SettingsFile::current());
        if (run(login) != QDialog::Accepted)
            return false;
        // Set before the splash, because its third step looks up the department by this id.
        m_dm->CurrentPersonnelID = login.loginResult().personnelId;
        m_dm->CurrentPersonnelName = login.loginResult().personnelName;
    }
    {
        // The inner scope destroys the splash before the hook runs and the main window appears.
        TfrmSplash splash(splashSteps());
        if (run(splash) != QDialog::Accepted)
            return false;
    }
    if (m_hooks.signedIn)
        m_hooks.signedIn(*m_main, *m_dm);
    if (m_main->settings().Maximized)
        m_main->showMaximized();
    else
        m_main->showNormal();
    m_main->raise();
    m_main->activateWindow();
    return true;
}

bool TApplicationSession::start() { return connectDatabase() && SignIn(); }

// The order is the point: the window is hidden and its session suspended, then the hook runs while
// the data module still exists, then the window's pointer is cleared, and only then is the module
// destroyed.
void TApplicationSession::signOut()
{
    m_main->hide();
    m_main->suspendSession();
    if (m_hooks.signingOut)
        m_hooks.signingOut();
    m_main->setDataModule(nullptr);
    m_dm.reset();
}

void TApplicationSession::ChangeUser()
{
    signOut();
    // If connecting fails, SignIn is skipped; either failure ends the program through ended().
    if (!connectDatabase() || !SignIn())
        emit ended();
}

bool TApplicationSession::Reopen(const std::function<void()> &whileClosed)
{
    if (!m_dm)
        return false;
    // Copied first, because signOut destroys the module that holds them.
    const qint64 id = m_dm->CurrentPersonnelID;
    const QString name = m_dm->CurrentPersonnelName;
    signOut();
    if (whileClosed)
        whileClosed();
    if (!connectDatabase() || !signIn(id, name)) {
        emit ended();
        return false;
    }
    return true;
}

DatabaseCompaction::Failure TApplicationSession::SwapInCompaction(DatabaseCompaction &job)
{
    DatabaseFileLock lock(m_mainFile);
    // A lock held elsewhere is reported before anything is closed, so the running session goes on
    // undisturbed.
    if (!lock.tryLock())
        return DatabaseCompaction::Failure::Locked;
    // This value stands if Reopen returns without calling the lambda, as it does when there is no
    // data module.
    DatabaseCompaction::Failure result = DatabaseCompaction::Failure::CannotWrite;
    // Reopen's own result is not passed on: the return value speaks only of the swap, and a failed
    // sign-in afterwards is announced by ended().
    Reopen([&] { result = job.swapIn(); });
    return result;
}

void TApplicationSession::Restore(const QString &backupFile)
{
    const QString chosen = backupFile.trimmed();
    if (chosen.isEmpty() || !m_dm)
        return;
    QWidget *owner = m_main->isVisible() ? m_main.get() : nullptr;
    auto R = [](const char *key) { return Str(QStringLiteral("Restore/") + QLatin1String(key)); };
    // One object carries the whole restore, and its calls build on each other: stage, lock,
    // keepCurrent, swapIn. Until signOut, each failure returns with the present session still
    // open.
    DatabaseRestore restore(m_mainFile);

    // Checked before anything is closed: a file that will not do costs nothing.
    FileCheck check;
    FileJobRunner::run(owner, R("Checking"), true,
                       [&](const FileJobControl &control) { check = restore.stage(chosen, control); });
    if (!check.sound()) {
        ShowInformation(owner, DatabaseRestore::verdictText(check.verdict));
        return;
    }
    if (!restore.lock()) {
        ShowInformation(owner, R("InUse"));
        return;
    }
    // The swap is reached only once a copy of the current database has been kept; otherwise the
    // reason is shown and nothing is replaced.
    bool kept = false;
    QString detail;
    FileJobRunner::run(owner, R("KeepingCurrent"), false, [&](const FileJobControl &control) {
        kept = restore.keepCurrent(QDateTime::currentDateTime(), control, &detail);
    });
    if (!kept) {
        ShowInformation(owner, R("KeepFailed").arg(detail));
        return;
    }

    // The data module must be gone before swapIn, which can report the database as still open.
    signOut();
    const DatabaseRestore::SwapResult swapped = restore.swapIn();
    // signOut has hidden the main window, so these messages have no owner.
    if (swapped == DatabaseRestore::SwapResult::Done)
        ShowInformation(nullptr, R("Done").arg(QDir::toNativeSeparators(restore.keptFile())));
    else
        ShowInformation(nullptr, swapped == DatabaseRestore::SwapResult::StillOpen ? R("StillOpen") : R("CopyFailed"));
    // Reached whether or not the swap worked, so the user returns to a database either way. SignIn
    // shows the login dialog, as nobody is carried over from before the restore.
    if (!connectDatabase() || !SignIn())
        emit ended();
}

} // namespace tyke
