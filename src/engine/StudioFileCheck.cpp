/*
 * Decides whether a file may serve as the studio's database and stops at the first verdict that
 * settles it. The tests run from cheap to costly: the file header, the opening, the schema
 * version, the table names, and only then integrityProblems, which reads all pages. During that
 * last stage SQLite calls onProgress, which passes the page count to the job control and carries a
 * cancel request back. The ProgressState lives on the stack, so its handler is set and removed
 * within the same call.
 */
#include "engine/StudioFileCheck.h"
#include "engine/ChineseCollation.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <sqlite3.h>

namespace tyke {

namespace {

struct ProgressState {
    sqlite3 *db;
    const FileJobControl *control;
    qint64 base;  // pages the connection had read before the statement
    qint64 total; // pages of the file
};

// Called every few thousand instructions of the running statement: reports the
// pages read so far and stops the statement when asked to.
int onProgress(void *arg)
{
    auto *s = static_cast<ProgressState *>(arg);
    // With base 40, 140 pages read and a total of 80 this reports 80 of 80: the check can read a
    // page more than once, so the count is capped.
    s->control->report(std::min(pagesRead(s->db) - s->base, s->total), s->total);
    // A non-zero return makes the running sqlite3_step fail with SQLITE_INTERRUPT.
    return s->control->cancelled() ? 1 : 0;
}

FileVerdict verdictOf(int rc)
{
    // The low byte is the primary result code, so an extended code such as SQLITE_CORRUPT_INDEX is
    // folded into SQLITE_CORRUPT.
    switch (rc & 0xff) {
    case SQLITE_NOTADB: return FileVerdict::NotADatabase;
    case SQLITE_CORRUPT: return FileVerdict::Damaged;
    default: return FileVerdict::Missing;
    }
}

} // namespace

QStringList StudioFileCheck::baseTables(const SchemaDefinition &schema)
{
    QStringList out;
    if (schema.migrations.empty())
        return out;
    static const QRegularExpression re(QStringLiteral("CREATE\\s+TABLE\\s+\\[?(\\w+)\\]?"),
                                       QRegularExpression::CaseInsensitiveOption);
    for (auto it = re.globalMatch(schema.migrations.front().ddl); it.hasNext();)
        out << it.next().captured(1);
    return out;
}

QStringList StudioFileCheck::integrityProblems(sqlite3 *db, const FileJobControl &control, int limit, bool *cancelled)
{
    if (cancelled)
        *cancelled = false;
    ProgressState state{db, &control, pagesRead(db), std::max<qint64>(1, pageCount(db))};
    sqlite3_progress_handler(db, 10000, &onProgress, &state);
    QStringList problems;
    sqlite3_stmt *st = nullptr;
    const QByteArray sql = QByteArrayLiteral("PRAGMA integrity_check(") + QByteArray::number(limit) + ')';
    int rc = sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
    while (rc == SQLITE_OK || rc == SQLITE_ROW) {
        if ((rc = sqlite3_step(st)) != SQLITE_ROW)
            break;
        const QString line = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        if (line != QLatin1String("ok"))
            problems << line;
    }
    if (rc != SQLITE_DONE) {
        if (rc == SQLITE_INTERRUPT && control.cancelled()) {
            if (cancelled)
                *cancelled = true;
        } else {
            // A failed prepare or step is itself a finding; without this entry the empty list
            // would read as a sound file.
            problems << QString::fromUtf8(sqlite3_errmsg(db));
        }
    }
    sqlite3_finalize(st);
    sqlite3_progress_handler(db, 0, nullptr, nullptr);
    if (problems.isEmpty() && !(cancelled && *cancelled))
        control.report(state.total, state.total);
    return problems;
}

FileCheck StudioFileCheck::check(const QString &path, const SchemaDefinition &schema, const FileJobControl &control)
{
    FileCheck out;
    QFile f(path);
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly))
        return out;
    const QByteArray head = f.read(16);
    f.close();
    // An empty file would open as a new, empty SQLite database; here it is turned away along with
    // every file shorter than 16 bytes. The explicit length keeps the closing NUL in the
    // comparison.
    if (head != QByteArray("SQLite format 3\0", 16)) {
        out.verdict = FileVerdict::NotADatabase;
        return out;
    }
    sqlite3 *db = nullptr;
    const QByteArray p = QFile::encodeName(path);
    const int flags = QFileInfo(path).isWritable() ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY;
    // The later check walks indexes ordered by this collation, so it must be registered first. The
    // handle has to be closed even when the open failed.
    if (sqlite3_open_v2(p.constData(), &db, flags, nullptr) != SQLITE_OK || !collation::registerOn(db)) {
        out.verdict = verdictOf(sqlite3_errcode(db));
        sqlite3_close_v2(db);
        return out;
    }
    auto finish = [&](FileVerdict v) {
        sqlite3_close_v2(db);
        out.verdict = v;
        return out;
    };

    sqlite3_stmt *st = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &st, nullptr);
    if (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW)
        out.version = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    if (out.version < 0)
        return finish(verdictOf(rc));

    QSet<QString> present;
    rc = sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &st, nullptr);
    // SQLite table names ignore case, so both sides are compared in lower case.
    while ((rc == SQLITE_OK || rc == SQLITE_ROW) && (rc = sqlite3_step(st)) == SQLITE_ROW)
        present.insert(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0))).toLower());
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        return finish(rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB ? verdictOf(rc) : FileVerdict::Damaged);

    // Tested before the table names, so that a newer layout is not reported as Foreign.
    if (out.version > schema.version())
        return finish(FileVerdict::TooNew);
    // user_version is 0 until some program sets it.
    if (out.version == 0)
        return finish(FileVerdict::Foreign);
    for (const QString &t : baseTables(schema))
        if (!present.contains(t.toLower()))
            return finish(FileVerdict::Foreign);

    bool cancelled = false;
    out.problems = integrityProblems(db, control, 20, &cancelled);
    if (cancelled)
        return finish(FileVerdict::Cancelled);
    return finish(out.problems.isEmpty() ? FileVerdict::Sound : FileVerdict::Damaged);
}

} // namespace tyke
