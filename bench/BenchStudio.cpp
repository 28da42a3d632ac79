/*
 * Opens the engine's database and a raw SQLite handle on one file, then reads through either of
 * them in the same way. A call to open() must succeed before anything else is used, because the
 * other methods go straight to the two handles without checking them. For a raw read, rawPrepare()
 * makes a statement, rawRows() can run it repeatedly, and the caller finalizes it. engineRows()
 * and rawRows() fill the same RowDigest by the same counting rules, so two digests can be compared
 * with ==.
 */
#include "BenchStudio.h"

#include "engine/ChineseCollation.h"

#include "data/StudioGenerator.h"
#include "engine/JetDate.h"
#include "resources/StartingContent.h"

#include <benchmark/benchmark.h>

namespace tyke::bench {

BenchStudio &BenchStudio::instance()
{
    // Built on the first call and destroyed at program exit, so every caller shares the two
    // handles.
    static BenchStudio s;
    return s;
}

BenchStudio::~BenchStudio()
{
    m_db.reset();
    // A null handle is accepted here, so this also works when open() never ran or failed before
    // reaching SQLite.
    sqlite3_close_v2(m_raw);
}

bool BenchStudio::open(const QString &path, QString *error)
{
    m_path = path;
    auto c = Connection::open(path, mainDatabaseDefinition(), nullptr, error);
    if (!c)
        return false;
    // Date conditions relative to NOW() must pick the same rows on every run.
    c->clock().setFixed(*jetdate::parse(benchdata::studioReferenceTime()));
    // The Database takes over the connection and c is empty from here on, so the clock has to be
    // set before this line.
    m_db = std::make_unique<Database>(std::move(c), QStringLiteral("Tykeshot"));
    const QByteArray p = path.toUtf8();
    // Without SQLITE_OPEN_CREATE, a wrong path gives an error rather than a new empty database.
    if (sqlite3_open_v2(p.constData(), &m_raw, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        if (error)
            *error = QString::fromUtf8(sqlite3_errmsg(m_raw));
        // SQLite normally hands back a handle even when opening fails. The message is read from
        // it, and the destructor closes it later.
        return false;
    }
    // The engine's own settings, so neither side is favoured by durability, and
    // the same text order (sorted lists and their indexes use it).
    sqlite3_busy_timeout(m_raw, 10000);
    if (!collation::registerOn(m_raw)) {
        if (error)
            *error = QStringLiteral("cannot register the text order");
        return false;
    }
    return sqlite3_exec(m_raw, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr) == SQLITE_OK;
}

long long BenchStudio::maxId(const char *table) const
{
    sqlite3_stmt *st = nullptr;
    long long v = 0;
    // A table name cannot be bound as a parameter, so it is joined into the text and must be a
    // plain name chosen by the calling code. IFNULL turns the NULL that MAX gives for an empty
    // table into 0.
    const std::string sql = std::string("SELECT IFNULL(MAX(ID), 0) FROM ") + table;
    if (sqlite3_prepare_v2(m_raw, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        v = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return v;
}

bool BenchStudio::engineRows(const QString &jetSql, long long limit, RowDigest *digest, QString *error)
{
    RowDigest d;
    // Through the engine's row view, reading what rawRows reads: the ID as an
    // integer and every value in its stored form, no conversion into Qt types.
    const bool ok = engine().forEachRowView(jetSql, [&](const RowView &row) {
        ++d.rows;
        const int n = row.columnCount();
        // The first column goes into idSum, so a statement whose digest is to be compared should
        // select the ID first.
        if (n > 0)
            d.idSum += row.integer(0);
        for (int i = 0; i < n; ++i) {
            switch (row.type(i)) {
            case RowView::Type::Null:
                // This continues the column loop, not just the switch, so a NULL skips the nonNull
                // count below.
                continue;
            case RowView::Type::Integer:
                benchmark::DoNotOptimize(row.integer(i));
                break;
            case RowView::Type::Real:
                benchmark::DoNotOptimize(row.number(i));
                break;
            case RowView::Type::Blob:
            case RowView::Type::Text: {
                const QUtf8StringView t = row.text(i);
                benchmark::DoNotOptimize(t.data());
                benchmark::DoNotOptimize(t.size());
                break;
            }
            }
            ++d.nonNull;
        }
        // The current row is already counted when the limit is tested: with a limit of 40, the
        // fortieth row is read in full and then false ends the stream.
        return d.rows < limit;
    });
    // The engine's message is followed by the native SQL, so a failure can be traced to the
    // statement SQLite was given, not only to the Jet text.
    if (!ok && error)
        *error = engine().lastError().message + QStringLiteral(" [") + engine().lastError().nativeSql + QLatin1Char(']');
    if (digest)
        *digest = d;
    return ok;
}

// Returns a statement that the caller must finalize, or null with the reason in error.
sqlite3_stmt *BenchStudio::rawPrepare(const QString &nativeSql, QString *error)
{
    sqlite3_stmt *st = nullptr;
    const QByteArray s = nativeSql.toUtf8();
    // The persistent flag tells SQLite that the statement will be kept and reused, which suits a
    // benchmark that steps it many times.
    if (sqlite3_prepare_v3(m_raw, s.constData(), int(s.size()), SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK) {
        if (error)
            *error = QString::fromUtf8(sqlite3_errmsg(m_raw)) + QStringLiteral(" [") + nativeSql + QLatin1Char(']');
        sqlite3_finalize(st);
        return nullptr;
    }
    return st;
}

bool BenchStudio::rawRows(sqlite3_stmt *st, long long limit, RowDigest *digest)
{
    RowDigest d;
    const int n = sqlite3_column_count(st);
    int rc = SQLITE_ROW;
    // The limit is tested before stepping, so no row beyond it is fetched. With a limit of 40 the
    // loop ends after 40 steps, with rc still SQLITE_ROW.
    while (d.rows < limit && (rc = sqlite3_step(st)) == SQLITE_ROW) {
        ++d.rows;
        d.idSum += sqlite3_column_int64(st, 0);
        // Every value is fetched in its stored form, as a hand-written reader would.
        for (int i = 0; i < n; ++i) {
            switch (sqlite3_column_type(st, i)) {
            case SQLITE_NULL:
                continue;
            case SQLITE_INTEGER:
                benchmark::DoNotOptimize(sqlite3_column_int64(st, i));
                break;
            case SQLITE_FLOAT:
                benchmark::DoNotOptimize(sqlite3_column_double(st, i));
                break;
            case SQLITE_BLOB:
                benchmark::DoNotOptimize(sqlite3_column_blob(st, i));
                benchmark::DoNotOptimize(sqlite3_column_bytes(st, i));
                break;
            default:
                benchmark::DoNotOptimize(sqlite3_column_text(st, i));
                benchmark::DoNotOptimize(sqlite3_column_bytes(st, i));
                break;
            }
            ++d.nonNull;
        }
    }
    // SQLITE_ROW means that the limit ended the loop and SQLITE_DONE that the rows ran out. Any
    // other code is an error.
    const bool ok = rc == SQLITE_ROW || rc == SQLITE_DONE;
    // Rewinds the statement so that the next call starts again at the first row, and ends the read
    // it held open.
    sqlite3_reset(st);
    if (digest)
        *digest = d;
    return ok;
}

} // namespace tyke::bench
