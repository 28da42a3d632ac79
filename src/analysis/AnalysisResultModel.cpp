/*
 * Shows a shared row block as a flat table without moving or copying its rows: m_order leads from
 * view rows to result rows, and m_columnIndex from model columns to result columns. setResult()
 * swaps the block in, drops the old order and, when a sort column is remembered, sorts again. With
 * a runner set, sortedOrder() works inside a posted job and applyOrder() takes its answer later,
 * so the rows stand in result order until then. Without one, both happen at once.
 */
#include "analysis/AnalysisResultModel.h"

#include "analysis/AnalysisRunner.h"
#include "framework/GridColumnBuilder.h"
#include "framework/GridListModel.h"

#include <QCollator>
#include <QDateTime>
#include <algorithm>

namespace tyke {

AnalysisResultModel::AnalysisResultModel(QObject *parent)
    : QAbstractTableModel(parent), m_rows(std::make_shared<GridRowBlock>())
{
}

void AnalysisResultModel::clear()
{
    setResult({}, std::make_shared<GridRowBlock>());
}

void AnalysisResultModel::setResult(const QStringList &columns, std::shared_ptr<const GridRowBlock> rows)
{
    beginResetModel();
    // A null pointer becomes an empty block, since rows() and the item methods dereference m_rows
    // without a test.
    m_rows = rows ? std::move(rows) : std::make_shared<GridRowBlock>();
    // The old order holds row numbers of the previous block and could point past the end of the
    // new one.
    m_order.clear();
    // The same column names in the same order keep the columns and the remembered sort, so running
    // an analysis again leaves the grid arranged as it was.
    if (columns != m_resultColumns || m_columns.isEmpty()) {
        m_resultColumns = columns;
        QList<ColumnKind> kinds;
        for (int i = 0; i < columns.size(); ++i)
            kinds << m_rows->kind(i);
        m_columns = GridColumnBuilder::fromResult(columns, kinds);
        m_columnIndex.clear();
        // Fields are looked up by name because the builder may leave columns out. If only Name and
        // Total remain of ID, Name, Total, the indexes become 1 and 2.
        for (const GridColumn &c : std::as_const(m_columns))
            m_columnIndex << int(columns.indexOf(c.field));
        // The remembered number may now mean quite another column.
        m_sortColumn = -1;
    } else {
        // Same columns: kinds may be known now that there are rows.
        for (int i = 0; i < m_columns.size(); ++i)
            if (m_columns[i].kind == ColumnKind::Unknown && m_columnIndex[i] >= 0)
                m_columns[i].kind = m_rows->kind(m_columnIndex[i]);
    }
    endResetModel();
    // Sorting waits until the reset has ended: without a runner it emits the layout signals at
    // once, and these must not fall inside a reset.
    if (m_sortColumn >= 0)
        sort(m_sortColumn, m_sortOrder);
}

QVariant AnalysisResultModel::value(int row, int column) const
{
    const int c = resultColumn(column);
    // The row is checked before sourceRow(), which indexes m_order without a check of its own.
    if (row < 0 || row >= m_rows->size() || c < 0)
        return {};
    return m_rows->value(sourceRow(row), c);
}

int AnalysisResultModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows->size();
}

int AnalysisResultModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant AnalysisResultModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.column() >= m_columns.size())
        return {};
    const ColumnKind kind = m_columns[index.column()].kind;
    switch (role) {
    case Qt::DisplayRole:
        return GridListModel::displayText(value(index.row(), index.column()), kind);
    case Qt::EditRole:
        return value(index.row(), index.column());
    case Qt::TextAlignmentRole: {
        const int c = resultColumn(index.column());
        // The stored type is looked at cell by cell, so numbers stand right even in a column of
        // unknown kind.
        const RowView::Type stored = c >= 0 ? m_rows->type(sourceRow(index.row()), c) : RowView::Type::Null;
        if (kind == ColumnKind::Money || kind == ColumnKind::Double || kind == ColumnKind::Integer
            || stored == RowView::Type::Real || stored == RowView::Type::Integer)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    }
    default:
        return {};
    }
}

QVariant AnalysisResultModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_columns.size())
        return m_columns[section].caption;
    return QAbstractTableModel::headerData(section, orientation, role);
}

// Static and fed by its arguments alone, so it can run on the reader thread while the model is in
// use. Entry i of the answer is the result row for view row i: the values 30, NULL, 10 give 1, 2,
// 0 ascending and 0, 2, 1 descending.
QVector<int> AnalysisResultModel::sortedOrder(const GridRowBlock &rows, int c, ColumnKind kind, Qt::SortOrder order)
{
    const int n = rows.size();
    QVector<int> idx(n);
    for (int i = 0; i < n; ++i)
        idx[i] = i;
    if (c < 0 || c >= rows.columnCount())
        return idx;
    // Keys once, compared many times.
    bool numeric = true;
    // A single cell that is neither a number nor NULL sends the whole column to the text
    // comparison, so that all the keys are of one sort.
    for (int i = 0; i < n && numeric; ++i) {
        const RowView::Type t = rows.type(i, c);
        numeric = t == RowView::Type::Null || t == RowView::Type::Integer || t == RowView::Type::Real;
    }
    // A date-time is written year first in fixed widths, so comparing the texts puts the times in
    // order.
    const bool dates = kind == ColumnKind::Date;
    const bool asc = order == Qt::AscendingOrder;
    if (numeric) {
        QVector<double> keys(n);
        QVector<bool> nulls(n);
        for (int i = 0; i < n; ++i) {
            nulls[i] = rows.isNull(i, c);
            keys[i] = nulls[i] ? 0 : rows.value(i, c).toDouble();
        }
        std::stable_sort(idx.begin(), idx.end(), [&](int a, int b) {
            if (nulls[a] != nulls[b])
                return asc ? nulls[a] : nulls[b];
            // Descending swaps the operands instead of reversing the finished list, which would
            // also turn round rows with equal keys.
            return asc ? keys[a] < keys[b] : keys[b] < keys[a];
        });
        return idx;
    }
    QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Digits inside a text count as numbers, so "Item 2" comes before "Item 10".
    collator.setNumericMode(true);
    QVector<QCollatorSortKey> keys;
    QVector<bool> nulls(n);
    // Reserved and appended, not sized up front like the nulls, because a collator sort key has no
    // default constructor.
    keys.reserve(n);
    for (int i = 0; i < n; ++i) {
        nulls[i] = rows.isNull(i, c);
        const QVariant v = rows.value(i, c);
        // Dates stored as text compare as text in their stored form.
        keys.push_back(collator.sortKey(dates && v.typeId() == QMetaType::QDateTime
                                            ? v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                            : v.toString()));
    }
    std::stable_sort(idx.begin(), idx.end(), [&](int a, int b) {
        if (nulls[a] != nulls[b])
            return asc ? bool(nulls[a]) : bool(nulls[b]);
        const int cmp = keys[a].compare(keys[b]);
        return asc ? cmp < 0 : cmp > 0;
    });
    return idx;
}

void AnalysisResultModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= m_columns.size())
        return;
    // Kept so that setResult() can repeat the sort on the next block. A column out of range
    // returns above and leaves the former choice in place.
    m_sortColumn = column;
    m_sortOrder = order;
    const int c = resultColumn(column);
    const ColumnKind kind = m_columns[column].kind;
    // This copy of the pointer keeps the block alive for the job even if setResult() replaces
    // m_rows meanwhile.
    auto rows = m_rows;
    if (!m_runner) {
        applyOrder(sortedOrder(*rows, c, kind, order));
        return;
    }
    // Written by the work and read by the done callback, which is queued only after the work has
    // ended, so it needs no lock.
    auto out = std::make_shared<QVector<int>>();
    m_runner->post([rows, c, kind, order, out](Connection &) { *out = sortedOrder(*rows, c, kind, order); },
                   [this, rows, out] {
                       // A newer result came in meanwhile: its own sort follows.
                       if (rows == m_rows)
                           applyOrder(*out);
                   });
}

void AnalysisResultModel::applyOrder(const QVector<int> &order)
{
    // An order of another length would leave rows out or point outside the block.
    if (order.size() != m_rows->size())
        return;
    emit layoutAboutToBeChanged();
    // Replaced between the two layout signals, so a slot on layoutChanged, such as the group
    // model's rebuild, already reads the new order.
    m_order = order;
    emit layoutChanged();
    emit sorted();
}

} // namespace tyke
