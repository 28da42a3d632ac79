/*
 * Builds a compacted copy of a live SQLite database beside it and later renames that copy over the
 * original. run() opens a connection, notes its data version, vacuums into the temporary file,
 * then checks and flushes the result. That connection stays open afterwards, because swapIn()
 * compares the data version through it before closing it and replacing the file. A swap that is
 * refused once the connection is closed needs a new run() before it can succeed.
 */
#include "engine/DatabaseCompaction.h"

#include "engine/ChineseCollation.h"
#include "engine/FileBackup.h"
#include "engine/StudioFileCheck.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

namespace tyke {

namespace {

qint64 dataVersion(sqlite3 *db)
{
    sqlite3_stmt *st = nullptr;
    qint64 v = -1;
    if (sqlite3_prepare_v2(db, "PRAGMA data_version", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        v = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return v;
}

qint64 fileSize(const QString &path) { return QFileInfo(path).exists() ? QFileInfo(path).size() : 0; }

struct ProgressState {
    sqlite3 *db;
    const FileJobControl *control;
    qint64 base;
    qint64 total;
};

// SQLite calls this during the VACUUM; a non-zero return interrupts the statement, which run()
// then reports as Cancelled. Cache misses can exceed the page count, hence the cap: with base 3,
// total 1000 and 1203 misses, it reports 1000 of 1000.
int onProgress(void *arg)
{
    auto *s = static_cast<ProgressState *>(arg);
    s->control->report(std::min(pagesRead(s->db) - s->base, s->total), s->total);
    return s->control->cancelled() ? 1 : 0;
}

void removeWithCompanions(const QString &path)
{
    // The empty suffix removes the file itself. A leftover journal or log must go too, or SQLite
    // could apply it to a new file of the same name.
    for (const char *suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

} // namespace

// m_temp is built from m_live, so m_live must stay declared first. Lying in the same folder lets
// the final rename replace the file in one step.
DatabaseCompaction::DatabaseCompaction(QString liveFile)
    : m_live(QFileInfo(liveFile).absoluteFilePath()), m_temp(m_live + QStringLiteral(".compact"))
{
}

// Discards a copy that was never swapped in; after a successful swap the temporary name no longer
// exists.
DatabaseCompaction::~DatabaseCompaction()
{
    closeWatch();
    if (!m_temp.isEmpty())
        removeWithCompanions(m_temp);
}

void DatabaseCompaction::closeWatch()
{
    if (m_watch)
        sqlite3_close_v2(m_watch);
    m_watch = nullptr;
}

DatabaseCompaction::Failure DatabaseCompaction::run(const FileJobControl &control, QString *detail)
{
    m_ready = false;
    closeWatch();
    // VACUUM INTO fails if its target already exists with content.
    removeWithCompanions(m_temp);
    m_before = fileSize(m_live) + fileSize(m_live + QStringLiteral("-wal"));
    const QByteArray p = QFile::encodeName(m_live);
    if (!QFileInfo::exists(m_live) || sqlite3_open_v2(p.constData(), &m_watch, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK
        || !collation::registerOn(m_watch)) {
        // A failed open can still leave a handle, which carries the message and must be closed.
        if (detail)
            *detail = m_watch ? QString::fromUtf8(sqlite3_errmsg(m_watch)) : QString();
        closeWatch();
        return Failure::CannotRead;
    }
    sqlite3_busy_timeout(m_watch, 10000);
    // Read before the copy's snapshot: any commit after this is seen as a change.
    m_dataVersion = dataVersion(m_watch);

    // The lower bound of 1 keeps the total above zero when the page count cannot be read.
    ProgressState state{m_watch, &control, pagesRead(m_watch), std::max<qint64>(1, pageCount(m_watch))};
    sqlite3_progress_handler(m_watch, 10000, &onProgress, &state);
    sqlite3_stmt *st = nullptr;
    int rc = sqlite3_prepare_v2(m_watch, "VACUUM INTO ?1", -1, &st, nullptr);
    const QByteArray target = QFile::encodeName(m_temp);
    if (rc == SQLITE_OK) {
        sqlite3_bind_text(st, 1, target.constData(), int(target.size()), SQLITE_TRANSIENT);
        rc = sqlite3_step(st);
    }
    const QString error = QString::fromUtf8(sqlite3_errmsg(m_watch));
    sqlite3_finalize(st);
    // The handler points at the local state, while the connection outlives this call.
    sqlite3_progress_handler(m_watch, 0, nullptr, nullptr);
    if (rc != SQLITE_DONE) {
        removeWithCompanions(m_temp);
        if (control.cancelled())
            return Failure::Cancelled;
        if (detail)
            *detail = error;
        return Failure::CannotWrite;
    }
    control.report(state.total, state.total);

    // The copy is checked as written and flushed before it may replace anything.
    sqlite3 *copy = nullptr;
    bool ok = sqlite3_open_v2(target.constData(), &copy, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK
        && collation::registerOn(copy);
    QStringList problems;
    if (ok) {
        // The swap renames the main file alone, so the copy must not depend on a log beside it.
        sqlite3_exec(copy, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
        bool cancelled = false;
        // Passes on the cancel flag without the progress callback, since full progress has already
        // been reported.
        problems = StudioFileCheck::integrityProblems(copy, FileJobControl{nullptr, control.cancel}, 5, &cancelled);
        if (cancelled) {
            sqlite3_close_v2(copy);
            removeWithCompanions(m_temp);
            return Failure::Cancelled;
        }
        ok = problems.isEmpty();
    }
    sqlite3_close_v2(copy);
    if (!ok) {
        if (detail)
            *detail = problems.join(QLatin1Char('\n'));
        removeWithCompanions(m_temp);
        return Failure::CheckFailed;
    }
    // Flushed before any rename, so that the live name never leads to data not yet on disk.
    if (!FileBackup::syncFile(m_temp)) {
        removeWithCompanions(m_temp);
        return Failure::CannotWrite;
    }
    m_after = fileSize(m_temp);
    m_ready = true;
    return Failure::None;
}

bool DatabaseCompaction::changedMeanwhile() const
{
    // Without a watching connection nothing can be vouched for, so this counts as changed.
    return !m_watch || dataVersion(m_watch) != m_dataVersion;
}

DatabaseCompaction::Failure DatabaseCompaction::swapIn(QString *detail)
{
    if (!m_ready)
        return Failure::CannotWrite;
    if (changedMeanwhile()) {
        closeWatch();
        return Failure::ChangedMeanwhile;
    }
    // The watching connection is the last one: closing it folds the log into the
    // file and removes the log. A log left behind belongs to someone else.
    closeWatch();
    if (FileBackup::isLiveDatabaseFile(m_live))
        return Failure::StillOpen;
    if (!FileBackup::replaceFile(m_temp, m_live)) {
        if (detail)
            *detail = QStringLiteral("cannot rename ") + m_temp;
        return Failure::CannotWrite;
    }
    m_ready = false;
    return Failure::None;
}

} // namespace tyke
