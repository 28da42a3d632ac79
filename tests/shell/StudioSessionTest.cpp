/*
 * Signs a person in to a complete studio session with its dialogs answered in code, and checks
 * that the person's work group decides which ribbon buttons, groups and tabs are shown. The
 * fixture redirects the shared folders, the registry location and the message interceptor before
 * it creates the session. prepareStudio then connects the database and writes the rights, groups
 * and people, so it has to run before SignIn. A test chooses who signs in through user, and the
 * splash leaves its last text in hint, which explains a refused sign-in.
 */
#include "foundation/AppFolders.h"
#include "foundation/MessageBoxes.h"
#include "foundation/ProductRegistry.h"
#include "foundation/TRibbonBar.h"
#include "foundation/TdmPublic.h"
#include "foundation/TfrmLogin.h"
#include "foundation/TfrmMain.h"
#include "foundation/TfrmSplash.h"
#include "shell/TStudioSession.h"
#include "catalogue/TCatalogue.h"
#include "rights/TRightControl.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tyke;

namespace {
// toStdString gives UTF-8, so the result compares directly with the Chinese literals in this
// source and can be streamed into a gtest failure message.
std::string s(const QString &q) { return q.toStdString(); }

// The program in a temporary folder, its dialogs answered here.
class StudioSessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        appFolders() = AppFolders::compute(dir.filePath(QStringLiteral("bin")), dir.filePath(QStringLiteral("docs")));
        QDir().mkpath(appFolders().AppPath);
        appFolders().createFolders();
        ProductRegistry::setLocationOverride(dir.filePath(QStringLiteral("registry.ini")));
        interceptor.shown = [this](MessageKind, const QString &text) { messages << text; };
        interceptor.answer = [](const QString &) { return true; };
        setMessageInterceptor(&interceptor);
        // Created only after the folders, the registry override and the interceptor are in place,
        // so that nothing the session does can reach the real ones.
        studio = std::make_unique<TStudioSession>();
        // SignIn hands its dialogs to this runner instead of showing them to a person. The login
        // is filled in and accepted without an event loop, the splash really runs, and other
        // dialogs come back as Rejected.
        studio->session().setDialogRunner([this](QDialog &d) -> int {
            if (auto *login = qobject_cast<TfrmLogin *>(&d)) {
                login->edtName()->setText(user);
                login->edtPassword()->setText(QString());
                login->accept();
                return login->result();
            }
            if (auto *splash = qobject_cast<TfrmSplash *>(&d)) {
                // exec() holds up the test until the splash closes, so the wait after a failed
                // sign-in is kept short.
                splash->setFailureDelay(10);
                const int r = splash->exec();
                // Copied while the splash is still at hand, because the tests look at the text
                // after SignIn has returned.
                hint = splash->hintText();
                return r;
            }
            return QDialog::Rejected;
        });
    }
    void TearDown() override
    {
        if (studio)
            studio->mainWindow().hide();
        // The session goes first, while the interceptor and the registry override it was built
        // under still hold. The interceptor is a member of this fixture, so the shared pointer to
        // it must be cleared before the fixture dies.
        studio.reset();
        setMessageInterceptor(nullptr);
        ProductRegistry::setLocationOverride(QString());
    }
    // Rights on, and a clerk who may take orders and see members (not register them).
    void prepareStudio()
    {
        // The ASSERT macros need a function returning void. A failure here leaves only this
        // helper, not the test that called it.
        ASSERT_TRUE(studio->session().connectDatabase());
        Database &db = studio->dataModule()->main();
        ResultSet ids;
        ASSERT_TRUE(db.OpenQuery(QStringLiteral("SELECT ID FROM S_TableInfo WHERE TableName IN ('U_Member', 'U_Sale') ORDER BY ID"), ids));
        ASSERT_EQ(ids.rowCount(), 2);
        // The list has a comma at both ends: IDs 4 and 9 would give ",4,9,". ORDER BY ID fixes the
        // sequence, and the group below has two TableWorks values, 1 and 3, for these two tables.
        const QString tables = QStringLiteral(",%1,%2,").arg(ids.integer(0, QStringLiteral("ID"))).arg(ids.integer(1, QStringLiteral("ID")));
        ASSERT_TRUE(db.ExecuteSql(QStringLiteral("UPDATE S_OptionInfo SET SetValue = 'True' WHERE Relation = 'UseRight' AND PersonnelID = 0")));
        ASSERT_TRUE(db.ExecuteSql(
            QStringLiteral("INSERT INTO S_WorkGroup (ID, Name, WorkGroup, Tables, TableWorks, TableRelations, System, Closed) "
                           "VALUES (2, '前台', ',0,1,2,7,50,', '%1', ',1,3,', '', 0, 0)").arg(tables)));
        // WorkID 2 ties this person to the work group inserted just above.
        ASSERT_TRUE(db.ExecuteSql(
            QStringLiteral("INSERT INTO U_Personnel (ID, Name, LoginName, [Password], DepartmentID, WorkID, QueryID, ViewID, Closed) "
                           "VALUES (2, '王芳', 'wangfang', '', 1, 2, 1, 1, 0)")));
        // WorkID 3 names a group that is inserted only after the person. Both rows exist by the
        // time SignIn reads them.
        ASSERT_TRUE(db.ExecuteSql(
            QStringLiteral("INSERT INTO U_Personnel (ID, Name, LoginName, [Password], DepartmentID, WorkID, QueryID, ViewID, Closed) "
                           "VALUES (3, '赵无权', 'nobody', '', 1, 3, 1, 1, 0)")));
        ASSERT_TRUE(db.ExecuteSql(
            QStringLiteral("INSERT INTO S_WorkGroup (ID, Name, WorkGroup, Tables, TableWorks, TableRelations, System, Closed) "
                           "VALUES (3, '无', ',0,50,', '', '', '', 0, 0)")));
    }

    // Declared first and so destroyed last, after the members that work inside the folder.
    QTemporaryDir dir;
    MessageInterceptor interceptor;
    QStringList messages;
    std::unique_ptr<TStudioSession> studio;
    QString user = QStringLiteral("admin");
    QString hint;
};
} // namespace

TEST_F(StudioSessionTest, AdministratorSeesTheWholeRibbonWithRightsOn)
{
    prepareStudio();
    // user still has its default, admin. On failure the splash text and the collected messages are
    // printed, since they hold the reason.
    ASSERT_TRUE(studio->session().SignIn()) << s(hint) << s(messages.join(QLatin1Char('|')));
    ASSERT_NE(studio->rights(), nullptr);
    ASSERT_NE(studio->catalogue(), nullptr);
    EXPECT_TRUE(studio->rights()->HasOperation(24));
    TfrmMain &main = studio->mainWindow();
    for (const char *a : {"actRight", "actReserve", "actNewMember", "actOption", "actVIPCard", "actPackageList"})
        EXPECT_TRUE(main.ribbon()->buttonShown(QLatin1String(a))) << a;
    for (const char *tab : {"TabCommon", "TabAnalysis", "TabBasic", "TabSystem", "TabHelp"})
        EXPECT_TRUE(main.ribbon()->tabShown(QLatin1String(tab))) << tab;
    EXPECT_EQ(s(studio->dataModule()->CurrentDepartmentName), "总店");
    EXPECT_FALSE(main.OperationCaption(QStringLiteral("U_Member"), 1).isEmpty());
}

TEST_F(StudioSessionTest, ClerkSeesOnlyGrantedActionsAndGroups)
{
    prepareStudio();
    // The runner reads user when the login dialog appears, so a change is in time as long as it
    // comes before SignIn.
    user = QStringLiteral("wangfang");
    ASSERT_TRUE(studio->session().SignIn()) << s(hint);
    TRibbonBar *r = studio->mainWindow().ribbon();
    EXPECT_TRUE(r->buttonShown(QStringLiteral("actReserve")));
    EXPECT_TRUE(r->buttonShown(QStringLiteral("actTakePic")));
    EXPECT_FALSE(r->buttonShown(QStringLiteral("actSelectPic")));
    EXPECT_TRUE(r->buttonShown(QStringLiteral("actMemberList")));
    // TableWorks 1 on U_Member: may read, not add.
    EXPECT_FALSE(r->buttonShown(QStringLiteral("actNewMember")));
    EXPECT_FALSE(r->buttonShown(QStringLiteral("actRight")));
    // Whole groups are checked as well as single buttons, so a group that stays on the ribbon
    // without a right to it is noticed.
    EXPECT_FALSE(r->groupShown(QStringLiteral("GroupAccount")));
    EXPECT_FALSE(r->groupShown(QStringLiteral("GroupStatistics")));
    EXPECT_FALSE(r->groupShown(QStringLiteral("GroupGoods")));
    EXPECT_FALSE(r->groupShown(QStringLiteral("GroupSettings")));
    EXPECT_FALSE(studio->mainWindow().canClearSalePassword());
}

TEST_F(StudioSessionTest, PersonWhoMaySeeNoTableIsToldAndNotSignedIn)
{
    prepareStudio();
    user = QStringLiteral("nobody");
    EXPECT_FALSE(studio->session().SignIn());
    // The hint gives the Name of the person, not the login name typed, which shows that the person
    // was found and then refused.
    EXPECT_TRUE(hint.contains(QStringLiteral("赵无权"))) << s(hint);
    EXPECT_FALSE(studio->mainWindow().isVisible());
}
