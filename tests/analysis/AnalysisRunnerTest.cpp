// Analyses run off the window's thread on a reading connection of their own:
// results arrive as signals, a newer run replaces an older one, stored statements
// run read-only and within the person's scope.
#include "analysis/AnalysisRunner.h"
#include "analysis/AnalysisStudio.h"
#include "framework/GridListModel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

using namespace tyke;
using tyke::test::AnalysisStudio;

namespace {

// Gives the runner a way to open a further connection to the studio's file. It therefore needs a
// studio built on a file; the tests in memory pass an empty factory instead.
AnalysisRunner::ConnectionFactory readerOf(AnalysisStudio &s)
{
    return GridListModel::sameFileReader(s.db->connection(), mainDatabaseDefinition());
}

// Every report of a runner, kept in order.
struct Reports {
    explicit Reports(AnalysisRunner &runner)
    {
        // The lambda holds this, so the object has to stay where it was built; a copy would
        // receive no reports.
        QObject::connect(&runner, &AnalysisRunner::finished, [this](int run, const AnalysisResult &r) { all.push_back({run, r}); });
    }
    std::vector<std::pair<int, AnalysisResult>> all;
};

// Waits for the run's result (two minutes at most on a loaded machine).
AnalysisResult resultOf(AnalysisRunner &, Reports &reports, int run)
{
    QElapsedTimer waited;
    waited.start();
    // Looks before it waits, so a result reported while run() was still being called is found at
    // once. Matching by run number passes over the reports of other runs.
    while (waited.elapsed() < 120000) {
        for (const auto &[r, result] : reports.all)
            if (r == run)
                return result;
        // Signals from another thread arrive through the event loop. Without this call the loop
        // would spin to its limit and see no result.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    ADD_FAILURE() << "no result for run " << run;
    // After the limit the test is marked as failed but goes on with an empty result.
    return {};
}

// One person's scope covers two tables: orders by their seller and members by the staff looking
// after them. A join of both has to satisfy the two conditions together.
QList<RowRestriction> ownSales(qint64 person)
{
    return {{QStringLiteral("U_Sale"), QStringLiteral("SalesID"), {person}}, {QStringLiteral("U_Member"), QStringLiteral("PersonnelID"), {person}}};
}

} // namespace

TEST(AnalysisRunner, RunsOnAThreadOfItsOwnAndReportsRowsAndColumns)
{
    // Registers the result type with Qt so that it can travel in a queued signal between threads.
    qRegisterMetaType<AnalysisResult>();
    AnalysisStudio s(true);
    AnalysisRunner runner(s.db->connection(), readerOf(s));
    // ASSERT, because without a thread of its own the rest would not test what the name promises.
    ASSERT_TRUE(runner.isThreaded());
    Reports spy(runner);
    // run() gives back a number by which the result is recognised later. The second argument tells
    // whether the person's restrictions apply; false reads everything.
    const int run = runner.run(AnalysisStatement::of(QStringLiteral("SELECT SalesID, SUM(AccountPayable) AS 合计 FROM U_Sale "
                                                                    "GROUP BY SalesID ORDER BY SalesID")),
                               false);
    // No event has been processed since run(), so the runner must count as busy however quick the
    // statement is.
    EXPECT_TRUE(runner.isBusy());
    const AnalysisResult r = resultOf(runner, spy, run);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(r.columns, (QStringList{QStringLiteral("SalesID"), QStringLiteral("合计")}));
    ASSERT_EQ(r.rowCount(), 2);
    EXPECT_EQ(r.rows->integer(0, 0), 2);
    // 小王 sold orders 1, 3 and 5: 1000.5 + 2500 + 5000 = 8500.5.
    EXPECT_DOUBLE_EQ(r.rows->value(0, 1).toDouble(), 8500.5);
    EXPECT_DOUBLE_EQ(r.rows->value(1, 1).toDouble(), 288.87);
    EXPECT_FALSE(runner.isBusy());
}

TEST(AnalysisRunner, TheWindowKeepsTurningWhileALongStatementRuns)
{
    qRegisterMetaType<AnalysisResult>();
    AnalysisStudio s(true);
    AnalysisRunner runner(s.db->connection(), readerOf(s));
    Reports spy(runner);
    // Three region tables crossed: tens of millions of rows to count.
    const int run = runner.run(AnalysisStatement::of(QStringLiteral("SELECT COUNT(*) AS N FROM S_City A, S_City B, S_Province C")), false);
    int turns = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++turns; });
    // Started after run() on purpose. If run() itself waited for the statement, resultOf would
    // find the result at once and return before the timer had fired, leaving turns at 0.
    tick.start(1);
    const AnalysisResult r = resultOf(runner, spy, run);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    // Shows that the statement had real work to do; a quick one would prove little about the event
    // loop.
    EXPECT_GT(r.rows->integer(0, 0), 1000000);
    EXPECT_GT(turns, 0) << "the event loop did not turn while the statement ran";
}

TEST(AnalysisRunner, ANewerRunReplacesAnOlderOne)
{
    qRegisterMetaType<AnalysisResult>();
    AnalysisStudio s(true);
    AnalysisRunner runner(s.db->connection(), readerOf(s));
    Reports spy(runner);
    const int slow = runner.run(AnalysisStatement::of(QStringLiteral("SELECT COUNT(*) AS N FROM S_City A, S_City B, S_City C")), false);
    // Asked for while the large count is still going on. Its short answer must arrive without the
    // first result being reported before or after it.
    const int fast = runner.run(AnalysisStatement::of(QStringLiteral("SELECT Name FROM U_Personnel WHERE ID = 2")), false);
    const AnalysisResult r = resultOf(runner, spy, fast);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.rows->value(0, 0).toString(), QStringLiteral("小王"));
    // Lets everything still under way come to an end first. Checked any earlier, a late report of
    // the slow run would be missed.
    runner.waitUntilIdle();
    for (const auto &[run, result] : spy.all)
        EXPECT_NE(run, slow) << "the replaced run was reported";
}

TEST(AnalysisRunner, WritingStatementsAreRefusedAndChangeNothing)
{
    qRegisterMetaType<AnalysisResult>();
    for (bool onFile : {true, false}) {
        AnalysisStudio s(onFile);
        // A database in memory has no file that a second connection could open, so the runner gets
        // an empty factory and has only the studio's connection. The refusal must hold in both
        // cases.
        AnalysisRunner runner(s.db->connection(), onFile ? readerOf(s) : AnalysisRunner::ConnectionFactory());
        Reports spy(runner);
        const int run = runner.run(AnalysisStatement::of(QStringLiteral("DELETE FROM U_Sale")), true);
        const AnalysisResult r = resultOf(runner, spy, run);
        // Refused is kept apart from Failed, the status of a statement that the database could not
        // run.
        EXPECT_EQ(r.status, AnalysisResult::Status::Refused) << onFile;
        EXPECT_EQ(r.rowCount(), 0);
        ResultSet rs;
        // Counted over the studio's connection, not the runner's, to see what the database itself
        // holds.
        ASSERT_TRUE(s.db->connection().select(QStringLiteral("SELECT COUNT(*) FROM U_Sale"), rs));
        EXPECT_EQ(rs.value(0, 0).toInt(), 5) << onFile;
    }
}

TEST(AnalysisRunner, RestrictedRunsSeeOnlyThePersonsRowsAndLeaveOtherRunsAlone)
{
    qRegisterMetaType<AnalysisResult>();
    for (bool onFile : {true, false}) {
        AnalysisStudio s(onFile);
        AnalysisRunner runner(s.db->connection(), onFile ? readerOf(s) : AnalysisRunner::ConnectionFactory());
        // The restrictions stay with the runner, and each run says whether they apply to it. The
        // runs below alternate between the two, so a restriction left over from one would change
        // the next.
        runner.setRestrictions(ownSales(3));
        Reports spy(runner);
        const AnalysisStatement sum = AnalysisStatement::of(
            QStringLiteral("SELECT COUNT(*) AS N, SUM(U_Sale.AccountPayable) AS S FROM U_Member INNER JOIN U_Sale ON U_Member.ID = U_Sale.NameID"));
        AnalysisResult r = resultOf(runner, spy, runner.run(sum, true));
        ASSERT_TRUE(r.ok()) << r.error.toStdString();
        // 小李's members (李二, 钱五) bought nothing from 小李; 小李 sold to 张一 and 王三, who are 小王's.
        EXPECT_EQ(r.rows->integer(0, 0), 0) << onFile;
        // Unrestricted, the same statement finds all five orders, the closed member's among them.
        r = resultOf(runner, spy, runner.run(sum, false));
        EXPECT_EQ(r.rows->integer(0, 0), 5) << onFile;
        r = resultOf(runner, spy, runner.run(AnalysisStatement::of(QStringLiteral("SELECT SUM(AccountPayable) AS S FROM U_Sale")), true));
        EXPECT_DOUBLE_EQ(r.rows->value(0, 0).toDouble(), 288.87) << onFile;
        // A stored statement naming the file's own table does not get round the scope.
        r = resultOf(runner, spy, runner.run(AnalysisStatement::of(QStringLiteral("SELECT SUM(AccountPayable) AS S FROM main.U_Sale")), true));
        // Both outcomes are accepted: the statement may be turned down, or it may run and see only
        // 小李's 288.87. The full sum of 8789.37 would fail.
        if (r.ok()) {
            EXPECT_DOUBLE_EQ(r.rows->value(0, 0).toDouble(), 288.87) << onFile;
        }
        // The window's own connection never keeps the restriction.
        EXPECT_TRUE(s.db->connection().restrictedTables().isEmpty()) << onFile;
    }
}

TEST(AnalysisRunner, ATotalIsReadFirstWhenTheStatementNeedsOne)
{
    qRegisterMetaType<AnalysisResult>();
    AnalysisStudio s(true);
    AnalysisRunner runner(s.db->connection(), readerOf(s));
    Reports spy(runner);
    AnalysisStatement st;
    st.totalSql = QStringLiteral("SELECT SUM(AccountPaid) FROM U_Sale WHERE SalesID = 3");
    // Receives the total as text and builds the statement that is then run, here 199.99 + 88.88
    // from 小李's two orders.
    st.withTotal = [](const QString &t) { return QStringLiteral("SELECT %1 AS T").arg(t); };
    const AnalysisResult r = resultOf(runner, spy, runner.run(st, false));
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(r.statement, QStringLiteral("SELECT 288.87 AS T"));
    // Nobody has the id 99, so SUM gives NULL. It must reach the statement as 0, because an empty
    // text would leave "SELECT  AS T", which is no valid SQL.
    st.totalSql = QStringLiteral("SELECT SUM(AccountPaid) FROM U_Sale WHERE SalesID = 99");
    EXPECT_EQ(resultOf(runner, spy, runner.run(st, false)).statement, QStringLiteral("SELECT 0 AS T"));
}

TEST(AnalysisRunner, AFailedStatementSaysWhy)
{
    qRegisterMetaType<AnalysisResult>();
    AnalysisStudio s(true);
    AnalysisRunner runner(s.db->connection(), readerOf(s));
    Reports spy(runner);
    const AnalysisResult r = resultOf(runner, spy, runner.run(AnalysisStatement::of(QStringLiteral("SELECT Nope FROM U_Sale")), false));
    // The statement only reads, so it is let through, and it fails on the unknown column with a
    // reason.
    EXPECT_EQ(r.status, AnalysisResult::Status::Failed);
    EXPECT_FALSE(r.error.isEmpty());
}
