/*
 * Keeps pairs of SQL statements meant to return the same rows, one run by the engine and one by
 * plain SQLite, and both times and checks them. Registering a pair stores it in a shared deque and
 * adds an "/engine" and a "/raw" benchmark that reach it by pointer. A separate check runs both
 * sides once and compares their digests. The prepared raw statement stays in the pair, so the
 * check and the timing share it.
 */
#include "BenchCases.h"
#include "BenchStudio.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <deque>

namespace tyke::bench {

namespace {

struct QueryPair {
    std::string name;
    QString jet, native;
    long long limit;
    sqlite3_stmt *raw = nullptr;
};

// Stable addresses: the registered lambdas keep pointers into it.
std::deque<QueryPair> &pairs()
{
    static std::deque<QueryPair> p;
    return p;
}

sqlite3_stmt *rawStatement(QueryPair &p, QString *error)
{
    // A failed prepare leaves raw null, so the next call tries again and fills error anew.
    if (!p.raw)
        p.raw = BenchStudio::instance().rawPrepare(p.native, error);
    return p.raw;
}

} // namespace

void registerQueryPair(const std::string &name, const QString &jet, const QString &native, long long limit)
{
    pairs().push_back({name, jet, native, limit});
    QueryPair *p = &pairs().back();
    benchmark::RegisterBenchmark((name + "/engine").c_str(), [p](benchmark::State &state) {
        BenchStudio &s = BenchStudio::instance();
        RowDigest d;
        QString error;
        for (auto _ : state) {
            if (!s.engineRows(p->jet, p->limit, &d, &error)) {
                // SkipWithError does not leave the loop by itself, hence the break.
                state.SkipWithError(error.toUtf8().constData());
                break;
            }
        }
        state.counters["rows"] = double(d.rows);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((name + "/raw").c_str(), [p](benchmark::State &state) {
        BenchStudio &s = BenchStudio::instance();
        QString error;
        // Prepared ahead of the loop, so the raw time covers only running the statement, while the
        // engine is handed its SQL text on each pass.
        sqlite3_stmt *st = rawStatement(*p, &error);
        if (!st) {
            state.SkipWithError(error.toUtf8().constData());
            return;
        }
        RowDigest d;
        for (auto _ : state)
            s.rawRows(st, p->limit, &d);
        state.counters["rows"] = double(d.rows);
    })->Unit(benchmark::kMillisecond);
}

bool verifyQueryPairs()
{
    bool allSame = true;
    BenchStudio &s = BenchStudio::instance();
    // A failing pair is reported and the loop goes on, so one call covers every pair. The result
    // is true as well when no pair is registered.
    for (QueryPair &p : pairs()) {
        QString error;
        RowDigest e, r;
        sqlite3_stmt *st = rawStatement(p, &error);
        if (!st || !s.rawRows(st, p.limit, &r)) {
            std::fprintf(stderr, "%s: raw statement fails: %s\n", p.name.c_str(), qPrintable(error));
            allSame = false;
            continue;
        }
        if (!s.engineRows(p.jet, p.limit, &e, &error)) {
            std::fprintf(stderr, "%s: engine fails: %s\n", p.name.c_str(), qPrintable(error));
            allSame = false;
            continue;
        }
        if (!(e == r)) {
            std::fprintf(stderr, "%s: results differ: engine %lld rows (id sum %lld, %lld values), raw %lld rows (id sum %lld, %lld values)\n",
                         p.name.c_str(), e.rows, e.idSum, e.nonNull, r.rows, r.idSum, r.nonNull);
            allSame = false;
        } else {
            std::fprintf(stderr, "%s: same %lld rows on both sides\n", p.name.c_str(), e.rows);
        }
        // TYKESHOT_BENCH_SHOW_SQL=1: what the engine actually runs, for reading the profile.
        if (qEnvironmentVariableIntValue("TYKESHOT_BENCH_SHOW_SQL") != 0)
            std::fprintf(stderr, "    engine runs: %s\n", qPrintable(s.engine().translate(p.jet).sql));
    }
    return allSame;
}

} // namespace tyke::bench
