// Runs the engine-against-SQLite benchmarks on the generated studio. Google
// Benchmark flags apply (--benchmark_filter=condition, --benchmark_repetitions=3).
// TYKESHOT_BENCH_SCALE=10 runs them on the chain-sized studio (a million members);
// TYKESHOT_BENCH_MEMBERS / _ORDERS / _VOUCHERS shrink the studio for a quick try;
// TYKESHOT_BENCH_PRODUCTS sets the catalogue (20,000 by default).
#include "BenchCases.h"
#include "BenchStudio.h"
#include "RatioReporter.h"
#include "data/BenchFiles.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <string>

namespace tyke::bench {

double ratioTarget(const std::string &caseName)
{
    auto starts = [&](const char *p) { return caseName.rfind(p, 0) == 0; };
    if (starts("pg/"))
        return 1.25;
    if (starts("member_list/"))
        return 1.10;
    if (starts("condition/"))
        return 1.25;
    if (starts("analysis/"))
        return 1.25;
    if (starts("order_batch") || starts("order_save"))
        return 1.30;
    if (starts("order_load"))
        return 1.25;
    if (starts("grid_model/"))
        return 1.5;
    if (starts("product_pick/") || starts("product_lookup/") || starts("member_lookup/"))
        return 1.25;
    if (starts("reminders/"))
        return 1.25;
    if (starts("sms_greetings_10k_bound"))
        return 0; // for comparison only: raw SQLite through one prepared statement
    if (starts("sms_greetings"))
        return 1.30;
    if (starts("sms_classify_batch"))
        return 0.010; // seconds for 10,000 numbers
    if (starts("import_xlsx"))
        return 1.5;
    if (starts("catalogue_load"))
        return 3.5;
    if (starts("catalogue_lookup"))
        return 0.25;
    if (starts("catalogue_each/"))
        return 1e-6; // seconds per look-up
    if (starts("translate/") && caseName.find("/cached") != std::string::npos)
        return 5e-6; // seconds per statement
    if (starts("backup"))
        return 1.2;
    if (starts("calendar_week/"))
        return 1.25;
    return 0;
}

// The server's work is done by its own process, which this process's CPU time does not see.
bool ratioOnWallTime(const std::string &caseName) { return caseName.rfind("backup", 0) == 0 || caseName.rfind("pg/", 0) == 0; }

} // namespace tyke::bench

namespace {
int envInt(const char *name, int fallback)
{
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok ? v : fallback;
}
} // namespace

int main(int argc, char **argv)
{
    // The analysis pages' stall check runs when the filter selects analyses (or everything).
    std::string filter;
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]).rfind("--benchmark_filter=", 0) == 0)
            filter = std::string(argv[i]).substr(19);
    const bool stalls = filter.empty() || filter.find("analysis") != std::string::npos;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Widgets: the stall case drives a real list page, drawn off screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    using namespace tyke;

    benchdata::StudioScale scale = benchdata::StudioScale::times(std::max(1, envInt("TYKESHOT_BENCH_SCALE", 1)));
    scale.members = envInt("TYKESHOT_BENCH_MEMBERS", scale.members);
    scale.orders = envInt("TYKESHOT_BENCH_ORDERS", scale.orders);
    scale.vouchers = envInt("TYKESHOT_BENCH_VOUCHERS", scale.vouchers);
    // The product picker is measured on a catalogue of 20,000 products.
    scale.products = envInt("TYKESHOT_BENCH_PRODUCTS", 20000);
    QString error;
    const QString cached = benchdata::cachedStudio(scale, &error);
    const QString scratch = cached.isEmpty() ? QString() : benchdata::scratchCopy(cached, &error);
    if (scratch.isEmpty() || !bench::BenchStudio::instance().open(scratch, &error)) {
        std::fprintf(stderr, "cannot prepare the benchmark studio: %s\n", qPrintable(error));
        return 1;
    }
    std::fprintf(stderr, "studio: %s (%d members, %d orders, %d vouchers, %d products)\n", qPrintable(scratch), scale.members,
                 scale.orders, scale.vouchers, scale.products);

    bench::registerMemberListCases();
    bench::registerConditionCases();
    bench::registerQueryBarCases();
    bench::registerGridModelCases();
    bench::registerStallCases();
    bench::registerOrderBatchCases();
    bench::registerTranslationCases();
    bench::registerCatalogueCases();
    bench::registerProductPickerCases();
    bench::registerMemberLookupCases();
    bench::registerOrderSaveCases();
    bench::registerSmsCases();
    bench::registerAnalysisCases();
    bench::registerBackupCases();
    bench::registerImportCases();
    bench::registerCalendarCases();
    // The server cases start a throw-away cluster and copy the studio into it: only when asked for.
    const bool pgCases = filter.find("pg/") != std::string::npos;
    if (pgCases)
        bench::registerPgCases();
    // Both sides of every pair must read and write the same things, or the ratio
    // means nothing. TYKESHOT_BENCH_VERIFY=0 skips the check (for profiling one case).
    const bool verify = envInt("TYKESHOT_BENCH_VERIFY", 1) != 0;
    bool same = !verify || (bench::verifyQueryPairs() & bench::verifyOrderBatch() & bench::verifyGridModel() & bench::verifyAnalyses() & bench::verifyBackup()
                            & bench::verifyOrderSave() & bench::verifyCalendar());
    // After the others: the server's copy of the studio then holds what they wrote.
    if (verify && pgCases && !bench::verifyPgCases())
        same = false;
    if (!same)
        std::fprintf(stderr, "WARNING: some pairs differ; their ratios are not comparable\n");

    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    int missed = reporter.printSummary();
    if (stalls && envInt("TYKESHOT_BENCH_STALLS", 1) != 0 && !bench::reportAnalysisStalls())
        ++missed;
    if ((filter.empty() || filter.find("work_edit") != std::string::npos) && envInt("TYKESHOT_BENCH_STALLS", 1) != 0
        && !bench::reportWorkEditStalls())
        ++missed;
    benchmark::Shutdown();
    std::printf("\n%d target(s) missed%s\n", missed, same ? "" : "; some pairs differ (see above)");
    return 0;
}
