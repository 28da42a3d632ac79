// Runs analysis statements off the window's thread, on a reading connection of its
// own: the window keeps turning while years of orders are summed. A newer request
// supersedes an older one (the older statement is interrupted and its result dropped).
#pragma once
#include "analysis/AnalysisResult.h"
#include "analysis/AnalysisStatement.h"
#include "engine/Connection.h"

#include <QObject>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QThread;

namespace tyke {

// Rows of a table that a person may see: those whose column holds one of the ids.
struct RowRestriction {
    QString table;
    QString column;
    QList<qint64> ids;
};

class AnalysisRunner : public QObject {
    Q_OBJECT
public:
    using ConnectionFactory = std::function<std::unique_ptr<Connection>()>;

    // With a factory the statements run on a worker thread through the connection it
    // opens (on that thread); without one (a database only in memory) they run on
    // this thread's connection, queued behind the current event.
    AnalysisRunner(Connection &connection, ConnectionFactory factory, QObject *parent = nullptr);
    ~AnalysisRunner() override;

    bool isThreaded() const { return m_thread != nullptr; }
    // The restrictions that statements marked `restricted` run under.
    void setRestrictions(const QList<RowRestriction> &restrictions) { m_restrictions = restrictions; }
    const QList<RowRestriction> &restrictions() const { return m_restrictions; }

    // Starts a run and returns its number; finished() reports it. Every statement
    // must be one read-only SELECT. restricted: the tables' rows outside the
    // restrictions are hidden from it (stored statements, which may carry someone
    // else's view of the data).
    int run(const AnalysisStatement &statement, bool restricted);
    bool isBusy() const { return m_running > 0; }
    int currentRun() const { return m_generation; }

    // Runs work with the reading connection, off this thread, then done here;
    // neither runs when a newer run() came in between. For sorting and other reads
    // a shown result needs.
    void post(std::function<void(Connection &)> work, std::function<void()> done);

    // Blocks until nothing is running (tests, benchmarks, closing).
    void waitUntilIdle();

signals:
    void started(int run);
    void finished(int run, const tyke::AnalysisResult &result);

private:
    struct Worker;
    void dispatch(std::function<void(Worker &)> job);
    static AnalysisResult execute(Worker &w, const AnalysisStatement &st, const QList<RowRestriction> *restrictions);

    Connection &m_connection;
    QThread *m_thread = nullptr;
    QObject *m_context = nullptr;
    std::shared_ptr<Worker> m_worker;
    QList<RowRestriction> m_restrictions;
    int m_generation = 0;
    int m_running = 0;
};

} // namespace tyke
