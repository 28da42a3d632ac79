/*
 * Presents the shoots of an order as an editable table without holding a copy: reads and edits go
 * through a reference to the order, which must outlive the model. Three helpers map a column to
 * the name, ID or date-time member of a shoot and return null for other columns, so data and
 * setData find a cell's kind by trying them in turn. Code that replaces the shoots from outside
 * has to call reload afterwards.
 */
#include "orders/OrderShootModel.h"

#include "orders/OrderCalc.h"

namespace tyke {

namespace {

QString *staffName(OrderShoot &sh, int column)
{
    switch (column) {
    case OrderShootModel::Operator: return &sh.operatorName;
    case OrderShootModel::Selection: return &sh.selection;
    case OrderShootModel::Designer: return &sh.designer;
    case OrderShootModel::Getter: return &sh.getter;
    case OrderShootModel::Camerist: return &sh.camerist;
    default: return nullptr;
    }
}

// Covers the same columns as staffName. setData relies on this: it uses the pointer unchecked once
// staffName has found a name, so a new staff column needs a case in both.
qint64 *staffId(OrderShoot &sh, int column)
{
    switch (column) {
    case OrderShootModel::Operator: return &sh.operatorId;
    case OrderShootModel::Selection: return &sh.selectionId;
    case OrderShootModel::Designer: return &sh.designerId;
    case OrderShootModel::Getter: return &sh.getterId;
    case OrderShootModel::Camerist: return &sh.cameristId;
    default: return nullptr;
    }
}

QDateTime *moment(OrderShoot &sh, int column)
{
    switch (column) {
    case OrderShootModel::ReserveDate: return &sh.reserveDate;
    case OrderShootModel::TakeDate: return &sh.takeDate;
    case OrderShootModel::SelectDate: return &sh.selectDate;
    case OrderShootModel::DesignDate: return &sh.designDate;
    case OrderShootModel::PublishedDate: return &sh.publishedDate;
    case OrderShootModel::GetDate: return &sh.getDate;
    default: return nullptr;
    }
}

} // namespace

// Until setCaptions is called the headers show the field names, with an empty one for the caption
// column.
OrderShootModel::OrderShootModel(OrderModel &order, QObject *parent) : QAbstractTableModel(parent), m_order(order)
{
    for (int c = 0; c < ColumnCount; ++c)
        m_captions << fieldOf(c);
}

void OrderShootModel::setCaptions(const QStringList &captions)
{
    m_captions = captions;
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

// The array must stay in the order of the Column enum. Column 0 and columns out of range give an
// empty string.
QString OrderShootModel::fieldOf(int column)
{
    static const char *fields[] = {"", "Operator", "Selection", "Designer", "Getter", "Camerist", "ReserveDate",
                                   "TakeDate", "SelectDate", "DesignDate", "PublishedDate", "GetDate", "Remark"};
    return column >= 0 && column < ColumnCount ? QLatin1String(fields[column]) : QString();
}

// Nothing changes between the two calls because the order has already been replaced; the reset
// makes attached views drop their old indexes and read the row count again.
void OrderShootModel::reload()
{
    beginResetModel();
    endResetModel();
}

int OrderShootModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_order.shoots.size()); }
int OrderShootModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant OrderShootModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_order.shoots.size())
        return {};
    auto &sh = const_cast<OrderShoot &>(m_order.shoots[index.row()]);
    const int c = index.column();
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    if (c == Caption)
        return ShootCaption(index.row(), int(m_order.shoots.size()), m_order.header.packageId != 0);
    if (QString *name = staffName(sh, c))
        return *name;
    if (QDateTime *m = moment(sh, c)) {
        // For editing, an unset date is still returned as a date-time value, so an editor chosen
        // by value type stays a date-time editor. For display the cell is simply empty.
        if (!m->isValid())
            return role == Qt::EditRole ? QVariant(QDateTime()) : QVariant();
        return role == Qt::EditRole ? QVariant(*m) : QVariant(m->toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    }
    if (c == Remark)
        return sh.remark;
    return {};
}

bool OrderShootModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || index.row() >= m_order.shoots.size())
        return false;
    OrderShoot &sh = m_order.shoots[index.row()];
    const int c = index.column();
    // The ID is settled before the name is overwritten, since the old name decides whether
    // anything changed. Entering the same name again keeps the stored ID even if the pick list no
    // longer has it; a changed name that is not listed is kept as typed with ID 0.
    if (QString *name = staffName(sh, c)) {
        const QString n = value.toString().trimmed();
        qint64 *id = staffId(sh, c);
        if (n.isEmpty()) {
            *id = 0;
        } else if (n != *name) {
            // The ID of the name in the pick list; a name not in it keeps none.
            *id = 0;
            for (const ChoiceItem &p : m_personnel)
                if (p.name == n) {
                    *id = p.id;
                    // With two entries of the same name the first one in the list gives the ID.
                    break;
                }
        }
        *name = n;
    } else if (QDateTime *m = moment(sh, c)) {
        // A value that is no date-time clears the cell. Otherwise seconds are dropped: 14:35:50
        // becomes 14:35:00.
        QDateTime t = value.toDateTime();
        if (t.isValid()) // to the minute, as stored
            t.setTime(QTime(t.time().hour(), t.time().minute()));
        *m = t;
    } else if (c == Remark) {
        sh.remark = value.toString();
    } else {
        // The caption column lands here; it is computed from the row's position and cannot be
        // edited.
        return false;
    }
    emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags OrderShootModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() != Caption)
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant OrderShootModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // A section beyond a caption list that is too short falls through to the base class, which
    // shows its number.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_captions.size())
        return m_captions[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace tyke
