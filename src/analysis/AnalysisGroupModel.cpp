/*
 * Turns the flat result model into a two-level tree: one top row for each distinct display text of
 * a chosen column, with the source rows that show this text beneath it. rebuild() computes the
 * groups in full, and runs on setGroupColumn() and whenever the source resets or changes its
 * layout. The groups hold row numbers and ready caption texts, while the cells are fetched from
 * the source when asked for. An index carries its level in its internal id, which index() writes
 * and parent(), rowCount(), data() and sourceViewRow() read back.
 */
#include "analysis/AnalysisGroupModel.h"

#include "analysis/AnalysisResultModel.h"
#include "resources/StringTable.h"

#include <QFont>
#include <QHash>

namespace tyke {

namespace {
// Internal ids: 0 for a group row, group + 1 for the rows under it.
constexpr quintptr kGroupRow = 0;
} // namespace

AnalysisGroupModel::AnalysisGroupModel(AnalysisResultModel &source, QObject *parent)
    : QAbstractItemModel(parent), m_source(source)
{
    // The groups hold view rows of the source, which a reset or a new sort makes stale, so both
    // signals rebuild them.
    connect(&m_source, &QAbstractItemModel::modelReset, this, &AnalysisGroupModel::rebuild);
    connect(&m_source, &QAbstractItemModel::layoutChanged, this, &AnalysisGroupModel::rebuild);
}

void AnalysisGroupModel::setGroupColumn(int column, const QList<FooterEntry> &footers, const QVector<int> &shownColumns)
{
    m_column = column;
    m_footers = footers;
    m_shown = shownColumns;
    rebuild();
}

void AnalysisGroupModel::rebuild()
{
    beginResetModel();
    m_groups.clear();
    // With a column out of range the groups stay cleared, so the model is empty, and the reset
    // below still ends.
    if (m_column >= 0 && m_column < m_source.columnCount()) {
        QHash<QString, int> byValue;
        for (int r = 0; r < m_source.rowCount(); ++r) {
            const QString value = m_source.data(m_source.index(r, m_column)).toString();
            auto it = byValue.find(value);
            // Groups appear in the order their text is first met, so they follow the source's
            // sort. Texts B, A, B give group B with rows 0 and 2, then group A with row 1.
            if (it == byValue.end()) {
                it = byValue.insert(value, int(m_groups.size()));
                m_groups.push_back({value, {}, {}, {}});
            }
            m_groups[*it].viewRows << r;
            // The footers are computed on the unsorted row block and need its own numbering. If
            // view row 0 shows result row 2, viewRows gets 0 and resultRows gets 2.
            m_groups[*it].resultRows << m_source.sourceRow(r);
        }
        const QString caption = m_source.headerData(m_column, Qt::Horizontal).toString();
        for (Group &g : m_groups) {
            // One arg() call fills the three places in a single pass, so a "%1" inside a value
            // stays plain text.
            QStringList parts{Str(QStringLiteral("Analysis/GroupCaption")).arg(caption, g.value, QString::number(g.viewRows.size()))};
            parts += AnalysisFooters::texts(m_footers, m_source.rows(), m_source.resultColumns(), &g.resultRows, true);
            g.text = parts.join(QStringLiteral("    "));
        }
    }
    endResetModel();
}

QString AnalysisGroupModel::groupText(int group) const
{
    return group >= 0 && group < m_groups.size() ? m_groups[group].text : QString();
}

int AnalysisGroupModel::sourceViewRow(const QModelIndex &index) const
{
    if (!index.isValid() || index.internalId() == kGroupRow)
        return -1;
    // Undoes the shift made in index(): id 3 stands for group 2, because 0 is taken by the group
    // rows.
    const int group = int(index.internalId() - 1);
    return group < m_groups.size() && index.row() < m_groups[group].viewRows.size() ? m_groups[group].viewRows[index.row()] : -1;
}

QModelIndex AnalysisGroupModel::index(int row, int column, const QModelIndex &parent) const
{
    if (row < 0 || column < 0 || column >= columnCount())
        return {};
    if (!parent.isValid())
        return row < m_groups.size() ? createIndex(row, column, kGroupRow) : QModelIndex();
    // Only group rows have children, so a result row as parent gives no index.
    if (parent.internalId() != kGroupRow || parent.row() >= m_groups.size() || row >= m_groups[parent.row()].viewRows.size())
        return {};
    return createIndex(row, column, quintptr(parent.row()) + 1);
}

QModelIndex AnalysisGroupModel::parent(const QModelIndex &child) const
{
    if (!child.isValid() || child.internalId() == kGroupRow)
        return {};
    // The parent is in column 0, which is the one column for which rowCount() reports children.
    return createIndex(int(child.internalId() - 1), 0, kGroupRow);
}

int AnalysisGroupModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return int(m_groups.size());
    if (parent.internalId() == kGroupRow && parent.column() == 0 && parent.row() < m_groups.size())
        return int(m_groups[parent.row()].viewRows.size());
    return 0;
}

int AnalysisGroupModel::columnCount(const QModelIndex &) const
{
    return int(m_shown.size());
}

QVariant AnalysisGroupModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (index.internalId() == kGroupRow) {
        // The group's line spans the row (the view sets it first-column spanned).
        if (index.column() != 0 || index.row() >= m_groups.size())
            return {};
        if (role == Qt::DisplayRole)
            return m_groups[index.row()].text;
        if (role == Qt::FontRole) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return {};
    }
    const int group = int(index.internalId() - 1);
    if (group >= m_groups.size() || index.row() >= m_groups[group].viewRows.size())
        return {};
    // The row goes through two lookups: the place within the group gives a view row, and the
    // source then applies its own sort order to that. A column outside m_shown becomes -1, which
    // makes an invalid index and so an empty value.
    return m_source.data(m_source.index(m_groups[group].viewRows[index.row()], m_shown.value(index.column(), -1)), role);
}

QVariant AnalysisGroupModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal)
        return m_source.headerData(m_shown.value(section, -1), orientation, role);
    return m_source.headerData(section, orientation, role);
}

} // namespace tyke
