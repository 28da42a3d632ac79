/*
 * Builds the SQL text of list frames by joining strings. masterQuery() splits a list into the
 * parts of a GridQuery, and masterStatement() puts those same parts together as one statement, so
 * both describe the same rows. Conditions are pasted in after a condition that is always true, so
 * they must be empty or begin with AND.
 */
#include "framework/GridStatements.h"

#include <QStringList>

namespace tyke {

// Splits at the first dot, as detailOfKey() does for the other half; a key without a dot is the
// table itself.
QString GridStatements::tableOfKey(const QString &key)
{
    const int dot = key.indexOf(QLatin1Char('.'));
    return (dot < 0 ? key : key.left(dot)).trimmed();
}

QString GridStatements::detailOfKey(const QString &key)
{
    const int dot = key.indexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : key.mid(dot + 1).trimmed();
}

QString GridStatements::defaultOrder(const QString &table)
{
    return table.compare(QLatin1String("U_Sale"), Qt::CaseInsensitive) == 0 ? QStringLiteral("CreateDate DESC")
                                                                             : QStringLiteral("ID");
}

GridQuery GridStatements::masterQuery(const QString &table, const QString &condition, const QString &scopeFilter,
                                      const NameOrMarker &nameOrMarker)
{
    GridQuery q;
    // Display names are bracketed; a marker comes bracketed already.
    auto alias = [&](const QString &master, const QString &field) {
        // A name such as Seller becomes [Seller], while one that already starts with a bracket is
        // passed on unchanged.
        const QString n = nameOrMarker(master, field);
        return n.startsWith(QLatin1Char('[')) ? n : QLatin1Char('[') + n + QLatin1Char(']');
    };
    // Fills the query for a line table joined to its master. Only condition is used here;
    // scopeFilter goes into the single-table query further down.
    auto joined = [&](const QString &master, const QString &line) {
        q.selectList = master + QStringLiteral(".Sales AS ") + alias(master, QStringLiteral("Sales"))
            + QStringLiteral(", ") + master + QStringLiteral(".CreateDate AS ")
            + alias(master, QStringLiteral("CreateDate")) + QStringLiteral(", ") + line + QStringLiteral(".*");
        q.source = master + QStringLiteral(" INNER JOIN ") + line + QStringLiteral(" ON ") + master
            + QStringLiteral(".ID = ") + line + QStringLiteral(".MasterID ") + QStringLiteral("WHERE (1=1) ") + condition;
        q.order = line + QStringLiteral(".ID");
        // The key is the line's ID and not the master's: a master with three lines appears in
        // three rows, and its own ID would repeat. The table name is needed because both tables
        // have an ID column.
        q.keyExpression = line + QStringLiteral(".ID");
    };
    const QString t = table.trimmed();
    if (t.compare(QLatin1String("U_SaleP"), Qt::CaseInsensitive) == 0
        || t.compare(QLatin1String("U_SaleD"), Qt::CaseInsensitive) == 0) {
        joined(QStringLiteral("U_Sale"), t);
        return q;
    }
    if (t.compare(QLatin1String("U_ExchangeD"), Qt::CaseInsensitive) == 0) {
        joined(QStringLiteral("U_Exchange"), t);
        return q;
    }
    q.selectList = QStringLiteral("*");
    q.source = t + QStringLiteral(" WHERE (1 = 1) ") + condition + scopeFilter;
    q.order = defaultOrder(t);
    q.keyExpression = QStringLiteral("ID");
    return q;
}

QString GridStatements::masterStatement(const QString &table, const QString &condition, const QString &scopeFilter,
                                        const NameOrMarker &nameOrMarker)
{
    const GridQuery q = masterQuery(table, condition, scopeFilter, nameOrMarker);
    // A dot in the key expression is what marks a joined query, so qualifying the plain ID key in
    // masterQuery() would also change the statement built here. Joined statements get no ORDER BY,
    // although the query carries an order.
    const bool joined = q.keyExpression.contains(QLatin1Char('.'));
    QString s = (joined ? QStringLiteral("SELECT ") : QStringLiteral(" SELECT ")) + q.selectList
        + QStringLiteral(" FROM ") + q.source;
    if (!joined)
        s += QStringLiteral(" ORDER BY ") + q.order;
    return s;
}

// Only the detail's columns are selected; the master is joined so that condition can refer to it,
// and details without a master row drop out.
QString GridStatements::nestedStatement(const QString &master, const QString &detail, const QString &condition)
{
    return QStringLiteral("SELECT ") + detail + QStringLiteral(".* FROM ") + detail + QStringLiteral(" INNER JOIN ")
        + master + QStringLiteral(" ON ") + detail + QStringLiteral(".MasterID = ") + master + QStringLiteral(".ID ")
        + QStringLiteral(" WHERE ") + QStringLiteral("(1 = 1) ") + condition;
}

// A selection wins over the focused row: ids 3 and 7 give "3,7" whatever is focused. Without a
// selection, focus 5 gives "5", and 0 or a negative id gives an empty text.
QString GridStatements::masterIdText(const QList<qint64> &selectedIds, qint64 focusedId)
{
    if (selectedIds.isEmpty())
        return focusedId > 0 ? QString::number(focusedId) : QString();
    QStringList parts;
    for (qint64 id : selectedIds)
        parts << QString::number(id);
    return parts.join(QLatin1Char(','));
}

} // namespace tyke
