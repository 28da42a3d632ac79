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
    Program()
    {
        appFolders() = AppFolders::compute(dir.filePath(QStringLiteral("bin")), dir.filePath(QStringLiteral("docs")));
        QDir().mkpath(appFolders().AppPath);
        appFolders().createFolders();
        ProductRegistry::setLocationOverride(dir.filePath(QStringLiteral("registry.ini")));
        interceptor.shown = [this](MessageKind, const QString &text) { messages << text; };
        interceptor.answer = [this](const QString &) { return yes; };
        setMessageInterceptor(&interceptor);
    }
    ~Program()
    {
        setMessageInterceptor(nullptr);
        ProductRegistry::setLocationOverride(QString());
    }

    void answerDialogs(TApplicationSession &session)
    {
        session.setDialogRunner([this](QDialog &d) -> int {
            if (auto *login = qobject_cast<TfrmLogin *>(&d)) {
                ++logins;
                if (cancelLogin)
                    return QDialog::Rejected;
                login->edtName()->setText(user);
                login->edtPassword()->setText(password);
                login->accept();
                return login->result();
            }
            if (auto *splash = qobject_cast<TfrmSplash *>(&d)) {
                splash->setFailureDelay(10);
                const int r = splash->exec();
                lastHint = splash->hintText();
                return r;
            }
            if (auto *box = qobject_cast<QMessageBox *>(&d)) {
                ++retries;
                messages << box->text();
                box->reject(); // "退出"
                return QDialog::Rejected;
            }
            return QDialog::Rejected;
        });
    }

    QTemporaryDir dir;
    MessageInterceptor interceptor;
    QStringList messages;
    bool yes = false;
    bool cancelLogin = false;
    QString user = QStringLiteral("admin");
    QString password;
    int logins = 0;
    int retries = 0;
    QString lastHint;
};
} // namespace

TEST(SignIn, AdminSignsInAndTheMainWindowShowsWithOptionsApplied)
{
    Program p;
    int signedIn = 0;
    SignInHooks hooks;
    hooks.signedIn = [&](TfrmMain &, TdmPublic &) { ++signedIn; };
    TApplicationSession session(hooks);
    p.answerDialogs(session);
    ASSERT_TRUE(session.start()) << s(p.messages.join(QLatin1Char('|')));
    EXPECT_EQ(signedIn, 1);
    TdmPublic *dm = session.dataModule();
    ASSERT_NE(dm, nullptr);
    EXPECT_EQ(dm->CurrentPersonnelID, 1);
    EXPECT_EQ(s(dm->CurrentPersonnelName), "admin");
    EXPECT_EQ(dm->CurrentDepartmentID, 1);
    EXPECT_EQ(s(dm->CurrentDepartmentName), "总店");
    EXPECT_EQ(s(p.lastHint), "即将完成。");
    TfrmMain &main = session.mainWindow();
    EXPECT_TRUE(main.isVisible());
    EXPECT_EQ(s(main.statusText(0)), "当前登录人员: admin");
    // The starting options: rights off, so the rights editor is hidden.
    EXPECT_FALSE(main.action(QStringLiteral("actRight"))->isVisible());
    EXPECT_EQ(s(SettingsFile::current().LoginedUser()), "admin");
    EXPECT_TRUE(QFile::exists(appFolders().mainDatabaseFile()));
    EXPECT_EQ(s(ProductRegistry::read(QStringLiteral("Source"))), s(QDir::toNativeSeparators(appFolders().mainDatabaseFile())));
    EXPECT_TRUE(QDir(appFolders().BackupDir).exists());
    main.hide();
}

TEST(SignIn, TheCardFlagAsksTheReaderOnlyOnASavedPort)
{
    // Saved port text, what the reader test was asked, the flag.
    const struct {
        const char *saved;
        int askedPort;
        bool ready;
    } cases[] = {{nullptr, 0, false}, {"", 0, false}, {"3", 3, true}, {"USB", 100, true}, {"100", 100, true}};
    for (const auto &c : cases) {
        Program p;
        if (c.saved) {
            ASSERT_TRUE(SettingsFile::current().write(QStringLiteral("ICCard"), QStringLiteral("CardPort"), QLatin1String(c.saved)));
        }
        int asked = 0;
        SignInHooks hooks;
        hooks.testCardReader = [&](int port) {
            asked = port;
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

TEST(SignIn, FailingStepShowsTheInternalErrorAndAnExplainedOneItsOwnText)
{
    Program p;
    SignInHooks failing;
    failing.loadRightsAndCatalogue = [](TdmPublic &, bool, const TfrmSplash::Hint &) {
        return TfrmSplash::StepResult::Failed;
    };
    {
        TApplicationSession session(failing);
        p.answerDialogs(session);
        EXPECT_FALSE(session.start());
        EXPECT_EQ(s(p.lastHint), "读取一个或多个数据时发生内部错误，即将退出。");
        EXPECT_FALSE(session.mainWindow().isVisible());
    }
    SignInHooks nothingVisible;
    nothingVisible.loadRightsAndCatalogue = [](TdmPublic &dm, bool, const TfrmSplash::Hint &hint) {
        hint(QStringLiteral("登录用户 %1 不能查看系统任何数据。\r系统即将退出。").arg(dm.CurrentPersonnelName));
        return TfrmSplash::StepResult::Explained;
    };
    TApplicationSession session(nothingVisible);
    p.answerDialogs(session);
    EXPECT_FALSE(session.start());
    EXPECT_EQ(s(p.lastHint), "登录用户 admin 不能查看系统任何数据。\r系统即将退出。");
}

TEST(SignIn, TheFixedUpdateBatchRunsAtEverySignInAndItsFailureEndsTheStart)
{
    Program p;
    TApplicationSession session(SignInHooks{});
    p.answerDialogs(session);
    ASSERT_TRUE(session.start()) << s(p.messages.join(QLatin1Char('|')));
    Database &db = session.dataModule()->main();
    ASSERT_TRUE(db.ExecuteSql(QStringLiteral("UPDATE S_FieldInfo SET List = 7 WHERE TableName = 'U_Sale' AND FieldName = 'Code'")));
    // The next sign-in puts it back at its first splash step.
    p.yes = true;
    session.mainWindow().action(QStringLiteral("actLogin"))->trigger();
    ASSERT_NE(session.dataModule(), nullptr);
    ResultSet rs;
    ASSERT_TRUE(session.dataModule()->main().OpenQuery(
        QStringLiteral("SELECT List FROM S_FieldInfo WHERE TableName = 'U_Sale' AND FieldName = 'Code'"), rs));
    ASSERT_FALSE(rs.isEmpty());
    EXPECT_EQ(rs.integer(0, QStringLiteral("List")), 101);

    // A batch that cannot run stops the start-up with the update message and the splash's error.
    ASSERT_TRUE(session.dataModule()->main().connection().executeNative(
        QStringLiteral("CREATE TRIGGER no_update BEFORE UPDATE ON S_FieldInfo BEGIN SELECT RAISE(ABORT, 'locked'); END")));
    p.messages.clear();
    session.mainWindow().action(QStringLiteral("actLogin"))->trigger();
    EXPECT_EQ(s(p.lastHint), "读取一个或多个数据时发生内部错误，即将退出。");
    EXPECT_TRUE(p.messages.contains(QStringLiteral("更新数据失败。请关闭系统稍候再试。"))) << s(p.messages.join(QLatin1Char('|')));
    EXPECT_FALSE(session.mainWindow().isVisible());
}

TEST(SignIn, ChangeOfUserSignsTheNextPersonIn)
{
    Program p;
    int signedOut = 0;
    SignInHooks hooks;
    hooks.signingOut = [&] { ++signedOut; };
    TApplicationSession session(hooks);
    p.answerDialogs(session);
    ASSERT_TRUE(session.start());
    ASSERT_TRUE(session.dataModule()->main().ExecuteSql(
        QStringLiteral("INSERT INTO U_Personnel (ID, Name, LoginName, [Password], DepartmentID, WorkID, QueryID, Closed) "
                       "VALUES (2, '王芳', 'wangfang', '%1', 1, 1, 1, 0)")
            .arg(*HashPassword(QStringLiteral("pw")))));
    session.mainWindow().OpenPage(QStringLiteral("会员信息"), -1);

    p.yes = false;
    session.mainWindow().action(QStringLiteral("actLogin"))->trigger();
    EXPECT_EQ(p.logins, 1); // "No": nothing happens
    p.yes = true;
    p.user = QStringLiteral("wangfang");
    p.password = QStringLiteral("pw");
    session.mainWindow().action(QStringLiteral("actLogin"))->trigger();
    EXPECT_EQ(p.logins, 2);
    EXPECT_EQ(signedOut, 1);
    EXPECT_EQ(s(session.dataModule()->CurrentPersonnelName), "王芳");
    EXPECT_EQ(session.mainWindow().pages()->count(), 0);
    EXPECT_EQ(s(session.mainWindow().statusText(0)), "当前登录人员: 王芳");
    session.mainWindow().hide();
}

TEST(SignIn, RestoreReplacesTheDatabaseOnlyWithAStudioBackup)
{
    Program p;
    TApplicationSession session(SignInHooks{});
    p.answerDialogs(session);
    ASSERT_TRUE(session.start());
    TdmPublic *dm = session.dataModule();
    const QString backup = p.dir.filePath(QStringLiteral("backup.db"));
    ASSERT_TRUE(dm->backupMainTo(backup));
    ASSERT_TRUE(dm->main().ExecuteSql(QStringLiteral("UPDATE U_Company SET Name = '改过的名字' WHERE ID = 1")));

    // Not a database: refused, the studio's data stays.
    const QString junk = p.dir.filePath(QStringLiteral("junk.db"));
    QFile j(junk);
    ASSERT_TRUE(j.open(QIODevice::WriteOnly));
    j.write(QByteArray(4096, 'x'));
    j.close();
    p.yes = true;
    session.mainWindow().RequestRestore(junk);
    ASSERT_NE(session.dataModule(), nullptr);
    EXPECT_TRUE(p.messages.contains(QStringLiteral("所选文件不是本系统的数据库备份，当前数据库未作任何改动。")));
    ResultSet rs;
    ASSERT_TRUE(session.dataModule()->main().OpenQuery(QStringLiteral("SELECT Name FROM U_Company WHERE ID = 1"), rs));
    EXPECT_EQ(s(rs.text(0, QStringLiteral("Name"))), "改过的名字");

    // "No" to the question: nothing happens.
    p.yes = false;
    const int loginsBefore = p.logins;
    session.mainWindow().RequestRestore(backup);
    EXPECT_EQ(p.logins, loginsBefore);

    p.yes = true;
    session.mainWindow().RequestRestore(backup);
    ASSERT_NE(session.dataModule(), nullptr);
    ASSERT_TRUE(session.dataModule()->main().OpenQuery(QStringLiteral("SELECT Name FROM U_Company WHERE ID = 1"), rs));
    EXPECT_EQ(s(rs.text(0, QStringLiteral("Name"))), "我的儿童摄影工作室");
    EXPECT_TRUE(session.mainWindow().isVisible());
    session.mainWindow().hide();
}

TEST(SignIn, UnusableDatabaseFileIsOfferedForRetryAndNeverOverwritten)
{
    Program p;
    QDir().mkpath(QFileInfo(appFolders().mainDatabaseFile()).absolutePath());
    QFile f(appFolders().mainDatabaseFile());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    const QByteArray junk(8192, 'z');
    f.write(junk);
    f.close();
    TApplicationSession session(SignInHooks{});
    p.answerDialogs(session);
    EXPECT_FALSE(session.start());
    EXPECT_EQ(p.retries, 1);
    EXPECT_EQ(p.logins, 0);
    QFile again(appFolders().mainDatabaseFile());
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), junk);
}
