/*
 * Translates between the checks of the right-group editor and the comma-framed texts stored for a
 * group. Operations go out through workGroupText and come back through checkedOperations; table
 * rights go out through tableTexts and come back through rowChecks, both walking
 * OperationCatalogue::tableRows() by index. Parsing and framing are left to RightGroupText, so
 * both directions share one format.
 */
#include "rights/RightGroupEdit.h"

#include "rights/RightGroupText.h"
#include "rights/TRightControl.h"

#include <QStringList>
#include <algorithm>

namespace tyke {

// Edit alone gives 4, then read is added: 5. Nothing checked gives 0, which tableTexts takes as a
// row to leave out.
int TableRightChecks::value() const
{
    int v = (add ? RightNew : 0) | (edit ? RightEdit : 0) | (remove ? RightDelete : 0) | (exportRows ? RightExport : 0);
    if (read || v != 0)
        v |= RightRead;
    return v;
}

TableRightChecks TableRightChecks::fromValue(qint64 value)
{
    TableRightChecks c;
    c.read = value & RightRead;
    c.add = value & RightNew;
    c.edit = value & RightEdit;
    c.remove = value & RightDelete;
    c.exportRows = value & RightExport;
    return c;
}

// 0, 50, negatives and repeats are dropped from the input, then 0 and 50 are put back at the ends.
// The closing 50 is needed because ParseOperations discards the last number; without it the
// highest operation would be lost.
QString RightGroupEdit::workGroupText(const QList<int> &checkedOperations)
{
    QList<int> ops;
    for (int op : checkedOperations)
        if (op > 0 && op != 50 && !ops.contains(op))
            ops << op;
    std::sort(ops.begin(), ops.end());
    QStringList parts{QStringLiteral("0")};
    for (int op : ops)
        parts << QString::number(op);
    parts << QStringLiteral("50");
    return QLatin1Char(',') + parts.join(QLatin1Char(',')) + QLatin1Char(',');
}

QSet<int> RightGroupEdit::checkedOperations(const QString &workGroup)
{
    QSet<int> out;
    for (int op : RightGroupText::ParseOperations(workGroup))
        if (op != 0)
            out.insert(op);
    return out;
}

// Ids and values are appended together, so the two texts stay parallel. With Exchange at 5 and its
// tables having ids 13 and 14, the result is ",13,14," and ",5,5,". A table without a known id is
// skipped, and a repeated id keeps its first value.
TableRightTexts RightGroupEdit::tableTexts(const QList<TableRightChecks> &rows, const QHash<QString, qint64> &tableIds)
{
    const QList<TableRightRow> &defs = OperationCatalogue::tableRows();
    QList<qint64> ids, works;
    for (int i = 0; i < rows.size() && i < defs.size(); ++i) {
        const int v = rows[i].value();
        if (v == 0)
            continue;
        for (const QString &table : defs[i].tables) {
            const qint64 id = tableIds.value(table.toLower(), 0);
            if (id <= 0 || ids.contains(id))
                continue;
            ids << id;
            works << v;
        }
    }
    return {RightGroupText::FrameIds(ids), RightGroupText::FrameIds(works)};
}

QList<TableRightChecks> RightGroupEdit::rowChecks(const QString &tables, const QString &tableWorks,
                                                  const QHash<QString, qint64> &tableIds)
{
    const QList<TableRightRow> &defs = OperationCatalogue::tableRows();
    QList<TableRightChecks> out(defs.size());
    const QList<qint64> ids = RightGroupText::ParseIdList(tables);
    const QList<qint64> works = RightGroupText::ParseIdList(tableWorks);
    // A row carries a single value, so tables of one row stored with different rights show the
    // first one's and are written alike by the next tableTexts.
    for (int r = 0; r < defs.size(); ++r) {
        for (const QString &table : defs[r].tables) {
            const int at = int(ids.indexOf(tableIds.value(table.toLower(), -1)));
            if (at >= 0 && at < works.size()) {
                out[r] = TableRightChecks::fromValue(works[at]);
                break;
            }
        }
    }
    return out;
}

// Operation 23 concerns U_Department and U_Personnel, so it yields rows 6 and 7. The set has no
// fixed order, hence the final sort.
QList<int> RightGroupEdit::rowsReadByOperations(const QSet<int> &operations)
{
    const QList<TableRightRow> &defs = OperationCatalogue::tableRows();
    QList<int> rows;
    for (int op : operations) {
        const OperationEntry *e = OperationCatalogue::find(op);
        if (!e)
            continue;
        for (const QString &table : e->tables)
            for (int r = 0; r < defs.size(); ++r)
                if (defs[r].tables.contains(table, Qt::CaseInsensitive) && !rows.contains(r))
                    rows << r;
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

namespace {
QList<qint64> idsOf(const QString &framed)
{
    // "," alone is the chooser's empty list.
    return framed == QLatin1String(",") ? QList<qint64>() : RightGroupText::ParseIdList(framed);
}
QString framed(const QList<qint64> &ids)
{
    return ids.isEmpty() ? QStringLiteral(",") : RightGroupText::FrameIds(ids);
}
} // namespace

// A list that cannot be parsed counts as empty, so the result then holds just the new id.
QString RightGroupEdit::addId(const QString &list, qint64 id)
{
    QList<qint64> ids = idsOf(list);
    if (!ids.contains(id))
        ids << id;
    return framed(ids);
}

QString RightGroupEdit::removeId(const QString &list, qint64 id)
{
    QList<qint64> ids = idsOf(list);
    ids.removeAll(id);
    return framed(ids);
}

bool RightGroupEdit::containsId(const QString &list, qint64 id) { return idsOf(list).contains(id); }

bool RightGroupEdit::mayAssignGroups(const TRightControl *rights, bool useRight)
{
    if (!useRight)
        return true;
    return rights && rights->HasOperation(OperationCatalogue::kRightGroups);
}

} // namespace tyke
