/*
 * Builds the SQL text for reading, adding, changing and deleting VIP types and for filtering
 * members by type; it runs nothing itself. The tree is kept as a path in Pedigree: ids between
 * commas, from the top level down. A new node gets its parent and parent path from
 * siblingPlacement or childPlacement, then childPedigree adds its own id, and the finished path
 * must be in VIPTypeValues before vipTypeInsertSql is called. memberTypeFilter relies on the
 * commas to find a whole branch by text match.
 */
#include "members/VIPTypeRules.h"

#include "engine/Money.h"
#include "engine/SqlText.h"
#include <QList>

namespace tyke {

namespace {
QString numberText(double v)
{
    // Percentages and money go in as plain decimals without exponent or grouping.
    return Money::fromDouble(v).toSqlText();
}
QString optionalValue(const std::optional<double> &v) { return v ? numberText(*v) : QStringLiteral("NULL"); }
QString optionalValue(const std::optional<qint64> &v) { return v ? QString::number(*v) : QStringLiteral("NULL"); }
} // namespace

QString parentPathOf(const QString &pedigree)
{
    // Drop the trailing comma, then everything after the comma before it.
    if (pedigree.size() < 2)
        return QStringLiteral(",");
    // The search starts before the trailing comma: in ",5,9," it begins at index 3, finds the
    // comma at 2 and keeps ",5,"; in ",5," it finds index 0 and keeps ",".
    const int cut = pedigree.lastIndexOf(QLatin1Char(','), pedigree.size() - 2);
    return cut < 0 ? QStringLiteral(",") : pedigree.left(cut + 1);
}

VIPTypePlacement siblingPlacement(const std::optional<VIPTypeValues> &selected)
{
    if (!selected)
        return {0, QStringLiteral(",")};
    return {selected->parentId, parentPathOf(selected->pedigree)};
}

VIPTypePlacement childPlacement(const VIPTypeValues &selected)
{
    return {selected.id, selected.pedigree};
}

QString childPedigree(const QString &parentPedigree, qint64 id)
{
    QString base = parentPedigree.isEmpty() ? QStringLiteral(",") : parentPedigree;
    // Parent ",5," and id 9 give ",5,9,"; a parent path without its closing comma gets one first,
    // so that two ids do not run together.
    if (!base.endsWith(QLatin1Char(',')))
        base += QLatin1Char(',');
    return base + QString::number(id) + QLatin1Char(',');
}

QString vipTypeLevelSql(qint64 parentId)
{
    return QStringLiteral("SELECT Name, ID, ParentID, Pedigree, Discount, Times, Account, Credited, Exchange, Remark "
                          "FROM U_VIPType WHERE (ParentID = %1) ")
        .arg(parentId);
}

QString vipTypeInsertSql(const VIPTypeValues &v)
{
    return QStringLiteral("INSERT INTO U_VIPType (Closed, ParentID, Pedigree, ID, Name, Discount, Times, Account, "
                          "Credited, Exchange, Remark) VALUES (0, ")
        + QString::number(v.parentId) + QStringLiteral(", ") + sql::quote(v.pedigree) + QStringLiteral(", ")
        + QString::number(v.id) + QStringLiteral(", ") + sql::quote(v.name) + QStringLiteral(", ")
        + optionalValue(v.discount) + QStringLiteral(", ") + optionalValue(v.times) + QStringLiteral(", ")
        + optionalValue(v.account) + QStringLiteral(", ") + optionalValue(v.credited) + QStringLiteral(" , ")
        + QString::number(v.exchange) + QStringLiteral(", ") + sql::quote(v.remark) + QStringLiteral(")");
}

QString vipTypeUpdateSql(const VIPTypeValues &v)
{
    // ParentID and Pedigree are left out, so an edit does not move the type in the tree.
    return QStringLiteral("UPDATE U_VIPType SET Name = ") + sql::quote(v.name) + QStringLiteral(", Exchange = ")
        + QString::number(v.exchange) + QStringLiteral(", Remark = ") + sql::quote(v.remark)
        + QStringLiteral(", Discount = ") + optionalValue(v.discount) + QStringLiteral(", Times = ")
        + optionalValue(v.times) + QStringLiteral(", Account = ") + optionalValue(v.account)
        + QStringLiteral(", Credited = ") + optionalValue(v.credited) + QStringLiteral(" WHERE ID = ")
        + QString::number(v.id);
}

QString vipTypeDeleteSql(qint64 id)
{
    return QStringLiteral("DELETE FROM %1 WHERE ID = %2 ").arg(QStringLiteral("U_VIPType")).arg(id);
}

QString memberTypeFilter(const QList<qint64> &selectedTypeIds)
{
    if (selectedTypeIds.isEmpty() || selectedTypeIds.contains(0))
        return QStringLiteral("AND (1 = 1) ");
    // The (1 = 0) start is false, so each id can be added as an OR term. The commas around the id
    // keep 5 from matching 15 or 51, while ",5,9," is found under both 5 and 9.
    QString s = QStringLiteral("AND (U_Member.VIPTypeID IN (SELECT ID FROM U_VIPType WHERE (1 = 0) ");
    for (qint64 id : selectedTypeIds)
        s += QStringLiteral("OR (Pedigree LIKE ('%,") + QString::number(id) + QStringLiteral(",%')) ");
    return s + QStringLiteral(")) ");
}

} // namespace tyke
