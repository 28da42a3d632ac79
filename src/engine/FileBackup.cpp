#include "engine/FileBackup.h"
#include "engine/ChineseCollation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <future>
#include <fcntl.h>
#include <sqlite3.h>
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

// The first row of PRAGMA quick_check; "ok" for a sound file.
QString quickCheck(sqlite3 *db)
{
    sqlite3_stmt *st = nullptr;
    QString out;
    if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        out = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    else
        out = message(db);
    sqlite3_finalize(st);
    return out;
}

// Brings the copy into rollback-journal mode, so that it is one self-contained
// file, and checks it. Opens the file anew: what is checked is what was written.
bool finishCopy(const QString &temp, QString *detail)
{
    sqlite3 *db = nullptr;
    const QByteArray p = QFile::encodeName(temp);
    // Mapped reads: the check visits every page once, without a copy per page.
    bool ok = sqlite3_open_v2(p.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK
        && collation::registerOn(db) && exec(db, "PRAGMA journal_mode=DELETE; PRAGMA mmap_size=2147483647", detail);
    if (ok) {
        const QString check = quickCheck(db);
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
    ~TempFile()
    {
        if (!keep && !path.isEmpty()) {
            QFile::remove(path);
            QFile::remove(path + QStringLiteral("-journal"));
            QFile::remove(path + QStringLiteral("-wal"));
            QFile::remove(path + QStringLiteral("-shm"));
        }
    }
};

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
    QFile::remove(temp.path);
    sqlite3 *dest = nullptr;
    const QByteArray p = QFile::encodeName(temp.path);
    // The copy is private until renamed: no journal, and one flush at the end.
    if (sqlite3_open_v2(p.constData(), &dest, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK
        || !collation::registerOn(dest)
        || !exec(dest, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF", detail)) {
        if (detail && detail->isEmpty())
            *detail = message(dest);
        sqlite3_close_v2(dest);
        return BackupFailure::CannotWrite;
    }

    // One read snapshot for the whole copy: steps in between never restart when
    // other connections commit, and the copy holds exactly what was committed
    // when it began.
    BackupFailure failure = BackupFailure::None;
    if (!exec(source, "BEGIN; SELECT count(*) FROM sqlite_master;", detail)) {
        exec(source, "ROLLBACK", nullptr);
        sqlite3_close_v2(dest);
        return BackupFailure::SourceBusy;
    }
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
    exec(source, "COMMIT", nullptr);
    if (sqlite3_close(dest) != SQLITE_OK) {
        sqlite3_close_v2(dest);
        if (failure == BackupFailure::None)
            failure = BackupFailure::CannotWrite;
    }
    if (failure != BackupFailure::None)
        return failure;
    if (control.cancelled())
        return BackupFailure::Cancelled;
    // The disk takes the copy while the check reads it back from memory; the
    // second flush after the check only has the header page left to write.
    std::future<bool> flushed = std::async(std::launch::async, [&temp] { return syncFile(temp.path); });
    const bool checked = finishCopy(temp.path, detail);
    const bool firstFlush = flushed.get();
    if (!checked)
        return BackupFailure::CheckFailed;
    if (!firstFlush || !syncFile(temp.path) || !replaceFile(temp.path, abs)) {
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
