// Runs an import: every file of the plan into its target table, all of it in one
// write transaction per target database (BEGIN IMMEDIATE, so IDs from MAX(ID)+1
// stay safe beside a running Tykeshot), a backup before any table is cleared,
// each cleared table cleared once. Rows whose values do not fit are refused with
// their reasons; any other failure, or a cancel, leaves every database as it was.
// Runs on a worker thread; it touches no widget.
#pragma once
#include "importer/ImportMapping.h"
#include "importer/SourceKind.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <atomic>
#include <functional>
#include <memory>

namespace tyke {
class DatabaseFileLock;
}

namespace tyke::importer {

struct ImportFileJob {
    QString sourcePath;
    SourceKind kind = SourceKind::Excel2007;
    QString sourceTable;
    QString targetFile;      // the studio database
    QString targetTable;     // U_Member or U_Product
    QString targetCaption;   // "Tykeshot 儿童摄影管理系统 会员表", for the log
    ImportMapping mapping;
    // The caller's lock on targetFile when it already holds one (the wizard does);
    // otherwise the run takes the lock itself and refuses when another holds it.
    std::shared_ptr<DatabaseFileLock> targetLock;
};

struct ImportOptions {
    bool clearTargets = false;
    QString backupFolder;    // empty: "Backup" beside each database
};

struct RefusedRow {
    QString file;
    qint64 record = 0;       // 1 = the first data row of the table
    QString reason;
};

struct ImportProgress {
    int file = 0;            // 0-based index of the running file
    int files = 0;
    double fraction = 0;     // of the whole run
    qint64 rowsRead = 0;
};

struct ImportResult {
    enum Outcome { Done, Failed, Cancelled };
    Outcome outcome = Failed;
    qint64 read = 0;
    qint64 imported = 0;
    qint64 refused = 0;
    QVector<RefusedRow> refusedRows;
    QStringList backups;
    QString error;
    bool partlySaved = false;   // a later database failed to save after an earlier one did
    // The closing line of the log: never "done" when something failed.
    QString summary() const;
};

class ImportRunner {
public:
    using LogFn = std::function<void(const QString &line)>;
    using ProgressFn = std::function<void(const ImportProgress &)>;

    ImportRunner(QVector<ImportFileJob> jobs, ImportOptions options);
    ImportResult run(const std::atomic<bool> *cancel = nullptr, const ProgressFn &progress = {}, const LogFn &log = {});

    // The tables a job may fill, and the columns never taken from a source.
    static bool isImportTable(const QString &table);
    static bool isReservedColumn(const QString &column);

private:
    QVector<ImportFileJob> m_jobs;
    ImportOptions m_options;
};

} // namespace tyke::importer
