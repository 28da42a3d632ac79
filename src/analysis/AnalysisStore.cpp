/*
 * Reads, renames, copies and deletes analysis definitions, which form a tree through their parent
 * ids. The SQL comes from the string table and is filled with values passed through the quoting
 * helpers. Renaming and saving a chart type are single statements that just return their success.
 * Saving a copy and removing take several steps, so each works inside one transaction, and a
 * return before commit() leaves it uncommitted.
 */
#include "analysis/AnalysisStore.h"

#include "engine/Database.h"
#include "foundation/MessageBoxes.h"
#include "engine/SqlText.h"
#include "engine/WriteTransaction.h"
#include "resources/StringTable.h"

#include <QSet>

namespace tyke {

namespace {
QString s(const char *key) { return Str(QStringLiteral("AnalysisSql/") + QLatin1String(key)); }
const QString kTable = QStringLiteral("S_Analysis");
// Gives false after the message, so callers can report and fail in one return. It is used where a
// transaction does not start or commit.
bool writeFailed()
{
    ShowInformation(nullptr, messages::kWriteFailed);
    return false;
}
} // namespace

// The ok flag tells a failed read from an analysis without children, as the list alone cannot. The
// module is filled in from the store, not from the row.
QList<AnalysisDefinition> AnalysisStore::children(qint64 parentId, bool *ok) const
{
    QList<AnalysisDefinition> out;
    ResultSet rs;
    const bool read = m_db.OpenQuery(s("LoadChildren").arg(sql::number(parentId), sql::quote(m_module)), rs);
    if (ok)
        *ok = read;
    for (int r = 0; r < rs.rowCount(); ++r) {
        AnalysisDefinition d;
        d.id = rs.integer(r, QStringLiteral("ID"));
        d.parentId = rs.integer(r, QStringLiteral("ParentID"));
        d.name = rs.text(r, QStringLiteral("Name"));
        d.module = m_module;
        d.tableName = rs.text(r, QStringLiteral("TableName"));
        d.visable = int(rs.integer(r, QStringLiteral("Visable")));
        d.chartType = int(rs.integer(r, QStringLiteral("ChartType")));
        d.chartXY = rs.text(r, QStringLiteral("ChartXY"));
        d.dateQuery = rs.text(r, QStringLiteral("DateQuery"));
        d.fastQuery = rs.text(r, QStringLiteral("FastQuery"));
        d.myQuery = rs.text(r, QStringLiteral("MyQuery"));
        d.sqlScript = rs.text(r, QStringLiteral("SqlScript"));
        out << d;
    }
    return out;
}

bool AnalysisStore::rename(qint64 id, const QString &name)
{
    return m_db.ExecuteSql(s("Rename").arg(sql::quote(name), sql::number(id)));
}

bool AnalysisStore::saveChartType(qint64 id, int chartType)
{
    return m_db.ExecuteSql(s("SaveChartType").arg(QString::number(chartType), sql::number(id)));
}

bool AnalysisStore::saveCopy(AnalysisDefinition &copy)
{
    // The id is taken inside the transaction that stores the row: two desks saving
    // at the same moment never share one.
    Transaction tx(m_db.connection(), writeKind(m_db.connection()));
    if (!tx.isActive())
        return writeFailed();
    const int id = m_db.NextID(kTable);
    if (id <= 0)
        return false;
    // The values go into one arg() call, which replaces in a single pass. With chained calls a
    // "%2" typed in a name or script would be taken for a place to fill.
    const QString insert = s("SaveAs").arg(
        sql::number(id), sql::number(copy.parentId), sql::quote(copy.name), sql::quote(m_module),
        QString::number(copy.visable), QString::number(copy.chartType), sql::quote(copy.chartXY), sql::quote(copy.dateQuery),
        sql::quote(copy.fastQuery), sql::quote(copy.myQuery), sql::quote(copy.tableName), sql::quote(copy.sqlScript));
    if (!m_db.ExecuteSql(insert))
        return false;
    if (!tx.commit())
        return writeFailed();
    // Set only after the commit, so a failed save leaves the caller's definition as it was.
    copy.id = id;
    copy.module = m_module;
    return true;
}

bool AnalysisStore::remove(qint64 id)
{
    // The whole subtree, so that no saved copy is left without its analysis; read in
    // the delete's transaction, so a copy saved meanwhile is not left behind.
    Transaction tx(m_db.connection(), writeKind(m_db.connection()));
    if (!tx.isActive())
        return writeFailed();
    // Filled level by level while the loop walks it, by index because appending may move the
    // elements. If 5 has children 6 and 7, and 6 has child 8, it becomes 5, 6, 7, 8.
    QList<qint64> doomed{id};
    // Keeps the walk finite should parent ids ever form a circle, and keeps an id from being
    // listed twice.
    QSet<qint64> seen{id};
    for (int i = 0; i < doomed.size(); ++i) {
        ResultSet rs;
        // Gives up before anything is deleted, since a list cut short would leave descendants
        // without their parent.
        if (!m_db.OpenQuery(s("ChildIds").arg(sql::number(doomed[i])), rs))
            return false;
        for (int r = 0; r < rs.rowCount(); ++r) {
            const qint64 child = rs.integer(r, QStringLiteral("ID"));
            if (!seen.contains(child)) {
                seen.insert(child);
                doomed << child;
            }
        }
    }
    QStringList batch;
    // One delete per id, joined with GO and handed over in a single call.
    for (qint64 d : doomed)
        batch << s("Delete").arg(kTable, sql::number(d));
    if (!m_db.ExecuteSql(batch.join(QStringLiteral(" GO "))))
        return false;
    return tx.commit() || writeFailed();
}

} // namespace tyke
