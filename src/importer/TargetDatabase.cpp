/*
 * Opens a studio database for importing and lists what may be filled in it. TargetDatabase::open()
 * takes the file lock, then the connection, and hands both to one object, so they live and end
 * together. The choice lists are read from the database on each call and start with a blank entry
 * that stands for no choice.
 */
#include "importer/TargetDatabase.h"

#include "engine/SqlText.h"
#include "resources/StartingContent.h"

#include <QFileInfo>

namespace tyke::importer {

namespace {

// A blank name or a folder counts as missing; *error is written only on failure.
bool existingFile(const QFileInfo &fi, const QString &file, QString *error)
{
    if (!file.trimmed().isEmpty() && fi.isFile())
        return true;
    if (error)
        *error = QStringLiteral("数据库文件不存在：") + file;
    return false;
}

} // namespace

std::shared_ptr<DatabaseFileLock> lockStudioDatabase(const QString &file, QString *error)
{
    // A mistyped path says so, rather than that the file is in use.
    const QFileInfo fi(file);
    if (!existingFile(fi, file, error))
        return nullptr;
    auto lock = std::make_shared<DatabaseFileLock>(fi.absoluteFilePath());
    if (lock->tryLock())
        return lock;
    // Two different failures: a lock held by another program, named when the holder is known, or a
    // lock file that could not be made in the folder.
    if (error) {
        if (lock->heldElsewhere()) {
            const QString holder = lock->holder();
            *error = QStringLiteral("数据库正由%1独占使用（例如正在恢复备份或压缩数据库），请等它完成后再试：")
                         .arg(holder.isEmpty() ? QStringLiteral("另一个程序") : QStringLiteral(" ") + holder + QStringLiteral(" "))
                     + file;
        } else {
            *error = QStringLiteral("不能在数据库所在的文件夹中建立锁文件，请检查该文件夹的写入权限：") + file;
        }
    }
    return nullptr;
}

std::unique_ptr<Connection> openExistingStudioDatabase(const QString &file, QString *error)
{
    const QFileInfo fi(file);
    if (!existingFile(fi, file, error))
        return nullptr;
    // Starts as Failed, so an open that sets no status is reported by the default branch below.
    OpenStatus status = OpenStatus::Failed;
    QString detail;
    auto c = Connection::open(fi.absoluteFilePath(), mainDatabaseDefinition(), &status, &detail);
    // Opening is not enough: both tables must be there, otherwise c is destroyed on return and the
    // caller gets null.
    if (c && c->hasTable(QStringLiteral("U_Member")) && c->hasTable(QStringLiteral("S_FieldInfo")))
        return c;
    if (error) {
        switch (status) {
        case OpenStatus::TooNew: *error = QStringLiteral("该数据库由更高版本的程序创建：") + file; break;
        case OpenStatus::NotADatabase: *error = QStringLiteral("该文件不是影楼数据库：") + file; break;
        default: *error = QStringLiteral("数据库打开失败：") + file + QStringLiteral("\n") + detail; break;
        }
    }
    return nullptr;
}

std::unique_ptr<TargetDatabase> TargetDatabase::open(const QString &file, QString *error)
{
    // The lock first: the file must not be swapped between the check and the open.
    auto lock = lockStudioDatabase(file, error);
    if (!lock)
        return nullptr;
    auto c = openExistingStudioDatabase(file, error);
    // Returning here drops the only reference to the lock, so a failed open does not keep it.
    if (!c)
        return nullptr;
    // The constructor is private, which std::make_unique could not call.
    return std::unique_ptr<TargetDatabase>(new TargetDatabase(std::move(lock), std::move(c)));
}

QVector<TargetChoice> TargetDatabase::targetChoices(const QString &table)
{
    // The blank choice stays at index 0 even when the query fails; the wizard treats index 0 as
    // "not imported".
    QVector<TargetChoice> out{{QString(), QString()}};
    ResultSet rs;
    if (!m_conn->select(QStringLiteral("SELECT SetName, FieldName FROM S_FieldInfo WHERE CanInput <> 0 AND SetName <> '' "
                                       "AND TableName = ") + sql::quote(table) + QStringLiteral(" ORDER BY List, ID"),
                        rs))
        return out;
    for (int r = 0; r < rs.rowCount(); ++r) {
        const QString field = rs.text(r, QStringLiteral("FieldName"));
        // Only columns the table really has: a catalogue row without one cannot be filled.
        if (m_conn->columnKind(table, field) == ColumnKind::Unknown)
            continue;
        out.push_back({rs.text(r, QStringLiteral("SetName")), field});
    }
    return out;
}

// The query must return columns called Name and ID; a failing one leaves just the blank item.
QVector<RelatedItem> TargetDatabase::items(const QString &sql)
{
    QVector<RelatedItem> out{{QString(), QString()}};
    ResultSet rs;
    if (!m_conn->select(sql, rs))
        return out;
    for (int r = 0; r < rs.rowCount(); ++r)
        out.push_back({rs.text(r, QStringLiteral("Name")), rs.text(r, QStringLiteral("ID"))});
    return out;
}

QVector<RelatedItem> TargetDatabase::typeChoices(const QString &table)
{
    // The table name is matched without regard to case, and a table other than U_Product gets the
    // VIP types.
    if (table.compare(QLatin1String("U_Product"), Qt::CaseInsensitive) == 0)
        return items(QStringLiteral("SELECT ID, Name FROM U_ProductType ORDER BY List, ID"));
    return items(QStringLiteral("SELECT ID, Name FROM U_VIPType ORDER BY List, ID"));
}

QVector<RelatedItem> TargetDatabase::personChoices()
{
    return items(QStringLiteral("SELECT ID, Name FROM U_Personnel ORDER BY ID"));
}

} // namespace tyke::importer
