#include "engine/FileBackup.h"
#include "engine/ChineseCollation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <future>
#include <thread>
#include <vector>
#include <fcntl.h>
#include <sched.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tyke {

namespace {

QString message(sqlite3 *db) { return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString(); }

bool exec(sqlite3 *db, const char *sql, QString *detail)
{
    char *msg = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &msg) == SQLITE_OK)
        return true;
    if (detail)
        *detail = QString::fromUtf8(msg ? msg : "") + QStringLiteral(" (") + QLatin1String(sql) + QLatin1Char(')');
    sqlite3_free(msg);
    return false;
}

// The first column of a one-row statement, as text.
QString text(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *st = nullptr;
    QString out;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        out = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    else
        out = message(db);
    sqlite3_finalize(st);
    return out;
}

// Brings the copy into rollback-journal mode, so that it is one self-contained
// file: a log copied beside it is taken in first. Unsynced: the whole file is
// flushed once afterwards.
bool settleCopy(const QString &temp, QString *detail)
{
    sqlite3 *db = nullptr;
    const QByteArray p = QFile::encodeName(temp);
    const bool ok = sqlite3_open_v2(p.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK
        && collation::registerOn(db) && exec(db, "PRAGMA synchronous=OFF; PRAGMA journal_mode=DELETE", detail);
    if (!ok && detail && detail->isEmpty())
        *detail = message(db);
    return sqlite3_close(db) == SQLITE_OK && ok;
}

// Checks the settled copy, opened anew: what is checked is what was written.
bool checkCopy(const QString &temp, QString *detail)
{
    sqlite3 *db = nullptr;
    const QByteArray p = QFile::encodeName(temp);
    // Mapped reads: the check visits every page once, without a copy per page.
    // The name indexes are ordered by the studio's collation: the check compares by it.
    bool ok = sqlite3_open_v2(p.constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK
        && collation::registerOn(db) && exec(db, "PRAGMA mmap_size=2147483647", detail);
    if (ok) {
        const QString check = text(db, "PRAGMA quick_check");
        ok = check == QLatin1String("ok");
        if (!ok && detail)
            *detail = check;
    }
    sqlite3_close_v2(db);
    return ok;
}

struct TempFile {
    QString path;
    bool keep = false;
    void clear() const
    {
        for (const char *suffix : {"", "-journal", "-wal", "-shm"})
            QFile::remove(path + QLatin1String(suffix));
    }
    ~TempFile()
    {
        if (!keep && !path.isEmpty())
            clear();
    }
};

enum class Copied { Done, Failed, Cancelled, Unavailable };

struct CopyProgress {
    const FileJobControl &control;
    qint64 pageSize;
    qint64 total = 0;   // pages of both files
    qint64 done = 0;
};

struct Descriptor {
    int fd;
    explicit Descriptor(int f) : fd(f) {}
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
};

qint64 sizeOf(int fd)
{
    struct stat st {};
    return ::fstat(fd, &st) == 0 ? qint64(st.st_size) : -1;
}

// The header of a write-ahead log as it is now; empty when there is none yet.
QByteArray logHeader(const QByteArray &path)
{
    const Descriptor in(::open(path.constData(), O_RDONLY | O_CLOEXEC));
    QByteArray h(32, '\0');
    if (in.fd < 0 || ::pread(in.fd, h.data(), size_t(h.size()), 0) != h.size())
        return QByteArray();
    return h;
}

// Copies the first `size` bytes of `from` into `to` at the same offsets, by the
// kernel where it can (no trip through our memory), in chunks between which
// progress is reported and a cancel is seen.
Copied copyRange(int from, qint64 size, const QString &to, CopyProgress &progress, QString *detail)
{
    const Descriptor out(::open(QFile::encodeName(to).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (out.fd < 0) {
        if (detail)
            *detail = QStringLiteral("cannot create ") + to;
        return Copied::Failed;
    }
    const qint64 chunk = std::max<qint64>(1, progress.control.chunkPages) * progress.pageSize;
    bool kernel = true;
    std::vector<char> buffer;
    for (qint64 offset = 0; offset < size;) {
        const qint64 want = std::min(chunk, size - offset);
        ssize_t n = -1;
        if (kernel) {
            loff_t in = offset, outAt = offset;
            n = ::copy_file_range(from, &in, out.fd, &outAt, size_t(want), 0);
            if (n < 0 && errno != EINTR && (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL)) {
                kernel = false;   // another file system or an old kernel: through a buffer
                continue;
            }
        } else {
            buffer.resize(size_t(want));
            n = ::pread(from, buffer.data(), size_t(want), offset);
            if (n > 0 && ::pwrite(out.fd, buffer.data(), size_t(n), offset) != n)
                n = -1;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            if (detail)
                *detail = QStringLiteral("cannot copy into ") + to + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
            return Copied::Failed;
        }
        if (n == 0)
            break;   // the file got shorter: only past the copy's own end (see copyPinnedFiles)
        offset += n;
        progress.done += (n + progress.pageSize - 1) / progress.pageSize;
        progress.control.report(std::min(progress.done, progress.total), progress.total);
        if (progress.control.cancelled())
            return Copied::Cancelled;
    }
    return Copied::Done;
}

struct PinnedFiles {
    QByteArray main;
    QByteArray log;   // empty unless the database is in write-ahead mode
    qint64 pageSize = 0;
};

// The files as they lie on disk, while the source's read transaction holds one
// committed state in place; the caller has begun that transaction.
//
// Why this is one committed state:
// - Rollback journal: our shared lock keeps every writer from writing the file
//   until we end the transaction; the file is that state.
// - Write-ahead log: the state is the file plus the log's frames up to our read
//   mark. While we read, a checkpoint copies into the file only frames up to our
//   mark (so only pages whose newer or equal version is in those frames), and the
//   log is never restarted over frames we use. Taking the copied log in rewrites
//   every page a checkpoint may have touched while the file was copied, and its
//   checksums stop at the last whole commit (ours or a later one).
//   The one exception: a reader that needs no log frame at all (everything was in
//   the file when it began) does not hold the log back, and a writer may restart
//   it while we copy; then the file alone is our state (no checkpoint can write it
//   under us) and a log copied half old, half new must not be taken in. A restart
//   always rewrites the log's header first, so a header unchanged from before the
//   copy to after it means the log copied is one undisturbed log.
//
// The locks that hold the state are this process's record locks on the file, and
// closing any descriptor of the file in this process would drop them all. So the
// copy runs on a thread with a descriptor table of its own: the kernel ties record
// locks to the table they were taken through, and closing descriptors of another
// table leaves them alone.
Copied copyPinnedFiles(const PinnedFiles &files, const QString &temp, const FileJobControl &control, QString *detail)
{
    Copied result = Copied::Failed;
    std::thread worker([&] {
        if (::unshare(CLONE_FILES) != 0) {
            result = Copied::Unavailable;   // a sandbox that forbids it: page by page instead
            return;
        }
        const QByteArray header = files.log.isEmpty() ? QByteArray() : logHeader(files.log);
        const Descriptor main(::open(files.main.constData(), O_RDONLY | O_CLOEXEC));
        const Descriptor log(header.isEmpty() ? -1 : ::open(files.log.constData(), O_RDONLY | O_CLOEXEC));
        const qint64 mainSize = main.fd < 0 ? -1 : sizeOf(main.fd);
        const qint64 logSize = log.fd < 0 ? 0 : sizeOf(log.fd);
        if (mainSize < 0 || logSize < 0) {
            if (detail)
                *detail = QStringLiteral("cannot read the database file");
            return;
        }
        CopyProgress progress{control, files.pageSize};
        progress.total = (mainSize + logSize + files.pageSize - 1) / files.pageSize;
        result = copyRange(main.fd, mainSize, temp, progress, detail);
        if (result != Copied::Done || logSize == 0)
            return;
        const QString tempLog = temp + QStringLiteral("-wal");
        result = copyRange(log.fd, logSize, tempLog, progress, detail);
        if (result == Copied::Done && logHeader(files.log) != header)
            QFile::remove(tempLog);
    });
    worker.join();
    return result;
}

// The source's files, when a copy of them on disk is one committed state (see
// copyPinnedFiles); false for a database in memory or a journal mode that lets
// writers at the file.
bool pinnedFiles(sqlite3 *source, const QString &sourceFile, PinnedFiles *files)
{
    const char *name = sqlite3_db_filename(source, "main");
    if (!name || !*name || !FileBackup::sameFile(QFile::decodeName(name), sourceFile))
        return false;
    const QString mode = text(source, "PRAGMA journal_mode").toLower();
    const bool wal = mode == QLatin1String("wal");
    if (!wal && mode != QLatin1String("delete") && mode != QLatin1String("truncate") && mode != QLatin1String("persist"))
        return false;
    files->main = name;
    files->log = wal ? QByteArray(sqlite3_filename_wal(name)) : QByteArray();
    files->pageSize = text(source, "PRAGMA page_size").toLongLong();
    return files->pageSize > 0;
}

// Page by page through SQLite's online backup, for sources with no file of their own.
BackupFailure copyPages(sqlite3 *source, const QString &temp, const FileJobControl &control, QString *detail)
{
    sqlite3 *dest = nullptr;
    const QByteArray p = QFile::encodeName(temp);
    // The copy is private until renamed: no journal, and one flush at the end.
    if (sqlite3_open_v2(p.constData(), &dest, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK
        || !collation::registerOn(dest)
        || !exec(dest, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF", detail)) {
        if (detail && detail->isEmpty())
            *detail = message(dest);
        sqlite3_close_v2(dest);
        return BackupFailure::CannotWrite;
    }
    BackupFailure failure = BackupFailure::None;
    sqlite3_backup *b = sqlite3_backup_init(dest, "main", source, "main");
    if (!b) {
        if (detail)
            *detail = message(dest);
        failure = BackupFailure::CannotWrite;
    } else {
        for (;;) {
            const int rc = sqlite3_backup_step(b, std::max(1, control.chunkPages));
            const qint64 total = sqlite3_backup_pagecount(b);
            control.report(total - sqlite3_backup_remaining(b), total);
            if (rc == SQLITE_DONE)
                break;
            if (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
                if (control.cancelled()) {
                    failure = BackupFailure::Cancelled;
                    break;
                }
                if (rc != SQLITE_OK)
                    sqlite3_sleep(20);
                continue;
            }
            if (detail)
                *detail = QString::fromUtf8(sqlite3_errstr(rc));
            failure = rc == SQLITE_IOERR || rc == SQLITE_FULL || rc == SQLITE_READONLY || rc == SQLITE_CANTOPEN
                ? BackupFailure::CannotWrite
                : BackupFailure::SourceBusy;
            break;
        }
        const int finish = sqlite3_backup_finish(b);
        if (failure == BackupFailure::None && finish != SQLITE_OK) {
            if (detail)
                *detail = QString::fromUtf8(sqlite3_errstr(finish));
            failure = BackupFailure::CannotWrite;
        }
    }
    if (sqlite3_close(dest) != SQLITE_OK) {
        sqlite3_close_v2(dest);
        if (failure == BackupFailure::None)
            failure = BackupFailure::CannotWrite;
    }
    return failure;
}

} // namespace

qint64 pagesRead(sqlite3 *db)
{
    int current = 0, highest = 0;
    if (sqlite3_db_status(db, SQLITE_DBSTATUS_CACHE_MISS, &current, &highest, 0) != SQLITE_OK)
        return 0;
    return current;
}

qint64 pageCount(sqlite3 *db)
{
    sqlite3_stmt *st = nullptr;
    qint64 n = 0;
    if (sqlite3_prepare_v2(db, "PRAGMA page_count", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        n = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return n;
}

bool FileBackup::sameFile(const QString &a, const QString &b)
{
    const QFileInfo fa(a), fb(b);
    if (fa.exists() && fb.exists())
        return fa.canonicalFilePath() == fb.canonicalFilePath();
    return QDir::cleanPath(fa.absoluteFilePath()) == QDir::cleanPath(fb.absoluteFilePath());
}

bool FileBackup::isLiveDatabaseFile(const QString &path)
{
    const QString abs = QFileInfo(path).absoluteFilePath();
    for (const char *suffix : {"-wal", "-shm", "-journal"}) {
        const QString s = QLatin1String(suffix);
        // A companion chosen as the target would tear the live file it belongs to.
        if (abs.endsWith(s) && QFileInfo::exists(abs.left(abs.size() - s.size())))
            return true;
    }
    return QFileInfo::exists(abs + QStringLiteral("-wal")) || QFileInfo::exists(abs + QStringLiteral("-shm"));
}

bool FileBackup::syncFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool FileBackup::syncFolderOf(const QString &path)
{
    return syncFile(QFileInfo(path).absolutePath());
}

bool FileBackup::replaceFile(const QString &source, const QString &target)
{
    if (std::rename(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) != 0)
        return false;
    syncFolderOf(target);
    return true;
}

BackupFailure FileBackup::run(sqlite3 *source, const QString &sourceFile, const QString &target,
                              const FileJobControl &control, QString *detail)
{
    const QString abs = QFileInfo(target).absoluteFilePath();
    if (sameFile(abs, sourceFile) || isLiveDatabaseFile(abs))
        return BackupFailure::LiveTarget;
    // A connection inside its own write would copy what it has not committed.
    if (!sqlite3_get_autocommit(source))
        return BackupFailure::SourceBusy;
    QDir().mkpath(QFileInfo(abs).absolutePath());

    TempFile temp{abs + QStringLiteral(".partial")};
    temp.clear();

    // One read snapshot for the whole copy: other connections go on committing,
    // and the copy holds exactly one committed state, at least what was committed
    // when it began.
    if (!exec(source, "BEGIN; SELECT count(*) FROM sqlite_master;", detail)) {
        exec(source, "ROLLBACK", nullptr);
        return BackupFailure::SourceBusy;
    }
    BackupFailure failure = BackupFailure::None;
    // The kernel's copy of the files beats a page-by-page copy several times over.
    PinnedFiles files;
    const Copied copied = pinnedFiles(source, sourceFile, &files) ? copyPinnedFiles(files, temp.path, control, detail)
                                                                  : Copied::Unavailable;
    switch (copied) {
    case Copied::Done: break;
    case Copied::Failed: failure = BackupFailure::CannotWrite; break;
    case Copied::Cancelled: failure = BackupFailure::Cancelled; break;
    case Copied::Unavailable: failure = copyPages(source, temp.path, control, detail); break;
    }
    exec(source, "COMMIT", nullptr);
    if (failure != BackupFailure::None)
        return failure;
    if (control.cancelled())
        return BackupFailure::Cancelled;
    if (!settleCopy(temp.path, detail))
        return BackupFailure::CheckFailed;
    // The disk takes the copy while the check reads it back from memory; the
    // check writes nothing, so one flush covers the file.
    std::future<bool> flushed = std::async(std::launch::async, [&temp] { return syncFile(temp.path); });
    const bool checked = checkCopy(temp.path, detail);
    const bool synced = flushed.get();
    if (!checked)
        return BackupFailure::CheckFailed;
    if (!synced || !replaceFile(temp.path, abs)) {
        if (detail)
            *detail = QStringLiteral("cannot flush or rename ") + temp.path;
        return BackupFailure::CannotWrite;
    }
    temp.keep = true;
    return BackupFailure::None;
}

BackupFailure FileBackup::copyFile(const QString &sourceFile, const QString &target, const FileJobControl &control,
                                   QString *detail)
{
    sqlite3 *src = nullptr;
    const QByteArray p = QFile::encodeName(sourceFile);
    if (!QFileInfo::exists(sourceFile)
        || sqlite3_open_v2(p.constData(), &src, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK
        || !collation::registerOn(src)) {
        if (detail)
            *detail = message(src);
        sqlite3_close_v2(src);
        return BackupFailure::SourceBusy;
    }
    sqlite3_busy_timeout(src, 10000);
    const BackupFailure f = run(src, sourceFile, target, control, detail);
    sqlite3_close_v2(src);
    return f;
}

} // namespace tyke
