// The member list model on the large studio, driven as the grid drives it
// (worker-thread reader, rows asked for through data()), against SQLite alone
// fetching the same rows: the first screen, scrolling to the end, sorting by a
// column and a column filter; plus the memory the open model holds.
#include "BenchCases.h"
#include "BenchStudio.h"

#include "engine/ChineseCollation.h"
#include "framework/GridListModel.h"
#include "catalogue/TCatalogue.h"
#include "framework/FrameworkContext.h"
#include "framework/GridStatements.h"
#include "framework/TframeFastQuery.h"
#include "members/TfrmModalSelect.h"
#include "resources/StringTable.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTimer>
#include <cstdio>
#include <benchmark/benchmark.h>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <memory>
#include <unistd.h>
#include <vector>

namespace tyke::bench {

namespace {

constexpr int kScreen = GridListModel::kPageSize;
// The member page's statement with no type chosen and no query (every member),
// as hand-written SQL; sorting by name reads the pinyin-ordered name index.
const char *const kNativeList = "SELECT * FROM U_Member ORDER BY ID";
const char *const kNativeKeys = "SELECT ID FROM U_Member ORDER BY ID";
const char *const kNativeSorted = "SELECT * FROM U_Member ORDER BY Name COLLATE CHINESE, ID";
const char *const kNativeFiltered = "SELECT * FROM U_Member WHERE (Name LIKE '%张%') ORDER BY ID";
const char *const kNativeSortedKeys = "SELECT ID FROM U_Member ORDER BY Name COLLATE CHINESE, ID";
const char *const kNativeFilteredKeys = "SELECT ID FROM U_Member WHERE (Name LIKE '%张%') ORDER BY ID";

double residentMegabytes()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

// Lets the worker's answers arrive, as the window's event loop would: asleep
// until an event comes (processEvents with a time limit polls, and that busy
// wait would be counted as the model's CPU time). The timer bounds each sleep.
bool spinUntil(const std::function<bool()> &done)
{
    QDeadlineTimer deadline(120000);
    QTimer tick;
    tick.start(50);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

std::unique_ptr<GridListModel> memberListModel()
{
    Connection &c = BenchStudio::instance().engine();
    auto m = std::make_unique<GridListModel>(c);
    // What TfrmMemberList hands its list: the root of the type tree chosen, no query.
    m->setQuery(GridStatements::masterQuery(QStringLiteral("U_Member"), QStringLiteral("AND (1 = 1) "), QString(),
                                            [](const QString &, const QString &) { return QString(); }));
    return m;
}

bool settle(benchmark::State &state, GridListModel &m)
{
    if (!spinUntil([&] { return m.isComplete(); })) {
        state.SkipWithError("the list did not complete");
        return false;
    }
    if (!m.lastError().isEmpty()) {
        state.SkipWithError(m.lastError().toUtf8().constData());
        return false;
    }
    return true;
}

// Does what the person did (reload, sort, filter) and sleeps until the list shows
// its new first screen, as the window would.
bool awaitFirstScreen(benchmark::State &state, GridListModel &m, const std::function<void()> &action)
{
    bool arrived = false;
    const auto c = QObject::connect(&m, &GridListModel::firstScreenReady, [&] { arrived = true; });
    action();
    const bool ok = spinUntil([&] { return arrived; });
    QObject::disconnect(c);
    if (!ok) {
        state.SkipWithError("the first screen did not arrive");
        return false;
    }
    if (!m.lastError().isEmpty()) {
        state.SkipWithError(m.lastError().toUtf8().constData());
        return false;
    }
    return true;
}

// Reads the first screen of a native statement; false on an error.
bool rawScreen(sqlite3_stmt *st, RowDigest *d) { return BenchStudio::instance().rawRows(st, kScreen, d); }

sqlite3_stmt *prepared(benchmark::State &state, const char *sql)
{
    QString error;
    sqlite3_stmt *st = BenchStudio::instance().rawPrepare(QString::fromUtf8(sql), &error);
    if (!st)
        state.SkipWithError(error.toUtf8().constData());
    return st;
}

// The untimed work the model does between its first screens: its worker thread,
// with a connection of its own, scans the keys while the window's thread sleeps.
// The raw side does the same here, so that both start every timed screen from
// the same state of the processor's caches (a scan of 100,000 keys on the other
// core leaves them cold, and the sleeping thread may wake on that core).
class RawKeyScanner {
public:
    RawKeyScanner()
    {
        m_thread = std::thread([this] { loop(); });
    }
    ~RawKeyScanner()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_quit = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    // Runs the statements on the scanner's thread; this thread sleeps meanwhile.
    void scan(std::vector<const char *> statements)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_work = std::move(statements);
        m_pending = true;
        m_wake.notify_all();
        m_done.wait(lock, [this] { return !m_pending; });
    }

private:
    void loop()
    {
        sqlite3 *db = nullptr;
        sqlite3_open_v2(BenchStudio::instance().path().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        collation::registerOn(db);
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_pending || m_quit; });
            if (m_quit)
                break;
            for (const char *sql : m_work) {
                sqlite3_stmt *st = nullptr;
                if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK)
                    while (sqlite3_step(st) == SQLITE_ROW)
                        benchmark::DoNotOptimize(sqlite3_column_int64(st, 0));
                sqlite3_finalize(st);
            }
            m_pending = false;
            m_done.notify_all();
        }
        sqlite3_close(db);
    }

    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake, m_done;
    std::vector<const char *> m_work;
    bool m_pending = false;
    bool m_quit = false;
};

// Untimed: what the model's worker does after the timed screen (and the screens
// it reads to get back to the plain list), on the scanner's thread.
void rawUntimed(benchmark::State &state, RawKeyScanner &scanner, std::vector<const char *> scans)
{
    state.PauseTiming();
    scanner.scan(std::move(scans));
    state.ResumeTiming();
}

void firstScreenModel(benchmark::State &state)
{
    auto m = memberListModel();
    // Untimed, as the raw side prepares its statement before timing: the worker's
    // first statement reads the schema and fills the connection's caches.
    m->reload();
    if (!settle(state, *m))
        return;
    for (auto _ : state) {
        if (!awaitFirstScreen(state, *m, [&] { m->reload(); }))
            break;
        state.PauseTiming();
        const bool ok = settle(state, *m);
        state.ResumeTiming();
        if (!ok)
            break;
    }
    state.counters["rows"] = double(std::min(kScreen, m->rowCount()));
}

void firstScreenRaw(benchmark::State &state)
{
    sqlite3_stmt *st = prepared(state, kNativeList);
    RowDigest d;
    RawKeyScanner scanner;
    // Untimed, as the model's first reload is: one screen and the scan behind it.
    if (st && rawScreen(st, &d))
        scanner.scan({kNativeKeys});
    for (auto _ : state) {
        if (!st || !rawScreen(st, &d))
            break;
        rawUntimed(state, scanner, {kNativeKeys});
    }
    sqlite3_finalize(st);
    state.counters["rows"] = double(d.rows);
}

void scrollToEndModel(benchmark::State &state)
{
    auto m = memberListModel();
    int last = 0;
    for (auto _ : state) {
        m->reload();
        if (!settle(state, *m))
            break;
        // The view asks for the last screen; the page arrives from the worker.
        last = m->rowCount() - 1;
        for (int r = std::max(0, last - kScreen + 1); r <= last; ++r)
            benchmark::DoNotOptimize(m->data(m->index(r, 1)));
        if (!spinUntil([&] { return m->isLoaded(last) && m->isLoaded(std::max(0, last - kScreen + 1)); })) {
            state.SkipWithError("the last screen did not arrive");
            break;
        }
    }
    state.counters["rows"] = double(last + 1);
}

void scrollToEndRaw(benchmark::State &state)
{
    // The same reads: first screen, the ordered keys, then the rows of the last screen.
    sqlite3_stmt *list = prepared(state, kNativeList);
    sqlite3_stmt *keys = prepared(state, kNativeKeys);
    std::vector<long long> ids;
    RowDigest d;
    for (auto _ : state) {
        if (!list || !keys || !rawScreen(list, &d))
            break;
        ids.clear();
        while (sqlite3_step(keys) == SQLITE_ROW)
            ids.push_back(sqlite3_column_int64(keys, 0));
        sqlite3_reset(keys);
        QByteArray sql = "SELECT * FROM U_Member WHERE (ID IN (";
        for (std::size_t i = ids.size() > std::size_t(kScreen) ? ids.size() - kScreen : 0; i < ids.size(); ++i)
            sql += QByteArray::number(ids[i]) + (i + 1 < ids.size() ? "," : "");
        sql += "))";
        sqlite3_stmt *page = nullptr;
        if (sqlite3_prepare_v2(BenchStudio::instance().raw(), sql.constData(), int(sql.size()), &page, nullptr) != SQLITE_OK) {
            state.SkipWithError(sqlite3_errmsg(BenchStudio::instance().raw()));
            break;
        }
        BenchStudio::instance().rawRows(page, kScreen, &d);
        sqlite3_finalize(page);
    }
    sqlite3_finalize(list);
    sqlite3_finalize(keys);
    state.counters["rows"] = double(ids.size());
}

int nameColumn(GridListModel &m)
{
    for (int i = 0; i < m.columnCount(); ++i)
        if (m.columns()[i].field.compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void sortModel(benchmark::State &state)
{
    auto m = memberListModel();
    m->reload();
    if (!settle(state, *m))
        return;
    const int col = nameColumn(*m);
    // One untimed sort first: its statement's first preparation and the pages it
    // reads the first time, which the raw side also reads once before timing.
    m->sort(col, Qt::AscendingOrder);
    if (!settle(state, *m))
        return;
    m->sort(-1, Qt::AscendingOrder);
    if (!settle(state, *m))
        return;
    for (auto _ : state) {
        if (!awaitFirstScreen(state, *m, [&] { m->sort(col, Qt::AscendingOrder); }))
            break;
        state.PauseTiming();
        bool ok = settle(state, *m);
        if (ok) {
            m->sort(-1, Qt::AscendingOrder);
            ok = settle(state, *m);
        }
        state.ResumeTiming();
        if (!ok)
            break;
    }
}

void sortRaw(benchmark::State &state)
{
    sqlite3_stmt *st = prepared(state, kNativeSorted);
    RowDigest d;
    RawKeyScanner scanner;
    // Untimed, as the model's first sort is.
    if (st && rawScreen(st, &d))
        scanner.scan({kNativeSortedKeys, kNativeList, kNativeKeys});
    for (auto _ : state) {
        if (!st || !rawScreen(st, &d))
            break;
        rawUntimed(state, scanner, {kNativeSortedKeys, kNativeList, kNativeKeys});
    }
    sqlite3_finalize(st);
}

void filterModel(benchmark::State &state)
{
    auto m = memberListModel();
    m->reload();
    if (!settle(state, *m))
        return;
    const int col = nameColumn(*m);
    for (auto _ : state) {
        if (!awaitFirstScreen(state, *m, [&] { m->setColumnFilter(col, QStringLiteral("张")); }))
            break;
        state.PauseTiming();
        bool ok = settle(state, *m);
        if (ok) {
            m->setColumnFilter(col, QString());
            ok = settle(state, *m);
        }
        state.ResumeTiming();
        if (!ok)
            break;
    }
}

void filterRaw(benchmark::State &state)
{
    sqlite3_stmt *st = prepared(state, kNativeFiltered);
    RowDigest d;
    RawKeyScanner scanner;
    for (auto _ : state) {
        if (!st || !rawScreen(st, &d))
            break;
        rawUntimed(state, scanner, {kNativeFilteredKeys, kNativeList, kNativeKeys});
    }
    sqlite3_finalize(st);
}

// The member look-up of the editors (the record select dialog) with "包含" 张伟
// typed into its query bar, as when a referrer is picked: its first screen.
const char *const kNativeLookup =
    "SELECT IntroducerIDs, PersonnelID, ID, VIPNO, Name, VIPType, VIPDate, VIPUse, Point, CreateDate, Personnel, Birthday, "
    "Mobile, Tel FROM U_Member WHERE (trim(iif(Name IS NULL, '', Name)) LIKE '%张伟%') AND (ID <> 0) ORDER BY ID";
const char *const kNativeLookupKeys =
    "SELECT ID FROM U_Member WHERE (trim(iif(Name IS NULL, '', Name)) LIKE '%张伟%') AND (ID <> 0) ORDER BY ID";

struct LookupDialog {
    TCatalogue catalogue{BenchStudio::instance().db()};
    FrameworkContext ctx;
    std::unique_ptr<TfrmModalSelect> dlg;
    LookupDialog()
    {
        catalogue.LoadTableCatalogue();
        catalogue.LoadRelationCatalogue();
        catalogue.LoadFieldCatalogue();
        ctx.db = &BenchStudio::instance().db();
        ctx.catalogue = &catalogue;
        dlg = std::make_unique<TfrmModalSelect>(ctx);
        dlg->setTableName(QStringLiteral("U_Member"));
        dlg->setColumns(Str(QStringLiteral("Members/IntroducerColumns")));
        dlg->setExtraCondition(QStringLiteral("AND (ID <> 0) "));
        dlg->fastQuery()->PresetQuery(QStringLiteral("Name"), 2, QStringLiteral("张伟"));
    }
};

void lookupModel(benchmark::State &state)
{
    LookupDialog d;
    GridListModel &m = *d.dlg->model();
    for (auto _ : state) {
        if (!awaitFirstScreen(state, m, [&] { d.dlg->RunQuery(); }))
            break;
        state.PauseTiming();
        const bool ok = settle(state, m);
        state.ResumeTiming();
        if (!ok)
            break;
    }
    state.counters["rows"] = double(m.rowCount());
}

void lookupRaw(benchmark::State &state)
{
    sqlite3_stmt *st = prepared(state, kNativeLookup);
    RowDigest d;
    RawKeyScanner scanner;
    for (auto _ : state) {
        if (!st || !rawScreen(st, &d))
            break;
        rawUntimed(state, scanner, {kNativeLookupKeys});
    }
    sqlite3_finalize(st);
}

// Opens the list and pages through every row once, as a user holding the
// scroll bar down would; reports what the process holds afterwards.
void openModelMemory(benchmark::State &state)
{
    const double before = residentMegabytes();
    double after = before;
    int rows = 0;
    for (auto _ : state) {
        auto m = memberListModel();
        m->reload();
        if (!settle(state, *m))
            break;
        rows = m->rowCount();
        for (int first = 0; first < rows; first += kScreen)
            m->waitForRows(first, first + kScreen - 1);
        after = residentMegabytes();
        state.counters["pages_held"] = double(m->loadedPageCount());
    }
    state.counters["rows"] = double(rows);
    state.counters["rss_MB"] = after;
    state.counters["rss_growth_MB"] = after - before;
    state.counters["rss_target_MB"] = kListMemoryTargetMB;
}

// First-screen keys of a native statement.
std::vector<long long> rawKeys(const char *sql, int limit)
{
    std::vector<long long> keys;
    QString error;
    sqlite3_stmt *st = BenchStudio::instance().rawPrepare(QString::fromUtf8(sql), &error);
    while (st && int(keys.size()) < limit && sqlite3_step(st) == SQLITE_ROW)
        keys.push_back(sqlite3_column_int64(st, 0));
    sqlite3_finalize(st);
    return keys;
}

std::vector<long long> modelKeys(GridListModel &m, int limit)
{
    std::vector<long long> keys;
    for (int r = 0; r < std::min(limit, m.rowCount()); ++r)
        keys.push_back(m.keyAt(r));
    return keys;
}

} // namespace

bool verifyGridModel()
{
    auto m = memberListModel();
    bool same = true;
    auto check = [&](const char *name, const char *sql) {
        if (!spinUntil([&] { return m->isComplete(); })) {
            std::fprintf(stderr, "grid_model/%s: the list did not complete\n", name);
            same = false;
            return;
        }
        const bool equal = modelKeys(*m, kScreen) == rawKeys(sql, kScreen);
        std::fprintf(stderr, "grid_model/%s: %s\n", name, equal ? "same first screen on both sides" : "first screens differ");
        same = same && equal;
    };
    m->reload();
    check("first_screen", kNativeList);
    const std::vector<long long> all = rawKeys(kNativeKeys, 1 << 30);
    if (m->rowCount() != int(all.size()) || all.empty() || m->keyAt(m->rowCount() - 1) != all.back()) {
        std::fprintf(stderr, "grid_model/scroll_to_end: the model ends elsewhere than SQLite\n");
        same = false;
    }
    const int col = nameColumn(*m);
    m->sort(col, Qt::AscendingOrder);
    check("sort_by_name", kNativeSorted);
    m->sort(-1, Qt::AscendingOrder);
    m->setColumnFilter(col, QStringLiteral("张"));
    check("column_filter", kNativeFiltered);
    LookupDialog lookup;
    lookup.dlg->RunQuery();
    const bool lookupComplete = spinUntil([&] { return lookup.dlg->model()->isComplete(); });
    const bool lookupSame = lookupComplete && modelKeys(*lookup.dlg->model(), kScreen) == rawKeys(kNativeLookupKeys, kScreen)
                            && lookup.dlg->model()->rowCount() == int(rawKeys(kNativeLookupKeys, 1 << 30).size());
    std::fprintf(stderr, "member_lookup/first_screen: %s\n", lookupSame ? "same rows on both sides" : "rows differ");
    same = same && lookupSame;
    return same;
}

void registerGridModelCases()
{
    // A fixed count on both sides: most of each iteration is untimed key scanning,
    // which the library's own choice of iterations would multiply many times over;
    // on the chain-sized studio each scan is ten times longer, so fewer are run.
    const int kIterations = std::max(20, 200 / std::max(1, qEnvironmentVariableIntValue("TYKESHOT_BENCH_SCALE")));
    // Work of the worker thread counts too: process CPU time, not just this thread's.
    benchmark::RegisterBenchmark("grid_model/first_screen/engine", firstScreenModel)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(kIterations);
    benchmark::RegisterBenchmark("grid_model/first_screen/raw", firstScreenRaw)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(kIterations);
    benchmark::RegisterBenchmark("grid_model/scroll_to_end/engine", scrollToEndModel)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(kIterations);
    benchmark::RegisterBenchmark("grid_model/scroll_to_end/raw", scrollToEndRaw)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(kIterations);
    benchmark::RegisterBenchmark("grid_model/sort_by_name/engine", sortModel)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(kIterations);
    benchmark::RegisterBenchmark("grid_model/sort_by_name/raw", sortRaw)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(kIterations);
    benchmark::RegisterBenchmark("grid_model/column_filter/engine", filterModel)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(kIterations);
    benchmark::RegisterBenchmark("grid_model/column_filter/raw", filterRaw)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(kIterations);
    benchmark::RegisterBenchmark("member_lookup/first_screen/engine", lookupModel)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(kIterations);
    benchmark::RegisterBenchmark("member_lookup/first_screen/raw", lookupRaw)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(kIterations);
    benchmark::RegisterBenchmark("grid_memory/open_and_page_through", openModelMemory)->Unit(benchmark::kMillisecond)->Iterations(1);
}

} // namespace tyke::bench
