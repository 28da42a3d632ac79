/*
 * Tests signing in at three levels: the password hash functions, TLoginCheck::run on a database,
 * and the TfrmLogin dialog on top. A fixture adds one person with a hashed password and one with
 * plain text beside the passwordless admin, and the tests compare the returned outcome with what
 * the Password column then holds. Refused changes must leave that column as it was, while a first
 * plain text login rewrites it. The random source and the message interceptor are shared by the
 * whole program, so the tests that replace them put them back.
 */
#include "foundation/MessageBoxes.h"
#include "foundation/PasswordHash.h"
#include "foundation/SettingsFile.h"
#include "foundation/TLoginCheck.h"
#include "foundation/TfrmLogin.h"
#include "support/TestDatabase.h"

#include <QAction>
#include <QLineEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tyke;
using tyke::test::TestDatabase;

namespace {
std::string s(const QString &q) { return q.toStdString(); }

// googletest builds a new fixture object for each test, so a password changed in one test is not
// seen through the database member of another.
class LoginTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // admin (no password) comes with the starting content; two more people here.
        t.exec(QStringLiteral("INSERT INTO U_Personnel (ID, Name, LoginName, [Password], DepartmentID, WorkID, QueryID, Closed) "
                              "VALUES (2, '王芳', 'wangfang', '%1', 1, 1, 1, 0)")
                   .arg(*HashPassword(QStringLiteral("Secret9"))));
        // The stored value is readable text with a blank inside, which must survive trimming; the
        // first good login replaces it with a hash.
        t.exec(QStringLiteral("INSERT INTO U_Personnel (ID, Name, LoginName, [Password], DepartmentID, WorkID, QueryID, Closed) "
                              "VALUES (3, '李老照', 'oldstyle', 'plain pw', 1, 1, 1, 0)"));
    }
    // Plain login: changeMode and the two new password fields keep their defaults.
    LoginResult login(const QString &name, const QString &password)
    {
        LoginRequest r;
        r.name = name;
        r.password = password;
        return TLoginCheck::run(t.db(), r);
    }
    // Reads the column directly instead of through the login code, so the tests see what was
    // really stored. A NULL would read as an empty string.
    QString storedPassword(int id)
    {
        return t.scalar(QStringLiteral("SELECT [Password] FROM U_Personnel WHERE ID = %1").arg(id)).toString();
    }
    TestDatabase t;
};
} // namespace

TEST_F(LoginTest, Outcomes)
{
    struct Case {
        const char *name;
        QString user;
        QString password;
        LoginOutcome outcome;
        // Expected personnel ID; a refused login has to report 0, even when the name exists and
        // only the password is wrong.
        qint64 id;
    } cases[] = {
        {"empty password, empty box", QStringLiteral("admin"), QString(), LoginOutcome::Success, 1},
        {"empty password, something typed", QStringLiteral("admin"), QStringLiteral("x"), LoginOutcome::WrongPassword, 0},
        {"blanks around name and password ignored", QStringLiteral("  wangfang "), QStringLiteral(" Secret9  "),
         LoginOutcome::Success, 2},
        {"password case matters", QStringLiteral("wangfang"), QStringLiteral("secret9"), LoginOutcome::WrongPassword, 0},
        {"login name case does not", QStringLiteral("WangFang"), QStringLiteral("Secret9"), LoginOutcome::Success, 2},
        {"stored password, empty box", QStringLiteral("wangfang"), QString(), LoginOutcome::WrongPassword, 0},
        {"unknown user", QStringLiteral("nobody"), QString(), LoginOutcome::UnknownUser, 0},
        {"quote in the name", QStringLiteral("o'brien"), QString(), LoginOutcome::UnknownUser, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const LoginResult r = login(c.user, c.password);
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(r.personnelId, c.id);
    }
    EXPECT_EQ(s(login(QStringLiteral(" nobody "), QString()).message), "用户： nobody 并不存在。\r请核对后重新录入。");
    EXPECT_EQ(s(login(QStringLiteral("admin"), QStringLiteral("x")).message), "密码错误。");
    EXPECT_EQ(s(login(QStringLiteral("admin"), QString()).personnelName), "admin");
    // Covers the o'brien case too: an unescaped quote would break the SQL text, and here it must
    // count as a plain unknown user.
    EXPECT_TRUE(t.messages().isEmpty());
}

TEST_F(LoginTest, StoredHashIsSaltedAndNeverTheClearText)
{
    // Each call draws its own salt, so equal passwords give different texts. Two hashes can't be
    // compared with each other; CheckPassword has to be used.
    const QString a = *HashPassword(QStringLiteral("Secret9"));
    const QString b = *HashPassword(QStringLiteral("Secret9"));
    EXPECT_NE(s(a), s(b));
    EXPECT_FALSE(a.contains(QStringLiteral("Secret9")));
    EXPECT_TRUE(IsPasswordHash(a));
    // The result is an optional, and an empty optional never equals a value. This therefore proves
    // that an empty password gives an empty string, not a failure.
    EXPECT_EQ(HashPassword(QString()), QString());
    EXPECT_EQ(CheckPassword(QStringLiteral("Secret9"), a), PasswordCheck::Match);
    EXPECT_EQ(CheckPassword(QStringLiteral("Secret8"), a), PasswordCheck::Mismatch);
    EXPECT_EQ(CheckPassword(QString(), a), PasswordCheck::Mismatch);
    // A damaged hash value does not let anybody in.
    EXPECT_EQ(CheckPassword(QStringLiteral("x"), QStringLiteral("pbkdf2-sha256$0$AAAA$AAAA")), PasswordCheck::Mismatch);
}

TEST_F(LoginTest, LegacyPlainTextIsAcceptedOnceAndReplacedByItsHash)
{
    // The login itself does the upgrade: "plain pw" matches as text, and by the time run returns,
    // row 3 holds a hash.
    const LoginResult r = login(QStringLiteral("oldstyle"), QStringLiteral("plain pw"));
    ASSERT_EQ(r.outcome, LoginOutcome::Success);
    const QString stored = storedPassword(3);
    EXPECT_TRUE(IsPasswordHash(stored)) << s(stored);
    // The same password now has to pass through the hash check, which shows that the upgrade kept
    // it usable.
    EXPECT_EQ(login(QStringLiteral("oldstyle"), QStringLiteral("plain pw")).outcome, LoginOutcome::Success);
    // The stored text itself no longer works as a password.
    EXPECT_EQ(login(QStringLiteral("oldstyle"), stored).outcome, LoginOutcome::WrongPassword);
    EXPECT_EQ(login(QStringLiteral("oldstyle"), QStringLiteral("Plain pw")).outcome, LoginOutcome::WrongPassword);
}

TEST_F(LoginTest, ChangeModeStoresTheNewHashAndLogsIn)
{
    LoginRequest r;
    r.name = QStringLiteral("wangfang");
    r.changeMode = true;
    r.password = QStringLiteral("Secret9");
    // Blanks around the new password are dropped before comparing and hashing: " New-Pass " agrees
    // with the confirmation "New-Pass", and the stored hash matches the text without blanks.
    r.newPassword = QStringLiteral(" New-Pass ");
    r.confirm = QStringLiteral("New-Pass");
    const LoginResult result = TLoginCheck::run(t.db(), r);
    ASSERT_EQ(result.outcome, LoginOutcome::Success);
    EXPECT_EQ(result.personnelId, 2);
    EXPECT_EQ(CheckPassword(QStringLiteral("New-Pass"), storedPassword(2)), PasswordCheck::Match);
    EXPECT_EQ(login(QStringLiteral("wangfang"), QStringLiteral("Secret9")).outcome, LoginOutcome::WrongPassword);

    // The request is reused, still in change mode for the same person, so the current password
    // must now be the one just stored.
    r.password = QStringLiteral("New-Pass");
    r.newPassword = QStringLiteral("");
    r.confirm = QStringLiteral("");
    ASSERT_EQ(TLoginCheck::run(t.db(), r).outcome, LoginOutcome::Success);
    EXPECT_TRUE(storedPassword(2).isEmpty()); // an empty new password means none
}

TEST_F(LoginTest, ChangeModeRefusals)
{
    LoginRequest r;
    r.name = QStringLiteral("wangfang");
    r.changeMode = true;
    r.password = QStringLiteral("Secret9");
    r.newPassword = QStringLiteral("one");
    r.confirm = QStringLiteral("two");
    // The current password is right here, so the differing confirmation is the only reason to
    // refuse.
    const LoginResult mismatch = TLoginCheck::run(t.db(), r);
    EXPECT_EQ(mismatch.outcome, LoginOutcome::ConfirmMismatch);
    EXPECT_EQ(s(mismatch.message), "二次录入密码不匹配。");
    // Now the new password and its confirmation agree and the current password is wrong, which
    // isolates the other refusal.
    r.confirm = QStringLiteral("one");
    r.password = QStringLiteral("wrong");
    EXPECT_EQ(TLoginCheck::run(t.db(), r).outcome, LoginOutcome::WrongPassword);
    // Neither refusal may have touched the stored hash.
    EXPECT_EQ(CheckPassword(QStringLiteral("Secret9"), storedPassword(2)), PasswordCheck::Match);
}

TEST_F(LoginTest, ANewPasswordThatCannotBeHashedIsNotStored)
{
    // No random salt to be had: the change fails with its message and the old password stays.
    setRandomBytesSource([](unsigned char *, int) { return false; });
    // No value means that hashing failed. This differs from the empty string given for an empty
    // password, and a caller must not store it.
    EXPECT_FALSE(HashPassword(QStringLiteral("New-Pass")).has_value());
    LoginRequest r;
    r.name = QStringLiteral("wangfang");
    r.changeMode = true;
    r.password = QStringLiteral("Secret9");
    r.newPassword = QStringLiteral("New-Pass");
    r.confirm = QStringLiteral("New-Pass");
    const LoginResult changed = TLoginCheck::run(t.db(), r);
    // A legacy plain text cannot be upgraded now either: the sign-in goes on, the value stays.
    const LoginResult legacy = login(QStringLiteral("oldstyle"), QStringLiteral("plain pw"));
    // Both results were taken while the source was failing; it goes back before the checks so that
    // later hashing has salt again.
    setRandomBytesSource(nullptr);
    EXPECT_EQ(changed.outcome, LoginOutcome::HashFailed);
    EXPECT_EQ(s(changed.message), "无法为新密码生成加密值，密码没有修改。请稍候再试。");
    // An empty column would mean that no password is needed, so a failed hash must never end up
    // stored as one.
    EXPECT_FALSE(storedPassword(2).isEmpty());
    EXPECT_EQ(CheckPassword(QStringLiteral("Secret9"), storedPassword(2)), PasswordCheck::Match);
    EXPECT_EQ(legacy.outcome, LoginOutcome::Success);
    EXPECT_EQ(storedPassword(3), QStringLiteral("plain pw"));
}

TEST_F(LoginTest, DialogPrefillsRemembersTheNameAndSwitchesModes)
{
    QTemporaryDir dir;
    const SettingsFile settings(dir.filePath(QStringLiteral("Tykeshot.dat")));
    std::vector<std::pair<MessageKind, QString>> shown;
    MessageInterceptor interceptor;
    // Captures the vector by reference, so the interceptor has to be removed before the vector
    // goes out of scope.
    interceptor.shown = [&](MessageKind k, const QString &text) { shown.emplace_back(k, text); };
    // Message texts now go to the vector, where the test can read their kind and wording.
    setMessageInterceptor(&interceptor);
    {
        TfrmLogin dialog(t.db(), settings);
        EXPECT_EQ(s(dialog.edtName()->text()), "admin"); // default when the file has none
        EXPECT_EQ(dialog.edtPassword()->echoMode(), QLineEdit::Password);
        // The new password is shown as typed, unlike the current one above.
        EXPECT_EQ(dialog.edtNewPassword()->echoMode(), QLineEdit::Normal);
        // A name made only of blanks counts as no name, so there is nobody whose password could be
        // changed.
        dialog.edtName()->setText(QStringLiteral("   "));
        EXPECT_FALSE(dialog.actChange()->isEnabled());
        dialog.edtName()->setText(QStringLiteral(" wangfang "));
        EXPECT_TRUE(dialog.actChange()->isEnabled());

        dialog.edtPassword()->setText(QStringLiteral("bad"));
        // A refused login shows its message and leaves the dialog usable; the same object is used
        // for the next attempts.
        dialog.accept();
        EXPECT_EQ(dialog.loginResult().outcome, LoginOutcome::ReadFailed); // nothing accepted yet
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].first, MessageKind::Warning);
        EXPECT_EQ(s(shown[0].second), "密码错误。");

        // Triggering the action enters change mode, and its caption turns into the one for giving
        // up the change.
        dialog.actChange()->trigger();
        EXPECT_TRUE(dialog.changeMode());
        EXPECT_EQ(s(dialog.actChange()->text()), "放弃修改(&C)");
        dialog.edtName()->setText(QStringLiteral("ghost"));
        dialog.accept();
        EXPECT_FALSE(dialog.changeMode()); // unknown user: back to login mode
        // An unknown user is reported as information, whereas the wrong password above was a
        // warning.
        EXPECT_EQ(shown.back().first, MessageKind::Information);

        dialog.edtName()->setText(QStringLiteral(" wangfang "));
        dialog.edtPassword()->setText(QStringLiteral("Secret9"));
        dialog.accept();
        EXPECT_EQ(dialog.loginResult().outcome, LoginOutcome::Success);
        EXPECT_EQ(dialog.loginResult().personnelId, 2);
    }
    setMessageInterceptor(nullptr);
    // The name was typed as " wangfang " but is remembered without the blanks.
    EXPECT_EQ(s(settings.LoginedUser()), "wangfang");
    // A second dialog on the same settings starts with the remembered name instead of the default
    // admin.
    TfrmLogin next(t.db(), settings);
    EXPECT_EQ(s(next.edtName()->text()), "wangfang");
}
