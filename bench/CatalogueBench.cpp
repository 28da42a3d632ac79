// The catalogue as the program uses it: loaded once per sign-in (three reads
// into indexed memory) and then asked for captions thousands of times. Loading
// is compared with stepping the same rows through plain prepared statements;
// a look-up is compared with asking SQLite for the same display name.
#include "BenchCases.h"
#include "BenchStudio.h"

#include "catalogue/TCatalogue.h"
#include "rights/TRightControl.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <utility>
#include <vector>

namespace tyke::bench {

namespace {

const char *const kRawTables = "SELECT ID, TableName, Name FROM S_TableInfo";
const char *const kRawRelations = "SELECT * FROM S_TableRelationInfo ORDER BY Master, List";
// The inner join leaves out fields whose table is not listed in S_TableInfo. verifyLoad() compares
// the number of rows from this statement with the number of fields the catalogue loads, so its
// conditions have to follow the catalogue's own.
const char *const kRawFields =
    "SELECT f.ID, f.TableName, f.FieldName, f.DefaultName, f.SetName, f.FieldType, f.Mask, f.CanNull, f.CanRepeat, "
    "f.CanCustomize, f.Width, f.List, f.TableName || '.' || f.FieldName AS FullFieldName, t.Name "
    "FROM S_FieldInfo f INNER JOIN S_TableInfo t ON f.TableName = t.TableName "
    "WHERE f.DefaultName <> '' ORDER BY f.TableName, f.List";
// Uses the same join and DefaultName condition as kRawFields, so a look-up can only find fields
// that the raw load also reads. lookupRaw() binds the table name as ?1 and the field name as ?2.
const char *const kRawLookup =
    "SELECT f.SetName FROM S_FieldInfo f INNER JOIN S_TableInfo t ON f.TableName = t.TableName "
    "WHERE f.DefaultName <> '' AND f.TableName = ?1 AND f.FieldName = ?2";

// Steps a statement to its end, touching every value; returns the rows read.
long long stepAll(sqlite3_stmt *st, long long *bytes)
{
    // The caller's bytes total is not a length. It adds up the first byte of each text and the
    // integer value of everything else, so that each value is really fetched: a row holding 7 and
    // 'AB' adds 7 + 65 = 72.
    long long rows = 0;
    const int n = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW) {
        ++rows;
        for (int c = 0; c < n; ++c) {
            if (sqlite3_column_type(st, c) == SQLITE_TEXT)
                *bytes += reinterpret_cast<const char *>(sqlite3_column_text(st, c))[0];
            else
                *bytes += sqlite3_column_int64(st, c);
        }
    }
    // Rewinds the statement so that the next timed pass reads the rows again from the first.
    sqlite3_reset(st);
    return rows;
}

// The same name pairs in the same order in two encodings. The engine is asked with QString and
// SQLite with UTF-8, so neither side pays for a conversion inside its timed loop.
struct Keys {
    std::vector<std::pair<QString, QString>> text;
    std::vector<std::pair<QByteArray, QByteArray>> utf8;
};

// Every catalogued field plus one unknown per table, in a scattered order.
const Keys &keys()
{
    // Filled once, on the first call. Both look-up benchmarks call keys() before their timed
    // loops, so building the list is not measured.
    static const Keys k = [] {
        Keys out;
        TCatalogue cat(BenchStudio::instance().db());
        cat.LoadTableCatalogue();
        cat.LoadFieldCatalogue();
        for (const FieldInfoRow &f : cat.fields())
            out.text.emplace_back(f.tableName, f.fieldName);
        // These pairs exercise the path where nothing is found, which the fields taken from the
        // catalogue would not.
        for (const TableInfoRow &t : cat.tables())
            out.text.emplace_back(t.tableName, QStringLiteral("NoSuchField"));
        // Swapping only moves entries around, so no pair is lost or repeated. The order is fixed
        // for a given size: with 100 pairs, entry 1 swaps with entry 19 (7919 % 100) and entry 3
        // with entry 57. Both sides therefore see the same sequence on every run.
        for (std::size_t i = 0; i < out.text.size(); ++i)
            std::swap(out.text[i], out.text[(i * 7919) % out.text.size()]);
        // Has to follow the shuffle, so that index i names the same field in both lists.
        for (const auto &[t, f] : out.text)
            out.utf8.emplace_back(t.toUtf8(), f.toUtf8());
        return out;
    }();
    return k;
}

TCatalogue &loadedCatalogue()
{
    // One catalogue is shared by the look-up benchmarks. Its constructor argument creates the
    // studio first, so at exit this object is destroyed before the studio it was built on.
    static TCatalogue cat(BenchStudio::instance().db());
    // Being static, this initializer loads the three parts only on the first call. Callers fetch
    // the catalogue before their timed loop to keep that load out of the measurement.
    static const bool loaded = cat.LoadTableCatalogue() && cat.LoadRelationCatalogue() && cat.LoadFieldCatalogue();
    (void)loaded;
    return cat;
}

void loadEngine(benchmark::State &state)
{
    // The same object is reloaded on every pass, so constructing it is not part of the time.
    TCatalogue cat(BenchStudio::instance().db());
    for (auto _ : state) {
        if (!cat.LoadTableCatalogue() || !cat.LoadRelationCatalogue() || !cat.LoadFieldCatalogue()) {
            state.SkipWithError("catalogue load failed");
            return;
        }
        benchmark::DoNotOptimize(cat.fields().size());
    }
    state.counters["fields"] = double(cat.fields().size());
}

void loadRaw(benchmark::State &state)
{
    BenchStudio &s = BenchStudio::instance();
    QString error;
    // All three statements are prepared before timing starts. If more than one fails, error keeps
    // the message of the last.
    sqlite3_stmt *st[3] = {s.rawPrepare(QString::fromLatin1(kRawTables), &error),
                           s.rawPrepare(QString::fromLatin1(kRawRelations), &error),
                           s.rawPrepare(QString::fromLatin1(kRawFields), &error)};
    if (!st[0] || !st[1] || !st[2]) {
        state.SkipWithError(error.toUtf8().constData());
        // Some of the three may have been prepared, so all are finalized; the null ones are
        // ignored.
        for (sqlite3_stmt *p : st)
            sqlite3_finalize(p);
        return;
    }
    long long bytes = 0, fields = 0;
    for (auto _ : state) {
        stepAll(st[0], &bytes);
        stepAll(st[1], &bytes);
        // Assigned rather than added, so the counter shows the fields of one pass, however many
        // passes were run.
        fields = stepAll(st[2], &bytes);
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["fields"] = double(fields);
    for (sqlite3_stmt *p : st)
        sqlite3_finalize(p);
}

void lookupEngine(benchmark::State &state)
{
    const TCatalogue &cat = loadedCatalogue();
    const auto &k = keys().text;
    std::size_t i = 0;
    for (auto _ : state) {
        const auto &[table, field] = k[i];
        benchmark::DoNotOptimize(cat.FieldDisplayName(table, field));
        // Goes round the key list, so the reported time is an average over known and unknown
        // fields. The list must not be empty, or the remainder would divide by zero.
        i = (i + 1) % k.size();
    }
}

void lookupRaw(benchmark::State &state)
{
    QString error;
    sqlite3_stmt *st = BenchStudio::instance().rawPrepare(QString::fromLatin1(kRawLookup), &error);
    if (!st) {
        state.SkipWithError(error.toUtf8().constData());
        return;
    }
    const auto &k = keys().utf8;
    std::size_t i = 0;
    for (auto _ : state) {
        const auto &[table, field] = k[i];
        // SQLITE_STATIC lets SQLite use the key bytes without copying them. That requires them to
        // stay in place while bound, which they do because keys() holds them until the program
        // ends.
        sqlite3_bind_text(st, 1, table.constData(), int(table.size()), SQLITE_STATIC);
        sqlite3_bind_text(st, 2, field.constData(), int(field.size()), SQLITE_STATIC);
        // Exactly one row gives the name, as in the catalogue.
        int rows = 0;
        // Stepping goes on after the first row because a second one would mean there is no single
        // name. The text behind this pointer is valid only until the next step, so after the loop
        // only the pointer itself may be used.
        const unsigned char *name = nullptr;
        while (sqlite3_step(st) == SQLITE_ROW)
            if (++rows == 1)
                name = sqlite3_column_text(st, 0);
        benchmark::DoNotOptimize(rows == 1 ? name : nullptr);
        // A statement that has been stepped refuses new bindings until it is reset, so the next
        // pass depends on this.
        sqlite3_reset(st);
        i = (i + 1) % k.size();
    }
    sqlite3_finalize(st);
}

// Checks that both load sides read the same number of field rows.
bool verifyLoad()
{
    BenchStudio &s = BenchStudio::instance();
    TCatalogue cat(s.db());
    QString error;
    sqlite3_stmt *st = s.rawPrepare(QString::fromLatin1(kRawFields), &error);
    // The relations are not loaded because only the number of fields is compared. The error text
    // is filled only when the raw statement failed.
    if (!st || !cat.LoadTableCatalogue() || !cat.LoadFieldCatalogue()) {
        sqlite3_finalize(st);
        std::fprintf(stderr, "catalogue_load: cannot read the catalogue %s\n", qPrintable(error));
        return false;
    }
    long long bytes = 0;
    const long long raw = stepAll(st, &bytes);
    sqlite3_finalize(st);
    if (raw != static_cast<long long>(cat.fields().size())) {
        std::fprintf(stderr, "catalogue_load: engine read %zu fields, raw %lld\n", cat.fields().size(), raw);
        return false;
    }
    return true;
}

} // namespace

// Reads the studio straight away through verifyLoad(), so BenchStudio::open() must have succeeded
// first. This check runs whatever TYKESHOT_BENCH_VERIFY says, and a difference only prints a
// warning: the cases are registered all the same.
void registerCatalogueCases()
{
    if (!verifyLoad())
        std::fprintf(stderr, "WARNING: catalogue_load sides differ; its ratio is not comparable\n");
    // The name before the slash selects the target in ratioTarget(), so renaming a case means
    // changing the prefix there as well.
    benchmark::RegisterBenchmark("catalogue_load/engine", loadEngine)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("catalogue_load/raw", loadRaw)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("catalogue_lookup/engine", lookupEngine);
    benchmark::RegisterBenchmark("catalogue_lookup/raw", lookupRaw);

    // The look-ups lists and editors make on every open, each on its own.
    benchmark::RegisterBenchmark("catalogue_each/TableDisplayName", [](benchmark::State &state) {
        const TCatalogue &cat = loadedCatalogue();
        const QString table = QStringLiteral("U_Member");
        for (auto _ : state)
            benchmark::DoNotOptimize(cat.TableDisplayName(table));
    });
    benchmark::RegisterBenchmark("catalogue_each/FieldDisplayNameOrMarker", [](benchmark::State &state) {
        const TCatalogue &cat = loadedCatalogue();
        // The names are built before the loop, so that only the look-up is timed and not the
        // making of strings.
        const QString table = QStringLiteral("U_Sale"), field = QStringLiteral("Sales");
        for (auto _ : state)
            benchmark::DoNotOptimize(cat.FieldDisplayNameOrMarker(table, field));
    });
    benchmark::RegisterBenchmark("catalogue_each/DetailTabs", [](benchmark::State &state) {
        const TCatalogue &cat = loadedCatalogue();
        const QString master = QStringLiteral("U_Sale");
        for (auto _ : state)
            benchmark::DoNotOptimize(cat.DetailTabs(master));
    });
    benchmark::RegisterBenchmark("catalogue_each/HasTableRight", [](benchmark::State &state) {
        const TCatalogue &cat = loadedCatalogue();
        TRightControl rights(BenchStudio::instance().db(), cat);
        // Uses the lowest ID in U_Personnel, so no particular person has to exist in the generated
        // data. The result set lives only inside the lambda and is released before timing.
        const QVariant admin = [] {
            ResultSet rs;
            BenchStudio::instance().db().OpenQuery(QStringLiteral("SELECT MIN(ID) FROM U_Personnel"), rs);
            return rs.value(0, 0);
        }();
        // Loading the rights is setup. The loop below times only the question asked of rights
        // already in memory.
        if (!rights.LoadRights(admin.toLongLong(), true)) {
            state.SkipWithError("rights load failed");
            return;
        }
        const QString table = QStringLiteral("U_Member");
        for (auto _ : state)
            benchmark::DoNotOptimize(rights.HasTableRight(table, TableRight::Edit));
    });
}

} // namespace tyke::bench
