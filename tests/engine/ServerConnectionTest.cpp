// The program's Connection on a PostgreSQL server: opening (and creating) a
// studio there, rows streamed to readers that run statements of their own,
// the statement hook, interruption, and what a server refuses.
#include "engine/BackgroundReader.h"
#include "engine/PgConnection.h"
#include "engine/PgSchema.h"
#include "resources/StartingContent.h"
#include "support/ServerOrSkip.h"
#include "support/StudioEngines.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <thread>

using namespace tyke;

namespace {

// Gives each test a studio of its own on the test server. gtest builds a new fixture object for
// every test, so the connection in c, and what was set on it, does not carry over to the next one.
class ServerConnection : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::serverOrSkip(&server);
        // A skip raised inside a called function leaves just that function, so SetUp has to look
        // at the pointer itself and stop before asking for a studio.
        if (!server)
            return;
        QString why;
        c = test::serverStudio(&why, &where);
        // A fatal failure in SetUp keeps the test body from running, so the tests use c without
        // checking it again.
        ASSERT_TRUE(c) << why.toStdString();
    }
    qint64 scalar(Connection &on, const QString &jetSql)
    {
        // Returns -1 when there is no row, which no count can be. A failed statement is noted with
        // EXPECT, since the ASSERT macros cannot be used in a function that returns a value.
        ResultSet rs;
        EXPECT_TRUE(on.select(jetSql, rs)) << jetSql.toStdString() << ": " << on.lastError().message.toStdString();
        return rs.isEmpty() ? -1 : rs.value(0, 0).toLongLong();
    }
    void addMembers(int n)
    {
        // Sent in the server's own language so that generate_series can make all rows in one
        // statement. Member g is named m followed by g and has g points and an account of 0; the
        // tests below count on the points being equal to the ID.
        ASSERT_TRUE(c->serverConnection()->executeNative(
            QStringLiteral("INSERT INTO \"U_Member\" (\"ID\", \"Name\", \"Closed\", \"Point\", \"Account\") "
                           "SELECT g, 'm' || g, 0, g, 0 FROM generate_series(1, %1) g").arg(n)))
            << c->serverConnection()->lastError().message.toStdString();
    }
    test::PgTestServer *server = nullptr;
    PgServer where;
    std::unique_ptr<Connection> c;
};

QString databaseOf(PgConnection &pg)
{
    // freshDatabase hands out an open connection and no name, so the server itself is asked which
    // database this is.
    ResultSet rs;
    pg.selectNative(QStringLiteral("SELECT current_database()"), rs);
    return rs.value(0, 0).toString();
}

} // namespace

// Takes one database through its stages: empty, filled on first opening, opened again, and marked
// as newer than the program. Each stage builds on the one before, and the connection is closed
// between them so that every opening starts from what the server holds.
TEST_F(ServerConnection, AnEmptyDatabaseGetsTheSchemaAndStartingContentOnceAndANewerOneIsLeftAlone)
{
    QString error;
    std::unique_ptr<PgConnection> empty = server->freshDatabase(&error);
    ASSERT_TRUE(empty) << error.toStdString();
    const PgServer at = server->server(databaseOf(*empty));

    // Starts as Failed so that Created below can only come from the call.
    OpenStatus status = OpenStatus::Failed;
    auto made = Connection::openServer(at, mainDatabaseDefinition(), &status, &error);
    ASSERT_TRUE(made) << error.toStdString();
    EXPECT_EQ(status, OpenStatus::Created);
    EXPECT_TRUE(made->isServer());
    // The native handle is the SQLite one, and a server connection has none, so code that uses it
    // has to be ready for null.
    EXPECT_EQ(made->nativeHandle(), nullptr);
    EXPECT_EQ(made->schemaVersion(), mainDatabaseDefinition().version());

    // The same rows as a new studio file, table by table.
    auto file = Connection::openInMemory(mainDatabaseDefinition(), &error);
    // A studio in memory made from the same definition serves as the measure for the row counts.
    ASSERT_TRUE(file) << error.toStdString();
    for (const QString &table : made->serverConnection()->tables()) {
        // Tables that exist just on the server have nothing to be compared with and are passed
        // over.
        if (!file->hasTable(table))
            continue;
        const QString count = QStringLiteral("SELECT COUNT(*) FROM [%1]").arg(table);
        EXPECT_EQ(scalar(*made, count), scalar(*file, count)) << table.toStdString();
    }
    // Without this the comparison above could succeed on two studios that are both empty.
    EXPECT_GT(scalar(*made, QStringLiteral("SELECT COUNT(*) FROM S_TableInfo")), 0);
    // A table that numbers its own rows goes on after the rows written with IDs.
    const qint64 before = scalar(*made, QStringLiteral("SELECT COUNT(*) FROM U_ProductD"));
    // No ID is given, so the server has to number the row itself. If its numbering did not take
    // account of the rows already written with IDs, the new number could collide with one of them.
    ASSERT_TRUE(made->execute(QStringLiteral("INSERT INTO U_ProductD (MasterID, Name) VALUES (1, 'x')")))
        << made->lastError().message.toStdString();
    EXPECT_EQ(scalar(*made, QStringLiteral("SELECT COUNT(*) FROM U_ProductD")), before + 1);
    made.reset();

    // Opened again: nothing is written twice.
    auto again = Connection::openServer(at, mainDatabaseDefinition(), &status, &error);
    ASSERT_TRUE(again) << error.toStdString();
    // Opened instead of Created tells the caller that the content was already there; the count
    // below, still equal to that of the file, shows that it was not added a second time.
    EXPECT_EQ(status, OpenStatus::Opened);
    EXPECT_EQ(scalar(*again, QStringLiteral("SELECT COUNT(*) FROM S_TableInfo")),
              scalar(*file, QStringLiteral("SELECT COUNT(*) FROM S_TableInfo")));

    // Written by a newer program: refused, untouched.
    ASSERT_TRUE(again->serverConnection()->executeNative(QStringLiteral("UPDATE tyke_schema SET version = version + 5")));
    again.reset();
    // The version now stands five above what this program knows, and the caller gets no connection
    // at all, just the status.
    EXPECT_FALSE(Connection::openServer(at, mainDatabaseDefinition(), &status, &error));
    EXPECT_EQ(status, OpenStatus::TooNew);

    // No server there: a failure with the server's reason, not a crash.
    PgServer nowhere = at;
    nowhere.database = QStringLiteral("no_such_studio");
    EXPECT_FALSE(Connection::openServer(nowhere, mainDatabaseDefinition(), &status, &error));
    EXPECT_EQ(status, OpenStatus::Failed);
    // The name of the missing database has to appear in the text, so a general message would not
    // be enough.
    EXPECT_TRUE(error.contains(QLatin1String("no_such_studio"))) << error.toStdString();
}

TEST_F(ServerConnection, StreamedRowsArriveInOrderWhileTheReaderRunsStatementsOfItsOwn)
{
    addMembers(5000);
    // expected is the ID the next row must have. After row 5000 it stands at 5001, so the check
    // after the loop also catches a stream that ended too soon.
    qint64 expected = 1, checked = 0;
    QStringList columns;
    ASSERT_TRUE(c->forEachRowView(QStringLiteral("SELECT ID, Name, Point FROM U_Member ORDER BY ID"), [&](const RowView &v) {
        EXPECT_EQ(v.integer(0), expected);
        EXPECT_EQ(v.string(1), QStringLiteral("m%1").arg(expected));
        EXPECT_EQ(v.value(2).toLongLong(), expected);
        // True at rows 1000, 2000, 3000, 4000 and 5000, hence the five nested statements counted
        // in checked.
        if (expected % 1000 == 0) {
            // Another statement in the middle of the stream.
            ResultSet rs;
            // Uses the same connection whose rows are still being handed out. Afterwards the
            // stream must go on with the very next ID, which the check at the top of the callback
            // sees to.
            EXPECT_TRUE(c->select(QStringLiteral("SELECT COUNT(*) FROM U_Member WHERE ID <= %1").arg(expected), rs));
            EXPECT_EQ(rs.value(0, 0).toLongLong(), expected);
            ++checked;
        }
        ++expected;
        return true;
    }, &columns)) << c->lastError().message.toStdString();
    EXPECT_EQ(expected, 5001);
    EXPECT_EQ(checked, 5);
    // The names come in the order of the select list, not of the table.
    EXPECT_EQ(columns, (QStringList{QStringLiteral("ID"), QStringLiteral("Name"), QStringLiteral("Point")}));
}

TEST_F(ServerConnection, AReaderThatStopsEarlyLeavesTheConnectionAndItsTransactionUsable)
{
    addMembers(20000);
    // The same reading and writing is done first without an open transaction and then inside one
    // that is saved.
    for (const bool inSave : {false, true}) {
        SCOPED_TRACE(inSave ? "inside a transaction" : "outside");
        // Begun in both passes but rolled back at once in the first, so that the reading there
        // happens with no transaction open.
        Transaction tx(*c, Transaction::Immediate);
        if (!inSave)
            tx.rollback();
        int seen = 0;
        // The tenth call makes seen 10, and 10 < 10 is false, which stops the reading with
        // thousands of rows left. The call still returns true: stopping early is the reader's
        // choice and not an error.
        ASSERT_TRUE(c->forEachRowView(QStringLiteral("SELECT ID FROM U_Member ORDER BY ID"),
                                      [&](const RowView &) { return ++seen < 10; }))
            << c->lastError().message.toStdString();
        EXPECT_EQ(seen, 10);
        // Would fail if unread rows still occupied the connection or if stopping had broken the
        // transaction around it.
        ASSERT_TRUE(c->execute(QStringLiteral("UPDATE U_Member SET Point = Point + 1 WHERE ID = 1")))
            << c->lastError().message.toStdString();
        if (inSave) {
            ASSERT_TRUE(tx.commit()) << c->lastError().message.toStdString();
        }
    }
    // Member 1 starts with 1 point and gets one more in each pass, so 3 means that both updates
    // were kept.
    EXPECT_EQ(scalar(*c, QStringLiteral("SELECT Point FROM U_Member WHERE ID = 1")), 3);
    EXPECT_EQ(c->transactionDepth(), 0);
}

// Refuses first a statement in the middle of the save and then the commit itself. Both must end
// alike: no receipt, no change of points, no transaction left open.
TEST_F(ServerConnection, TheStatementHookFailsAnyStepOfASaveAndNothingOfItStays)
{
    addMembers(3);
    for (const char *refused : {"UPDATE U_Member SET Point", "COMMIT"}) {
        SCOPED_TRACE(refused);
        // Lets through every statement that does not begin with the refused text, so the receipt
        // below is written in both passes before the failure comes.
        c->setStatementHook([refused](const QString &sql) { return !sql.startsWith(QLatin1String(refused)); });
        {
            // The inner block ends the life of tx without a successful commit, and that has to
            // undo the receipt already inserted.
            Transaction tx(*c, Transaction::Immediate);
            ASSERT_TRUE(tx.isActive());
            ASSERT_TRUE(c->execute(QStringLiteral("INSERT INTO U_CashIn (ID, NameID, StandardMoney) VALUES (1, 1, 10)")));
            const bool applied = c->execute(QStringLiteral("UPDATE U_Member SET Point = Point - 1 WHERE ID = 1"));
            // With the UPDATE refused, commit is not even tried; with COMMIT refused, applied is
            // true and the commit is the step that fails.
            const bool committed = applied && tx.commit();
            EXPECT_FALSE(committed);
            // The error is read inside the block, before tx goes away and has its own work to do
            // on the same connection.
            EXPECT_EQ(c->lastError().code, SQLITE_ABORT);
        }
        c->setStatementHook({});
        EXPECT_EQ(c->transactionDepth(), 0);
        EXPECT_EQ(scalar(*c, QStringLiteral("SELECT COUNT(*) FROM U_CashIn")), 0);
        // Still the 1 point that addMembers gave, where an UPDATE that stayed would have left 0.
        EXPECT_EQ(scalar(*c, QStringLiteral("SELECT Point FROM U_Member WHERE ID = 1")), 1);
    }
    // A second outermost transaction inside a running one is refused.
    Transaction outer(*c);
    // The transaction just begun is still open, and an immediate one cannot be nested in it.
    EXPECT_FALSE(c->beginImmediate());
}

TEST_F(ServerConnection, ALongStatementStopsWhenInterruptedAndTheConnectionGoesOn)
{
    // The slow statement joins the table with itself twice: 3000 x 3000 x 3000 combinations make
    // the 27 billion named below.
    addMembers(3000);
    // Minutes of work unless stopped: 27 billion row combinations.
    const QString slow = QStringLiteral("SELECT COUNT(*) FROM U_Member AS a, U_Member AS b, U_Member AS c WHERE a.Point + b.Point > c.Point");
    enum How { Check, OtherThread };
    for (const How how : {Check, OtherThread}) {
        SCOPED_TRACE(how == Check ? "interrupt check" : "interrupt from another thread");
        std::thread stopper;
        if (how == Check) {
            int asked = 0;
            c->setInterruptCheck([&asked] { return ++asked > 2; });
        } else {
            stopper = std::thread([this] {
                // Until the statement is seen running on the server.
                auto watch = c->openAnother();
                for (int i = 0; i < 2000; ++i) {
                    ResultSet rs;
                    watch->serverConnection()->selectNative(
                        QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE state = 'active' AND query LIKE '%AS \"c\"%'"), rs);
                    if (rs.rowCount() == 1 && rs.value(0, 0).toInt() > 0)
                        break;
                    std::this_thread::yield();
                }
                c->interrupt();
            });
        }
        ResultSet rs;
        EXPECT_FALSE(c->select(slow, rs));
        // The thread exists in the second pass only. Destroying a std::thread that is still
        // joinable would end the program, so it is joined before the block is left.
        if (stopper.joinable())
            stopper.join();
        // Taken off before the next statement, which would otherwise be put to the same check.
        c->setInterruptCheck({});
        EXPECT_TRUE(c->wasInterrupted()) << c->lastError().message.toStdString();
        // This statement must succeed on the connection just stopped, and having run, it also
        // resets the interrupted state that the next line asks for.
        EXPECT_EQ(scalar(*c, QStringLiteral("SELECT COUNT(*) FROM U_Member")), 3000);
        EXPECT_FALSE(c->wasInterrupted());
    }
}

TEST_F(ServerConnection, TwoDesksSeeEachOthersReceiptsAndABackupIsTheServersJob)
{
    addMembers(2);
    // Each desk works over a connection of its own to the same studio, so what one sees of the
    // other has gone through the server.
    Database a(c->openAnother(), QStringLiteral("Tykeshot"));
    Database b(c->openAnother(), QStringLiteral("Tykeshot"));
    {
        Transaction tx(a.connection(), Transaction::Immediate);
        const int id = a.NextID(QStringLiteral("U_CashIn"));
        ASSERT_EQ(id, 1);
        // GO parts two statements in one call. Both belong to the open transaction, so the receipt
        // and the member's account become visible together or not at all.
        ASSERT_TRUE(a.ExecuteSql(QStringLiteral("INSERT INTO U_CashIn (ID, NameID, StandardMoney, Type) VALUES (%1, 1, 88.5, '充值') GO "
                                                "UPDATE U_Member SET Account = Account + 88.5 WHERE ID = 1").arg(id)));
        // Not yet saved: the other desk does not see it.
        EXPECT_EQ(scalar(b.connection(), QStringLiteral("SELECT COUNT(*) FROM U_CashIn")), 0);
        ASSERT_TRUE(tx.commit());
    }
    ASSERT_TRUE(b.OpenQuery(QStringLiteral("SELECT U_CashIn.StandardMoney, U_Member.Account FROM U_CashIn "
                                           "INNER JOIN U_Member ON U_Member.ID = U_CashIn.NameID")));
    ASSERT_EQ(b.query().rowCount(), 1);
    EXPECT_DOUBLE_EQ(b.query().value(0, 0).toDouble(), 88.5);
    // The account began at 0, so 88.5 shows that the second statement was carried out once.
    EXPECT_DOUBLE_EQ(b.query().value(0, 1).toDouble(), 88.5);
    {
        // Desk b numbers after the receipt that desk a has saved, so 1 is taken and 2 comes next.
        // The transaction is left without a commit, since nothing was written in it.
        Transaction tx(b.connection(), Transaction::Immediate);
        EXPECT_EQ(b.NextID(QStringLiteral("U_CashIn")), 2);
    }

    // Starts at None so that the check below proves that the refusal gives a kind of failure
    // besides the message.
    BackupFailure failure = BackupFailure::None;
    const QString target = QDir::temp().filePath(QStringLiteral("tyke-server-backup.db"));
    EXPECT_FALSE(c->backupTo(target, &failure));
    EXPECT_NE(failure, BackupFailure::None);
    EXPECT_FALSE(c->lastError().message.isEmpty());
    // A refused backup must not leave a file behind that could pass for a real one.
    EXPECT_FALSE(QFile::exists(target));
}

TEST_F(ServerConnection, ListsAreReadOnAThreadWithAConnectionOfTheirOwnAndTheSameClock)
{
    addMembers(500);
    const QDateTime pinned(QDate(2026, 6, 15), QTime(10, 30));
    // Set before the reader is made. NOW() in the query below has to give this moment, which it
    // can do only if the reader's connection works with the clock of c and not with that of the
    // machine.
    c->clock().setFixed(pinned);
    BackgroundReader reader(*c);
    ASSERT_TRUE(reader.runsOffThread());
    // Stays empty until the callback has run, so a result that never came is told apart from one
    // that came with an error.
    std::optional<BackgroundReader::Rows> got;
    reader.select(QStringLiteral("SELECT COUNT(*) AS N, MAX(NOW()) AS T FROM U_Member"),
                  [&got](BackgroundReader::Rows r) { got = std::move(r); });
    QDeadlineTimer deadline(20000);
    // Keeps this thread's event loop turning, in steps of at most 10 ms, until the rows are there
    // or 20 seconds have passed. Sleeping here would hold up whatever is delivered through that
    // loop.
    while (!got && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(got);
    ASSERT_TRUE(got->ok) << got->error.toStdString();
    EXPECT_EQ(got->rows.value(0, 0).toLongLong(), 500);
    EXPECT_EQ(got->rows.value(0, 1).toDateTime(), pinned);
}
