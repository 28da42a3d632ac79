// Reads off the window's thread: where work runs, where results land, which
// results are dropped, and that a superseded statement really stops.
#include "engine/BackgroundReader.h"
#include "engine/Connection.h"
#include "engine/StudioSchema.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <atomic>

using namespace tyke;

namespace {

// A studio in a real file, which the reader can open a second time for its own thread. The
// directory is declared before the connection, so the connection closes before the directory is
// removed.
struct FileStudio {
    QTemporaryDir dir;
    std::unique_ptr<Connection> conn;
    FileStudio()
    {
        QString error;
        conn = Connection::open(dir.filePath(QStringLiteral("studio.db")), studioMainSchema(), nullptr, &error);
        EXPECT_TRUE(conn) << error.toStdString();
    }
};

// One transaction for all rows spares a commit per row. A failed ASSERT leaves this helper only;
// the calling test carries on.
void addMembers(Connection &c, int n)
{
    ASSERT_TRUE(c.begin());
    for (int i = 1; i <= n; ++i)
        ASSERT_TRUE(c.execute(QStringLiteral("INSERT INTO U_Member (ID, Name) VALUES (%1, 'm%1')").arg(i)));
    ASSERT_TRUE(c.commit());
}

// Deliveries arrive through this thread's event loop, so merely sleeping would never let them in.
// The condition is tested once more at the end, so one met just as time ran out still counts.
bool processUntil(const std::function<bool()> &done, int ms = 10000)
{
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// A failed read gives -1, which cannot be confused with the 0 of an empty table.
qint64 countMembers(Connection &c)
{
    ResultSet rs;
    return c.select(QStringLiteral("SELECT COUNT(*) AS N FROM U_Member"), rs) ? rs.integer(0, QStringLiteral("N")) : -1;
}

} // namespace

// The work runs on the reader's thread and its return value is handed to the second function on
// the asking thread. The reader is busy from the moment of the call until that delivery.
TEST(BackgroundReader, WorkRunsOffTheWindowThreadAndResultsLandOnIt)
{
    FileStudio s;
    addMembers(*s.conn, 3);
    BackgroundReader reader(*s.conn);
    ASSERT_TRUE(reader.runsOffThread());
    QThread *workThread = nullptr;
    QThread *deliverThread = nullptr;
    qint64 seen = -1;
    std::vector<bool> busy;
    QObject::connect(&reader, &BackgroundReader::busyChanged, [&](bool b) { busy.push_back(b); });
    reader.replace(
        [&](Connection &c, const ReadControl &) {
            // Written on the worker but looked at only after the delivery has arrived, so it needs
            // no lock.
            workThread = QThread::currentThread();
            return countMembers(c);
        },
        [&](qint64 n) {
            deliverThread = QThread::currentThread();
            seen = n;
        });
    EXPECT_TRUE(reader.isBusy());
    ASSERT_TRUE(processUntil([&] { return seen >= 0; }));
    EXPECT_EQ(seen, 3);
    EXPECT_NE(workThread, QThread::currentThread());
    EXPECT_EQ(deliverThread, QThread::currentThread());
    EXPECT_FALSE(reader.isBusy());
    // One change to busy and one back, with no flicker in between.
    EXPECT_EQ(busy, (std::vector<bool>{true, false}));

    // What the window's connection committed is what the next read sees.
    ASSERT_TRUE(s.conn->execute(QStringLiteral("INSERT INTO U_Member (ID, Name) VALUES (4, 'm4')")));
    seen = -1;
    reader.replace([](Connection &c, const ReadControl &) { return countMembers(c); }, [&](qint64 n) { seen = n; });
    // wait also runs the delivery before it returns, so the count can be checked at once.
    ASSERT_TRUE(reader.wait(10000));
    EXPECT_EQ(seen, 4);
}

TEST(BackgroundReader, ANewerRequestInterruptsTheRunningStatementAndDropsItsResult)
{
    FileStudio s;
    addMembers(*s.conn, 400);
    BackgroundReader reader(*s.conn);
    // Atomic because the worker sets them while this thread is polling. The delivered flag is
    // touched on this thread alone and can be plain.
    std::atomic<bool> started{false}, interrupted{false};
    bool oldDelivered = false;
    QString newResult;
    // 64 million joined rows: far longer than the test waits, unless stopped.
    reader.replace(
        [&](Connection &c, const ReadControl &) {
            started = true;
            ResultSet rs;
            const bool ok = c.select(QStringLiteral("SELECT COUNT(*) AS N FROM U_Member AS a, U_Member AS b, U_Member AS c"), rs);
            // A select that failed for some other reason must not pass for an interruption, so the
            // connection is asked as well.
            interrupted = !ok && c.wasInterrupted();
            return ok;
        },
        [&](bool) { oldDelivered = true; });
    // The statement has to be under way first. A request replaced while still queued might not run
    // at all, and the interruption would go untested.
    ASSERT_TRUE(processUntil([&] { return started.load(); }));
    reader.replace([](Connection &, const ReadControl &) { return QStringLiteral("new"); },
                   [&](QString r) { newResult = r; });
    ASSERT_TRUE(reader.wait(10000));
    EXPECT_EQ(newResult, QStringLiteral("new"));
    EXPECT_TRUE(interrupted.load());
    // Gives a late delivery of the old result one more chance to show up before the test claims
    // there was none.
    QCoreApplication::processEvents();
    EXPECT_FALSE(oldDelivered);
    EXPECT_FALSE(reader.isBusy());
}

// replace starts a new generation and post adds to the current one. The request made inside the
// first delivery is queued behind the page already asked for, so the order is first, page, then. A
// wait that covered only the requests known when it was called would return with two entries
// instead of three.
TEST(BackgroundReader, PostedRequestsJoinTheGenerationAndWaitCoversWhatDeliveriesAsk)
{
    FileStudio s;
    addMembers(*s.conn, 5);
    BackgroundReader reader(*s.conn);
    QStringList order;
    reader.replace([](Connection &c, const ReadControl &) { return countMembers(c); },
                   [&](qint64 n) {
                       order << QStringLiteral("first %1").arg(n);
                       // The keys behind a first screen: asked for by its delivery.
                       reader.post([](Connection &, const ReadControl &) { return 2; },
                                   [&](int k) { order << QStringLiteral("then %1").arg(k); });
                   });
    reader.post([](Connection &, const ReadControl &) { return 1; }, [&](int k) { order << QStringLiteral("page %1").arg(k); });
    ASSERT_TRUE(reader.wait(10000));
    EXPECT_EQ(order, (QStringList{QStringLiteral("first 5"), QStringLiteral("page 1"), QStringLiteral("then 2")}));
    EXPECT_FALSE(reader.isBusy());
}

TEST(BackgroundReader, ScansReadThroughASecondConnectionInOrderAndStopWhenSuperseded)
{
    FileStudio s;
    addMembers(*s.conn, 400);
    BackgroundReader reader(*s.conn);
    Connection *screenConn = nullptr;
    Connection *scanConn = nullptr;
    QStringList order;
    // Both work functions note the address of the connection they were given, to be compared once
    // everything has finished.
    reader.replace([&](Connection &c, const ReadControl &) { screenConn = &c; return countMembers(c); },
                   [&](qint64 n) { order << QStringLiteral("screen %1").arg(n); });
    reader.scan([&](Connection &c, const ReadControl &) { scanConn = &c; return countMembers(c); },
                [&](qint64 n) { order << QStringLiteral("scan %1").arg(n); });
    reader.post([](Connection &c, const ReadControl &) { return countMembers(c); },
                [&](qint64 n) { order << QStringLiteral("page %1").arg(n); });
    ASSERT_TRUE(reader.wait(10000));
    // Same file, same rows, delivered in the order asked; the long read kept off the screens' connection.
    EXPECT_EQ(order, (QStringList{QStringLiteral("screen 400"), QStringLiteral("scan 400"), QStringLiteral("page 400")}));
    // Without this check the comparisons below would also pass if the scan had never run and the
    // pointer were still null.
    ASSERT_NE(scanConn, nullptr);
    EXPECT_NE(scanConn, screenConn);
    EXPECT_NE(scanConn, s.conn.get());

    std::atomic<bool> started{false}, interrupted{false};
    bool oldDelivered = false;
    // Second half: a running scan has to be stopped by a newer replace, although the two read
    // through different connections.
    reader.scan(
        [&](Connection &c, const ReadControl &) {
            started = true;
            ResultSet rs;
            const bool ok = c.select(QStringLiteral("SELECT COUNT(*) AS N FROM U_Member AS a, U_Member AS b, U_Member AS c"), rs);
            interrupted = !ok && c.wasInterrupted();
            return ok;
        },
        [&](bool) { oldDelivered = true; });
    ASSERT_TRUE(processUntil([&] { return started.load(); }));
    qint64 fresh = -1;
    reader.replace([](Connection &c, const ReadControl &) { return countMembers(c); }, [&](qint64 n) { fresh = n; });
    ASSERT_TRUE(reader.wait(10000));
    EXPECT_EQ(fresh, 400);
    EXPECT_TRUE(interrupted.load());
    QCoreApplication::processEvents();
    EXPECT_FALSE(oldDelivered);
}

// Cancelling settles the reader's state at once, while the work itself ends when it next asks
// whether it was cancelled.
TEST(BackgroundReader, CancelDropsEverythingOutstanding)
{
    FileStudio s;
    BackgroundReader reader(*s.conn);
    std::atomic<bool> sawCancel{false};
    std::atomic<bool> started{false};
    bool delivered = false;
    std::vector<bool> busy;
    QObject::connect(&reader, &BackgroundReader::busyChanged, [&](bool b) { busy.push_back(b); });
    reader.replace(
        [&](Connection &, const ReadControl &rc) {
            started = true;
            // Ends the loop after ten seconds even if the cancellation never arrives, so a failing
            // test does not hang.
            QDeadlineTimer limit(10000);
            while (!rc.cancelled() && !limit.hasExpired())
                QThread::msleep(1);
            sawCancel = rc.cancelled();
            return 0;
        },
        [&](int) { delivered = true; });
    ASSERT_TRUE(processUntil([&] { return started.load(); }));
    reader.cancel();
    // The work may still be looping at this point; an abandoned request no longer counts as busy.
    EXPECT_FALSE(reader.isBusy());
    EXPECT_TRUE(reader.wait(1000));
    // The work still writes to variables of this test, so the test must not return before the loop
    // has ended.
    ASSERT_TRUE(processUntil([&] { return sawCancel.load(); }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(delivered);
    EXPECT_EQ(busy, (std::vector<bool>{true, false}));
}

TEST(BackgroundReader, ProgressReachesTheWindowThread)
{
    FileStudio s;
    BackgroundReader reader(*s.conn);
    qint64 lastDone = -1, lastTotal = -1;
    QObject::connect(&reader, &BackgroundReader::progressed, [&](qint64 d, qint64 t) {
        // Progress is reported from the worker, so the signal has to cross threads before this
        // runs.
        EXPECT_EQ(QThread::currentThread(), qApp->thread());
        lastDone = d;
        lastTotal = t;
    });
    reader.replace(
        [](Connection &, const ReadControl &rc) {
            for (int i = 1; i <= 10; ++i)
                rc.progress(i, 10); // the last one always goes out
            return 0;
        },
        [](int) {});
    ASSERT_TRUE(reader.wait(10000));
    // Waited for separately from the result. Just the final report is required to arrive, so no
    // intermediate step is checked.
    ASSERT_TRUE(processUntil([&] { return lastDone == 10; }));
    EXPECT_EQ(lastTotal, 10);
}

// A database in memory belongs to its one connection, so there is nothing a second thread could
// open. The reader then works on the asking thread, but from the event loop and not within the
// call.
TEST(BackgroundReader, InMemoryDatabasesReadOnThisThreadButStillLater)
{
    auto conn = Connection::openInMemory(studioMainSchema());
    ASSERT_TRUE(conn);
    addMembers(*conn, 2);
    BackgroundReader reader(*conn);
    EXPECT_FALSE(reader.runsOffThread());
    QThread *workThread = nullptr;
    qint64 seen = -1;
    reader.replace(
        [&](Connection &c, const ReadControl &) {
            workThread = QThread::currentThread();
            return countMembers(c);
        },
        [&](qint64 n) { seen = n; });
    // Replaces the first request before it had a chance to run. The factor tells them apart: two
    // members give 2 from the first and 20 from this one.
    reader.replace(
        [&](Connection &c, const ReadControl &) {
            workThread = QThread::currentThread();
            return countMembers(c) * 10;
        },
        [&](qint64 n) { seen = n; });
    // Nothing runs inside the call that asked.
    EXPECT_EQ(seen, -1);
    ASSERT_TRUE(processUntil([&] { return seen >= 0; }));
    EXPECT_EQ(seen, 20); // only the newer request ran
    EXPECT_EQ(workThread, QThread::currentThread());

    BackgroundReader::Rows rows;
    // A plain select needs no work function; its rows, success flag and error text arrive together
    // in one Rows value.
    reader.select(QStringLiteral("SELECT Name FROM U_Member ORDER BY ID"), [&](BackgroundReader::Rows r) { rows = r; });
    ASSERT_TRUE(reader.wait());
    ASSERT_TRUE(rows.ok) << rows.error.toStdString();
    EXPECT_EQ(rows.rows.rowCount(), 2);
    EXPECT_EQ(rows.rows.text(1, QStringLiteral("Name")), QStringLiteral("m2"));
}

TEST(BackgroundReader, AFailedSelectCarriesTheEngineText)
{
    FileStudio s;
    BackgroundReader reader(*s.conn);
    BackgroundReader::Rows rows;
    // Set to true beforehand, so that the false checked below must come from the delivery.
    rows.ok = true;
    reader.select(QStringLiteral("SELECT Nope FROM U_NoSuchTable"), [&](BackgroundReader::Rows r) { rows = r; });
    // A statement that fails still delivers a result, so the wait succeeds.
    ASSERT_TRUE(reader.wait(10000));
    EXPECT_FALSE(rows.ok);
    EXPECT_FALSE(rows.error.isEmpty());
}
