/*
 * Turns the flat master list into a two-level tree: top-level indexes are answered by the list
 * itself, and the lines below come from a cache held per master row. Expanding a row leads through
 * canFetchMore to fetchMore, which runs the detail statement at once or on the list's reader; both
 * ways end in acceptDetails, which fills the cache and announces the new lines. Changes in the
 * list are passed on as changes of this model, and a reset empties the cache because it is keyed
 * by row number.
 */
#include "framework/GridNestedModel.h"

#include "engine/Connection.h"
#include "framework/GridListModel.h"
#include "framework/GridStatements.h"
#include "resources/StringTable.h"

#include <QBrush>
#include <QFont>
#include <QPalette>
#include <QApplication>

namespace tyke {

namespace {
QString n(const char *key) { return Str(QStringLiteral("GridNested/") + QLatin1String(key)); }
} // namespace

GridNestedModel::GridNestedModel(GridListModel &master, Connection &connection, QObject *parent)
    : QAbstractItemModel(parent), m_master(master), m_conn(connection)
{
    // Master rows move under a reset (reload, sort, filter): details are read again on expansion.
    connect(&m_master, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    // The caches are emptied before endResetModel, so a view asking again finds no details of the
    // old rows. Emptying m_pending also makes a result still on its way miss its entry and be
    // dropped.
    connect(&m_master, &QAbstractItemModel::modelReset, this, [this] {
        m_children.clear();
        m_pending.clear();
        endResetModel();
    });
    connect(&m_master, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this](const QModelIndex &, int first, int last) { beginInsertRows({}, first, last); });
    connect(&m_master, &QAbstractItemModel::rowsInserted, this, [this] { endInsertRows(); });
    // Loaded and pending details go with their rows; a read that finishes later finds no pending
    // id and is ignored.
    connect(&m_master, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this](const QModelIndex &, int first, int last) {
        beginRemoveRows({}, first, last);
        for (int r = first; r <= last; ++r) {
            m_children.remove(r);
            m_pending.remove(r);
        }
    });
    connect(&m_master, &QAbstractItemModel::rowsRemoved, this, [this] { endRemoveRows(); });
    // The corners are built anew as top-level indexes here, since an index is only valid in the
    // model that created it.
    connect(&m_master, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &a, const QModelIndex &b, const QList<int> &roles) {
                emit dataChanged(index(a.row(), a.column()), index(b.row(), b.column()), roles);
            });
    connect(&m_master, &QAbstractItemModel::headerDataChanged, this, &QAbstractItemModel::headerDataChanged);
}

// A full reset is needed because the detail table decides whether rows can be expanded at all:
// with an empty name hasChildren is false for each of them.
void GridNestedModel::setTables(const QString &master, const QString &detail)
{
    beginResetModel();
    m_masterTable = master;
    m_detail = detail;
    m_children.clear();
    m_pending.clear();
    endResetModel();
}

// Only the placing of detail values over the columns changes, not the number of lines, so
// repainting the loaded details is enough and nothing is read again.
void GridNestedModel::setShownColumns(const QVector<int> &masterColumns)
{
    if (m_shown == masterColumns)
        return;
    m_shown = masterColumns;
    if (!m_children.isEmpty() && columnCount() > 0)
        for (auto it = m_children.cbegin(); it != m_children.cend(); ++it) {
            const QModelIndex p = index(it.key(), 0);
            emit dataChanged(index(0, 0, p), index(rowCount(p) - 1, columnCount() - 1, p));
        }
}

// For master table A, detail table B and id 7 the added condition is " AND (A.ID = 7) " and the
// order is B.ID, which keeps the detail rows in a stable order.
QString GridNestedModel::detailStatement(qint64 masterId) const
{
    // The master row passed the list's own condition already; only its id ties the details.
    return GridStatements::nestedStatement(m_masterTable, m_detail,
                                           QStringLiteral(" AND (") + m_masterTable + QStringLiteral(".ID = ")
                                               + QString::number(masterId) + QStringLiteral(") "))
        + QStringLiteral(" ORDER BY ") + m_detail + QStringLiteral(".ID");
}

int GridNestedModel::masterRowOf(const QModelIndex &idx) const
{
    if (!idx.isValid())
        return -1;
    // A detail index carries its master row plus one: internal id 4 belongs to master row 3.
    return idx.internalId() == 0 ? idx.row() : int(idx.internalId()) - 1;
}

// Zero means the details were read and gave no rows, which includes a failed read; -1 means there
// is no result yet.
int GridNestedModel::detailCount(int masterRow) const
{
    const auto it = m_children.constFind(masterRow);
    return it == m_children.cend() ? -1 : it->rows.rowCount();
}

QVariant GridNestedModel::detailValue(int masterRow, int detailRow, const QString &field) const
{
    const auto it = m_children.constFind(masterRow);
    if (it == m_children.cend() || detailRow < 0 || detailRow >= it->rows.rowCount())
        return {};
    return it->rows.value(detailRow, field);
}

const GridColumns &GridNestedModel::detailColumns(int masterRow) const
{
    static const GridColumns none;
    const auto it = m_children.constFind(masterRow);
    return it == m_children.cend() ? none : it->columns;
}

int GridNestedModel::detailColumnAt(int masterColumn) const
{
    if (m_shown.isEmpty())
        return masterColumn;
    // With shown columns 0, 2 and 5, master column 2 holds detail column 1, while the hidden
    // column 1 gives -1 and stays blank.
    return int(m_shown.indexOf(masterColumn));
}

QModelIndex GridNestedModel::index(int row, int column, const QModelIndex &parent) const
{
    if (row < 0 || column < 0 || column >= columnCount())
        return {};
    if (!parent.isValid())
        return row < m_master.rowCount() ? createIndex(row, column, quintptr(0)) : QModelIndex();
    if (!isMaster(parent) || row >= rowCount(parent))
        return {};
    // The plus one keeps details of master row 0 apart from master rows themselves, whose internal
    // id is 0. Since isMaster is tested first, a detail line can't have children.
    return createIndex(row, column, quintptr(parent.row()) + 1);
}

QModelIndex GridNestedModel::parent(const QModelIndex &child) const
{
    if (!child.isValid() || child.internalId() == 0)
        return {};
    // The parent is given in column 0, the only column under which rowCount reports children.
    return createIndex(int(child.internalId()) - 1, 0, quintptr(0));
}

// Three detail rows give 4 lines and an empty result gives 2; before the read there are 0,
// although hasChildren may already be true.
int GridNestedModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return m_master.rowCount();
    if (!isMaster(parent) || parent.column() != 0)
        return 0;
    const auto it = m_children.constFind(parent.row());
    if (it == m_children.cend())
        return 0;
    // A caption line, then the rows; one line of its own when there are none.
    return 1 + std::max(1, it->rows.rowCount());
}

int GridNestedModel::columnCount(const QModelIndex &) const
{
    return m_master.columnCount();
}

// Answers true before anything is read, so that a view offers to expand the row and so comes to
// call fetchMore.
bool GridNestedModel::hasChildren(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return m_master.rowCount() > 0;
    return isMaster(parent) && parent.column() == 0 && !m_detail.isEmpty();
}

// A row is read once: a loaded or pending entry blocks another request. A failed read is stored as
// loaded too, so it isn't repeated until the details are forgotten.
bool GridNestedModel::canFetchMore(const QModelIndex &parent) const
{
    return isMaster(parent) && parent.column() == 0 && !m_detail.isEmpty() && !m_children.contains(parent.row())
        && !m_pending.contains(parent.row());
}

void GridNestedModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    const int row = parent.row();
    // The row is on screen, so its key is held even while the list still counts.
    qint64 id = m_master.keyAt(row);
    // Without a key there is nothing to tie the details to, so this waits for the row and asks
    // once more.
    if (id < 0) {
        m_master.waitForRows(row, row);
        id = m_master.keyAt(row);
    }
    const QString sql = detailStatement(id);
    BackgroundReader &reads = m_master.reader();
    if (!reads.runsOffThread()) {
        // In memory there is no second connection: the read would hold this thread anyway.
        ResultSet rows;
        const bool ok = m_conn.select(sql, rows);
        acceptDetails(row, ok, std::move(rows), ok ? QString() : m_conn.lastError().message);
        return;
    }
    // Entered before posting, so a repeated call for the same row is turned away and the arriving
    // result can be matched by its id.
    m_pending.insert(row, id);
    struct Read {
        bool ok = false;
        ResultSet rows;
        QString error;
    };
    // Joins the list's current reads: a reload, sort or filter drops it with them.
    reads.post(
        [sql](Connection &c, const ReadControl &) {
            // This part runs with the reader's own connection and uses only the captured
            // statement; the model's members are left to the second function.
            Read r;
            r.ok = c.select(sql, r.rows);
            if (!r.ok)
                r.error = c.lastError().message;
            return r;
        },
        [this, row, id](Read r) {
            // The row may have gone, or another master taken its place, meanwhile.
            if (m_pending.value(row, -1) != id)
                return;
            m_pending.remove(row);
            acceptDetails(row, r.ok, std::move(r.rows), r.error);
        });
}

void GridNestedModel::acceptDetails(int row, bool ok, ResultSet &&rows, const QString &error)
{
    if (row < 0 || row >= m_master.rowCount() || m_children.contains(row))
        return;
    Details d;
    d.rows = std::move(rows);
    if (!ok) {
        d.error = error;
        m_lastError = error;
        // A failed read is kept as an empty result with its error, so the row still gets a line in
        // which data() shows the message.
        d.rows = ResultSet();
    }
    const QStringList result = d.rows.columns();
    // With no callback, or one that returns no columns, the result columns are shown under their
    // own names.
    d.columns = m_detailColumns ? m_detailColumns(result) : GridColumns();
    if (d.columns.isEmpty())
        for (const QString &c : result) {
            GridColumn col;
            col.field = c;
            col.caption = c;
            d.columns.push_back(col);
        }
    // Hidden columns are dropped here, so a position in d.columns is directly the position
    // detailColumnAt works out.
    GridColumns shown;
    for (const GridColumn &c : std::as_const(d.columns))
        if (c.visible)
            shown.push_back(c);
    d.columns = shown;
    for (const GridColumn &c : std::as_const(d.columns))
        d.columnIndex << d.rows.columnIndex(c.field);
    // Counted before d is moved away, and by the same formula as rowCount, because the announced
    // lines must match what rowCount returns after the insert.
    const int lines = 1 + std::max(1, d.rows.rowCount());
    beginInsertRows(index(row, 0), 0, lines - 1);
    m_children.insert(row, std::move(d));
    endInsertRows();
}

QVariant GridNestedModel::data(const QModelIndex &idx, int role) const
{
    if (!idx.isValid())
        return {};
    if (isMaster(idx))
        return m_master.data(m_master.index(idx.row(), idx.column()), role);
    const auto it = m_children.constFind(int(idx.internalId()) - 1);
    if (it == m_children.cend())
        return {};
    const Details &d = *it;
    const int line = idx.row();
    const int dc = detailColumnAt(idx.column());
    if (line == 0) {
        // The caption line reads like a small header over the detail rows.
        if (role == Qt::DisplayRole && dc >= 0 && dc < d.columns.size())
            return d.columns[dc].caption;
        if (role == Qt::FontRole) {
            QFont f = QApplication::font();
            f.setBold(true);
            return f;
        }
        if (role == Qt::BackgroundRole)
            return QApplication::palette().brush(QPalette::Button);
        return {};
    }
    // The single line under the caption carries the notice or the error, in the first detail
    // column only.
    if (d.rows.rowCount() == 0) {
        if (role == Qt::DisplayRole && dc == 0)
            return d.error.isEmpty() ? n("NoRows") : n("LoadFailed").arg(d.error);
        if (role == Qt::ForegroundRole)
            return QApplication::palette().brush(QPalette::PlaceholderText);
        return {};
    }
    if (dc < 0 || dc >= d.columns.size())
        return {};
    const int rc = d.columnIndex[dc];
    if (rc < 0)
        return {};
    const QVariant v = d.rows.value(line - 1, rc);
    switch (role) {
    case Qt::DisplayRole:
        return GridListModel::displayText(v, d.columns[dc].kind);
    case Qt::EditRole:
        return v;
    case Qt::TextAlignmentRole: {
        const ColumnKind k = d.columns[dc].kind;
        const bool number = k == ColumnKind::Money || k == ColumnKind::Double || k == ColumnKind::Integer;
        return QVariant::fromValue(Qt::Alignment(Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft)));
    }
    default:
        return {};
    }
}

QVariant GridNestedModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    return m_master.headerData(section, orientation, role);
}

Qt::ItemFlags GridNestedModel::flags(const QModelIndex &idx) const
{
    if (!idx.isValid())
        return Qt::NoItemFlags;
    if (isMaster(idx))
        return m_master.flags(m_master.index(idx.row(), idx.column()));
    // Detail lines are read-only and leave the master selection alone.
    return Qt::ItemIsEnabled;
}

// The details aren't sorted themselves; the list reorders its rows, and its signals bring this
// model up to date.
void GridNestedModel::sort(int column, Qt::SortOrder order)
{
    m_master.sort(column, order);
}

} // namespace tyke
