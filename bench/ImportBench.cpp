// Importing 50,000 members from an .xlsx workbook into a studio database, against
// the workbook reader alone plus raw SQLite inserts of the same rows.
#include "BenchCases.h"

#include "engine/Connection.h"
#include "importer/ImportRunner.h"
#include "importer/SourceReader.h"
#include "resources/StartingContent.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <malloc.h>
#include <thread>
#include <xlsxwriter.h>

namespace tyke::bench {

namespace {

// The fixture writes this many data rows, both sides check their row count against it, and the
// items-per-second figure is based on it.
constexpr int kRows = 50000;

// Holds the inputs both sides share: one workbook and one empty database, kept in a temporary
// directory that is deleted together with this object.
struct Fixture {
    QTemporaryDir dir;
    QString book, empty;
    Fixture()
    {
        book = dir.filePath(QStringLiteral("members.xlsx"));
        // libxlsxwriter takes a byte path, so the QString goes through encodeName. The file is
        // complete only after workbook_close.
        lxw_workbook *wb = workbook_new(QFile::encodeName(book).constData());
        lxw_worksheet *ws = workbook_add_worksheet(wb, "会员");
        lxw_format *date = workbook_add_format(wb);
        // An .xlsx date is a plain serial number; the number format on the cell is what marks it
        // as a date.
        format_set_num_format(date, "yyyy-mm-dd");
        const char *header[] = {"姓名", "宝宝姓名", "手机", "生日", "储值", "地址", "备注"};
        for (int c = 0; c < 7; ++c)
            worksheet_write_string(ws, 0, lxw_col_t(c), header[c], nullptr);
        // Row 0 holds the header, so data occupies rows 1 to kRows inclusive.
        for (int r = 1; r <= kRows; ++r) {
            const QByteArray name = QStringLiteral("会员%1").arg(r).toUtf8();
            const QByteArray child = QStringLiteral("宝宝%1").arg(r % 977).toUtf8();
            const QByteArray address = QStringLiteral("深圳市南山区科技园%1号").arg(r % 311).toUtf8();
            // The day stays within 1 to 28, so it is valid in every month. Row 1 gives 2016-02-02,
            // and years run from 2015 to 2022.
            lxw_datetime birthday{2015 + r % 8, 1 + r % 12, 1 + r % 28, 0, 0, 0};
            worksheet_write_string(ws, lxw_row_t(r), 0, name.constData(), nullptr);
            worksheet_write_string(ws, lxw_row_t(r), 1, child.constData(), nullptr);
            // Mobile numbers are numeric cells, not text: row 1 holds 13800000001.
            worksheet_write_number(ws, lxw_row_t(r), 2, 13800000000.0 + r, nullptr);
            worksheet_write_datetime(ws, lxw_row_t(r), 3, &birthday, date);
            worksheet_write_number(ws, lxw_row_t(r), 4, (r % 5000) + 0.25, nullptr);
            worksheet_write_string(ws, lxw_row_t(r), 5, address.constData(), nullptr);
            // Only every third row gets a remark, 16,666 in all; the other rows have no cell in
            // the last column, so the import also meets missing values.
            if (r % 3 == 0)
                worksheet_write_string(ws, lxw_row_t(r), 6, "老顾客", nullptr);
        }
        // Writes the file and frees the workbook with its sheet and formats, so wb, ws and date
        // must not be used after this.
        workbook_close(wb);
        empty = dir.filePath(QStringLiteral("empty.db"));
        Connection::open(empty, mainDatabaseDefinition());
    }
    // A fresh studio database for one run.
    QString freshCopy(const char *name) const
    {
        const QString target = dir.filePath(QString::fromLatin1(name));
        // QFile::copy refuses to overwrite, so the old database has to go first. Its -wal and -shm
        // files go too, since SQLite could otherwise take a leftover log for part of the new copy.
        for (const char *suffix : {"", "-wal", "-shm"})
            QFile::remove(target + QLatin1String(suffix));
        QFile::copy(empty, target);
        return target;
    }
};

Fixture &fixture()
{
    // Built on the first call, which both benchmarks make before their timed loop, so writing the
    // workbook is never measured.
    static Fixture f;
    return f;
}

// Bytes the allocator has handed out and not taken back (every arena, and large
// blocks mapped on their own); SQLite's page cache comes from it too.
double heapMegabytes()
{
    const struct mallinfo2 m = mallinfo2();
    return double(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
}

// The most memory in use while fn runs, above what was in use before it. Resident
// size would hide it: memory freed by the fixture's workbook writer stays resident
// and is handed out again.
double extraMegabytesWhile(const std::function<void()> &fn)
{
    const double before = heapMegabytes();
    std::atomic<bool> done{false};
    std::atomic<double> peak{before};
    // Samples every 2 ms, so a shorter spike can be missed. While it runs, only this thread writes
    // peak, which is why a separate load and store are enough.
    std::thread sampler([&] {
        while (!done.load()) {
            peak = std::max(peak.load(), heapMegabytes());
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    fn();
    done = true;
    sampler.join();
    // The last reading, taken after the sampler has been joined, catches memory still held when fn
    // returns, even if fn ended before the first sample.
    return std::max(peak.load(), heapMegabytes()) - before;
}

// Target columns in workbook order: entry i belongs to column i of the header and to sources[i] in
// memberJob.
const char *kFields[] = {"Name", "ChildName", "Mobile", "Birthday", "Account", "Address", "Remark"};

importer::ImportFileJob memberJob(const QString &db)
{
    importer::ImportFileJob job;
    job.sourcePath = fixture().book;
    job.kind = importer::SourceKind::Excel2007;
    job.sourceTable = QStringLiteral("会员");
    job.targetFile = db;
    job.targetTable = QStringLiteral("U_Member");
    const char *sources[] = {"姓名", "宝宝姓名", "手机", "生日", "储值", "地址", "备注"};
    // Pairs header and field by index, so 姓名 goes to Name and 备注 to Remark. The source names must
    // match the header the fixture writes.
    for (int i = 0; i < 7; ++i)
        job.mapping.entries.push_back({QString::fromUtf8(sources[i]), QString(), QString::fromLatin1(kFields[i]), false});
    return job;
}

void engineSide(benchmark::State &state)
{
    const Fixture &f = fixture();
    for (auto _ : state) {
        // Copying the database and building the job stay outside the measured time.
        state.PauseTiming();
        const importer::ImportFileJob job = memberJob(f.freshCopy("engine.db"));
        state.ResumeTiming();
        const importer::ImportResult r = importer::ImportRunner({job}, {}).run();
        if (r.outcome != importer::ImportResult::Done || r.imported != kRows)
            state.SkipWithError("import failed");
    }
    // Memory on one more import, outside the timed runs.
    const importer::ImportFileJob job = memberJob(f.freshCopy("engine.db"));
    // Uses its own fresh copy, and the sampling thread runs only here, so it cannot slow the timed
    // imports.
    state.counters["extra_MB"] = extraMegabytesWhile([&] { importer::ImportRunner({job}, {}).run(); });
    state.SetItemsProcessed(state.iterations() * kRows);
}

// The reader alone and a prepared insert of what it read, in one transaction.
void rawSide(benchmark::State &state)
{
    const Fixture &f = fixture();
    for (auto _ : state) {
        state.PauseTiming();
        const QString db = f.freshCopy("raw.db");
        state.ResumeTiming();
        sqlite3 *h = nullptr;
        sqlite3_open(QFile::encodeName(db).constData(), &h);
        sqlite3_exec(h, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(h, "INSERT INTO U_Member (ID, Name, ChildName, Mobile, Birthday, Account, Address, Remark) "
                              "VALUES (?, ?, ?, ?, ?, ?, ?, ?)", -1, &st, nullptr);
        QString error;
        // Opening and parsing the workbook is inside the timed part, as it is for the engine.
        auto reader = importer::openSource(importer::SourceKind::Excel2007, f.book, &error);
        reader->openTable(QStringLiteral("会员"));
        importer::SourceRow row;
        qint64 id = 0;
        while (reader->next(row)) {
            // A stepped statement must be reset before it can be bound again. Old bindings survive
            // a reset, but all eight are replaced for each row.
            sqlite3_reset(st);
            // The counter serves as the ID and, after the loop, as the number of rows read.
            sqlite3_bind_int64(st, 1, ++id);
            for (int c = 0; c < 7; ++c) {
                const importer::SourceValue &v = row[size_t(c)];
                // Placeholders count from 1 and the first is the ID, so column 0 (Name) binds to 2
                // and column 6 (Remark) to 8.
                const int n = c + 2;
                if (v.kind == importer::SourceValue::Empty) {
                    sqlite3_bind_null(st, n);
                } else if (v.kind == importer::SourceValue::Number) {
                    sqlite3_bind_double(st, n, v.number);
                } else {
                    const QByteArray t = (v.kind == importer::SourceValue::DateTime
                                              ? v.dateTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                              : v.text)
                                             .toUtf8();
                    // SQLITE_TRANSIENT makes SQLite copy the text, which is needed because t is
                    // destroyed before the statement is stepped.
                    sqlite3_bind_text(st, n, t.constData(), int(t.size()), SQLITE_TRANSIENT);
                }
            }
            sqlite3_step(st);
        }
        // The statement has to be finalized before sqlite3_close, which refuses to close a
        // connection that still has open statements.
        sqlite3_finalize(st);
        sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(h);
        if (id != kRows)
            state.SkipWithError("raw side read a different number of rows");
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

} // namespace

void registerImportCases()
{
    // A fixed count of three replaces the library's own search for an iteration count, as each run
    // imports the whole workbook.
    benchmark::RegisterBenchmark("import_xlsx/engine", engineSide)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("import_xlsx/raw", rawSide)->Unit(benchmark::kMillisecond)->Iterations(3);
}

} // namespace tyke::bench
