// Reads that run off the window's thread. The reader owns a worker thread with a
// connection of its own to the same file (the file is in WAL mode, so it reads
// while the window's connection writes); each request's result is handed back on
// the reader's own thread, through its event loop, in the order asked.
//
// replace() supersedes every older request: their results are dropped and a
// statement of theirs still running is interrupted. post() joins the current
// generation (pages of the same list). scan() joins it too but reads through a
// second connection of the worker: a long read (every key of a list, all its
// rows) streams the whole table through that connection's page cache, and
// would otherwise push out the pages of the screens the person looks at, which
// the next sort or filter reads again. cancel() drops everything outstanding. A database without a file (in memory: tests, the
// gallery) cannot be opened twice; its requests then run on the given connection,
// one per turn of the event loop, and are delivered the same way.
#pragma once
#include "engine/ReadControl.h"
#include "engine/ResultSet.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>

namespace tyke {

class Connection;

class BackgroundReader : public QObject {
    Q_OBJECT
public:
    explicit BackgroundReader(Connection &connection, QObject *parent = nullptr);
    ~BackgroundReader() override;
    BackgroundReader(const BackgroundReader &) = delete;
    BackgroundReader &operator=(const BackgroundReader &) = delete;

    // work: R(Connection &, const ReadControl &), run off this thread.
    // deliver: void(R), run on this thread unless superseded or cancelled first.
    // Both are copied; they must not touch the window's widgets or connection in work.
    template <class Work, class Deliver>
    quint64 replace(Work work, Deliver deliver) { return submit(true, wrap(std::move(work), std::move(deliver))); }
    template <class Work, class Deliver>
    quint64 post(Work work, Deliver deliver) { return submit(false, wrap(std::move(work), std::move(deliver))); }
    template <class Work, class Deliver>
    quint64 scan(Work work, Deliver deliver) { return submit(false, wrap(std::move(work), std::move(deliver)), true); }

    // Supersedes every older request and runs this one at once on the given
    // connection, on this thread: for a reader without a worker, whose reads would
    // hold this thread anyway, when the caller wants the result on return.
    template <class Work, class Deliver>
    void runHere(Work work, Deliver deliver)
    {
        cancel();
        const ReadControl control(m_current->load(), m_current);
        deliver(work(m_owner, control));
    }

    // The commonest read: one Jet statement into a result set (superseding older requests).
    struct Rows {
        bool ok = false;
        ResultSet rows;
        QString error;   // the engine's text when !ok
    };
    quint64 select(const QString &jetSql, std::function<void(Rows)> deliver);

    // Drops every outstanding request; a running statement stops at its next check.
    void cancel();
    // Requests of the current generation not yet delivered.
    bool isBusy() const { return m_outstanding > 0; }
    quint64 generation() const { return m_current->load(); }
    bool isCurrent(quint64 generation) const { return generation == m_current->load(); }
    // Blocks until every request of the current generation (and those their
    // deliveries made) has been delivered; false when the time ran out.
    // For what must have its rows now: export, print, tests.
    bool wait(int timeoutMs = -1);
    // False for an in-memory database (requests run on this thread).
    bool runsOffThread() const { return m_thread.joinable(); }

signals:
    void busyChanged(bool busy);
    // From the running request, a few times a second at most; total 0 when unknown.
    void progressed(qint64 done, qint64 total);

private:
    using Delivery = std::function<void()>;
    using Run = std::function<Delivery(Connection &, const ReadControl &)>;
    struct Job {
        quint64 generation = 0;
        Run run;
        bool scan = false; // through the worker's scan connection
    };
    struct Done {
        quint64 generation = 0;
        Delivery delivery;
    };

    template <class Work, class Deliver>
    static Run wrap(Work work, Deliver deliver)
    {
        using R = std::decay_t<std::invoke_result_t<Work &, Connection &, const ReadControl &>>;
        return [work = std::move(work), deliver = std::move(deliver)](Connection &c, const ReadControl &rc) mutable -> Delivery {
            auto result = std::make_shared<R>(work(c, rc));
            return [deliver, result]() mutable { deliver(std::move(*result)); };
        };
    }
    quint64 submit(bool supersede, Run run, bool scan = false);
    void setOutstanding(int n);
    void loop(std::unique_ptr<Connection> connection);
    Delivery execute(Connection &c, Job &job);
    void finished(quint64 generation, Delivery delivery);
    void drain();
    void scheduleLocal();
    bool runLocalOne();
    ReadControl::ProgressFn progressReporter(quint64 generation);

    Connection &m_owner;
    std::optional<QDateTime> m_fixedClock; // given to the worker's connections
    std::shared_ptr<std::atomic<quint64>> m_current;
    int m_outstanding = 0;
    bool m_busy = false; // as last told by busyChanged

    // Worker side, guarded by m_mutex.
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;   // work arrived, or quit
    std::condition_variable m_doneCv; // a result is waiting in m_done
    std::deque<Job> m_queue;
    std::deque<Done> m_done;
    bool m_quit = false;

    // In-memory databases: requests waiting for a turn of this thread's event loop.
    std::deque<Job> m_local;
    bool m_localScheduled = false;
};

} // namespace tyke
