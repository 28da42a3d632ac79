// Turns of the window's event loop while a page works: the longest gap between
// two turns is how long the window could not answer. Both in wall time (what a
// person waits, which on a loaded machine includes waiting for a processor) and in
// the window thread's own processor time (the work it did without returning to
// the loop, which no load inflates).
#pragma once
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <ctime>

namespace tyke::bench {

inline qint64 threadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

struct StallProbe {
    QElapsedTimer clock;
    qint64 last = 0, lastCpu = 0;
    qint64 longest = 0, longestCpu = 0;
    QTimer tick;
    StallProbe()
    {
        tick.setTimerType(Qt::PreciseTimer);
        tick.setInterval(1);
        QObject::connect(&tick, &QTimer::timeout, [this] { turn(); });
    }
    void turn()
    {
        const qint64 now = clock.nsecsElapsed(), cpu = threadCpuNs();
        longest = std::max(longest, now - last);
        longestCpu = std::max(longestCpu, cpu - lastCpu);
        last = now;
        lastCpu = cpu;
    }
    void start()
    {
        longest = longestCpu = 0;
        clock.start();
        last = 0;
        lastCpu = threadCpuNs();
        tick.start();
    }
    void stop()
    {
        tick.stop();
        turn();
    }
};

} // namespace tyke::bench
