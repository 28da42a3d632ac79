// Backups of a live file, the check a restore candidate must pass, compaction
// and the lock the programs share.
#include "engine/ChineseCollation.h"
#include "engine/Connection.h"
#include "engine/DatabaseCompaction.h"
#include "engine/DatabaseFileLock.h"
#include "engine/FileBackup.h"
#include "engine/StudioFileCheck.h"
#include "engine/StudioSchema.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <sqlite3.h>
#include <thread>

using namespace tyke;

namespace {

// Uses EXPECT and not ASSERT because a fatal assertion needs a function returning void. On failure
// the caller gets a null pointer, with the reason already in the test output.
std::unique_ptr<Connection> openStudio(const QString &path)
{
    QString error;
    auto c = Connection::open(path, studioMainSchema(), nullptr, &error);
    EXPECT_TRUE(c) << error.toStdString();
    return c;
}

// Reads through a connection of its own, so it sees committed data only. A failed open, prepare or
// step gives -1, which no count can be; max(ID) over an empty table is NULL and reads as 0.
qint64 scalar(const QString &file, const char *sql)
{
    sqlite3 *db = nullptr;
    qint64 v = -1;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            v = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
    }
    // Runs after a failed open as well, since SQLite usually hands out a handle even then and it
    // has to be released.
    sqlite3_close_v2(db);
    return v;
}

// Gives the first line of SQLite's report, which is "ok" for a sound file. If the file cannot be
// opened or the check cannot start, the result is empty and so differs from "ok".
QString integrity(const QString &file)
{
    sqlite3 *db = nullptr;
    QString out;
    // The check visits the name indexes, which are ordered by the studio's collation.
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK
        && collation::registerOn(db)) {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            out = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    }
    sqlite3_close_v2(db);
    return out;
}

// Some volume so that a backup takes many steps.
void fill(Connection &c, int members)
{
    // One transaction for all the rows; otherwise each insert would be a commit of its own and
    // thousands of them would be slow. A failed ASSERT in here leaves only this helper, not the
    // calling test.
    ASSERT_TRUE(c.begin());
    for (int i = 1; i <= members; ++i)
        ASSERT_TRUE(c.execute(QStringLiteral("INSERT INTO U_Member (ID, Name, Remark) VALUES (%1, '会员%1', '%2')")
                                  .arg(i)
                                  .arg(QString(200, QLatin1Char('x')))));
    ASSERT_TRUE(c.commit());
}

// The file is closed, and its bytes written out, when f goes out of scope at the end.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A file that cannot be opened reads as empty, which cannot match the bytes of a real database.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// A writer saves vouchers on its own connection the whole time; the copy is
// taken in many small steps, and still holds exactly one committed state.
TEST(FileBackup, CopyTakenDuringWritesIsSoundAndHoldsEveryEarlierVoucher)
{
    QTemporaryDir dir;
    const QString live = dir.filePath(QStringLiteral("Tykeshot.db"));
    {
        auto c = openStudio(live);
        fill(*c, 3000);
    }
    // Shared between the writer thread and the thread that copies: it holds the highest ID whose
    // commit has returned.
    std::atomic<qint64> committed{0};
    std::atomic_bool stop{false};
    std::mutex m;
    std::condition_variable cv;
    std::thread writer([&] {
        auto w = openStudio(live);
        // IDs run from 1 without gaps, one per transaction. The checks at the end rest on this: in
        // any committed state the number of vouchers equals the highest ID.
        for (qint64 id = 1; !stop; ++id) {
            Transaction tx(*w);
            ASSERT_TRUE(w->execute(QStringLiteral("INSERT INTO U_CashIn (ID, NameID, StandardMoney, Remark) VALUES (%1, 1, 10, '%2')")
                                       .arg(id)
                                       .arg(QString(300, QLatin1Char('y')))));
            ASSERT_TRUE(tx.commit());
            // Set only after the commit has succeeded, so a reader of this value can count on that
            // voucher being in the database.
            committed = id;
            cv.notify_all();
        }
    });
    {
        std::unique_lock<std::mutex> lock(m);
        // The copy starts only when at least 20 vouchers are in, so there is something it must
        // hold.
        cv.wait(lock, [&] { return committed >= 20; });
    }
    // A lower bound: the writer may commit more before the copy fixes its state, so the copy may
    // hold more than this but not less.
    const qint64 before = committed;
    FileJobControl control;
    // Small chunks make many progress calls, and each of those gives the writer a chance to
    // commit.
    control.chunkPages = 8;
    int steps = 0;
    // Between steps the writer commits again, so the copy must not see those rows.
    control.progress = [&](qint64, qint64) {
        ++steps;
        const qint64 seen = committed;
        std::unique_lock<std::mutex> lock(m);
        // Holds the copy until at least one more voucher is in. The two second limit keeps the
        // test from hanging if the writer has stopped.
        cv.wait_for(lock, std::chrono::seconds(2), [&] { return committed > seen; });
    };
    const QString target = dir.filePath(QStringLiteral("backup.db"));
    QString detail;
    const BackupFailure f = FileBackup::copyFile(live, target, control, &detail);
    // Taken before the writer is told to stop, so that it counts commits made up to the end of the
    // copy and few beyond.
    const qint64 after = committed;
    stop = true;
    writer.join();

    ASSERT_EQ(f, BackupFailure::None) << detail.toStdString();
    EXPECT_GT(steps, 20);
    // Follows from the progress callback: more than 20 steps, each waiting for a new commit.
    EXPECT_GT(after, before + 20) << "the writer kept committing while the copy ran";
    EXPECT_EQ(integrity(target), QStringLiteral("ok"));
    const qint64 count = scalar(target, "SELECT count(*) FROM U_CashIn");
    const qint64 maxId = scalar(target, "SELECT max(ID) FROM U_CashIn");
    EXPECT_GE(maxId, before);
    // With vouchers 1 to 25 both numbers are 25. Had the copy caught the page with 25 but missed
    // the one with 24, the count would be 24 against a maximum of 25.
    EXPECT_EQ(count, maxId) << "one committed state: no gaps, no half-written voucher";
    EXPECT_LT(maxId, after) << "rows committed after the copy began are not in it";
    EXPECT_EQ(scalar(target, "SELECT count(*) FROM U_Member"), 3000);
    // One self-contained file, no log beside it.
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral("-wal")));
    // No unfinished copy may be left next to the finished one.
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral(".partial")));
}

// Saves a voucher through the sqlite3 shell, a program of its own; its exit code.
int saveFromAnotherProcess(const QString &file)
{
    // It has to be another process: on POSIX systems file locks belong to the process, so a second
    // connection in this one would not show whether the lock is really held on the file.
    QProcess shell;
    // The ID is far above those the tests count up to, so a refusal cannot come from a duplicate
    // key.
    shell.start(QStringLiteral("sqlite3"), {file, QStringLiteral("INSERT INTO U_CashIn (ID, NameID, StandardMoney) VALUES (999999, 1, 1);")});
    if (!shell.waitForFinished())
        return -1;
    // A shell that crashed gives -1 like one that did not finish. An exit code of 0 means that the
    // insert went through.
    return shell.exitStatus() == QProcess::NormalExit ? shell.exitCode() : -1;
}

// Copies of the files on disk under a read transaction: whatever the writers and
// checkpoints do between two chunks, the copy is one committed state holding
// everything committed before it began.
TEST(FileBackup, FileCopyHoldsOneCommittedStateWhateverCheckpointsDo)
{
    enum class During { CommitAndCheckpoint, RewriteLogWhileCopied, TruncateLogWhileCopied, CommitRefused };
    struct Case {
        const char *name;
        const char *journal;
        bool checkpointFirst;   // the log wholly in the file when the copy begins
        During during;
    } cases[] = {
        {"log in use: checkpoints run up to the copy's state", "WAL", false, During::CommitAndCheckpoint},
        {"log all checkpointed, then restarted by a large write while copied", "WAL", true, During::RewriteLogWhileCopied},
        {"log all checkpointed, then truncated while copied", "WAL", true, During::TruncateLogWhileCopied},
        {"rollback journal: no writer gets in while the file is copied", "DELETE", false, During::CommitRefused},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        QTemporaryDir dir;
        const QString live = dir.filePath(QStringLiteral("Tykeshot.db"));
        {
            auto c = openStudio(live);
            fill(*c, 3000);
        }
        // A plain SQLite handle, so that the test itself decides on the journal mode and on when
        // checkpoints run.
        sqlite3 *w = nullptr;
        ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(live).constData(), &w, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        const auto run = [&](const QString &sql) { return sqlite3_exec(w, sql.toUtf8().constData(), nullptr, nullptr, nullptr); };
        // Automatic checkpoints are turned off, so the log moves into the file only where this
        // test asks for it. The connection used for filling is closed by now; another open one
        // would prevent leaving WAL mode.
        ASSERT_EQ(run(QStringLiteral("PRAGMA journal_mode=%1; PRAGMA wal_autocheckpoint=0").arg(QLatin1String(k.journal))), SQLITE_OK);
        qint64 committed = 0;
        // The number goes up only when the insert succeeds. A refused save tries the same ID again
        // next time, so the IDs stay without gaps and count equals maximum still holds.
        const auto save = [&] {
            const int rc = run(QStringLiteral("INSERT INTO U_CashIn (ID, NameID, StandardMoney, Remark) VALUES (%1, 1, 10, '%2')")
                                   .arg(committed + 1)
                                   .arg(QString(300, QLatin1Char('y'))));
            if (rc == SQLITE_OK)
                ++committed;
            return rc;
        };
        for (int i = 0; i < 40; ++i)
            ASSERT_EQ(save(), SQLITE_OK);
        if (k.checkpointFirst) {
            // A passive checkpoint writes the log's pages into the database file but leaves the
            // log file at its length, so the size check below still finds it long.
            ASSERT_EQ(run(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)")), SQLITE_OK);
        }
        const qint64 before = committed;
        // Size of the database file in 4096 byte pages. In the two cases that disturb the log,
        // progress beyond this number means that the copy has reached the log.
        const qint64 mainPages = QFileInfo(live).size() / 4096;
        ASSERT_TRUE(!k.checkpointFirst || QFileInfo(live + QStringLiteral("-wal")).size() > 16 * 4096)
            << "the log must span several chunks";

        int refused = 0, disturbed = 0;
        FileJobControl control;
        control.chunkPages = 8;
        // Runs between two chunks on the copying thread, so the disturbance falls at a fixed point
        // of the copy and needs no second thread.
        control.progress = [&](qint64 done, qint64) {
            switch (k.during) {
            case During::CommitAndCheckpoint:
                EXPECT_EQ(save(), SQLITE_OK);
                run(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));   // busy: it only gets as far as the copy allows
                ++disturbed;
                break;
            case During::RewriteLogWhileCopied:
                // Once the log's first chunk is copied: one write large enough to
                // overwrite frames the copy has not reached yet.
                if (done > mainPages && disturbed++ == 0) {
                    // Changes 1500 rows of about 200 characters each, hence far more pages than
                    // one chunk of 8. The counter in the condition lets it run once, so a copy
                    // holds either none or all of these changes.
                    EXPECT_EQ(run(QStringLiteral("UPDATE U_Member SET Remark = 'z' || Remark WHERE ID <= 1500")), SQLITE_OK);
                }
                break;
            case During::TruncateLogWhileCopied:
                // The counter is reached only when the first condition holds, so it stays 0 until
                // the log is being copied, and the checkpoint runs on the first such call alone.
                if (done > mainPages && disturbed++ == 0) {
                    EXPECT_EQ(run(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")), SQLITE_OK);
                }
                break;
            case During::CommitRefused:
                // No busy timeout is set on this handle, so a locked file answers at once and the
                // copy is not held up.
                if (save() == SQLITE_BUSY)
                    ++refused;
                break;
            }
        };
        // A reader of this process that outlives the copy: its lock must too.
        sqlite3 *reader = nullptr;
        // On POSIX systems closing any descriptor of a file drops all the locks the process has on
        // it. A copy that opened and closed the live file carelessly would take this reader's lock
        // away, which the DELETE case checks below.
        ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(live).constData(), &reader, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        // BEGIN alone takes no lock; it is the SELECT that starts the read and holds it until the
        // COMMIT.
        ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM U_Member;", nullptr, nullptr, nullptr), SQLITE_OK);

        const QString target = dir.filePath(QStringLiteral("backup.db"));
        QString detail;
        ASSERT_EQ(FileBackup::copyFile(live, target, control, &detail), BackupFailure::None) << detail.toStdString();
        // Without this a case could pass although nothing happened during the copy, for instance
        // if progress did not get past the database file.
        EXPECT_GT(k.during == During::CommitRefused ? refused : disturbed, 0) << "the copy was disturbed";
        if (k.during == During::CommitRefused) {
            EXPECT_EQ(committed, before) << "a writer committed while the file was being copied";
            // Another program may not write either: the copy dropped none of this process's locks.
            EXPECT_NE(saveFromAnotherProcess(live), 0) << "the reader's lock was lost";
        }
        // Ends the read and with it the lock, so it must come after the check that another process
        // is refused and before the one that it gets in.
        sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close_v2(reader);
        if (k.during == During::CommitRefused) {
            // The same call now succeeds, which also shows that the earlier refusal came from the
            // lock and not from a shell that could not be started.
            EXPECT_EQ(saveFromAnotherProcess(live), 0) << "free again once the reader has finished";
        }
        ASSERT_EQ(save(), SQLITE_OK) << "the copy let go of the file";
        sqlite3_close_v2(w);

        EXPECT_EQ(integrity(target), QStringLiteral("ok"));
        // Voucher 999999 went into the live file after the copy was finished, so it does not
        // disturb the comparison of count and maximum here.
        const qint64 count = scalar(target, "SELECT count(*) FROM U_CashIn");
        const qint64 maxId = scalar(target, "SELECT max(ID) FROM U_CashIn");
        EXPECT_GE(maxId, before) << "every voucher committed before the copy began";
        EXPECT_EQ(count, maxId) << "one committed state: no gaps";
        EXPECT_EQ(scalar(target, "SELECT count(*) FROM U_Member"), 3000);
        // The members were filled with remarks of x only, so a leading z marks exactly the rows
        // changed by the large update.
        const qint64 rewritten = scalar(target, "SELECT count(*) FROM U_Member WHERE Remark LIKE 'z%'");
        EXPECT_TRUE(rewritten == 0 || rewritten == 1500) << "the large write whole or not at all: " << rewritten;
        EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral("-wal")));
        EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral(".partial-wal")));
    }
}

// A journal kept in memory gives writers the file at any time: such a source is
// copied page by page through SQLite, and the copy is as sound.
TEST(FileBackup, SourceWhoseFilesCannotBeCopiedGoesPageByPage)
{
    QTemporaryDir dir;
    const QString live = dir.filePath(QStringLiteral("Tykeshot.db"));
    {
        auto c = openStudio(live);
        fill(*c, 500);
    }
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(live).constData(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    // The delete below removes entries from the name indexes, and SQLite needs their collation on
    // this handle to find them.
    ASSERT_TRUE(collation::registerOn(db));
    // The first mode takes the file out of WAL, the second then keeps this connection's rollback
    // journal in memory. The order leads from one file format to the other before the journal
    // loses its file.
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA journal_mode=DELETE; PRAGMA journal_mode=MEMORY;", nullptr, nullptr, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "DELETE FROM U_Member WHERE ID > 400", nullptr, nullptr, nullptr), SQLITE_OK);
    const QString target = dir.filePath(QStringLiteral("backup.db"));
    FileJobControl control;
    control.chunkPages = 4;
    qint64 lastDone = 0, lastTotal = 0;
    // Keeps the values of the last call only, to check that the final report says all pages are
    // done.
    control.progress = [&](qint64 done, qint64 total) {
        lastDone = done;
        lastTotal = total;
    };
    QString detail;
    // Takes the open handle along with the path, because a journal kept in memory is a setting of
    // this connection that the file itself does not show.
    EXPECT_EQ(FileBackup::run(db, live, target, control, &detail), BackupFailure::None) << detail.toStdString();
    sqlite3_close_v2(db);
    // More pages than one chunk of 4, so the copy took several steps.
    EXPECT_GT(lastTotal, 4);
    EXPECT_EQ(lastDone, lastTotal) << "progress up to the last page";
    EXPECT_EQ(integrity(target), QStringLiteral("ok"));
    EXPECT_EQ(scalar(target, "SELECT count(*) FROM U_Member"), 400);
}

TEST(FileBackup, LiveTargetsAreRefusedAndLeftAsTheyWere)
{
    QTemporaryDir dir;
    const QString live = dir.filePath(QStringLiteral("Tykeshot.db"));
    const QString other = dir.filePath(QStringLiteral("Sindle.db"));
    auto c = openStudio(live);
    fill(*c, 10);
    QString error;
    auto sms = Connection::open(other, studioSmsSchema(), nullptr, &error);
    ASSERT_TRUE(sms);
    ResultSet rs;
    // The query makes the second connection really use its file. The -shm file checked next shows
    // that it is open in WAL mode.
    ASSERT_TRUE(sms->select(QStringLiteral("SELECT COUNT(*) FROM U_SMS"), rs));
    ASSERT_TRUE(QFileInfo::exists(other + QStringLiteral("-shm")));
    // Kept to show that a refused backup has not changed a single byte of the other database.
    const QByteArray smsBytes = readFile(other);

    struct Case {
        const char *name;
        QString target;
    } cases[] = {
        {"the file itself", live},
        {"the file by another spelling", dir.path() + QStringLiteral("/./Tykeshot.db")},
        {"another open database", other},
        {"the log of the open file", live + QStringLiteral("-wal")},
    };
    for (const Case &k : cases) {
        // Reset for each target, so a reason left from the previous round cannot satisfy the
        // check.
        BackupFailure why = BackupFailure::None;
        EXPECT_FALSE(c->backupTo(k.target, &why)) << k.name;
        EXPECT_EQ(why, BackupFailure::LiveTarget) << k.name;
    }
    EXPECT_EQ(readFile(other), smsBytes);
    EXPECT_EQ(scalar(live, "SELECT count(*) FROM U_Member"), 10);
    // A closed database is an ordinary target.
    sms.reset();
    // The same path was refused above; only the closing of its connection has changed.
    EXPECT_TRUE(c->backupTo(other));
    // The target now holds the member table with its 10 rows in place of what was there before.
    EXPECT_EQ(scalar(other, "SELECT count(*) FROM U_Member"), 10);
}

TEST(FileBackup, AFailedCopyKeepsThePreviousBackup)
{
    QTemporaryDir dir;
    const QString live = dir.filePath(QStringLiteral("Tykeshot.db"));
    auto c = openStudio(live);
    fill(*c, 2000);
    const QString target = dir.filePath(QStringLiteral("backup.db"));
    ASSERT_TRUE(c->backupTo(target));
    const QByteArray previous = readFile(target);
    // From here on the live file has 5 members and the backup 2000, so a copy that did replace the
    // target could not go unnoticed.
    ASSERT_TRUE(c->execute(QStringLiteral("DELETE FROM U_Member WHERE ID > 5")));

    std::atomic_bool cancel{false};
    FileJobControl control;
    control.chunkPages = 4;
    // The job is given the address of the flag, so the flag has to outlive the copy.
    control.cancel = &cancel;
    // With chunks of 4 pages the cancel comes once 8 pages are done, when part of the copy has
    // been written already.
    control.progress = [&](qint64 done, qint64) {
        if (done >= 8)
            cancel = true;
    };
    EXPECT_EQ(FileBackup::copyFile(live, target, control), BackupFailure::Cancelled);
    EXPECT_EQ(readFile(target), previous);
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral(".partial")));
    EXPECT_EQ(scalar(target, "SELECT count(*) FROM U_Member"), 2000);

    // Inside a write of its own, the connection refuses rather than copy what is not committed.
    ASSERT_TRUE(c->begin());
    BackupFailure why = BackupFailure::None;
    EXPECT_FALSE(c->backupTo(target, &why));
    EXPECT_EQ(why, BackupFailure::SourceBusy);
    // Ends the open write before the target is compared; the refused backup must have left it as
    // it was.
    c->rollback();
    EXPECT_EQ(readFile(target), previous);
}

TEST(StudioFileCheck, Verdicts)
{
    QTemporaryDir dir;
    const SchemaDefinition schema = studioMainSchema();
    const QString good = dir.filePath(QStringLiteral("good.db"));
    {
        auto c = openStudio(good);
        fill(*c, 500);
        // Made through the connection while it is open, so the later variants start from a
        // finished copy of one file and have no log to take along.
        ASSERT_TRUE(c->backupTo(dir.filePath(QStringLiteral("backup.db"))));
    }
    const QString backup = dir.filePath(QStringLiteral("backup.db"));

    const QString junk = dir.filePath(QStringLiteral("junk.db"));
    // As long as two database pages, but without the header by which SQLite knows its files.
    writeFile(junk, QByteArray(8192, 'x'));

    const QString foreign = dir.filePath(QStringLiteral("foreign.db"));
    const QString newer = dir.filePath(QStringLiteral("newer.db"));
    const QString partial = dir.filePath(QStringLiteral("partial.db"));
    {
        sqlite3 *db = nullptr;
        sqlite3_open(QFile::encodeName(foreign).constData(), &db);
        // A valid database whose one table is not part of the studio's schema, so it must be told
        // apart by content and not by format.
        sqlite3_exec(db, "CREATE TABLE Orders (ID INTEGER PRIMARY KEY, Total REAL)", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    ASSERT_TRUE(QFile::copy(backup, newer));
    {
        sqlite3 *db = nullptr;
        sqlite3_open(QFile::encodeName(newer).constData(), &db);
        const QByteArray sql = "PRAGMA user_version = " + QByteArray::number(schema.version() + 1);
        sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    // Ours by version, but a table is missing.
    ASSERT_TRUE(QFile::copy(backup, partial));
    {
        sqlite3 *db = nullptr;
        sqlite3_open(QFile::encodeName(partial).constData(), &db);
        // The version number stays as it was, so the missing table is all that gives this file
        // away.
        sqlite3_exec(db, "DROP TABLE U_Personnel", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    // Garbage in the middle of the file: the member table's pages are broken.
    const QString damaged = dir.filePath(QStringLiteral("damaged.db"));
    ASSERT_TRUE(QFile::copy(backup, damaged));
    {
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        const qint64 size = f.size();
        // Makes sure that the damaged range lies well inside the file and away from its first
        // pages.
        ASSERT_GT(size, 40 * 4096);
        // Overwrites 8 pages starting 20 before the end: in a file of 100 pages those with index
        // 80 to 87. Header and length stay as they were, so the file still opens and the damage
        // shows only when its pages are visited.
        f.seek(size - 20 * 4096);
        f.write(QByteArray(8 * 4096, '\x5a'));
    }

    struct Case {
        const char *name;
        QString path;
        FileVerdict verdict;
    } cases[] = {
        {"a backup of ours", backup, FileVerdict::Sound},
        {"no such file", dir.filePath(QStringLiteral("none.db")), FileVerdict::Missing},
        {"not a database", junk, FileVerdict::NotADatabase},
        {"another program's database", foreign, FileVerdict::Foreign},
        {"our tables missing", partial, FileVerdict::Foreign},
        {"written by a newer program", newer, FileVerdict::TooNew},
        {"damaged pages", damaged, FileVerdict::Damaged},
    };
    for (const Case &k : cases) {
        const FileCheck r = StudioFileCheck::check(k.path, schema);
        // The verdicts are compared as numbers so that a mismatch is printed readably, followed by
        // the problems found.
        EXPECT_EQ(int(r.verdict), int(k.verdict)) << k.name << ": " << r.problems.join(QLatin1Char('|')).toStdString();
    }
    EXPECT_TRUE(StudioFileCheck::baseTables(schema).contains(QStringLiteral("U_Member")));
}

TEST(StudioFileCheck, ReportsProgressUpToTheWholeFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a.db"));
    {
        auto c = openStudio(file);
        fill(*c, 3000);
    }
    qint64 lastDone = 0, lastTotal = 0;
    int calls = 0;
    FileJobControl control;
    control.progress = [&](qint64 done, qint64 total) {
        // Progress may stand still but not go back; lastDone still holds the value of the previous
        // call here.
        EXPECT_GE(done, lastDone);
        lastDone = done;
        lastTotal = total;
        ++calls;
    };
    const FileCheck r = StudioFileCheck::check(file, studioMainSchema(), control);
    EXPECT_TRUE(r.sound()) << int(r.verdict) << r.problems.join(QLatin1Char('|')).toStdString();
    // With more than two calls the check reports along the way and not only at its start and end.
    EXPECT_GT(calls, 2);
    EXPECT_GT(lastTotal, 100);
    EXPECT_EQ(lastDone, lastTotal);
}

TEST(DatabaseCompaction, ShrinksAndSwapsInOnlyWhenNothingChanged)
{
    QTemporaryDir dir;
    const QString live = dir.filePath(QStringLiteral("Tykeshot.db"));
    {
        auto c = openStudio(live);
        fill(*c, 4000);
        // Leaves 100 of 4000 members. SQLite keeps the emptied pages in the file, and these are
        // what compaction can win back.
        ASSERT_TRUE(c->execute(QStringLiteral("DELETE FROM U_Member WHERE ID > 100")));
    }
    {
        DatabaseCompaction job(live);
        QString detail;
        ASSERT_EQ(job.run({}, &detail), DatabaseCompaction::Failure::None) << detail.toStdString();
        // Compares the sizes the job itself reports; the live file is still untouched, as nothing
        // has been swapped in yet.
        EXPECT_LT(job.sizeAfter(), job.sizeBefore() / 2);
        // Another connection commits after the copy: the copy would lose it.
        auto c = openStudio(live);
        ASSERT_TRUE(c->execute(QStringLiteral("INSERT INTO U_Member (ID, Name) VALUES (9001, '新来的')")));
        // Closed before the swap, so that the refusal comes from the changed content and not from
        // a connection still being open.
        c.reset();
        EXPECT_EQ(job.swapIn(), DatabaseCompaction::Failure::ChangedMeanwhile);
    }
    EXPECT_EQ(scalar(live, "SELECT count(*) FROM U_Member WHERE ID = 9001"), 1);
    // Checked after the job has gone out of scope: the refused copy must not stay behind.
    EXPECT_FALSE(QFileInfo::exists(live + QStringLiteral(".compact")));

    {
        DatabaseCompaction job(live);
        auto open = openStudio(live);
        // The copy itself can be made while others use the file; only the swap needs it to be
        // closed everywhere.
        ASSERT_EQ(job.run(), DatabaseCompaction::Failure::None);
        // Someone still has the file open: swapping would tear their log from it.
        EXPECT_EQ(job.swapIn(), DatabaseCompaction::Failure::StillOpen);
    }
    // The refused jobs changed nothing, so the file still has its full size here and the last job
    // has something to shrink.
    const qint64 sizeBefore = QFileInfo(live).size();
    {
        // No connection is open and nobody writes between the two calls, so both reasons for a
        // refusal are gone.
        DatabaseCompaction job(live);
        ASSERT_EQ(job.run(), DatabaseCompaction::Failure::None);
        ASSERT_EQ(job.swapIn(), DatabaseCompaction::Failure::None);
    }
    EXPECT_LT(QFileInfo(live).size(), sizeBefore / 2);
    EXPECT_EQ(integrity(live), QStringLiteral("ok"));
    // The 100 members left by the delete and number 9001, which was saved after the first copy was
    // made.
    EXPECT_EQ(scalar(live, "SELECT count(*) FROM U_Member"), 101);
    // The swapped file must also pass the normal opening with the schema, not just a plain read.
    auto reopened = openStudio(live);
    EXPECT_TRUE(reopened);
}

TEST(DatabaseFileLock, HeldByOneAndTakenOverFromAnEndedProcess)
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("Tykeshot.db"));
    // Two lock objects for one database within one process: the second must be refused even so.
    DatabaseFileLock a(db), b(db);
    ASSERT_TRUE(a.tryLock());
    EXPECT_FALSE(b.tryLock());
    a.unlock();
    EXPECT_TRUE(b.tryLock());
    // Released so that the lock file written below is the only thing the next attempt meets.
    b.unlock();

    // A lock file left by a program that has ended does not block anyone.
    QProcess gone;
    // A program that ends at once, used to get the number of a process that no longer runs.
    gone.start(QStringLiteral("true"), {});
    ASSERT_TRUE(gone.waitForFinished());
    // QProcess gives 0 as the process number once the program has finished; a high number then
    // stands in for that of an ended process.
    const qint64 pid = gone.processId() ? gone.processId() : 999999;
    // One entry per line: process number, program name and host name. The host has to be this
    // machine, because only here can a process number be looked up to see that its program has
    // ended.
    writeFile(DatabaseFileLock::lockFileOf(db),
              QByteArray::number(pid > 0 ? pid : 999999) + "\nLoadwell\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    DatabaseFileLock c(db);
    EXPECT_TRUE(c.tryLock());
}
