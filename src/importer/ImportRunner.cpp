/*
 * Moves rows from source files into studio databases, one run() per import. The order of its
 * phases matters: lock and open every target, begin every write transaction, insert job by job,
 * then commit database by database. Within a job the mapping becomes a column plan, and each row
 * passes from the reader through convertValue() and bindValue() into one prepared INSERT. Jobs for
 * the same database share its connection and transaction, and jobs for the same table also share
 * an ID counter. Until the commits begin, returning early is enough to undo the inserted rows.
 */
#include "importer/ImportRunner.h"

#include "engine/Database.h"
#include "engine/DatabaseFileLock.h"
#include "foundation/PinyinInitials.h"
#include "importer/SourceReader.h"
#include "importer/TargetDatabase.h"
#include "importer/ValueConverter.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <map>
#include <memory>
#include <sqlite3.h>

namespace tyke::importer {

namespace {

// A job's statement is freed at the end of its loop pass, so none is left open when the commits
// run or the connection closes.
struct StatementFree {
    void operator()(sqlite3_stmt *s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFree>;

// One target column of a job's insert: where its value comes from.
struct ColumnPlan {
    QString column;
    TargetColumn target;
    QString caption;
    int source = -1;          // field index in the source row, or -1 for a fixed value
    QVariant fixed;           // the related type or person, when source < 0
    int pinyinOf = -1;        // PYCode: the plan index of the name it is made from
};

// Members are destroyed in reverse order: an uncommitted transaction rolls back while its
// connection still exists, then the connection closes, and this share of the lock goes last.
struct Target {
    std::shared_ptr<DatabaseFileLock> lock;   // outlives conn: declared first
    std::unique_ptr<Connection> conn;
    std::unique_ptr<Transaction> tx;
    bool backedUp = false;
};

// Binds by type: no value as NULL, long long and double as numbers, everything else as UTF-8 text.
// A plain int would therefore arrive as text, so whole numbers must be handed over as qint64.
// Parameters count from 1.
bool bindValue(sqlite3_stmt *st, int n, const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::UnknownType: return sqlite3_bind_null(st, n) == SQLITE_OK;
    case QMetaType::LongLong: return sqlite3_bind_int64(st, n, v.toLongLong()) == SQLITE_OK;
    case QMetaType::Double: return sqlite3_bind_double(st, n, v.toDouble()) == SQLITE_OK;
    default: {
        const QByteArray s = v.toString().toUtf8();
        // SQLite has to take its own copy, because s is gone on return, before the statement is
        // stepped.
        return sqlite3_bind_text(st, n, s.constData(), int(s.size()), SQLITE_TRANSIENT) == SQLITE_OK;
    }
    }
}

// With no folder set, D:/Studio/shop.db gives D:/Studio/Backup/shop导入前 plus the time to the second
// and .db. Only the last suffix is cut off, so shop.old.db keeps shop.old.
QString backupName(const QString &folder, const QString &databaseFile)
{
    const QFileInfo fi(databaseFile);
    const QString dir = folder.isEmpty() ? fi.absolutePath() + QStringLiteral("/Backup") : folder;
    return QDir(dir).filePath(fi.completeBaseName() + QStringLiteral("导入前")
                              + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-hhmmss")) + QStringLiteral(".db"));
}

} // namespace

QString ImportResult::summary() const
{
    const QString counts = QStringLiteral("读取 %1 条，导入 %2 条，拒绝 %3 条").arg(read).arg(imported).arg(refused);
    switch (outcome) {
    case Done:
        return refused ? QStringLiteral("导入完成，但有 %1 条记录未能导入（原因见上）：%2。").arg(refused).arg(counts)
                       : QStringLiteral("导入完成：%1。").arg(counts);
    case Cancelled:
        return QStringLiteral("导入已取消，数据库没有任何改动。");
    case Failed:
        break;
    }
    if (partlySaved)
        return QStringLiteral("导入失败，只有部分数据库保存了导入的资料：%1").arg(error);
    return QStringLiteral("导入失败，数据库没有任何改动：%1").arg(error);
}

// run() puts the table name straight into SQL text, so this check is also what limits the names
// that can get there.
bool ImportRunner::isImportTable(const QString &table)
{
    return table.compare(QLatin1String("U_Member"), Qt::CaseInsensitive) == 0
           || table.compare(QLatin1String("U_Product"), Qt::CaseInsensitive) == 0;
}

// run() fills these three itself in every INSERT; a mapped one would name the column twice.
bool ImportRunner::isReservedColumn(const QString &column)
{
    return column.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0
           || column.compare(QLatin1String("GUID"), Qt::CaseInsensitive) == 0
           || column.compare(QLatin1String("Closed"), Qt::CaseInsensitive) == 0;
}

ImportRunner::ImportRunner(QVector<ImportFileJob> jobs, ImportOptions options)
    : m_jobs(std::move(jobs)), m_options(std::move(options))
{
}

// The cancel flag is looked at before each row is handled and once after each file; after the last
// file's check it no longer has any effect. Both callbacks may be empty and are called on the
// thread that called run().
ImportResult ImportRunner::run(const std::atomic<bool> *cancel, const ProgressFn &progress, const LogFn &log)
{
    ImportResult result;
    auto say = [&](const QString &line) { if (log) log(line); };
    auto failWith = [&](const QString &text) {
        result.outcome = ImportResult::Failed;
        result.error = text;
        return result;   // the targets' transactions roll back as they go out of scope
    };
    auto cancelled = [&] { return cancel && cancel->load(std::memory_order_relaxed); };

    // Every target opened and locked before anything is read or written.
    std::map<QString, Target> targets;
    for (const ImportFileJob &job : m_jobs) {
        if (!job.mapping.hasTargets())
            continue;
        if (!isImportTable(job.targetTable))
            return failWith(QStringLiteral("不能向表 %1 导入。").arg(job.targetTable));
        // Jobs whose target files have the same absolute path share one entry; the insert loop
        // builds the same key to find it again.
        const QString key = QFileInfo(job.targetFile).absoluteFilePath();
        if (targets.count(key))
            continue;
        // Held until the run ends, so that no restore or compaction swaps the file
        // while rows are going into it.
        QString error;
        std::shared_ptr<DatabaseFileLock> lock = job.targetLock;
        // The caller's lock counts only while it is held and belongs to this very file; otherwise
        // the run asks for its own.
        if (!lock || !lock->isLocked() || lock->lockFile() != DatabaseFileLock::lockFileOf(key))
            lock = lockStudioDatabase(job.targetFile, &error);
        if (!lock)
            return failWith(error);
        auto conn = openExistingStudioDatabase(job.targetFile, &error);
        if (!conn)
            return failWith(error);
        targets[key].lock = std::move(lock);
        targets[key].conn = std::move(conn);
    }
    for (auto &[file, t] : targets) {
        // Immediate takes the write lock at once, so a database busy with another writer stops the
        // run before any source is opened.
        t.tx = std::make_unique<Transaction>(*t.conn, Transaction::Immediate);
        if (!t.tx->isActive())
            return failWith(QStringLiteral("数据库正被其它程序写入，请稍候再试：") + file + QStringLiteral("\n")
                            + t.conn->lastError().message);
    }

    QHash<QString, qint64> counters;   // database + table -> last ID given
    int runnable = 0;
    for (const ImportFileJob &job : m_jobs)
        runnable += job.mapping.hasTargets() ? 1 : 0;
    int index = -1;
    for (const ImportFileJob &job : m_jobs) {
        // A file whose fields were never mapped is skipped without a line.
        if (!job.mapping.hasTargets())
            continue;
        ++index;
        const QString fileName = QFileInfo(job.sourcePath).fileName();
        Target &target = targets[QFileInfo(job.targetFile).absoluteFilePath()];
        Connection &conn = *target.conn;
        const QString table = job.targetTable;

        // The columns: each checked against the table itself.
        std::vector<ColumnPlan> plan;
        auto addColumn = [&](const QString &column, const QString &caption, int source, const QVariant &fixed) {
            const ColumnKind kind = conn.columnKind(table, column);
            // A column the table lacks is turned away here. For a mapped field that is an error,
            // whereas the type, person and pinyin columns are simply left out.
            if (kind == ColumnKind::Unknown)
                return false;
            for (ColumnPlan &p : plan) {
                if (p.column.compare(column, Qt::CaseInsensitive) == 0) {
                    p.source = source;   // the later choice wins
                    p.fixed = fixed;
                    p.caption = caption;
                    return true;
                }
            }
            plan.push_back({column, TargetColumn{kind, conn.isMemoColumn(table, column)}, caption, source, fixed});
            return true;
        };

        QString error;
        auto reader = openSource(job.kind, job.sourcePath, &error);
        if (!reader)
            return failWith(fileName + QStringLiteral("：") + error);
        if (!reader->openTable(job.sourceTable))
            return failWith(fileName + QStringLiteral("：") + reader->errorText());
        const QStringList fields = reader->fields();
        for (const MappingEntry &e : job.mapping.entries) {
            if (e.targetField.isEmpty() || e.sourceField.isEmpty())
                continue;
            const int source = int(fields.indexOf(e.sourceField));
            if (source < 0)
                return failWith(QStringLiteral("%1 中没有字段“%2”。").arg(fileName, e.sourceField));
            if (isReservedColumn(e.targetField) || !addColumn(e.targetField, e.targetCaption, source, {}))
                return failWith(QStringLiteral("%1 没有可以导入的字段 %2。").arg(table, e.targetField));
        }
        const bool products = table.compare(QLatin1String("U_Product"), Qt::CaseInsensitive) == 0;
        if (job.mapping.type.isSet()) {
            const qint64 id = job.mapping.type.id.toLongLong();
            // Added after the mapped fields, so the chosen type replaces a source field mapped to
            // the same column. Fixed values skip convertValue() and are bound as they are.
            addColumn(products ? QStringLiteral("Type") : QStringLiteral("VIPType"), QString(), -1, job.mapping.type.name);
            addColumn(products ? QStringLiteral("TypeID") : QStringLiteral("VIPTypeID"), QString(), -1, id);
        }
        if (job.mapping.person.isSet() && !products) {
            const qint64 id = job.mapping.person.id.toLongLong();
            for (const char *c : {"Personnel", "Operator"})
                addColumn(QString::fromLatin1(c), QString(), -1, job.mapping.person.name);
            for (const char *c : {"PersonnelID", "OperatorID"})
                addColumn(QString::fromLatin1(c), QString(), -1, id);
        }

        // The pinyin code of the name, as Tykeshot's editors write it, so that imported
        // rows are found by their initials too; unless the source brings its own.
        const auto planIndex = [&](const QString &column) {
            for (size_t i = 0; i < plan.size(); ++i)
                if (plan[i].column.compare(column, Qt::CaseInsensitive) == 0)
                    return int(i);
            return -1;
        };
        const int nameColumn = planIndex(QStringLiteral("Name"));
        // PYCode was just found absent, so addColumn() appends it and back() is the new entry. Its
        // place behind the name matters, because each row's values are worked out in plan order.
        if (nameColumn >= 0 && planIndex(QStringLiteral("PYCode")) < 0
            && addColumn(QStringLiteral("PYCode"), QString(), -1, {}))
            plan.back().pinyinOf = nameColumn;

        // The counter starts at the table's largest ID, read under the write lock;
        // clearing keeps it, so that new rows never take an old row's number.
        const QString counterKey = conn.path() + QLatin1Char('|') + table.toLower();
        // True only for the first job on this table in this database. A second file must not clear
        // again, or the first file's rows would be deleted. With a largest ID of 120 and 30 rows
        // imported from the first file, the second starts at 151.
        if (!counters.contains(counterKey)) {
            ResultSet rs;
            if (!conn.select(QStringLiteral("SELECT MAX(ID) AS MaxTableID FROM ") + table, rs))
                return failWith(conn.lastError().message);
            counters.insert(counterKey, rs.isEmpty() ? 0 : rs.integer(0, QStringLiteral("MaxTableID")));
            if (m_options.clearTargets) {
                // One copy per database, even when both of its tables are cleared.
                if (!target.backedUp) {
                    // Copied through a second connection: the one holding the write lock
                    // cannot be a backup's source, and nothing has been written yet, so
                    // the copy is exactly what this import starts from.
                    const QString backup = backupName(m_options.backupFolder, conn.path());
                    QString ignored;
                    auto copier = openExistingStudioDatabase(conn.path(), &ignored);
                    if (!copier || !copier->backupTo(backup))
                        return failWith(QStringLiteral("清空前的数据库备份失败，没有清空任何资料：") + backup);
                    target.backedUp = true;
                    result.backups << backup;
                    say(QStringLiteral("已备份数据库到 ") + QDir::toNativeSeparators(backup));
                }
                if (!conn.execute(QStringLiteral("DELETE FROM ") + table))
                    return failWith(conn.lastError().message);
                say(QStringLiteral("已清空 ") + job.targetCaption);
            }
        }
        qint64 &counter = counters[counterKey];

        // Closed is the literal 0 and takes no parameter, so ID and GUID are parameters 1 and 2
        // and plan[0] is 3. For a single planned column Phone the marks read (?, ?, 0, ?).
        QStringList names{QStringLiteral("[ID]"), QStringLiteral("[GUID]"), QStringLiteral("[Closed]")};
        QStringList marks{QStringLiteral("?"), QStringLiteral("?"), QStringLiteral("0")};
        for (const ColumnPlan &p : plan) {
            names << QLatin1Char('[') + p.column + QLatin1Char(']');
            marks << QStringLiteral("?");
        }
        const QByteArray insert = (QStringLiteral("INSERT INTO [") + table + QStringLiteral("] (") + names.join(QStringLiteral(", "))
                                   + QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')'))
                                      .toUtf8();
        sqlite3_stmt *raw = nullptr;
        if (sqlite3_prepare_v2(conn.nativeHandle(), insert.constData(), -1, &raw, nullptr) != SQLITE_OK)
            return failWith(QString::fromUtf8(sqlite3_errmsg(conn.nativeHandle())));
        Statement st(raw);

        const qint64 hint = reader->rowCountHint();
        say(QStringLiteral("开始向 %1 导入 %2").arg(job.targetCaption, fileName)
            + (hint >= 0 ? QStringLiteral(" (%1条记录)").arg(hint) : QString()));

        const bool dates1904 = reader->uses1904Dates();
        qint64 record = 0, imported = 0, refused = 0;
        SourceRow row;
        std::vector<QVariant> values(plan.size());
        while (reader->next(row)) {
            if (cancelled()) {
                result.outcome = ImportResult::Cancelled;
                return result;
            }
            ++record;
            ++result.read;
            QStringList reasons;
            // Goes on after a bad value, so that a refusal names every column at fault.
            for (size_t i = 0; i < plan.size(); ++i) {
                const ColumnPlan &p = plan[i];
                if (p.pinyinOf >= 0) {
                    // Uses the name as converted in this same pass, not the raw cell; a blank name
                    // gives NULL rather than an empty code.
                    const QString name = values[size_t(p.pinyinOf)].toString().trimmed();
                    values[i] = name.isEmpty() ? QVariant() : QVariant(PinyinInitials(name));
                    continue;
                }
                if (p.source < 0) {
                    values[i] = p.fixed;
                    continue;
                }
                const Converted c = convertValue(row[size_t(p.source)], p.target, dates1904);
                if (!c.ok)
                    reasons << QStringLiteral("%1：%2").arg(p.caption.isEmpty() ? p.column : p.caption, c.reason);
                values[i] = c.value;
            }
            bool ok = reasons.isEmpty();
            if (ok) {
                // SQLite refuses new bindings on a statement that has been stepped and not reset.
                // Old bindings survive the reset, but each parameter is bound anew below.
                sqlite3_reset(st.get());
                // The counter moves on only after a successful insert, so a refused row uses up no
                // ID: after 120, a refused row and then a good one, the good one gets 121.
                bool bound = bindValue(st.get(), 1, counter + 1) && bindValue(st.get(), 2, Database::NewGuid());
                for (size_t i = 0; i < plan.size() && bound; ++i)
                    bound = bindValue(st.get(), int(i) + 3, values[i]);
                // A failed bind counts as a plain error and so ends the run, not just the row.
                const int rc = bound ? sqlite3_step(st.get()) : SQLITE_ERROR;
                if (rc == SQLITE_DONE) {
                    ++counter;
                    ++imported;
                } else if ((rc & 0xff) == SQLITE_CONSTRAINT) {
                    // The low byte is the primary code: the extended 2067
                    // (SQLITE_CONSTRAINT_UNIQUE) masks to 19, SQLITE_CONSTRAINT. By default SQLite
                    // undoes just the failed statement, so earlier rows stay in the transaction
                    // and the run can go on.
                    ok = false;
                    reasons << QString::fromUtf8(sqlite3_errmsg(conn.nativeHandle()));
                } else {
                    return failWith(QStringLiteral("写入 %1 时出错：%2").arg(table, QString::fromUtf8(sqlite3_errmsg(conn.nativeHandle()))));
                }
            }
            if (!ok) {
                ++refused;
                result.refusedRows.push_back({fileName, record, reasons.join(QStringLiteral("；"))});
                say(QStringLiteral("  未导入 %1 第 %2 条记录：%3").arg(fileName).arg(record).arg(reasons.join(QStringLiteral("；"))));
            }
            // Reports at records 256, 512 and so on. Halfway through the second of four files the
            // fraction is (1 + 0.5) / 4 = 0.375.
            if (progress && (record & 255) == 0)
                progress({index, runnable, (index + reader->progress()) / runnable, result.read});
        }
        // next() returns false at the end and on a read error alike; without this test a half-read
        // file would pass for a complete one.
        if (reader->failed())
            return failWith(fileName + QStringLiteral("：") + reader->errorText());
        if (cancelled()) {
            result.outcome = ImportResult::Cancelled;
            return result;
        }
        // Added up per finished file, so after a cancel or failure these totals leave out the file
        // that was running, unlike result.read.
        result.imported += imported;
        result.refused += refused;
        say(QStringLiteral("完成导入 %1：导入 %2 条，拒绝 %3 条").arg(fileName).arg(imported).arg(refused));
        if (progress)
            progress({index, runnable, double(index + 1) / runnable, result.read});
    }

    bool anyCommitted = false;
    for (auto &[file, t] : targets) {
        // No commit spans several databases. If the second of three fails, the first stays saved
        // and the third is rolled back when targets is destroyed.
        if (!t.tx->commit()) {
            // Databases committed before this one keep their rows: say so.
            result.partlySaved = anyCommitted;
            return failWith(QStringLiteral("保存失败：") + file + QStringLiteral("\n") + t.conn->lastError().message);
        }
        anyCommitted = true;
    }
    result.outcome = ImportResult::Done;
    return result;
}

} // namespace tyke::importer
