/*
 * Runs database requests off the calling thread and hands each result back on the reader's own
 * thread. A request gets a generation number and is queued; the worker runs it on its own
 * connection, stores a delivery and posts an event that makes the reader's thread drain the
 * finished ones. Raising the shared generation counter is what cancels: running statements poll
 * it, and queued jobs and finished deliveries are checked against it before use. Without a worker,
 * the same jobs run on the owner's connection from queued events. The outstanding count belongs to
 * the reader's thread, while the worker's queues are guarded by the mutex.
 */
#include "engine/BackgroundReader.h"

#include "engine/Connection.h"

#include <QMetaObject>
#include <chrono>
#include <pthread.h>

namespace tyke {

namespace {
// A file or a server: ":memory:" and the like cannot be opened a second time.
bool canOpenAgain(const Connection &c)
{
    if (c.isServer())
        return true;
    const QString p = c.path();
    return !p.isEmpty() && p != QLatin1String(":memory:") && !p.startsWith(QLatin1String("file::memory"));
}
} // namespace

BackgroundReader::BackgroundReader(Connection &connection, QObject *parent)
    : QObject(parent), m_owner(connection), m_current(std::make_shared<std::atomic<quint64>>(1))
{
    if (!canOpenAgain(connection))
        return;
    // Opened here (a millisecond) so that a file that cannot be opened again
    // leaves the reader working on this thread rather than failing every request.
    std::unique_ptr<Connection> own = connection.openAnother();
    if (!own)
        return;
    // A pinned clock (tests, benchmarks) must give the worker the same NOW().
    if (connection.clock().isFixed()) {
        m_fixedClock = connection.clock().now();
        own->clock().setFixed(*m_fixedClock);
    }
    // Started last, because the worker reads m_fixedClock without a lock. Whether this thread is
    // joinable is what later selects between the worker path and the local one.
    m_thread = std::thread([this, c = std::move(own)]() mutable { loop(std::move(c)); });
}

BackgroundReader::~BackgroundReader()
{
    if (m_thread.joinable()) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Set under the mutex, so the worker cannot miss the wake between testing its
            // condition and going to sleep.
            m_quit = true;
            m_queue.clear();
        }
        ++*m_current; // interrupts a running statement
        m_wake.notify_all();
        m_thread.join();
    }
}

quint64 BackgroundReader::select(const QString &jetSql, std::function<void(Rows)> deliver)
{
    return replace(
        [jetSql](Connection &c, const ReadControl &) {
            // The error text is read inside the work, on the connection that failed, before a
            // later statement can run there.
            Rows r;
            r.ok = c.select(jetSql, r.rows);
            if (!r.ok)
                r.error = c.lastError().message;
            return r;
        },
        std::move(deliver));
}

void BackgroundReader::setOutstanding(int n)
{
    m_outstanding = std::max(0, n);
    // Only a change between zero and non-zero is signalled: going from 3 to 2 is silent, 1 to 0
    // emits false.
    if (m_busy != (m_outstanding > 0)) {
        m_busy = m_outstanding > 0;
        emit busyChanged(m_busy);
    }
}

quint64 BackgroundReader::submit(bool supersede, Run run, bool scan)
{
    quint64 gen = m_current->load();
    if (supersede) {
        gen = ++*m_current;
        m_outstanding = 0; // the older requests no longer count (busy is told on the change below)
    }
    Job job{gen, std::move(run), scan};
    // With three requests outstanding, a superseding one resets the count to 0 and raises it to 1
    // here; m_busy stays true throughout, so no signal is emitted.
    setOutstanding(std::max(m_outstanding, 0) + 1);
    if (m_thread.joinable()) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (supersede)
                m_queue.clear();
            m_queue.push_back(std::move(job));
        }
        m_wake.notify_one();
    } else {
        if (supersede)
            m_local.clear();
        m_local.push_back(std::move(job));
        scheduleLocal();
    }
    return gen;
}

void BackgroundReader::cancel()
{
    // Raised before the queue is cleared, so a job the worker has already taken is also stale.
    ++*m_current;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.clear();
    }
    m_local.clear();
    setOutstanding(0);
}

ReadControl::ProgressFn BackgroundReader::progressReporter(quint64 generation)
{
    auto last = std::make_shared<std::chrono::steady_clock::time_point>();
    const bool local = !m_thread.joinable();
    return [this, generation, last, local](qint64 done, qint64 total) {
        const auto now = std::chrono::steady_clock::now();
        // Reports less than 150 ms after the last one passed on are dropped, except when done has
        // reached a known total, so the final figure gets through.
        if (now - *last < std::chrono::milliseconds(150) && (total == 0 || done < total))
            return;
        *last = now;
        if (local) {
            if (isCurrent(generation))
                emit progressed(done, total);
            return;
        }
        // Called on the worker, so the signal is posted to the reader's thread and the generation
        // is tested there, since it may change while the event waits.
        QMetaObject::invokeMethod(this, [this, generation, done, total] {
            if (isCurrent(generation))
                emit progressed(done, total);
        }, Qt::QueuedConnection);
    };
}

BackgroundReader::Delivery BackgroundReader::execute(Connection &c, Job &job)
{
    const quint64 gen = job.generation;
    auto current = m_current;
    // Captures the shared counter itself rather than the reader. Relaxed loading is enough because
    // only the number matters; no other data is published through it.
    c.setInterruptCheck([current, gen] { return current->load(std::memory_order_relaxed) != gen; });
    ReadControl control(gen, current, progressReporter(gen));
    Delivery d = job.run(c, control);
    // Removed so that later statements on this connection, which may be the owner's, are not
    // interrupted once this generation is stale.
    c.setInterruptCheck({});
    return d;
}

void BackgroundReader::loop(std::unique_ptr<Connection> connection)
{
    pthread_setname_np(pthread_self(), "tyke-read");
    // Opened on the first scan; without it (the file went away) scans share the main one.
    std::unique_ptr<Connection> scanConnection;
    bool scanOpened = false;
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return m_quit || !m_queue.empty(); });
            if (m_quit)
                break;
            job = std::move(m_queue.front());
            m_queue.pop_front();
        }
        if (!isCurrent(job.generation))
            continue;
        if (job.scan && !scanOpened) {
            // Set before the attempt, so a failed open is not retried for each later scan.
            scanOpened = true;
            scanConnection = connection->openAnother();
            if (scanConnection && m_fixedClock)
                scanConnection->clock().setFixed(*m_fixedClock);
        }
        Connection &c = job.scan && scanConnection ? *scanConnection : *connection;
        // Kept aside because the job is emptied before its result is queued.
        const quint64 gen = job.generation;
        Delivery d = execute(c, job);
        job = Job(); // the work's captures go here, not on the window's thread
        finished(gen, std::move(d));
    }
    scanConnection.reset();
    connection.reset();
}

void BackgroundReader::finished(quint64 generation, Delivery delivery)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_done.push_back({generation, std::move(delivery)});
    }
    m_doneCv.notify_all();
    // The event may find nothing left when wait() has already drained the result; drain() then
    // simply returns.
    QMetaObject::invokeMethod(this, [this] { drain(); }, Qt::QueuedConnection);
}

void BackgroundReader::drain()
{
    // One at a time: a delivery may itself wait() and drain what follows it.
    for (;;) {
        Done d;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_done.empty())
                return;
            d = std::move(m_done.front());
            m_done.pop_front();
        }
        // Stale results leave the count alone, since whatever raised the generation has already
        // reset it.
        if (!isCurrent(d.generation))
            continue;
        if (d.delivery)
            d.delivery();
        // A delivery that superseded its own generation has reset the count already.
        if (isCurrent(d.generation))
            setOutstanding(m_outstanding - 1);
    }
}

void BackgroundReader::scheduleLocal()
{
    if (m_localScheduled || m_local.empty())
        return;
    m_localScheduled = true;
    QMetaObject::invokeMethod(this, [this] {
        // Cleared before the job runs, so a request made by its delivery can schedule the next
        // turn; the call below then finds the flag set and adds no second event.
        m_localScheduled = false;
        runLocalOne();
        scheduleLocal();
    }, Qt::QueuedConnection);
}

// Skips stale jobs and runs at most one current job. False means nothing runnable was left, which
// ends the loop in wait().
bool BackgroundReader::runLocalOne()
{
    while (!m_local.empty()) {
        Job job = std::move(m_local.front());
        m_local.pop_front();
        if (!isCurrent(job.generation))
            continue;
        const quint64 gen = job.generation;
        Delivery d = execute(m_owner, job);
        if (!isCurrent(gen))
            return true;
        if (d)
            d();
        if (isCurrent(gen))
            setOutstanding(m_outstanding - 1);
        return true;
    }
    return false;
}

bool BackgroundReader::wait(int timeoutMs)
{
    // One fixed deadline covers all results: with 500 ms, a first result after 300 leaves 200 for
    // the rest. A negative timeout waits without limit.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    while (m_outstanding > 0) {
        if (!m_thread.joinable()) {
            if (!runLocalOne())
                break;
            continue;
        }
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            auto ready = [this] { return !m_done.empty(); };
            if (timeoutMs < 0)
                m_doneCv.wait(lock, ready);
            else if (!m_doneCv.wait_until(lock, deadline, ready))
                return false;
        }
        // Run with the mutex released, because drain() locks it itself and deliveries may submit
        // new requests.
        drain();
    }
    return m_outstanding == 0;
}

} // namespace tyke
