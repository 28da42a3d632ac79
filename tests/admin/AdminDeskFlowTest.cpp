// The owner's evening, as a new user would do it: a department, a clerk with
// limited rights, the clerk signs in and meets the limits, a backup, a restore,
// and signing in again.
#include "admin/TfrmBackup.h"
#include "admin/TfrmDepartmentEdit.h"
#include "admin/TfrmDepartmentPicker.h"
#include "admin/TfrmPersonnelEdit.h"
#include "admin/TfrmWorkRightEdit.h"
#include "catalogue/TCatalogue.h"
#include "foundation/AppFolders.h"
#include "foundation/MessageBoxes.h"
#include "foundation/ProductRegistry.h"
#include "foundation/TPageControl.h"
#include "foundation/TRibbonBar.h"
#include "foundation/TdmPublic.h"
#include "foundation/TfrmLogin.h"
#include "foundation/TfrmMain.h"
#include "foundation/TfrmSplash.h"
#include "framework/FrameworkContext.h"
#include "framework/PageHost.h"
#include "rights/OperationCatalogue.h"
#include "rights/TRightControl.h"
#include "shell/TStudioSession.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tyke;

namespace {
std::string s(const QString &q) { return q.toStdString(); }

// Runs a whole studio session without a user: folders and registry lie in a temporary directory,
// messages are collected, and dialogs opened by the session are answered by a function. Tests
// steer the next sign-in by setting user and password beforehand.
class AdminDesk : public ::testing::Test {
protected:
    void SetUp() override
    {
        appFolders() = AppFolders::compute(dir.filePath(QStringLiteral("bin")), dir.filePath(QStringLiteral("docs")));
        QDir().mkpath(appFolders().AppPath);
        appFolders().createFolders();
        // The folders and the registry file are redirected before the session is created, so it
        // starts out with the temporary locations.
        ProductRegistry::setLocationOverride(dir.filePath(QStringLiteral("registry.ini")));
        // The collected texts are printed by failing assertions, which shows what the program told
        // the user.
        interceptor.shown = [this](MessageKind, const QString &text) { messages << text; };
        interceptor.answer = [](const QString &) { return true; };
        setMessageInterceptor(&interceptor);
        studio = std::make_unique<TStudioSession>();
        // Stands in for running a dialog. The login is filled from the members as they are at that
        // moment and accepted directly, without an event loop. The splash really runs, with a
        // shortened failure delay, and other dialogs count as cancelled.
        studio->session().setDialogRunner([this](QDialog &d) -> int {
            if (auto *login = qobject_cast<TfrmLogin *>(&d)) {
                // Lets a test prove how many times the session asked for a sign-in.
                ++logins;
                login->edtName()->setText(user);
                login->edtPassword()->setText(password);
                login->accept();
                return login->result();
            }
            if (auto *splash = qobject_cast<TfrmSplash *>(&d)) {
                splash->setFailureDelay(10);
                return splash->exec();
            }
            return QDialog::Rejected;
        });
    }
    void TearDown() override
    {
        // The session goes first, while messages it may raise while closing can still reach the
        // interceptor. The interceptor is a member of this fixture, so it must be unregistered
        // before the fixture is destroyed.
        studio->mainWindow().hide();
        studio.reset();
        setMessageInterceptor(nullptr);
        ProductRegistry::setLocationOverride(QString());
    }
    // What the screens work with after each sign-in.
    FrameworkContext &context()
    {
        // The pointers are fetched on each call because changing the user or restoring can replace
        // the objects behind them. A context kept from before a sign-in must not be used after it.
        TdmPublic *dm = studio->dataModule();
        ctx.db = &dm->main();
        ctx.catalogue = studio->catalogue();
        ctx.rights = studio->rights();
        ctx.options = &dm->options();
        ctx.pages = &host;
        ctx.personnelId = dm->CurrentPersonnelID;
        ctx.userDataDir = appFolders().UserDataDir;
        ctx.cacheDir = appFolders().CacheDir;
        return ctx;
    }
    bool shown(const char *action) { return studio->mainWindow().ribbon()->buttonShown(QLatin1String(action)); }

    QTemporaryDir dir;
    MessageInterceptor interceptor;
    QStringList messages;
    std::unique_ptr<TStudioSession> studio;
    // The host keeps using this page control, so it has to be declared before the host and
    // destroyed after it.
    TPageControl pages;
    PageControlHost host{pages, nullptr};
    FrameworkContext ctx;
    QString user = QStringLiteral("admin");
    QString password;
    int logins = 0;
};
} // namespace

TEST_F(AdminDesk, DepartmentClerkSignInBackupRestoreAndSignInAgain)
{
    // The order matters: the database has to be open for the update, and rights have to be
    // switched on before the sign-in for the session to apply them. Otherwise the limits checked
    // later would not hold.
    ASSERT_TRUE(studio->session().connectDatabase());
    ASSERT_TRUE(studio->dataModule()->main().ExecuteSql(
        QStringLiteral("UPDATE S_OptionInfo SET SetValue = 'True' WHERE Relation = 'UseRight' AND PersonnelID = 0")));
    ASSERT_TRUE(studio->session().SignIn()) << s(messages.join(QLatin1Char('|')));
    EXPECT_TRUE(shown("actRight"));
    // This reference is used only up to the first change of user. Later steps ask the data module
    // for its database again.
    Database &db = studio->dataModule()->main();

    // A department under the head office.
    {
        TfrmDepartmentEdit departments(db);
        // Browsing starts at department 1, so the new child is created beneath it.
        departments.start(TfrmDepartmentEdit::Browse, 1);
        departments.actNewChild()->trigger();
        departments.edtName->setText(QStringLiteral("摄影部"));
        ASSERT_TRUE(departments.save()) << s(messages.join(QLatin1Char('|')));
    }
    ResultSet rs;
    ASSERT_TRUE(db.OpenQuery(QStringLiteral("SELECT ID FROM U_Department WHERE Name = '摄影部'"), rs));
    // The department picker below selects by id, so the new row is looked up by its name.
    const qint64 department = rs.integer(0, QStringLiteral("ID"));

    // An operation group for the front desk: members (read and add) and cash-in.
    {
        TfrmWorkRightEdit group(db, 0);
        ASSERT_TRUE(group.load());
        group.edtName->setText(QStringLiteral("前台接待"));
        group.setOperationChecked(7, true);
        group.setOperationChecked(9, true);
        // Only this one right on the table is ticked. The later checks depend on it: the clerk may
        // create members but not edit them.
        group.setTableCheck(0, 2, true); // 会员信息: 新增
        group.actOK->trigger();
        ASSERT_EQ(group.result(), QDialog::Accepted) << s(messages.join(QLatin1Char('|')));
    }

    // The clerk, in the new department, seeing only her own records.
    {
        TfrmPersonnelEdit clerk(context());
        ASSERT_TRUE(clerk.open(EditMode::Add, 0, {}));
        clerk.edtName->setText(QStringLiteral("小张"));
        // Replaces the picker's dialog: it selects the department by id, and the name must then
        // appear in the clerk's form.
        clerk.pickerRun = [department](TfrmDepartmentPicker &picker) { return picker.select(department); };
        clerk.chooseDepartment();
        EXPECT_EQ(s(clerk.edtDepartment->text()), "摄影部");
        clerk.edtLoginName->setText(QStringLiteral("xiaozhang"));
        clerk.edtPassword->setText(QStringLiteral("Pic2026"));
        clerk.edtConfirm->setText(QStringLiteral("Pic2026"));
        ASSERT_TRUE(clerk.groupsEditable());
        // findText() gives -1 when the name is missing, which would leave the box without a
        // choice. The query group chosen here is what the scope filter is checked against after
        // the clerk signs in.
        clerk.cmbQueryGroup->setCurrentIndex(clerk.cmbQueryGroup->findText(QStringLiteral("只查看本人数据")));
        clerk.cmbWorkGroup->setCurrentIndex(clerk.cmbWorkGroup->findText(QStringLiteral("前台接待")));
        clerk.actOK->trigger();
        ASSERT_TRUE(clerk.saved()) << s(messages.join(QLatin1Char('|')));
    }

    // Back up now.
    const QString backup = dir.filePath(QStringLiteral("evening.db"));
    {
        // The backup is taken while the session still has the database open, and after the clerk
        // was saved, so that the copy contains her.
        TfrmBackup dialog(TfrmBackup::Mode::Backup, appFolders().mainDatabaseFile(), {appFolders().smsDatabaseFile()},
                          appFolders().UserDataDir);
        dialog.edtPath->setText(backup);
        dialog.actOK->trigger();
        ASSERT_EQ(dialog.result(), QDialog::Accepted) << s(messages.join(QLatin1Char('|')));
    }

    // The clerk signs in and meets her limits.
    user = QStringLiteral("xiaozhang");
    // Name and password must be set before ChangeUser(), because the login is filled in during
    // that call.
    password = QStringLiteral("Pic2026");
    studio->session().ChangeUser();
    // Checked before each use, since without a data module the following lines would follow a null
    // pointer.
    ASSERT_NE(studio->dataModule(), nullptr) << s(messages.join(QLatin1Char('|')));
    EXPECT_EQ(s(studio->dataModule()->CurrentPersonnelName), "小张");
    EXPECT_EQ(s(studio->dataModule()->CurrentDepartmentName), "摄影部");
    for (const char *a : {"actMemberList", "actNewMember", "actCashInList"})
        EXPECT_TRUE(shown(a)) << a;
    // These buttons lie outside the clerk's group and must be gone, though the owner saw at least
    // the first of them above.
    for (const char *a : {"actRight", "actDepartmentPersonnel", "actCompany", "actBackup", "actRestore", "actReserve", "actOption"})
        EXPECT_FALSE(shown(a)) << a;
    TRightControl *rights = studio->rights();
    ASSERT_NE(rights, nullptr);
    EXPECT_TRUE(rights->HasTableRight(QStringLiteral("U_Member"), TableRight::New));
    EXPECT_FALSE(rights->HasTableRight(QStringLiteral("U_Member"), TableRight::Edit));
    // The filter must compare with the clerk's own id: for id 5 the text has to contain "= 5".
    EXPECT_TRUE(rights->ScopeFilter(QStringLiteral("U_Member")).contains(
        QStringLiteral("= %1").arg(studio->dataModule()->CurrentPersonnelID)));

    // The owner comes back, restores the evening's backup, and signs in anew.
    user = QStringLiteral("admin");
    // The owner signs in with an empty password, as at the start of the test.
    password.clear();
    studio->session().ChangeUser();
    // With the clerk deleted after the backup, finding her again below proves that the data came
    // from the restored file.
    ASSERT_TRUE(studio->dataModule()->main().ExecuteSql(QStringLiteral("DELETE FROM U_Personnel WHERE LoginName = 'xiaozhang'")));
    // Restoring must lead to exactly one new sign-in, so the count is taken just before it.
    const int before = logins;
    studio->mainWindow().RequestRestore(backup);
    ASSERT_NE(studio->dataModule(), nullptr) << s(messages.join(QLatin1Char('|')));
    EXPECT_EQ(logins, before + 1);
    // The query goes through the data module that exists after the restore, not through one
    // fetched earlier.
    ASSERT_TRUE(studio->dataModule()->main().OpenQuery(
        QStringLiteral("SELECT Department FROM U_Personnel WHERE LoginName = 'xiaozhang'"), rs));
    ASSERT_EQ(rs.rowCount(), 1) << "the clerk is back from the backup";
    EXPECT_EQ(s(rs.text(0, QStringLiteral("Department"))), "摄影部");

    // And the clerk can sign in again on the restored data.
    user = QStringLiteral("xiaozhang");
    password = QStringLiteral("Pic2026");
    // Signing in with the old name and password shows that her credentials came back with the row.
    studio->session().ChangeUser();
    ASSERT_NE(studio->dataModule(), nullptr);
    EXPECT_EQ(s(studio->dataModule()->CurrentPersonnelName), "小张");
}
