/*
 * Runs the whole start of the program, from login through the splash steps to the main window, and
 * then the operations that close and reopen the database. Program points the process-wide folders,
 * registry location and message interceptor at a temporary place, and answerDialogs gives the
 * session a runner that answers its dialogs. A test creates Program first, then the session, and
 * calls answerDialogs before start. After a change of user, a restore or a compaction it asks the
 * session for its data module again.
 */
#include "engine/DatabaseFileLock.h"
#include "foundation/AppFolders.h"
#include "foundation/MessageBoxes.h"
#include "foundation/PasswordHash.h"
#include "foundation/ProductRegistry.h"
#include "foundation/SettingsFile.h"
#include "foundation/TApplicationSession.h"
#include "foundation/TPageControl.h"
#include "foundation/TdmPublic.h"
#include "foundation/TfrmLogin.h"
#include "foundation/TfrmMain.h"
#include "foundation/TfrmSplash.h"
#include "resources/StartingContent.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tyke;

namespace {
std::string s(const QString &q) { return q.toStdString(); }

// A program folder in a temporary place; dialogs are answered by the test.
struct Program {
    // Has to run before a session starts, because the session finds its database and settings
    // through the process-wide appFolders().
    Program()
    {
        appFolders() = AppFolders::compute(dir.filePath(QStringLiteral("bin")), dir.filePath(QStringLiteral("docs")));
        QDir().mkpath(appFolders().AppPath);
        appFolders().createFolders();
        ProductRegistry::setLocationOverride(dir.filePath(QStringLiteral("registry.ini")));
        interceptor.shown = [this](MessageKind, const QString &text) { messages << text; };
        // Reads yes at the moment of the question, so a test can change its answer between two
        // steps.
        interceptor.answer = [this](const QString &) { return yes; };
        setMessageInterceptor(&interceptor);
    }
    // Both settings outlive this object unless cleared, and the interceptor would then be called
    // after its destruction.
    ~Program()
    {
        setMessageInterceptor(nullptr);
        ProductRegistry::setLocationOverride(QString());
    }

    // Replaces the modal run of each dialog. The login is filled in and accepted, the splash
    // really runs, and a message box is declined.
    void answerDialogs(TApplicationSession &session)
    {
        session.setDialogRunner([this](QDialog &d) -> int {
            if (auto *login = qobject_cast<TfrmLogin *>(&d)) {
                // Counted before the cancel check, so a cancelled login counts as well.
                ++logins;
                if (cancelLogin)
                    return QDialog::Rejected;
                login->edtName()->setText(user);
                login->edtPassword()->setText(password);
                login->accept();
                // Returns the dialog's own result: when accept() refuses the name or password, the
                // session must not see an acceptance.
                return login->result();
            }
            if (auto *splash = qobject_cast<TfrmSplash *>(&d)) {
                splash->setFailureDelay(10);
                // The start-up steps run inside this exec(); the hint is read afterwards, while
                // the splash still exists.
                const int r = splash->exec();
                lastHint = splash->hintText();
                return r;
            }
            if (auto *box = qobject_cast<QMessageBox *>(&d)) {
                // Counts how often the session offers to try again. The box text is added here
                // because it does not pass through the interceptor.
                ++retries;
                messages << box->text();
                box->reject(); // "退出"
                return QDialog::Rejected;
            }
            // An unexpected dialog is turned down instead of being opened, so a test cannot hang
            // on it.
            return QDialog::Rejected;
        });
    }

    QTemporaryDir dir;
    MessageInterceptor interceptor;
    QStringList messages;
    // Questions are answered with no unless a test sets this, so a change of user or a restore has
    // to be asked for on purpose.
    bool yes = false;
    bool cancelLogin = false;
    QString user = QStringLiteral("admin");
    // Left empty, which is what the starting admin account signs in with.
    QString password;
    int logins = 0;
    int retries = 0;
    QString lastHint;
};
} // namespace

// A start in an empty folder: the database has to be created, filled with its starting content and
// signed in to in one go.
TEST(SignIn, AdminSignsInAndTheMainWindowShowsWithOptionsApplied)
{
    Program p;
    int signedIn = 0;
    SignInHooks hooks;
    hooks.signedIn = [&](TfrmMain &, TdmPublic &) { ++signedIn; };
    TApplicationSession session(hooks);
    p.answerDialogs(session);
    // The collected messages are printed on failure, as they tell which step stopped the start.
    ASSERT_TRUE(session.start()) << s(p.messages.join(QLatin1Char('|')));
    EXPECT_EQ(signedIn, 1);
    TdmPublic *dm = session.dataModule();
    ASSERT_NE(dm, nullptr);
    EXPECT_EQ(dm->CurrentPersonnelID, 1);
    EXPECT_EQ(s(dm->CurrentPersonnelName), "admin");
    EXPECT_EQ(dm->CurrentDepartmentID, 1);
    // Person 1 and department 1 come from the starting content, not from something this test
    // inserted.
    EXPECT_EQ(s(dm->CurrentDepartmentName), "总店");
    EXPECT_EQ(s(p.lastHint), "即将完成。");
    TfrmMain &main = session.mainWindow();
    EXPECT_TRUE(main.isVisible());
    EXPECT_EQ(s(main.statusText(0)), "当前登录人员: admin");
    // The starting options: rights off, so the rights editor is hidden.
    EXPECT_FALSE(main.action(QStringLiteral("actRight"))->isVisible());
    // The name that signed in is remembered for the next login.
    EXPECT_EQ(s(SettingsFile::current().LoginedUser()), "admin");
    EXPECT_TRUE(QFile::exists(appFolders().mainDatabaseFile()));
    // The registry holds the path with the platform's separators, so the expected path is
    // converted too.
    EXPECT_EQ(s(ProductRegistry::read(QStringLiteral("Source"))), s(QDir::toNativeSeparators(appFolders().mainDatabaseFile())));
    EXPECT_TRUE(QDir(appFolders().BackupDir).exists());
    main.hide();
}

// Each case starts a complete session with another saved port. No entry and an empty entry both
// mean the reader is not asked; "USB" and "100" both lead to port 100.
TEST(SignIn, TheCardFlagAsksTheReaderOnlyOnASavedPort)
{
    // Saved port text, what the reader test was asked, the flag.
    const struct {
        // A null pointer means that no entry is written at all, which differs from writing an
        // empty one.
        const char *saved;
        int askedPort;
        bool ready;
    } cases[] = {{nullptr, 0, false}, {"", 0, false}, {"3", 3, true}, {"USB", 100, true}, {"100", 100, true}};
    for (const auto &c : cases) {
        // A new folder for each case, so the port saved by the one before is gone.
        Program p;
        if (c.saved) {
            ASSERT_TRUE(SettingsFile::current().write(QStringLiteral("ICCard"), QStringLiteral("CardPort"), QLatin1String(c.saved)));
        }
        // Stays 0 when the hook is not called.
        int asked = 0;
        SignInHooks hooks;
        hooks.testCardReader = [&](int port) {
            asked = port;
            // The reader always reports success, so a flag that is false can come only from not
            // having asked.
            return true;
        };
        TApplicationSession session(hooks);
        p.answerDialogs(session);
        ASSERT_TRUE(session.start()) << s(p.messages.join(QLatin1Char('|')));
        EXPECT_EQ(asked, c.askedPort) << (c.saved ? c.saved : "(none)");
        EXPECT_EQ(session.mainWindow().cardReaderReady(), c.ready) << (c.saved ? c.saved : "(none)");
        session.mainWindow().hide();
    }
}

// Rejecting the login must end start() at once: one login, no second prompt, and no window shown.
TEST(SignIn, CancelledLoginEndsTheStart)
{
    Program p;
    p.cancelLogin = true;
    TApplicationSession session(SignInHooks{});
    p.answerDialogs(session);
    EXPECT_FALSE(session.start());
    EXPECT_EQ(p.logins, 1);
    EXPECT_FALSE(session.mainWindow().isVisible());
}

// The hook's two failure results differ in the text that remains. After Failed the splash puts up
// its general error, after Explained the hook's own hint stays.
TEST(SignIn, FailingStepShowsTheInternalErrorAndAnExplainedOneItsOwnText)
{
    Program p;
    SignInHooks failing;
    failing.loadRightsAndCatalogue = [](TdmPublic &, bool, const TfrmSplash::Hint &) {
        return TfrmSplash::StepResult::Failed;
    };
    {
        // The block ends the first session before the second opens the database in the same
        // folder.
        TApplicationSession session(failing);
        p.answerDialogs(session);
        EXPECT_FALSE(session.start());
        EXPECT_EQ(s(p.lastHint), "读取一个或多个数据时发生内部错误，即将退出。");
        EXPECT_FALSE(session.mainWindow().isVisible());
    }
    SignInHooks nothingVisible;
    nothingVisible.loadRightsAndCatalogue = [](TdmPublic &dm, bool, const TfrmSplash::Hint &hint) {
        // The sign-in step comes before this hook, so the person's name is already known here.
        hint(QStringLiteral("登录用户 %1 不能查看系统任何数据。\r系统即将退出。").arg(dm.CurrentPersonnelName));
        return TfrmSplash::StepResult::Explained;
    };
    TApplicationSession session(nothingVisible);
    p.answerDialogs(session);
    EXPECT_FALSE(session.start());
    EXPECT_EQ(s(p.lastHint), "登录用户 admin 不能查看系统任何数据。\r系统即将退出。");
}

// Spoils a value that the batch sets, signs in again to see it repaired, then makes the batch
// fail.
TEST(SignIn, TheFixedUpdateBatchRunsAtEverySignInAndItsFailureEndsTheStart)
{
    Program p;
    TApplicationSession session(SignInHooks{});
    p.answerDialogs(session);
    ASSERT_TRUE(session.start()) << s(p.messages.join(QLatin1Char('|')));
    Database &db = session.dataModule()->main();
    // 7 is a wrong value on purpose; the batch has to set it back to 101.
    ASSERT_TRUE(db.ExecuteSql(QStringLiteral("UPDATE S_FieldInfo SET List = 7 WHERE TableName = 'U_Sale' AND FieldName = 'Code'")));
    // The next sign-in puts it back at its first splash step.
    p.yes = true;
    session.mainWindow().action(QStringLiteral("actLogin"))->trigger();
    // The data module is asked for anew, and the reference db from before the change of user is
    // not used again.
    ASSERT_NE(session.dataModule(), nullptr);
    ResultSet rs;
    ASSERT_TRUE(session.dataModule()->main().OpenQuery(
        QStringLiteral("SELECT List FROM S_FieldInfo WHERE TableName = 'U_Sale' AND FieldName = 'Code'"), rs));
    // Without a row the value below could not be read.
    ASSERT_FALSE(rs.isEmpty());
    EXPECT_EQ(rs.integer(0, QStringLiteral("List")), 101);

    // A batch that cannot run stops the start-up with the update message and the splash's error.
    ASSERT_TRUE(session.dataModule()->main().connection().executeNative(
        QStringLiteral("CREATE TRIGGER no_update BEFORE UPDATE ON S_FieldInfo BEGIN SELECT RAISE(ABORT, 'locked'); END")));
    // The trigger just created makes SQLite abort each update of S_FieldInfo. Clearing the list
    // leaves the messages of the next sign-in alone to be checked.
    p.messages.clear();
    session.mainWindow().action(QStringLiteral("actLogin"))->trigger();
    EXPECT_EQ(s(p.lastHint), "读取一个或多个数据时发生内部错误，即将退出。");
    EXPECT_TRUE(p.messages.contains(QStringLiteral("更新数据失败。请关闭系统稍候再试。"))) << s(p.messages.join(QLatin1Char('|')));
    // The window was visible before, so a failed sign-in must also take it away.
    EXPECT_FALSE(session.mainWindow().isVisible());
}

// Signs in as admin, adds a second person, declines the change of user once and then goes through
// with it.
TEST(SignIn, ChangeOfUserSignsTheNextPersonIn)
{
    Program p;
    int signedOut = 0;
    SignInHooks hooks;
    hooks.signingOut = [&] { ++signedOut; };
    TApplicationSession session(hooks);
    p.answerDialogs(session);
    ASSERT_TRUE(session.start());
    // The password goes in as its hash, the form that the login checks against.
    ASSERT_TRUE(session.dataModule()->main().ExecuteSql(
        QStringLiteral("INSERT INTO U_Personnel (ID, Name, LoginName, [Password], DepartmentID, WorkID, QueryID, Closed) "
                       "VALUES (2, '王芳', 'wangfang', '%1', 1, 1, 1, 0)")
            .arg(*HashPassword(QStringLiteral("pw")))));
    // An open page, so that the count of 0 further down shows it was closed on the way out.
    session.mainWindow().OpenPage(QStringLiteral("会员信息"), -1);

    p.yes = false;
    session.mainWindow().action(QStringLiteral("actLogin"))->trigger();
    // Still the one login from start().
    EXPECT_EQ(p.logins, 1); // "No": nothing happens
    p.yes = true;
    p.user = QStringLiteral("wangfang");
    p.password = QStringLiteral("pw");
    session.mainWindow().action(QStringLiteral("actLogin"))->trigger();
    EXPECT_EQ(p.logins, 2);
    // One call for two attempts: the declined one did not reach the hook.
    EXPECT_EQ(signedOut, 1);
    EXPECT_EQ(s(session.dataModule()->CurrentPersonnelName), "王芳");
    EXPECT_EQ(session.mainWindow().pages()->count(), 0);
    EXPECT_EQ(s(session.mainWindow().statusText(0)), "当前登录人员: 王芳");
    session.mainWindow().hide();
}

namespace {
// Gives a marker text when there is no data module or the query fails, so the caller's comparison
// fails readably. The null test has to come first in the condition.
QString companyName(TApplicationSession &session)
{
    ResultSet rs;
    if (!session.dataModule() || !session.dataModule()->main().OpenQuery(QStringLiteral("SELECT Name FROM U_Company WHERE ID = 1"), rs))
        return QStringLiteral("<no database>");
    return rs.text(0, QStringLiteral("Name"));
}

// A failed ASSERT leaves this function but not its caller; the test is marked as failed and goes
// on.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}
} // namespace

// Each file is unfit for another reason and has to bring its own message, with the session, the
// login count and the data untouched.
TEST(SignIn, RestoreRefusesFilesThatWillNotDoAndLeavesTheDatabaseAsItWas)
{
    Program p;
    TApplicationSession session(SignInHooks{});
    p.answerDialogs(session);
    ASSERT_TRUE(session.start());
    const QString backup = p.dir.filePath(QStringLiteral("backup.db"));
    // Taken before the name is changed. If one of the refused files were used after all, the
    // changed name would be gone.
    ASSERT_TRUE(session.dataModule()->backupMainTo(backup));
    ASSERT_TRUE(session.dataModule()->main().ExecuteSql(QStringLiteral("UPDATE U_Company SET Name = '改过的名字' WHERE ID = 1")));

    const QString junk = p.dir.filePath(QStringLiteral("junk.db"));
    // 8192 equal bytes have no SQLite header, so the file is no database at all.
    writeBytes(junk, QByteArray(8192, 'x'));
    const QString newer = p.dir.filePath(QStringLiteral("newer.db"));
    ASSERT_TRUE(QFile::copy(backup, newer));
    {
        // The connection lives in its own block so that it is closed before the file is offered
        // for restore.
        auto c = Connection::open(newer, mainDatabaseDefinition());
        ASSERT_TRUE(c);
        // user_version is a number SQLite keeps in the file for the application's use; 999 stands
        // here for a later program's value.
        ASSERT_TRUE(c->executeNative(QStringLiteral("PRAGMA user_version = 999")));
    }
    const QString damaged = p.dir.filePath(QStringLiteral("damaged.db"));
    ASSERT_TRUE(QFile::copy(backup, damaged));
    {
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Overwrites 16 * 4096 = 65536 bytes from the middle on. The start of the file stays
        // whole, so the damage has to be found by checking the content, not the header.
        f.seek(f.size() / 2);
        f.write(QByteArray(16 * 4096, '\x33'));
    }
    struct Case {
        const char *name;
        QString file;
        const char *message;
    } cases[] = {
        {"not a database", junk, "所选文件不是本系统的数据库备份，当前数据库未作任何改动。"},
        {"written by a newer program", newer, "所选文件由更新版本的程序写入，本程序不能使用。当前数据库未作任何改动。"},
        {"damaged", damaged, "所选文件已损坏（完整性检查未通过），不能用于恢复。当前数据库未作任何改动。"},
        {"missing", p.dir.filePath(QStringLiteral("none.db")), "不能读取所选文件，当前数据库未作任何改动。"},
        {"the database itself", appFolders().mainDatabaseFile(), "所选文件不是本系统的数据库备份，当前数据库未作任何改动。"},
    };
    // The question has to be answered with yes for the file checks to be reached.
    p.yes = true;
    for (const Case &c : cases) {
        p.messages.clear();
        const int logins = p.logins;
        session.mainWindow().RequestRestore(c.file);
        // The second message carries the reason. value() gives an empty text when there is none,
        // so a missing message fails the comparison without stopping the program.
        EXPECT_EQ(p.messages.value(1), QString::fromUtf8(c.message)) << c.name;
        // Still signed in, nothing closed, the data as it was.
        EXPECT_EQ(p.logins, logins) << c.name;
        EXPECT_EQ(s(companyName(session)), "改过的名字") << c.name;
    }
    // None of the refusals may leave a working copy beside the database.
    EXPECT_FALSE(QFile::exists(appFolders().mainDatabaseFile() + QStringLiteral(".restore")));
    session.mainWindow().hide();
}

// Declines a restore, has one refused because of a lock, then lets one through. The changed
// company name tells the current database from the backup.
TEST(SignIn, RestoreKeepsTheCurrentDatabaseBesideItAndSignsInAgain)
{
    Program p;
    TApplicationSession session(SignInHooks{});
    p.answerDialogs(session);
    ASSERT_TRUE(session.start());
    const QString backup = p.dir.filePath(QStringLiteral("backup.db"));
    ASSERT_TRUE(session.dataModule()->backupMainTo(backup));
    ASSERT_TRUE(session.dataModule()->main().ExecuteSql(QStringLiteral("UPDATE U_Company SET Name = '改过的名字' WHERE ID = 1")));

    // "No" to the question: nothing happens.
    const int loginsBefore = p.logins;
    session.mainWindow().RequestRestore(backup);
    // The question is still answered with no here, so no sign-in may follow.
    EXPECT_EQ(p.logins, loginsBefore);

    // While the import wizard holds the file, a restore is refused.
    p.yes = true;
    {
        // Holds the lock until the end of this block; the restore further down needs it to be free
        // again.
        DatabaseFileLock wizard(appFolders().mainDatabaseFile());
        ASSERT_TRUE(wizard.tryLock());
        p.messages.clear();
        session.mainWindow().RequestRestore(backup);
        EXPECT_EQ(s(p.messages.value(1)), "导入向导正在使用数据库，请先关闭导入向导再恢复。当前数据库未作任何改动。");
        EXPECT_EQ(p.logins, loginsBefore);
        EXPECT_EQ(s(companyName(session)), "改过的名字");
    }

    // Cleared so that the index below counts from the restore that goes through.
    p.messages.clear();
    session.mainWindow().RequestRestore(backup);
    ASSERT_NE(session.dataModule(), nullptr);
    EXPECT_EQ(p.logins, loginsBefore + 1) << "a new sign-in follows";
    // The name from the starting content is back, so the data now comes from the backup.
    EXPECT_EQ(s(companyName(session)), "我的儿童摄影工作室");
    EXPECT_TRUE(session.mainWindow().isVisible());
    // The database as it was before lies beside it, named in the message.
    const QStringList kept = QDir(QFileInfo(appFolders().mainDatabaseFile()).absolutePath())
                                 .entryList({QStringLiteral("*-before-restore-*")}, QDir::Files);
    // Exactly one copy: the declined and the refused attempts must not have set one aside.
    ASSERT_EQ(kept.size(), 1);
    EXPECT_TRUE(p.messages.value(1).contains(kept.first())) << s(p.messages.join(QLatin1Char('|')).replace(QLatin1Char('\r'), QLatin1Char('~')));
    {
        // Opening the kept file proves that it is a usable database, and its changed name shows
        // that it holds the state just before the restore.
        auto old = Connection::open(QFileInfo(appFolders().mainDatabaseFile()).absolutePath() + QLatin1Char('/') + kept.first(),
                                    mainDatabaseDefinition());
        ASSERT_TRUE(old);
        ResultSet rs;
        ASSERT_TRUE(old->select(QStringLiteral("SELECT Name FROM U_Company WHERE ID = 1"), rs));
        EXPECT_EQ(s(rs.text(0, QStringLiteral("Name"))), "改过的名字");
    }
    // The lock file must be gone once the restore is over.
    EXPECT_FALSE(QFile::exists(DatabaseFileLock::lockFileOf(appFolders().mainDatabaseFile())));
    session.mainWindow().hide();
}

// Fills and empties a table so that the file has much unused space, compacts it into a copy, and
// swaps the copy in first against a held lock and then without one.
TEST(SignIn, CompactionIsSwappedInUnderTheLockWithTheSamePersonSignedIn)
{
    Program p;
    TApplicationSession session(SignInHooks{});
    p.answerDialogs(session);
    ASSERT_TRUE(session.start());
    Connection &c = session.dataModule()->main().connection();
    // One transaction for the 3000 inserts; without it each would be committed on its own.
    ASSERT_TRUE(c.begin());
    for (int i = 1; i <= 3000; ++i)
        ASSERT_TRUE(c.execute(QStringLiteral("INSERT INTO U_Member (ID, Name, Remark) VALUES (%1, '会员', '%2')")
                                  .arg(i)
                                  .arg(QString(300, QLatin1Char('m')))));
    ASSERT_TRUE(c.commit());
    // 2993 of the 3000 rows go. SQLite normally keeps the freed pages in the file, and that is the
    // space the compaction gains.
    ASSERT_TRUE(session.dataModule()->main().ExecuteSql(QStringLiteral("DELETE FROM U_Member WHERE ID > 7")));
    const QString file = appFolders().mainDatabaseFile();

    DatabaseCompaction job(file);
    // run() makes the copy while the session still has the database open; putting it in place is
    // left to SwapInCompaction.
    ASSERT_EQ(job.run(), DatabaseCompaction::Failure::None);
    const int logins = p.logins;
    {
        DatabaseFileLock wizard(file);
        ASSERT_TRUE(wizard.tryLock());
        // A refusal leaves the job usable: the same object is swapped in successfully after the
        // block.
        EXPECT_EQ(session.SwapInCompaction(job), DatabaseCompaction::Failure::Locked);
        EXPECT_EQ(p.logins, logins);
    }
    EXPECT_EQ(session.SwapInCompaction(job), DatabaseCompaction::Failure::None);
    ASSERT_NE(session.dataModule(), nullptr);
    EXPECT_EQ(p.logins, logins) << "the same person, no new login";
    EXPECT_EQ(s(session.dataModule()->CurrentPersonnelName), "admin");
    EXPECT_TRUE(session.mainWindow().isVisible());
    // The file and its log were larger than the copy now in their place.
    EXPECT_LT(job.sizeAfter(), job.sizeBefore() / 2);
    // Allows 64 KB on top, as the database has been opened again since the copy was measured.
    EXPECT_LE(QFileInfo(file).size(), job.sizeAfter() + 64 * 1024);
    ResultSet rs;
    ASSERT_TRUE(session.dataModule()->main().OpenQuery(QStringLiteral("SELECT COUNT(*) AS N FROM U_Member WHERE ID <= 7"), rs));
    // The seven rows that were kept have to be in the new file as well.
    EXPECT_EQ(rs.integer(0, QStringLiteral("N")), 7);
    session.mainWindow().hide();
}

// A file that is no database stands where the main database belongs. The session may report it but
// must not replace it with a new one.
TEST(SignIn, UnusableDatabaseFileIsOfferedForRetryAndNeverOverwritten)
{
    Program p;
    QDir().mkpath(QFileInfo(appFolders().mainDatabaseFile()).absolutePath());
    QFile f(appFolders().mainDatabaseFile());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    const QByteArray junk(8192, 'z');
    f.write(junk);
    // Closed before the start, so that all bytes are on disk when the session looks at the file.
    f.close();
    TApplicationSession session(SignInHooks{});
    p.answerDialogs(session);
    EXPECT_FALSE(session.start());
    // One offer, because the runner declines the box; accepting it would lead to another attempt.
    EXPECT_EQ(p.retries, 1);
    // The database is opened before the login is asked for, so no login dialog came up.
    EXPECT_EQ(p.logins, 0);
    QFile again(appFolders().mainDatabaseFile());
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), junk);
}
