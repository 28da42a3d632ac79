// The member list page on the whole studio, driven as a person at the desk would:
// opened, sorted by name (indexed) and by mobile number (not indexed), narrowed
// by the query bar and by a column filter, scrolled to the end. A probe timer
// ticks every few milliseconds on the window's thread; the longest interval
// between two ticks is the longest the window could not have answered a key or
// a click. It is reported in wall time and as the CPU time the window's thread
// spent in that interval (the machine is shared: wall time also counts waiting
// for a processor).
#include "BenchCases.h"
#include "BenchStudio.h"

#include "catalogue/TCatalogue.h"
#include "framework/FrameworkContext.h"
#include "framework/GridListModel.h"
#include "framework/TframeFastQuery.h"
#include "framework/TframeGrid.h"
#include "members/TfrmMemberList.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>
#include <string>
#include <vector>

namespace tyke::bench {

namespace {

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Time the calling thread has spent ready to run but waiting for a processor
// (the scheduler's own account); -1 where the kernel does not keep it.
class RunQueueWait {
public:
    RunQueueWait() : m_fd(::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC)) {}
    ~RunQueueWait()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    RunQueueWait(const RunQueueWait &) = delete;
    RunQueueWait &operator=(const RunQueueWait &) = delete;
    double ms() const
    {
        char buf[128];
        const ssize_t n = m_fd < 0 ? -1 : ::pread(m_fd, buf, sizeof buf - 1, 0);
        if (n <= 0)
            return -1;
        buf[n] = 0;
        unsigned long long run = 0, wait = 0;
        return std::sscanf(buf, "%llu %llu", &run, &wait) == 2 ? double(wait) / 1e6 : -1;
    }

private:
    int m_fd;
};

// Ticks on the window's thread and keeps the longest gaps, per step of the drive.
// A gap is the thread working (its CPU), waiting for a processor (the run queue,
// i.e. the machine's load), or neither: asleep, which past the tick's own few
// milliseconds means it waited for something (a lock, the disk).
class StallProbe {
public:
    StallProbe()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(4);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
    }
    void start(const std::string &step)
    {
        m_step = step;
        m_wall.restart();
        m_cpu = threadCpuMs();
        m_queued = m_runQueue.ms();
        m_timer.start();
    }
    void stop()
    {
        tick();
        m_timer.stop();
    }
    struct Worst {
        double wallMs = 0, cpuMs = 0;
        // Of the longest gap in wall time: the thread's CPU in it and its wait for a processor.
        double wallCpuMs = 0, wallQueuedMs = -1;
        std::string wallStep, cpuStep;
    };
    const Worst &worst() const { return m_worst; }
    const std::vector<std::pair<std::string, Worst>> &steps() const { return m_steps; }

private:
    void tick()
    {
        const double wall = double(m_wall.nsecsElapsed()) / 1e6;
        const double cpu = threadCpuMs();
        const double queued = m_runQueue.ms();
        m_wall.restart();
        const double cpuGap = cpu - m_cpu;
        const double queuedGap = queued >= 0 && m_queued >= 0 ? queued - m_queued : -1;
        m_cpu = cpu;
        m_queued = queued;
        Worst &w = stepWorst();
        if (wall > w.wallMs) {
            w.wallMs = wall;
            w.wallCpuMs = cpuGap;
            w.wallQueuedMs = queuedGap;
        }
        if (cpuGap > w.cpuMs)
            w.cpuMs = cpuGap;
        if (wall > m_worst.wallMs) {
            m_worst.wallMs = wall;
            m_worst.wallCpuMs = cpuGap;
            m_worst.wallQueuedMs = queuedGap;
            m_worst.wallStep = m_step;
        }
        if (cpuGap > m_worst.cpuMs) {
            m_worst.cpuMs = cpuGap;
            m_worst.cpuStep = m_step;
        }
    }
    Worst &stepWorst()
    {
        if (m_steps.empty() || m_steps.back().first != m_step)
            m_steps.push_back({m_step, Worst{}});
        return m_steps.back().second;
    }
    QTimer m_timer;
    QElapsedTimer m_wall;
    RunQueueWait m_runQueue;
    double m_cpu = 0;
    double m_queued = -1;
    std::string m_step;
    Worst m_worst;
    std::vector<std::pair<std::string, Worst>> m_steps;
};

// Runs the window's event loop until done() holds, as the program would while the
// person looks at the screen.
bool runUntil(const std::function<bool()> &done, int timeoutMs = 600000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

// A few idle turns: paints and late deliveries happen here too.
void idle(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
}

int columnOf(GridListModel &m, const char *field)
{
    for (int i = 0; i < m.columnCount(); ++i)
        if (m.columns()[i].field.compare(QLatin1String(field), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void memberPageStalls(benchmark::State &state)
{
    BenchStudio &studio = BenchStudio::instance();
    TCatalogue catalogue(studio.db());
    if (!catalogue.LoadTableCatalogue() || !catalogue.LoadRelationCatalogue() || !catalogue.LoadFieldCatalogue()) {
        state.SkipWithError("cannot load the catalogue");
        return;
    }
    FrameworkContext ctx;
    ctx.db = &studio.db();
    ctx.catalogue = &catalogue;
    ctx.personnelId = 1;
    StallProbe probe;
    bool ok = true;
    qint64 rows = 0;
    for (auto _ : state) {
        auto settled = [](TframeGrid *g) { return !g->model()->isBusy(); };
        probe.start("open");
        auto page = std::make_unique<TfrmMemberList>(ctx);
        page->resize(1280, 760);
        page->show();
        TframeGrid *grid = page->master();
        GridListModel *m = grid->model();
        ok = runUntil([&] { return settled(grid) && m->rowCount() > 0; });
        idle(200);
        rows = m->rowCount();
        const int name = columnOf(*m, "Name");
        const int mobile = columnOf(*m, "Mobile");
        auto step = [&](const char *label, const std::function<void()> &action) {
            if (!ok)
                return;
            probe.start(label);
            action();
            ok = runUntil([&] { return settled(grid); });
            idle(200);
        };
        step("sort by name (indexed)", [&] { grid->view()->sortByColumn(name, Qt::AscendingOrder); });
        step("sort by mobile (not indexed)", [&] { grid->view()->sortByColumn(mobile, Qt::DescendingOrder); });
        step("query bar: name contains 张伟", [&] {
            page->fastQuery->PresetQuery(QStringLiteral("Name"), 2, QStringLiteral("张伟"));
            page->queryRequested();
        });
        step("clear the query", [&] {
            page->fastQuery->PresetQuery(QStringLiteral("Name"), 2, QString());
            page->queryRequested();
        });
        step("column filter: mobile contains 8888", [&] { m->setColumnFilter(mobile, QStringLiteral("8888")); });
        step("clear the filter", [&] { m->setColumnFilter(mobile, QString()); });
        step("scroll to the end", [&] {
            grid->view()->scrollToBottom();
        });
        if (ok) {
            // The last screen is in and drawn.
            probe.start("scroll to the end");
            ok = runUntil([&] { return m->isLoaded(m->rowCount() - 1); });
            idle(200);
        }
        probe.start("close");
        page.reset();
        idle(50);
        probe.stop();
    }
    if (!ok) {
        state.SkipWithError("the page did not settle");
        return;
    }
    for (const auto &[step, w] : probe.steps())
        std::fprintf(stderr, "grid_stall/member_page: %-36s longest gap %7.1f ms wall (%6.1f working, %6.1f waiting for a processor), "
                     "most of the window's CPU in a gap %6.1f ms\n",
                     step.c_str(), w.wallMs, w.wallCpuMs, w.wallQueuedMs, w.cpuMs);
    state.counters["rows"] = double(rows);
    state.counters["max_stall_ms"] = probe.worst().wallMs;
    state.counters["max_stall_cpu_ms"] = probe.worst().cpuMs;
    // Of the longest gap: the window's own work, its wait for a processor, and the
    // rest (asleep: waiting for something other than the processor).
    state.counters["max_stall_working_ms"] = probe.worst().wallCpuMs;
    state.counters["max_stall_queued_ms"] = probe.worst().wallQueuedMs;
    state.counters["max_stall_asleep_ms"] = probe.worst().wallQueuedMs < 0 ? -1
        : std::max(0.0, probe.worst().wallMs - probe.worst().wallCpuMs - probe.worst().wallQueuedMs);
    state.counters["stall_target_ms"] = kStallTargetMs;
}

} // namespace

void registerStallCases()
{
    benchmark::RegisterBenchmark("grid_stall/member_page", memberPageStalls)->Unit(benchmark::kMillisecond)->Iterations(1);
}

} // namespace tyke::bench
