/*
 * Fills a member table with values that follow from the row's ID, points a GridListModel at it and
 * checks which rows, keys and columns the list holds during and after a read. A test sets the
 * query, starts reading with reload(), sort() or setColumnFilter(), then blocks in
 * waitUntilComplete() or turns the event loop with processUntil(). For a query with a key, a
 * completed read knows the keys of the whole list while row values still come page by page, so
 * keyAt() can answer where isLoaded() is false. A database in memory reads its first screen inside
 * the call; one on a file is read on a worker thread.
 */
#include "engine/SqlText.h"
#include "framework/GridListModel.h"
#include "framework/GridStatements.h"
#include "resources/StartingContent.h"
#include "support/TestDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tyke;

namespace {

// n members: ID 1..n, names that sort differently from the IDs.
void addMembers(Connection &c, int n)
{
    // One arg() call fills the lowest-numbered marker, so %1 is replaced everywhere while %05d and
    // %09d pass through to printf. 7919 is prime, so the names are distinct unless n is a multiple
    // of it: for n = 3, IDs 1, 2 and 3 get M00002, M00001 and M00000. A failed ASSERT leaves only
    // this helper; the calling test runs on.
    ASSERT_TRUE(c.executeNative(QStringLiteral(
        "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < %1) "
        "INSERT INTO U_Member (ID, Name, Mobile, Closed, Account) "
        "SELECT i, 'M' || printf('%05d', (i * 7919) % %1), '13' || printf('%09d', i), 0, i * 0.5 FROM s").arg(n)))
        << c.lastError().message.toStdString();
}

GridQuery memberQuery()
{
    return GridStatements::masterQuery(QStringLiteral("U_Member"), QString(), QString(),
                                       [](const QString &, const QString &) { return QString(); });
}

// The caption repeats the field name, so a column is fully described by its field, and its
// position in the list given to setColumns() is the number that sort() and setColumnFilter() take.
GridColumn column(const QString &field)
{
    GridColumn c;
    c.field = field;
    c.caption = field;
    return c;
}

// Asks for keys only, so it works for rows whose page has not been read and requests no page
// itself. The order of the result is the list's order.
QList<qint64> keysOf(GridListModel &m)
{
    QList<qint64> k;
    for (int i = 0; i < m.rowCount(); ++i)
        k << m.keyAt(i);
    return k;
}

// Gives the expected order straight from the database, independent of the model. The statement
// must return a column named ID.
QList<qint64> idsFrom(test::TestDatabase &t, const QString &sql)
{
    QList<qint64> ids;
    const ResultSet rs = t.select(sql);
    for (int i = 0; i < rs.rowCount(); ++i)
        ids << rs.integer(i, QStringLiteral("ID"));
    return ids;
}

// Gives up silently after ten seconds, so the caller has to check the condition again afterwards.
// Each turn handles events for at most 20 ms, which lets the time limit be tested even when events
// keep coming.
void processUntil(const std::function<bool()> &done)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace

TEST(GridListModel, FirstScreenComesBeforeTheCount)
{
    QTemporaryDir dir;
    test::TestDatabase t(dir.filePath(QStringLiteral("studio.db")));
    addMembers(t.conn(), 1000);
    GridListModel m(t.conn());
    m.setQuery(memberQuery());
    // The starting values are ones the checks below reject, so a signal that is not emitted cannot
    // pass. -1 also tells "not seen yet" from a first screen of 0 rows, which would end the wait.
    int rowsAtFirstScreen = -1;
    bool completeAtFirstScreen = true;
    qint64 firstId = 0;
    // The state is copied inside the slot because the count may already have finished by the time
    // processUntil() returns to the test.
    QObject::connect(&m, &GridListModel::firstScreenReady, [&] {
        rowsAtFirstScreen = m.rowCount();
        completeAtFirstScreen = m.isComplete();
        firstId = m.value(0, QStringLiteral("ID")).toLongLong();
    });
    m.reload();
    // Nothing is read inside the call: the window goes on at once.
    EXPECT_EQ(m.rowCount(), 0);
    EXPECT_TRUE(m.isBusy());
    processUntil([&] { return rowsAtFirstScreen >= 0; });
    // Only the first page is known then; nothing has counted the table yet.
    EXPECT_EQ(rowsAtFirstScreen, GridListModel::kPageSize);
    EXPECT_FALSE(completeAtFirstScreen);
    EXPECT_EQ(firstId, 1);
    processUntil([&] { return m.isComplete(); });
    EXPECT_EQ(m.rowCount(), 1000);
    EXPECT_EQ(m.keyAt(999), 1000);
}

TEST(GridListModel, DataNeverReadsButAsksForThePage)
{
    test::TestDatabase t;
    addMembers(t.conn(), 1000);
    GridListModel m(t.conn());
    m.setQuery(memberQuery());
    m.reload();
    m.waitUntilComplete();
    // Row 950 lies beyond what completing the read loads: its key is known, its values are not.
    // Rows count from 0 in ID order, so it holds ID 951 and the mobile number 13000000951.
    const QModelIndex late = m.index(950, 0);
    EXPECT_FALSE(m.isLoaded(950));
    EXPECT_FALSE(m.data(late).isValid()); // not there yet: the page is only requested
    EXPECT_FALSE(m.isLoaded(950));
    int changed = 0;
    // Connected after the request but before the event loop turns, so the arrival of the page is
    // what gets counted. A view depends on this signal to repaint cells that were empty when it
    // first asked.
    QObject::connect(&m, &QAbstractItemModel::dataChanged, [&] { ++changed; });
    processUntil([&] { return m.isLoaded(950); });
    ASSERT_TRUE(m.isLoaded(950));
    EXPECT_GE(changed, 1);
    EXPECT_EQ(m.value(950, QStringLiteral("ID")).toLongLong(), 951);
    EXPECT_EQ(m.value(950, QStringLiteral("Mobile")).toString(), QStringLiteral("13000000951"));
}

TEST(GridListModel, UncataloguedColumnsShowAndAlignByTheirValues)
{
    test::TestDatabase t;
    addMembers(t.conn(), 3);
    GridListModel m(t.conn());
    GridQuery q;
    q.selectList = QStringLiteral("ID, Name, Account, CreateDate");
    q.source = QStringLiteral("U_Member WHERE (1 = 1) ");
    q.order = QStringLiteral("ID");
    q.keyExpression = QStringLiteral("ID");
    m.setQuery(q);
    m.reload();
    m.waitUntilComplete();
    ASSERT_TRUE(m.lastError().isEmpty()) << m.lastError().toStdString();
    ASSERT_EQ(m.columnCount(), 4);
    // The role's value may also carry a vertical flag, so it is masked down to the horizontal part
    // before comparing. Row 1 is ID 2, whose Account is 2 * 0.5 = 1.0.
    const auto align = [&](int col) { return m.data(m.index(1, col), Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask; };
    EXPECT_EQ(align(0), Qt::AlignRight);
    EXPECT_EQ(align(1), Qt::AlignLeft);
    EXPECT_EQ(align(2), Qt::AlignRight);
    EXPECT_EQ(m.data(m.index(1, 0)).toString(), QStringLiteral("2"));
    EXPECT_EQ(m.data(m.index(1, 2), Qt::EditRole).toDouble(), 1.0);
    EXPECT_TRUE(m.data(m.index(1, 3), Qt::EditRole).isNull()); // no creation date stored
}

TEST(GridListModel, SortAndFilterRunInSql)
{
    test::TestDatabase t;
    addMembers(t.conn(), 500);
    GridListModel m(t.conn());
    m.setQuery(memberQuery());
    m.reload();
    GridColumns cols;
    for (const char *f : {"ID", "Name", "Mobile"})
        cols.push_back(column(QString::fromLatin1(f)));
    // Columns are set while the list may still be reading. From here on the numbers 1 and 2 given
    // to sort() and setColumnFilter() mean Name and Mobile.
    m.setColumns(cols);

    m.sort(1, Qt::DescendingOrder);
    m.waitUntilComplete();
    // The keys are compared before any rows are waited for, as the whole order is known without
    // the values. 7919 shares no factor with 500, so the names are distinct and the second sort
    // term settles no ties here.
    EXPECT_EQ(keysOf(m), idsFrom(t, QStringLiteral("SELECT ID FROM U_Member ORDER BY Name DESC, ID DESC")));
    m.waitForRows(0, 499);
    EXPECT_EQ(m.data(m.index(0, 1)).toString(), t.scalar(QStringLiteral("SELECT MAX(Name) FROM U_Member")).toString());

    // The filter starts a read by itself and keeps the sort set above, which the expected
    // statement repeats.
    m.setColumnFilter(2, QStringLiteral("00004"));
    m.waitUntilComplete();
    EXPECT_EQ(keysOf(m), idsFrom(t, QStringLiteral(
        "SELECT ID FROM U_Member WHERE Mobile LIKE '%00004%' ORDER BY Name DESC, ID DESC")));
    EXPECT_EQ(m.rowCount(), 111); // 4, 40..49, 400..499

    // A quote in the filter text is a character to look for, not SQL.
    m.setColumnFilter(2, QStringLiteral("0' OR '1'='1"));
    m.waitUntilComplete();
    EXPECT_EQ(m.rowCount(), 0) << m.lastError().toStdString();
    // An empty list alone would prove little, since a statement broken by the quote also leaves 0
    // rows. Only together with an empty error does it show that the text was searched for and not
    // found.
    EXPECT_TRUE(m.lastError().isEmpty());
}

TEST(GridListModel, WildcardsTypedIntoAColumnFilterAreLookedForLiterally)
{
    test::TestDatabase t;
    t.exec(QStringLiteral("INSERT INTO U_Member (ID, Name, Closed) VALUES (1, '折扣50%', 0)"));
    t.exec(QStringLiteral("INSERT INTO U_Member (ID, Name, Closed) VALUES (2, '折扣500', 0)"));
    t.exec(QStringLiteral("INSERT INTO U_Member (ID, Name, Closed) VALUES (3, 'a_b', 0)"));
    t.exec(QStringLiteral("INSERT INTO U_Member (ID, Name, Closed) VALUES (4, 'axb', 0)"));
    t.exec(QStringLiteral("INSERT INTO U_Member (ID, Name, Closed) VALUES (5, '[VIP]', 0)"));
    GridListModel m(t.conn());
    m.setQuery(memberQuery());
    m.setColumns({column(QStringLiteral("ID")), column(QStringLiteral("Name"))});
    // Each text has a near miss that it would match as a pattern: "50%" would also find 折扣500,
    // "a_b" would also find axb, and "%" or "_" alone would find all five rows. A bracket has no
    // special meaning in SQLite's LIKE, so "[VIP" checks that it comes through unchanged.
    const struct {
        const char *typed;
        QList<qint64> ids;
    } cases[] = {{"50%", {1}}, {"a_b", {3}}, {"[VIP", {5}}, {"%", {1}}, {"_", {3}}};
    for (const auto &c : cases) {
        // Each filter replaces the one before on the same column, so the cases do not narrow each
        // other. No reload() is needed, not even for the first read.
        m.setColumnFilter(1, QString::fromUtf8(c.typed));
        m.waitUntilComplete();
        EXPECT_TRUE(m.lastError().isEmpty()) << c.typed << ": " << m.lastError().toStdString();
        EXPECT_EQ(keysOf(m), c.ids) << c.typed;
    }
}

TEST(GridListModel, FailingStatementLeavesTheListEmpty)
{
    test::TestDatabase t;
    GridListModel m(t.conn());
    GridQuery q = memberQuery();
    q.source = QStringLiteral("U_NoSuchTable WHERE (1 = 1) ");
    m.setQuery(q);
    int failed = 0;
    // Connected before reload(), because in memory the statement can fail inside that call and the
    // signal would be missed.
    QObject::connect(&m, &GridListModel::loadFailed, [&] { ++failed; });
    m.reload();
    // The wait has to end for a failed read too, not just for one that delivered its rows.
    m.waitUntilComplete();
    EXPECT_EQ(m.rowCount(), 0);
    EXPECT_EQ(failed, 1);
    EXPECT_FALSE(m.lastError().isEmpty());
}

TEST(GridListModel, StatementWithoutKeyStreamsAllRows)
{
    test::TestDatabase t;
    addMembers(t.conn(), 450);
    GridListModel m(t.conn());
    // The statement names no key, so there is nothing to fetch a page by later. The rows have to
    // be held as they are read, which is why the last one is loaded below without being asked for.
    m.setQuery(GridQuery::fromStatement(QStringLiteral("SELECT Name, Account FROM U_Member WHERE Account > 100")));
    m.reload();
    processUntil([&] { return m.isComplete(); });
    EXPECT_EQ(m.rowCount(), 250); // Account = ID / 2 > 100 for IDs 201..450
    EXPECT_EQ(m.resultColumns(), (QStringList{QStringLiteral("Name"), QStringLiteral("Account")}));
    for (int r : {0, 120, 249})
        EXPECT_TRUE(m.isLoaded(r)) << r;
}

TEST(GridListModel, WorkerThreadReadsTheSameFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString error;
    auto conn = Connection::open(dir.filePath(QStringLiteral("studio.db")), mainDatabaseDefinition(), nullptr, &error);
    ASSERT_TRUE(conn) << error.toStdString();
    addMembers(*conn, 2500);
    GridListModel m(*conn);
    // Everything below depends on the read going on beside this thread. If the list read inside
    // the call, the replaced reload would be finished before sort() and nothing would be in
    // flight.
    ASSERT_TRUE(m.readsOffThread());
    m.setQuery(memberQuery());
    // A reload that replaces another in flight: the first one's keys must not land.
    m.reload();
    GridColumns cols{column(QStringLiteral("ID")), column(QStringLiteral("Name"))};
    m.setColumns(cols);
    m.sort(1, Qt::AscendingOrder);
    processUntil([&] { return m.isComplete(); });
    ASSERT_EQ(m.rowCount(), 2500);
    QList<qint64> expected;
    ResultSet rs;
    ASSERT_TRUE(conn->select(QStringLiteral("SELECT ID FROM U_Member ORDER BY Name, ID"), rs));
    for (int i = 0; i < rs.rowCount(); ++i)
        expected << rs.integer(i, QStringLiteral("ID"));
    EXPECT_EQ(keysOf(m), expected);
    // Called for its side effect: asking for the cell requests its page, and the returned value is
    // of no use yet.
    m.data(m.index(2400, 1));
    processUntil([&] { return m.isLoaded(2400); });
    ASSERT_TRUE(m.isLoaded(2400));
    // Keys and row values come from separate reads, so this checks that the page was put at the
    // rows its keys belong to.
    EXPECT_EQ(m.keyAt(2400), m.value(2400, QStringLiteral("ID")).toLongLong());
}

TEST(GridListModel, TheRowsOnScreenStayUntilTheNewOnesArrive)
{
    QTemporaryDir dir;
    test::TestDatabase t(dir.filePath(QStringLiteral("studio.db")));
    addMembers(t.conn(), 300);
    GridListModel m(t.conn());
    m.setQuery(memberQuery());
    m.setColumns({column(QStringLiteral("ID")), column(QStringLiteral("Name"))});
    m.reload();
    m.waitUntilComplete();
    // Row 0 must be loaded before its name is taken; an empty value would make the later
    // comparison meaningless. ID 1 of 300 is M00119 while the greatest name is M00299, so the old
    // and new first rows can be told apart.
    m.waitForRows(0, 9);
    const QString firstName = m.data(m.index(0, 1)).toString();
    std::vector<bool> busy;
    // Connected after the first read has ended, so the list records the sort alone. One true and
    // one false means the list did not flicker between the two states.
    QObject::connect(&m, &GridListModel::busyChanged, [&](bool b) { busy.push_back(b); });

    m.sort(1, Qt::DescendingOrder);
    // Still the old rows, marked busy, until the sorted first screen is in.
    EXPECT_TRUE(m.isReloadPending());
    EXPECT_EQ(m.rowCount(), 300);
    EXPECT_EQ(m.data(m.index(0, 1)).toString(), firstName);
    EXPECT_EQ(busy, std::vector<bool>{true});
    m.waitUntilComplete();
    EXPECT_FALSE(m.isReloadPending());
    EXPECT_EQ(m.data(m.index(0, 1)).toString(), t.scalar(QStringLiteral("SELECT MAX(Name) FROM U_Member")).toString());
    EXPECT_EQ(busy, (std::vector<bool>{true, false}));
}

TEST(GridListModel, StoppingKeepsTheRowsReadSoFar)
{
    // In memory the first screen is read at once and the count waits for the event loop.
    test::TestDatabase t;
    addMembers(t.conn(), 1000);
    GridListModel m(t.conn());
    m.setQuery(memberQuery());
    bool firstScreen = false;
    QObject::connect(&m, &GridListModel::firstScreenReady, [&] { firstScreen = true; });
    int completed = 0;
    QObject::connect(&m, &GridListModel::rowsComplete, [&] { ++completed; });
    m.reload();
    // These two checks fix the moment the test needs: first screen read, count outstanding.
    // Without them stopReading() might have nothing to stop.
    ASSERT_TRUE(firstScreen);
    ASSERT_FALSE(m.isComplete());
    // Stopped while counting: the first screen is what the list holds.
    m.stopReading();
    EXPECT_TRUE(m.stopped());
    EXPECT_FALSE(m.isBusy());
    EXPECT_EQ(completed, 1);
    // Gives a count that was still queued the chance to run. If stopping had not called it off,
    // the list would grow to 1000 rows here.
    QCoreApplication::processEvents();
    EXPECT_EQ(m.rowCount(), GridListModel::kPageSize);
    EXPECT_EQ(m.keyAt(GridListModel::kPageSize - 1), GridListModel::kPageSize);
    EXPECT_EQ(m.knownKeys().size(), GridListModel::kPageSize);

    // A file is read on the worker: stopped before anything came, the list is
    // empty, not the old rows under a new query.
    QTemporaryDir dir;
    test::TestDatabase f(dir.filePath(QStringLiteral("studio.db")));
    addMembers(f.conn(), 1000);
    GridListModel w(f.conn());
    w.setQuery(memberQuery());
    w.reload();
    w.waitUntilComplete();
    ASSERT_EQ(w.rowCount(), 1000);
    // The completed list of 1000 rows is the old state that must not survive: this read is stopped
    // before the event loop has turned, so no new row can have landed.
    w.reload();
    w.stopReading();
    EXPECT_EQ(w.rowCount(), 0);
    EXPECT_TRUE(w.stopped());
    // A new read clears the mark.
    w.reload();
    w.waitUntilComplete();
    EXPECT_FALSE(w.stopped());
    EXPECT_EQ(w.rowCount(), 1000);
}

TEST(GridListModel, ALongKeyScanOnTheWorkerIsStoppedByANewerSort)
{
    QTemporaryDir dir;
    QString error;
    auto conn = Connection::open(dir.filePath(QStringLiteral("studio.db")), mainDatabaseDefinition(), nullptr, &error);
    ASSERT_TRUE(conn) << error.toStdString();
    addMembers(*conn, 3000);
    GridListModel m(*conn);
    m.setQuery(memberQuery());
    m.setColumns({column(QStringLiteral("ID")), column(QStringLiteral("Name")), column(QStringLiteral("Mobile"))});
    // Sorting by one column and at once by another: only the last order is ever shown.
    std::vector<QList<qint64>> shown;
    // Takes the keys at each completion, so an order that was shown only briefly would leave a
    // second entry.
    QObject::connect(&m, &GridListModel::rowsComplete, [&] { shown.push_back(keysOf(m)); });
    m.sort(1, Qt::AscendingOrder);
    m.sort(2, Qt::DescendingOrder);
    processUntil([&] { return !m.isBusy(); });
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown.front().size(), 3000);
    ResultSet rs;
    ASSERT_TRUE(conn->select(QStringLiteral("SELECT ID FROM U_Member ORDER BY Mobile DESC, ID DESC"), rs));
    QList<qint64> expected;
    for (int i = 0; i < rs.rowCount(); ++i)
        expected << rs.integer(i, QStringLiteral("ID"));
    // Mobile ends in the zero-padded ID, so descending by it means IDs 3000 down to 1. The name
    // order of the first sort is different and could not pass for it.
    EXPECT_EQ(shown.front(), expected);
}

// Columns made from the result are kept while the result has the same columns,
// and made again whenever it has others or the list was told to take them anew.
TEST(GridListModel, ColumnsTakenFromTheResultFollowTheStatement)
{
    test::TestDatabase t;
    addMembers(t.conn(), 3);
    GridListModel m(t.conn());
    auto query = [](const QString &select) {
        GridQuery q;
        q.selectList = select;
        q.source = QStringLiteral("U_Member WHERE (1 = 1) ");
        q.order = QStringLiteral("ID");
        q.keyExpression = QStringLiteral("ID");
        q.keyField = QStringLiteral("ID");
        return q;
    };
    const QString twoColumns = QStringLiteral("ID, Name");
    const QString threeColumns = QStringLiteral("ID, Mobile, Name");
    struct Step {
        const char *what;
        std::function<void()> act;
        QStringList fields;  // the list's columns afterwards
    };
    const QStringList idName{QStringLiteral("ID"), QStringLiteral("Name")};
    const QStringList idMobileName{QStringLiteral("ID"), QStringLiteral("Mobile"), QStringLiteral("Name")};
    // The steps share one model and build on each other, so their order matters: the sort of the
    // third step is still set when the fourth changes the statement, and sort(-1) both drops it
    // and starts the read. Dropping the chosen columns gives three fields because the statement
    // still selects three.
    const std::vector<Step> steps{
        {"first read", [&] { m.setQuery(query(twoColumns)); m.reload(); }, idName},
        {"same statement again", [&] { m.reload(); }, idName},
        {"sorted by a column", [&] { m.sort(1, Qt::DescendingOrder); }, idName},
        {"other columns", [&] { m.setQuery(query(threeColumns)); m.sort(-1); }, idMobileName},
        {"columns chosen", [&] { m.setColumns({column(QStringLiteral("Name"))}); m.reload(); }, {QStringLiteral("Name")}},
        {"chosen columns dropped", [&] { m.setColumns({}); m.reload(); }, idMobileName},
        {"chosen again, then taken from the result", [&] {
             m.setColumns({column(QStringLiteral("Mobile"))});
             m.reload(true);
         }, idMobileName},
    };
    for (const Step &s : steps) {
        s.act();
        m.waitUntilComplete();
        ASSERT_TRUE(m.lastError().isEmpty()) << s.what << ": " << m.lastError().toStdString();
        QStringList fields;
        for (const GridColumn &c : m.columns())
            fields << c.field;
        EXPECT_EQ(fields, s.fields) << s.what;
        // Also guards the loop below, which uses the column number as an index into s.fields.
        ASSERT_EQ(m.columnCount(), s.fields.size()) << s.what;
        // Every column shows its own field's value, not that of the column that
        // stood there before.
        const QHash<QString, QString> member2{{QStringLiteral("ID"), QStringLiteral("2")},
                                              {QStringLiteral("Name"), QStringLiteral("M00001")},
                                              {QStringLiteral("Mobile"), QStringLiteral("13000000002")}};
        // The row is looked up by key because one step sorts by name, which moves member 2. Its
        // name is M00001 since 2 * 7919 leaves 1 when divided by 3.
        const int row = m.rowOfKey(2);
        ASSERT_GE(row, 0) << s.what;
        for (int c = 0; c < m.columnCount(); ++c)
            EXPECT_EQ(m.data(m.index(row, c)).toString(), member2.value(s.fields[c])) << s.what << ", column " << c;
    }
}
