// Console output of Google Benchmark plus a closing table of engine/raw ratios
// for every "<case>/engine" + "<case>/raw" pair, with the target each must meet.
// Ratios are taken on CPU time: the build machine is shared, and wall time there
// mostly measures who else is compiling. Wall-time ratios are printed beside them.
#pragma once
#include <benchmark/benchmark.h>
#include <map>
#include <string>

namespace tyke::bench {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override;
    // Prints the table; returns the number of pairs over their target.
    int printSummary() const;

private:
    struct Times {
        double cpu = -1, wall = -1; // seconds per iteration
    };
    struct Side {
        Times engine, raw;
    };
    std::map<std::string, Side> m_pairs;
    std::map<std::string, Times> m_single; // cases without a raw side (translation)
    // Measures with a bound of their own: the window's longest stall, memory held.
    struct Bound {
        double value = 0, wall = 0, target = 0;
        const char *unit = "";
    };
    std::map<std::string, Bound> m_bounds;
};

} // namespace tyke::bench
