// Backing up the studio while the desk keeps saving: the backup of the generated
// file (FileBackup::copyFile: its files copied under one read snapshot, settled
// into one file, checked with quick_check, flushed, renamed over the previous
// copy) against `cp` of the same file followed by a flush of the copy, in wall
// time: both are mostly disk work, and cp's work happens in a process of its own. A writer thread commits a
// cash-in voucher every few milliseconds through its own connection throughout.
#include "BenchCases.h"
#include "BenchStudio.h"

#include "engine/ChineseCollation.h"
#include "engine/Connection.h"
#include "engine/FileBackup.h"
#include "engine/StudioSchema.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <sqlite3.h>
#include <thread>

namespace tyke::bench {

namespace {

// Saves vouchers on the studio file until stopped; `committed` is the highest
// voucher id known to be committed.
class VoucherWriter {
public:
    void start()
    {
        m_next = BenchStudio::instance().maxId("U_CashIn") + 1;
        m_committed = m_next - 1;
        m_stop = false;
        m_thread = std::thread([this] { loop(); });
    }
    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    long long committed() const { return m_committed; }
    long long saved() const { return m_saved; }

private:
    void loop()
    {
        auto c = Connection::open(BenchStudio::instance().path(), studioMainSchema());
        if (!c)
            return;
        while (!m_stop) {
            Transaction tx(*c);
            const long long id = m_next++;
            const bool ok = c->execute(QStringLiteral("INSERT INTO U_CashIn (ID, Closed, NameID, Name, Type, CashInDate, "
                                                      "StandardMoney, CreateDate) VALUES (%1, 0, 1, '备份测试', '现金', "
                                                      "#2026-06-15#, 100, #2026-06-15 10:30:00#)")
                                           .arg(id))
                && tx.commit();
            if (ok) {
                m_committed = id;
                ++m_saved;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    std::thread m_thread;
    std::atomic_bool m_stop{false};
    std::atomic<long long> m_committed{0};
    std::atomic<long long> m_saved{0};
    long long m_next = 1;
};

QString target() { return QFileInfo(BenchStudio::instance().path()).absolutePath() + QStringLiteral("/backup-bench.db"); }

void removeTarget()
{
    QFile::remove(target());
}

long long scalar(const QString &file, const char *sql)
{
    sqlite3 *db = nullptr;
    long long v = -1;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            v = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
    }
    sqlite3_close_v2(db);
    return v;
}

void BM_BackupEngine(benchmark::State &state)
{
    VoucherWriter writer;
    writer.start();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    for (auto _ : state) {
        QString detail;
        if (FileBackup::copyFile(BenchStudio::instance().path(), target(), {}, &detail) != BackupFailure::None) {
            state.SkipWithError(qPrintable(detail));
            break;
        }
    }
    writer.stop();
    state.counters["vouchers_saved_meanwhile"] = double(writer.saved());
    state.SetBytesProcessed(state.iterations() * QFileInfo(BenchStudio::instance().path()).size());
    removeTarget();
}

void BM_BackupRaw(benchmark::State &state)
{
    VoucherWriter writer;
    writer.start();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    for (auto _ : state) {
        removeTarget();
        if (QProcess::execute(QStringLiteral("cp"), {BenchStudio::instance().path(), target()}) != 0
            || !FileBackup::syncFile(target())) {
            state.SkipWithError("cp failed");
            break;
        }
    }
    writer.stop();
    state.counters["vouchers_saved_meanwhile"] = double(writer.saved());
    state.SetBytesProcessed(state.iterations() * QFileInfo(BenchStudio::instance().path()).size());
    removeTarget();
}

} // namespace

void registerBackupCases()
{
    benchmark::RegisterBenchmark("backup/engine", BM_BackupEngine)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("backup/raw", BM_BackupRaw)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
}

bool verifyBackup()
{
    // One copy taken while the writer saves: it must open clean and hold every
    // voucher committed before it began.
    VoucherWriter writer;
    writer.start();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const long long before = writer.committed();
    QString detail;
    const BackupFailure f = FileBackup::copyFile(BenchStudio::instance().path(), target(), {}, &detail);
    writer.stop();
    bool ok = f == BackupFailure::None;
    if (!ok) {
        std::fprintf(stderr, "backup failed: %s\n", qPrintable(detail));
        return false;
    }
    sqlite3 *db = nullptr;
    QString integrity;
    // The check visits the name indexes, which are ordered by the studio's collation.
    if (sqlite3_open_v2(QFile::encodeName(target()).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK
        && collation::registerOn(db)) {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            integrity = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    }
    sqlite3_close_v2(db);
    const QByteArray held = "SELECT count(*) FROM U_CashIn WHERE ID <= " + QByteArray::number(before);
    const long long inBackup = scalar(target(), held.constData());
    const long long inLive = scalar(BenchStudio::instance().path(), held.constData());
    std::fprintf(stderr, "backup check: integrity %s, vouchers up to %lld: %lld in the copy, %lld in the studio, %lld saved meanwhile\n",
                 qPrintable(integrity), before, inBackup, inLive, writer.saved());
    ok = integrity == QLatin1String("ok") && inBackup == inLive && inBackup > 0;
    removeTarget();
    return ok;
}

} // namespace tyke::bench
