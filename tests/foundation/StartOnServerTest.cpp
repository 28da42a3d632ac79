// The program's start opens the studio where the settings file says: a
// PostgreSQL server several desks share, with a plain message when it cannot.
#include "engine/PgConnection.h"
#include "foundation/AppFolders.h"
#include "foundation/DatabaseSettings.h"
#include "foundation/MessageBoxes.h"
#include "foundation/ProductRegistry.h"
#include "foundation/ServerUpkeep.h"
#include "foundation/SettingsFile.h"
#include "foundation/TApplicationSession.h"
#include "foundation/TdmPublic.h"
#include "foundation/TfrmLogin.h"
#include "foundation/TfrmSplash.h"
#include "resources/StringTable.h"
#include "support/ServerOrSkip.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tyke;
using Engine = DatabaseSettings::Engine;

namespace {

// Expected wording is looked up by key in the string table, so rewording a message there does not
// break these tests.
QString D(const char *key) { return Str(QStringLiteral("Database/") + QLatin1String(key)); }
QString F(const char *key) { return Str(QStringLiteral("Foundation/") + QLatin1String(key)); }

// A program folder in a temporary place; the test answers the dialogs.
struct Desk {
    // Points the process-wide folders, registry location and message interceptor at this object. A
    // test therefore makes its Desk before it writes settings or starts a session.
    Desk()
    {
        appFolders() = AppFolders::compute(dir.filePath(QStringLiteral("bin")), dir.filePath(QStringLiteral("docs")));
        QDir().mkpath(appFolders().AppPath);
        appFolders().createFolders();
        ProductRegistry::setLocationOverride(dir.filePath(QStringLiteral("registry.ini")));
        // The lambda holds this object's address, so a Desk must stay where it was built. The kind
        // of message is dropped and only its text is kept, in order of arrival.
        interceptor.shown = [this](MessageKind, const QString &text) { messages << text; };
        setMessageInterceptor(&interceptor);
    }
    ~Desk()
    {
        // The global still points at the interceptor member, which dies right after this body.
        // Leaving it set would let the next message call into a destroyed object.
        setMessageInterceptor(nullptr);
        ProductRegistry::setLocationOverride(QString());
    }
    void pointAt(const DatabaseSettings &location) { ASSERT_TRUE(location.write(SettingsFile::current())); }
    // Logs in as admin; the retry question is answered by onRetry (true: try again).
    void answerDialogs(TApplicationSession &session)
    {
        // The session keeps a lambda that refers to this Desk, so the Desk has to outlive it. The
        // tests get this by declaring the Desk first, since locals are destroyed in reverse order.
        // Dialogs are told apart by type, and a kind not handled here counts as rejected.
        session.setDialogRunner([this](QDialog &d) -> int {
            if (auto *login = qobject_cast<TfrmLogin *>(&d)) {
                // The login dialog is never executed: accept() is called directly, and result()
                // then reports whatever that call left behind.
                login->edtName()->setText(QStringLiteral("admin"));
                login->accept();
                return login->result();
            }
            if (auto *splash = qobject_cast<TfrmSplash *>(&d)) {
                // The splash, unlike the other two, really runs its event loop, so the delay must
                // be set before exec().
                splash->setFailureDelay(10);
                return splash->exec();
            }
            if (auto *box = qobject_cast<QMessageBox *>(&d)) {
                // The question is recorded before onRetry is asked, so onRetry already sees it
                // counted: the size is 1 during the first question.
                questions << box->text();
                details << box->informativeText();
                // With no onRetry set the answer is no, so a failing start asks once and gives up.
                const bool again = onRetry && onRetry();
                // The button is found by its visible text from the string table. Clicking it
                // closes the box as a person's click would, without the box being shown.
                for (QAbstractButton *b : box->buttons())
                    if (b->text() == (again ? F("DbRetryButton") : F("DbCancelButton")))
                        b->click();
                return box->result();
            }
            return QDialog::Rejected;
        });
    }
    // Declared first so that it is destroyed last: the folder is deleted with this member, after
    // the others are gone.
    QTemporaryDir dir;
    MessageInterceptor interceptor;
    QStringList messages;
    QStringList questions;
    QStringList details;
    std::function<bool()> onRetry;
};

// Tests built on this fixture need a live server. The StartLocation tests further down use plain
// TEST and run without one.
class PgStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::serverOrSkip(&server);
    }
    DatabaseSettings serverLocation(const QString &database) const
    {
        DatabaseSettings s;
        s.engine = Engine::Postgres;
        s.server = server->server(database);
        return s;
    }
    // A desk signed in on a new, empty server database (its name in db).
    ::testing::AssertionResult startOnEmptyDatabase(Desk &desk, TApplicationSession &session, QString *db)
    {
        QString error;
        *db = server->createDatabase(false, &error);
        if (db->isEmpty())
            return ::testing::AssertionFailure() << error.toStdString();
        // Both the location and the dialog answers must be in place before start().
        desk.pointAt(serverLocation(*db));
        desk.answerDialogs(session);
        // Nobody sees the dialogs during a test, so everything they said is joined into the
        // failure text.
        if (!session.start())
            return ::testing::AssertionFailure() << desk.messages.join(u'|').toStdString() << desk.questions.join(u'|').toStdString()
                                                 << desk.details.join(u'|').toStdString();
        return ::testing::AssertionSuccess();
    }
    test::PgTestServer *server = nullptr;
};

} // namespace

TEST_F(PgStart, AnEmptyServerDatabaseBecomesTheStudioAndTheDeskSignsInOnIt)
{
    Desk desk;
    TApplicationSession session(SignInHooks{});
    QString db, error;
    ASSERT_TRUE(startOnEmptyDatabase(desk, session, &db));
    EXPECT_TRUE(desk.questions.isEmpty());
    TdmPublic *dm = session.dataModule();
    ASSERT_TRUE(dm && dm->onServer());
    // This is the name typed into the login dialog by answerDialogs, so it shows that the sign-in
    // went through.
    EXPECT_EQ(dm->CurrentPersonnelName, QStringLiteral("admin"));
    // No file was made beside the program: the studio is the server's, and so are
    // its backups, restores and compaction.
    EXPECT_FALSE(QFile::exists(appFolders().mainDatabaseFile()));
    // Messages from the start are dropped, so the count of 1 below can only be the refusal.
    desk.messages.clear();
    EXPECT_TRUE(refuseFileUpkeepOnServer(dm, nullptr));
    ASSERT_EQ(desk.messages.size(), 1);
    EXPECT_EQ(desk.messages[0], Str(QStringLiteral("Database/ServerUpkeep")).arg(serverLocation(db).serverLabel()));

    // What this desk writes, another desk reads from the server.
    ASSERT_TRUE(dm->main().ExecuteSql(QStringLiteral("INSERT INTO U_Member (ID, Name, Account) VALUES (77, '王小明', 12.3456)")));
    // This connection is opened apart from the session, so the row is found only if it really
    // reached the server. A row still held in an open transaction would be missing here.
    auto other = PgConnection::open(server->server(db), &error);
    ASSERT_TRUE(other) << error.toStdString();
    ResultSet rs;
    ASSERT_TRUE(other->select(QStringLiteral("SELECT Name, Account FROM U_Member WHERE ID = 77"), rs));
    ASSERT_EQ(rs.rowCount(), 1);
    EXPECT_EQ(rs.value(0, 0).toString(), QStringLiteral("王小明"));
}

TEST_F(PgStart, TheSmsStoreSharesTheServerDatabaseInASchemaOfItsOwn)
{
    Desk desk;
    TApplicationSession session(SignInHooks{});
    QString db, error;
    ASSERT_TRUE(startOnEmptyDatabase(desk, session, &db));
    TdmPublic *dm = session.dataModule();
    ASSERT_TRUE(dm && dm->sms());
    ASSERT_TRUE(dm->sms()->connection().isServer());
    // Both stores have an S_OptionInfo; each desk store reads only its own.
    auto optionValue = [](Database &d, const char *relation) {
        // The row count stands in for a missing value, so an absent option gives "<0 rows>" and
        // cannot be mistaken for one stored as empty text. Two matching rows would give "<2
        // rows>".
        ResultSet rs;
        d.OpenQuery(QStringLiteral("SELECT SetValue FROM S_OptionInfo WHERE PersonnelID = 0 AND Relation = '%1'")
                        .arg(QLatin1String(relation)), rs);
        return rs.rowCount() == 1 ? rs.value(0, 0).toString() : QStringLiteral("<%1 rows>").arg(rs.rowCount());
    };
    // Each option is looked up in both stores, and must be found in one and absent from the other.
    // If both stores read the same table, the "<0 rows>" checks would fail.
    EXPECT_EQ(optionValue(*dm->sms(), "AutoSendTime"), QStringLiteral("5"));
    EXPECT_EQ(optionValue(*dm->sms(), "OnePageCount"), QStringLiteral("<0 rows>"));
    EXPECT_EQ(optionValue(dm->main(), "OnePageCount"), QStringLiteral("100"));
    EXPECT_EQ(optionValue(dm->main(), "AutoSendTime"), QStringLiteral("<0 rows>"));
    // No local SMS file was made, and the close's copy has nothing of the server's to write.
    EXPECT_FALSE(QFile::exists(appFolders().smsDatabaseFile()));

    // A second desk finds the SMS store in place and sees what the first wrote.
    ASSERT_TRUE(dm->sms()->ExecuteSql(QStringLiteral("UPDATE S_OptionInfo SET SetValue = '9' WHERE PersonnelID = 0 AND Relation = 'AutoSendTime'")));
    // This data module gets no file paths; the location must be set before Connect(). Reading 9
    // afterwards, not the starting 5, also shows that connecting did not fill the store with its
    // starting content again.
    TdmPublic second(QString(), QString(), {});
    second.setLocation(serverLocation(db));
    ASSERT_TRUE(second.Connect(&error)) << error.toStdString();
    ASSERT_TRUE(second.sms());
    EXPECT_EQ(optionValue(*second.sms(), "AutoSendTime"), QStringLiteral("9"));
}

TEST_F(PgStart, AnUnreachableServerIsNamedWithWhatToCheckAndCanBeRetried)
{
    QString error;
    const QString db = server->createDatabase(true, &error);
    ASSERT_FALSE(db.isEmpty()) << error.toStdString();
    Desk desk;
    // Only the port is wrong. The database itself exists, so correcting the port is enough for the
    // second attempt.
    DatabaseSettings wrong = serverLocation(db);
    wrong.server.port = 1;   // nothing listens there
    desk.pointAt(wrong);
    // The person corrects the port in the settings file, then presses 重试.
    desk.onRetry = [&] {
        // Allows one retry. At the first question the size is 1 and the settings are corrected; at
        // a second it would be 2, and answering no ends the test instead of looping.
        if (desk.questions.size() > 1)
            return false;
        DatabaseSettings right = serverLocation(db);
        // Only the settings file changes, not the session. The retry succeeds only if the session
        // reads the file again; with the location it first read it would try port 1 once more.
        right.write(SettingsFile::current());
        return true;
    };
    TApplicationSession session(SignInHooks{});
    desk.answerDialogs(session);
    ASSERT_TRUE(session.connectDatabase()) << desk.questions.join(u'|').toStdString() << desk.details.join(u'|').toStdString();
    ASSERT_EQ(desk.questions.size(), 1);
    // The inner arg(1) puts the port into the reason. The outer call fills both places in one
    // pass, so a percent sign inside the label or reason is not taken for a placeholder.
    EXPECT_EQ(desk.questions[0], D("StartFailed").arg(wrong.serverLabel(), D("ReasonRefused").arg(1)));
    EXPECT_TRUE(desk.questions[0].contains(QStringLiteral("127.0.0.1:1 ")));
    EXPECT_FALSE(desk.details[0].isEmpty());   // libpq's own words for whoever looks after the server
    EXPECT_TRUE(session.dataModule()->onServer());
}

TEST(StartLocation, ADeskOnItsFileKeepsItsBackupRestoreAndCompaction)
{
    Desk desk;
    TApplicationSession session(SignInHooks{});
    // The file is named directly, without pointAt, so this desk has no server location written for
    // it.
    session.setDatabaseFiles(desk.dir.filePath(QStringLiteral("Tykeshot.db")), QString());
    desk.answerDialogs(session);
    ASSERT_TRUE(session.connectDatabase());
    EXPECT_FALSE(session.dataModule()->onServer());
    EXPECT_TRUE(QFile::exists(desk.dir.filePath(QStringLiteral("Tykeshot.db"))));
    // The counterpart of the server test: false means the upkeep may go on, and no message is
    // shown.
    EXPECT_FALSE(refuseFileUpkeepOnServer(session.dataModule(), nullptr));
    EXPECT_TRUE(desk.messages.isEmpty());
}

TEST(StartLocation, AnUnknownEngineIsRefusedRatherThanOpeningTheLocalFile)
{
    Desk desk;
    // The raw text is written straight to the file because DatabaseSettings holds the engine as an
    // enum, which has no value for a misspelt name.
    ASSERT_TRUE(SettingsFile::current().write(QStringLiteral("Database"), QStringLiteral("Engine"), QStringLiteral("postgre")));
    TApplicationSession session(SignInHooks{});
    desk.answerDialogs(session);
    EXPECT_FALSE(session.connectDatabase());
    // No onRetry is set, so the one question is answered with cancel and connectDatabase() returns
    // false.
    ASSERT_EQ(desk.questions.size(), 1);
    EXPECT_EQ(desk.questions[0], D("StartUnknownEngine").arg(QStringLiteral("postgre"),
                                                             QDir::toNativeSeparators(SettingsFile::current().path())));
    // Checks that the start did not quietly fall back to a local studio, where a desk would work
    // apart from the others.
    EXPECT_FALSE(QFile::exists(appFolders().mainDatabaseFile()));
}
