/*
 * Runs statements and follow-up reads as jobs queued to one context object, on a worker thread
 * when a factory is given and otherwise on the runner's own thread. run() gives each request a
 * number, marks it as the newest, interrupts an older active one and queues execute(). The result
 * returns as a queued call, which emits finished() if its number is still the newest. post()
 * queues its work under the current number without raising it. Both threads reach the Worker:
 * latest is atomic and the mutex guards the active run, while the counters of the runner itself
 * stay on its own thread.
 */
#include "analysis/AnalysisRunner.h"

#include "engine/Money.h"

#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <sqlite3.h>

namespace tyke {

// Jobs hold this through a shared pointer, so a job in the queue has a valid Worker whatever
// becomes of the runner's own pointer.
struct AnalysisRunner::Worker {
    std::unique_ptr<Connection> owned;
    Connection *conn = nullptr;
    bool borrowed = false;       // the window's own connection: restrictions are lifted after each run
    std::atomic<int> latest{0};  // the newest run asked for
    std::mutex mutex;            // guards active/activeRun against interrupt()
    bool active = false;
    int activeRun = 0;
    QString appliedKey;          // the restrictions in force on conn
    QStringList appliedTables;

    // Asked once per row while reading, hence an atomic and not the mutex.
    bool superseded(int run) const { return latest.load() != run; }

    // A job marks itself active just while it uses the connection. As interruptOlderThan() tests
    // the mark under the same mutex, an interrupt meant for an old run cannot strike after that
    // run has cleared it.
    void setActive(bool on, int run)
    {
        std::lock_guard<std::mutex> lock(mutex);
        active = on;
        activeRun = run;
    }
    void interruptOlderThan(int run)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (active && activeRun < run && conn)
            conn->interrupt();
    }

    // Restrictions are compared as one text and left alone when nothing changed, which spares
    // consecutive runs the work of setting them up. Table Orders, column StoreID and ids 1 and 2
    // give "Orders.StoreID:1,2,;". A null list gives the empty key, just as an empty list does.
    bool apply(const QList<RowRestriction> *restrictions, QString *error)
    {
        QString key;
        if (restrictions)
            for (const RowRestriction &r : *restrictions) {
                key += r.table + QLatin1Char('.') + r.column + QLatin1Char(':');
                for (qint64 id : r.ids)
                    key += QString::number(id) + QLatin1Char(',');
                key += QLatin1Char(';');
            }
        if (key == appliedKey)
            return true;
        for (const QString &t : std::as_const(appliedTables))
            conn->liftRestriction(t);
        appliedTables.clear();
        appliedKey.clear();
        if (!restrictions)
            return true;
        for (const RowRestriction &r : *restrictions) {
            if (!conn->restrictRows(r.table, r.column, r.ids)) {
                *error = conn->lastError().message;
                return false;
            }
            appliedTables << r.table;
        }
        appliedKey = key;
        return true;
    }
};

AnalysisRunner::AnalysisRunner(Connection &connection, ConnectionFactory factory, QObject *parent)
    : QObject(parent), m_connection(connection), m_worker(std::make_shared<Worker>())
{
    if (factory) {
        m_thread = new QThread;
        m_thread->setObjectName(QStringLiteral("AnalysisRunner"));
        // A plain object living on the worker thread: calls queued to it are run by that thread's
        // event loop, one after another.
        m_context = new QObject;
        m_context->moveToThread(m_thread);
        m_thread->start(QThread::LowPriority);
        auto worker = m_worker;
        // Queued before any job can be, so each job finds the opening already tried. If the
        // factory gave nothing, conn stays null and execute() reports a failure.
        QMetaObject::invokeMethod(m_context, [worker, factory] {
            // Opened before the lock is taken, so that interruptOlderThan() on the other thread
            // need not wait for the database.
            auto c = factory();
            std::lock_guard<std::mutex> lock(worker->mutex);
            worker->owned = std::move(c);
            worker->conn = worker->owned.get();
        }, Qt::QueuedConnection);
    } else {
        m_worker->conn = &connection;
        m_worker->borrowed = true;
    }
}

AnalysisRunner::~AnalysisRunner()
{
    // Run numbers start at 0, so -1 matches none: waiting jobs skip their work and a read in
    // progress stops at its next row. The interrupt then breaks off a statement still busy between
    // rows, INT_MAX being above the run numbers in use.
    m_worker->latest = -1;
    m_worker->interruptOlderThan(INT_MAX);
    if (m_thread) {
        // The connection is closed on the thread that used it.
        auto worker = m_worker;
        QMetaObject::invokeMethod(m_context, [worker] {
            std::lock_guard<std::mutex> lock(worker->mutex);
            worker->conn = nullptr;
            worker->owned.reset();
        }, Qt::QueuedConnection);
        m_thread->quit();
        m_thread->wait();
        // Deleted after wait(), because the context belongs to the worker thread and may go from
        // here only once that thread has ended.
        delete m_context;
        delete m_thread;
    }
}

void AnalysisRunner::dispatch(std::function<void(Worker &)> job)
{
    auto worker = m_worker;
    // Without a thread the jobs are queued to the runner itself. Either way run() returns its
    // number before finished() can report it.
    QObject *context = m_thread ? m_context : this;
    // Moved, not copied: what a job holds is let go of on the thread that runs it.
    QMetaObject::invokeMethod(context, [worker, job = std::move(job)] { job(*worker); }, Qt::QueuedConnection);
}

AnalysisResult AnalysisRunner::execute(Worker &w, const AnalysisStatement &st, const QList<RowRestriction> *restrictions)
{
    AnalysisResult r;
    if (!w.conn) {
        r.status = AnalysisResult::Status::Failed;
        r.error = QStringLiteral("the database could not be opened for reading");
        return r;
    }
    Connection &c = *w.conn;
    if (!w.apply(restrictions, &r.error)) {
        r.status = AnalysisResult::Status::Failed;
        return r;
    }
    // Sorts the connection's last error into a status, so it must be called before anything else
    // uses the connection. A denied statement counts as Refused, an interrupted one as Superseded
    // and all others as Failed.
    auto failed = [&](AnalysisResult &out) {
        out.error = c.lastError().message;
        out.status = c.lastError().code == SQLITE_AUTH ? AnalysisResult::Status::Refused
            : c.lastError().code == SQLITE_INTERRUPT   ? AnalysisResult::Status::Superseded
                                                       : AnalysisResult::Status::Failed;
    };
    QString sql = st.sql;
    if (!st.totalSql.isEmpty()) {
        QVariant total;
        // Returns false after the first row, since one value is all that is needed. With no rows
        // the total stays an invalid QVariant.
        const bool ok = c.forEachRowViewReadOnly(st.totalSql, [&](const RowView &v) {
            if (v.columnCount() > 0)
                total = v.value(0);
            return false;
        });
        if (!ok) {
            // The result names the sum as its statement here, because that is the one that failed.
            r.statement = st.totalSql;
            failed(r);
            return r;
        }
        sql = st.withTotal ? st.withTotal(Money::fromVariant(total).toSqlText()) : QString();
    }
    r.statement = sql;
    auto rows = std::make_shared<GridRowBlock>();
    // Read without the mutex: it is written only by setActive(), on this same thread, before
    // execute() is called.
    const int run = w.activeRun;
    const bool ok = c.forEachRowViewReadOnly(sql, [&](const RowView &v) {
        rows->append(v);
        // Stops the read between rows once a newer run is asked for, which also catches a run that
        // became active just after the interrupt was tried.
        return !w.superseded(run);
    }, &r.columns);
    if (!ok)
        failed(r);
    else if (w.superseded(run))
        r.status = AnalysisResult::Status::Superseded;
    // Rows read before a stop or an error are handed over too, so a caller must look at the status
    // before using them.
    r.rows = rows;
    return r;
}

int AnalysisRunner::run(const AnalysisStatement &statement, bool restricted)
{
    const int run = ++m_generation;
    // Raised before the interrupt, so that a job which the interrupt misses still finds itself
    // superseded at its next test.
    m_worker->latest = run;
    m_worker->interruptOlderThan(run);
    ++m_running;
    emit started(run);
    // Copied now, so a later setRestrictions() does not touch a run already queued. No value means
    // that the statement runs unrestricted.
    const std::optional<QList<RowRestriction>> restrictions =
        restricted ? std::optional<QList<RowRestriction>>(m_restrictions) : std::nullopt;
    // The destructor joins the worker, and events posted to a deleted object are
    // dropped, so the plain pointer is safe here.
    AnalysisRunner *self = this;
    dispatch([self, run, statement, restrictions](Worker &w) {
        AnalysisResult result;
        // A run overtaken while waiting never reaches the database. With runs 1, 2 and 3 asked for
        // during run 1, the first is interrupted, the second ends here and only the third is
        // reported.
        if (w.superseded(run)) {
            result.status = AnalysisResult::Status::Superseded;
        } else {
            w.setActive(true, run);
            result = execute(w, statement, restrictions ? &*restrictions : nullptr);
            w.setActive(false, run);
            // Views on the window's connection would change what its lists read.
            if (w.borrowed) {
                QString ignored;
                w.apply(nullptr, &ignored);
            }
        }
        // The counters are plain integers, so they are changed back on the runner's thread.
        // Superseded runs pass here too, or m_running would never fall to 0.
        QMetaObject::invokeMethod(self, [self, run, result] {
            --self->m_running;
            // Only the newest run is reported; an older one has nobody waiting for it.
            if (run == self->m_generation)
                emit self->finished(run, result);
        }, Qt::QueuedConnection);
    });
    return run;
}

void AnalysisRunner::post(std::function<void(Connection &)> work, std::function<void()> done)
{
    // Takes the current number without raising it, so several posted jobs can wait side by side
    // and none of them supersedes the shown result.
    const int run = m_generation;
    ++m_running;
    // The destructor joins the worker, and events posted to a deleted object are
    // dropped, so the plain pointer is safe here.
    AnalysisRunner *self = this;
    dispatch([self, run, work = std::move(work), done = std::move(done)](Worker &w) {
        // The first of two tests: it skips work that is already outdated. The one on the way back
        // drops done when a run() came in while the work was going on.
        const bool current = !w.superseded(run) && w.conn;
        if (current) {
            w.setActive(true, run);
            work(*w.conn);
            w.setActive(false, run);
        }
        QMetaObject::invokeMethod(self, [self, run, current, done] {
            --self->m_running;
            if (current && run == self->m_generation && done)
                done();
        }, Qt::QueuedConnection);
    });
}

void AnalysisRunner::waitUntilIdle()
{
    // m_running falls through calls queued to this thread, so events must be processed while
    // waiting; simply blocking would never end. Slots run meanwhile and may start another run,
    // which is then waited for as well.
    while (m_running > 0) {
        QEventLoop loop;
        QMetaObject::Connection a = connect(this, &AnalysisRunner::finished, &loop, &QEventLoop::quit);
        // post() jobs end without a signal: look again shortly.
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
        disconnect(a);
    }
}

} // namespace tyke
