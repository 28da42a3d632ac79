/*
 * Gathers benchmark results while they are printed and closes with tables that hold them against
 * their targets. Finished runs are passed to the console first, then filed by name and counters as
 * one side of a pair, a bounded measure or a single case. The summary reads those three maps, so
 * it must come after the last run has been reported. Times are kept in seconds whatever unit a
 * benchmark prints in.
 */
#include "RatioReporter.h"

#include "BenchCases.h"

#include <cstdio>

namespace tyke::bench {

namespace {
bool endsWith(const std::string &s, const std::string &tail)
{
    // The size test comes first because the unsigned subtraction would wrap on a name shorter than
    // the tail.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

std::string human(double seconds)
{
    char buf[32];
    // 0.0025 gives "2.50 ms" and 0.00000042 gives "420 ns"; a second or more is still printed in
    // milliseconds.
    if (seconds >= 1e-3)
        std::snprintf(buf, sizeof buf, "%.2f ms", seconds * 1e3);
    else if (seconds >= 1e-6)
        std::snprintf(buf, sizeof buf, "%.2f us", seconds * 1e6);
    else
        std::snprintf(buf, sizeof buf, "%.0f ns", seconds * 1e9);
    return buf;
}
// Drops the suffixes the library adds for run options ("/process_time",
// "/iterations:1", ...), so both sides of a pair meet under one case name.
std::string caseName(const std::string &runName)
{
    std::string out;
    std::size_t start = 0;
    while (start <= runName.size()) {
        // On the last part find returns npos, which min turns into the length, so start then
        // passes the end and the loop stops. "sms_greetings_10k/engine/iterations:10" comes out as
        // "sms_greetings_10k/engine".
        const std::size_t end = std::min(runName.find('/', start), runName.size());
        const std::string part = runName.substr(start, end - start);
        const bool option = part == "process_time" || part == "real_time" || part.rfind("iterations:", 0) == 0
                            || part.rfind("min_time:", 0) == 0 || part.rfind("repeats:", 0) == 0;
        if (!option)
            out += (out.empty() ? "" : "/") + part;
        start = end + 1;
    }
    return out;
}
} // namespace

void RatioReporter::ReportRuns(const std::vector<Run> &runs)
{
    ConsoleReporter::ReportRuns(runs);
    for (const Run &r : runs) {
        if (r.error_occurred)
            continue;
        // With repetitions only the median counts; a single run stands for itself.
        if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "median")
            continue;
        if (r.run_type == Run::RT_Iteration && r.repetitions > 1)
            continue;
        // Adjusted times come in the run's own unit: 12.5 in milliseconds is divided by 1000 and
        // kept as 0.0125 seconds.
        const double unit = benchmark::GetTimeUnitMultiplier(r.time_unit);
        const Times t{r.GetAdjustedCPUTime() / unit, r.GetAdjustedRealTime() / unit};
        const std::string name = caseName(r.run_name.str());
        const auto counter = [&](const char *key) {
            const auto it = r.counters.find(key);
            return it == r.counters.end() ? -1.0 : double(it->second);
        };
        // An absent counter reads as -1, so a measured zero still counts as present.
        if (counter("max_stall_cpu_ms") >= 0) {
            m_bounds[name + " (longest stall, window CPU)"] = {counter("max_stall_cpu_ms"), counter("max_stall_ms"), kStallTargetMs, "ms"};
            continue;
        }
        if (counter("rss_target_MB") >= 0) {
            m_bounds[name + " (resident memory)"] = {counter("rss_MB"), 0, counter("rss_target_MB"), "MB"};
            continue;
        }
        // 7 and 4 are the lengths of "/engine" and "/raw". The sides may arrive in either order,
        // as each fills its own half of the entry.
        if (endsWith(name, "/engine"))
            m_pairs[name.substr(0, name.size() - 7)].engine = t;
        else if (endsWith(name, "/raw"))
            m_pairs[name.substr(0, name.size() - 4)].raw = t;
        else
            m_single[name] = t;
    }
}

int RatioReporter::printSummary() const
{
    int missed = 0;
    std::printf("\n%-34s %11s %11s %7s %7s %10s\n", "case (engine vs raw SQLite, CPU)", "engine", "raw", "ratio", "target",
                "wall ratio");
    for (const auto &[name, side] : m_pairs) {
        // A side that was not recorded still holds -1. Refusing a raw time of zero also keeps the
        // division below defined.
        if (side.engine.cpu < 0 || side.raw.cpu <= 0)
            continue;
        // Disk-bound cases, and those whose raw side runs in another process, compare wall time.
        const bool wall = ratioOnWallTime(name) && side.raw.wall > 0;
        const double ratio = wall ? side.engine.wall / side.raw.wall : side.engine.cpu / side.raw.cpu;
        const double target = ratioTarget(name);
        char t[16] = "-";
        if (target > 0)
            std::snprintf(t, sizeof t, "%.2f", target);
        // 12 ms against 10 ms is a ratio of 1.20, which misses a target of 1.10. A target of zero
        // or less prints "-" and cannot be missed.
        const bool over = target > 0 && ratio > target;
        missed += over ? 1 : 0;
        std::printf("%-34s %11s %11s %7.2f %7s %10.2f%s\n", (name + (wall ? " (wall)" : "")).c_str(),
                    human(wall ? side.engine.wall : side.engine.cpu).c_str(),
                    human(wall ? side.raw.wall : side.raw.cpu).c_str(), ratio, t, side.raw.wall > 0 ? side.engine.wall / side.raw.wall : 0.0,
                    over ? "  MISSED" : "");
    }
    if (!m_bounds.empty()) {
        std::printf("\n%-52s %10s %10s %8s\n", "case (bounded)", "measured", "wall", "bound");
        for (const auto &[name, b] : m_bounds) {
            const bool over = b.value > b.target;
            missed += over ? 1 : 0;
            std::printf("%-52s %7.1f %-2s %7.1f %-2s %5.0f %-2s%s\n", name.c_str(), b.value, b.unit, b.wall, b.wall > 0 ? b.unit : "",
                        b.target, b.unit, over ? "  MISSED" : "");
        }
    }
    if (!m_single.empty()) {
        std::printf("\n%-34s %11s %11s %7s\n", "case (engine alone)", "CPU", "wall", "target");
        for (const auto &[name, times] : m_single) {
            // Here the target is a time in seconds, compared with CPU time, not a ratio as in the
            // pair table.
            const double target = ratioTarget(name);
            const bool over = target > 0 && times.cpu > target;
            missed += over ? 1 : 0;
            std::printf("%-34s %11s %11s %7s%s\n", name.c_str(), human(times.cpu).c_str(), human(times.wall).c_str(),
                        target > 0 ? human(target).c_str() : "-", over ? "  MISSED" : "");
        }
    }
    // Misses from all three tables are added up in this count.
    return missed;
}

} // namespace tyke::bench
