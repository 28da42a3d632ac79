/*
 * Reads and writes the S_CustomizeData rows behind editable drop-downs. The static functions only
 * build SQL text, and the instance methods run that text on the Database held by reference, which
 * must therefore outlive the store. Reads report failure through the optional ok flag, because an
 * empty list can also mean that no rows exist.
 */
#include "framework/DataListStore.h"

#include "engine/Database.h"
#include "engine/SqlText.h"
#include "engine/WriteTransaction.h"
#include "resources/StringTable.h"

namespace tyke {

QString DataListStore::dropDownStatement(const QString &key)
{
    return Str(QStringLiteral("FrameworkSql/DataListEntries")).arg(sql::quote(key.trimmed()));
}

QString DataListStore::userEntriesStatement(const QString &key)
{
    return Str(QStringLiteral("FrameworkSql/DataListUserEntries")).arg(sql::quote(key));
}

// The list key goes into ByUser and the position into List. System is written as 0.
QString DataListStore::insertStatement(qint64 id, const QString &name, const QString &key, int order)
{
    return QStringLiteral("INSERT INTO S_CustomizeData (ID, Name, ByUser, List, System) VALUES (") + QString::number(id)
        + QStringLiteral(", ") + sql::quote(name) + QStringLiteral(", ") + sql::quote(key) + QStringLiteral(", ")
        + QString::number(order) + QStringLiteral(", 0) ");
}

QString DataListStore::updateStatement(qint64 id, const QString &name, int order)
{
    return QStringLiteral("UPDATE S_CustomizeData SET Name = ") + sql::quote(name) + QStringLiteral(", List = ")
        + QString::number(order) + QStringLiteral(" WHERE ID = ") + QString::number(id) + QLatin1Char(' ');
}

QString DataListStore::deleteStatement(qint64 id)
{
    return QStringLiteral("DELETE FROM %1 WHERE ID = %2 ").arg(QStringLiteral("S_CustomizeData")).arg(id);
}

QStringList DataListStore::dropDownEntries(const QString &key, DataListKind kind, bool *ok)
{
    ResultSet rs;
    const bool read = m_db.OpenQuery(dropDownStatement(key), rs);
    if (ok)
        *ok = read;
    QStringList out;
    if (!read || rs.isEmpty())
        return out;
    // The extra row shifts the entries by one: with BlankFirst, row 0 of the result lands at index
    // 1. A caller that maps an index back to an entry has to allow for this.
    if (kind == DataListKind::BlankFirst)
        out << QString();
    else if (kind == DataListKind::AllFirst)
        out << Str(QStringLiteral("Grid/AllEntries"));
    for (int i = 0; i < rs.rowCount(); ++i)
        out << rs.text(i, QStringLiteral("Name"));
    return out;
}

QList<DataListEntry> DataListStore::userEntries(const QString &key, bool *ok)
{
    ResultSet rs;
    const bool read = m_db.OpenQuery(userEntriesStatement(key), rs);
    if (ok)
        *ok = read;
    QList<DataListEntry> out;
    for (int i = 0; i < rs.rowCount(); ++i)
        out.push_back({rs.integer(i, QStringLiteral("ID")), rs.text(i, QStringLiteral("Name")),
                       int(rs.integer(i, QStringLiteral("List")))});
    return out;
}

qint64 DataListStore::insertEntry(const QString &key, const QString &name, int order)
{
    // The ID and its row go in together: another desk cannot take the same ID between them.
    Connection &conn = m_db.connection();
    Transaction tx(conn, writeKind(conn));
    const int id = m_db.NextID(QStringLiteral("S_CustomizeData"));
    // Both a missing ID and a failed insert leave before commit(), and a failed commit also gives
    // 0. A caller therefore sees a nonzero ID only after commit() has succeeded.
    if (id <= 0 || !m_db.ExecuteSql(insertStatement(id, name, key, order)))
        return 0;
    return tx.commit() ? id : 0;
}

bool DataListStore::updateEntry(qint64 id, const QString &name, int order)
{
    return m_db.ExecuteSql(updateStatement(id, name, order));
}

bool DataListStore::deleteEntry(qint64 id)
{
    return m_db.ExecuteSql(deleteStatement(id));
}

} // namespace tyke
