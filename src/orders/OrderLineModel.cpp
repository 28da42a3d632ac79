/*
 * Presents an order's lines as an editable table and keeps the order's amounts in step with the
 * edits. It holds no lines of its own but works by reference on the OrderModel it was given, which
 * must outlive it. append, removeLine and setData change the lines and then run recalc, which
 * computes the money again and notifies views and listeners. Code that changes the lines directly
 * has to call reload, which resets the views but computes nothing.
 */
#include "orders/OrderLineModel.h"

#include "orders/OrderCalc.h"

#include <QColor>

namespace tyke {

OrderLineModel::OrderLineModel(OrderModel &order, QObject *parent) : QAbstractTableModel(parent), m_order(order)
{
    // Field names serve as headings until setCaptions replaces them.
    for (int c = 0; c < ColumnCount; ++c)
        m_captions << fieldOf(c);
}

void OrderLineModel::setCaptions(const QStringList &captions)
{
    m_captions = captions;
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

QString OrderLineModel::fieldOf(int column)
{
    // Must stay in the order of the Column enum, which indexes it.
    static const char *fields[] = {"Code", "Name", "Spec", "Unit", "Price", "Number", "Discount", "Amount", "Remark"};
    return column >= 0 && column < ColumnCount ? QLatin1String(fields[column]) : QString();
}

void OrderLineModel::reload()
{
    beginResetModel();
    endResetModel();
}

void OrderLineModel::append(const OrderLine &line)
{
    // The new row's index is the count before the insertion. recalc has to wait for endInsertRows,
    // as it signals a change over all rows, the new one included.
    const int row = int(m_order.lines.size());
    beginInsertRows({}, row, row);
    m_order.lines << line;
    endInsertRows();
    recalc();
}

void OrderLineModel::removeLine(int row)
{
    if (row < 0 || row >= m_order.lines.size())
        return;
    beginRemoveRows({}, row, row);
    m_order.lines.removeAt(row);
    endRemoveRows();
    recalc();
}

// The table is flat, so a valid parent has no children.
int OrderLineModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_order.lines.size()); }
int OrderLineModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant OrderLineModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_order.lines.size())
        return {};
    const OrderLine &l = m_order.lines[index.row()];
    const int c = index.column();
    if (role == Qt::TextAlignmentRole)
        return c >= Price && c <= Amount ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
    if (role == Qt::ForegroundRole && l.isPackage && (c == Price || c == Number || c == Amount))
        return QVariant::fromValue(QColor(0x60, 0x60, 0x60));
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    // Editors get the unrounded number, so opening a cell that shows 33.33 does not cut a discount
    // of 33.333.
    const bool edit = role == Qt::EditRole;
    switch (c) {
    case Code: return l.code;
    case Name: return l.name;
    case Spec: return l.spec;
    case Unit: return l.unit;
    case Price: return edit ? QVariant(l.price.toDouble()) : QVariant(l.price.toText(2));
    case Number: return edit ? QVariant(l.number) : QVariant(QString::number(l.number, 'f', 2));
    case Discount: return edit ? QVariant(l.discount) : QVariant(QString::number(l.discount, 'f', 2));
    case Amount: return l.amount.toText(2);
    case Remark: return l.remark;
    default: return {};
    }
}

// Text that is no number returns false before the line is touched, so the old value stays. An
// emptied cell counts as price 0, quantity 0 or discount 100.
bool OrderLineModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || index.row() >= m_order.lines.size()
        || !(flags(index) & Qt::ItemIsEditable))
        return false;
    OrderLine &l = m_order.lines[index.row()];
    const QString text = value.toString().trimmed();
    bool ok = true;
    switch (index.column()) {
    case Price: {
        Money m;
        if (text.isEmpty())
            m = Money();
        else if (!Money::parse(text, &m))
            return false;
        l.price = m;
        break;
    }
    case Number: {
        const double n = text.isEmpty() ? 0.0 : text.toDouble(&ok);
        if (!ok)
            return false;
        l.number = n;
        break;
    }
    case Discount: {
        const double d = text.isEmpty() ? 100.0 : text.toDouble(&ok);
        if (!ok)
            return false;
        l.discount = d;
        break;
    }
    case Remark:
        l.remark = value.toString();
        break;
    default:
        return false;
    }
    emit dataChanged(index, index);
    // A remark has no bearing on money.
    if (index.column() != Remark)
        recalc();
    return true;
}

Qt::ItemFlags OrderLineModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() >= m_order.lines.size())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const int c = index.column();
    const bool package = m_order.lines[index.row()].isPackage;
    // The package price holds its lines: their price and quantity are the package's.
    if (c == Discount || c == Remark || (!package && (c == Price || c == Number)))
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant OrderLineModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_captions.size())
        return m_captions[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}

// Line amounts come first because the list value sums them. With no lines left there is no range
// to signal, but totalsChanged still goes out so that the totals drop.
void OrderLineModel::recalc()
{
    RecalcLineAmounts(m_order);
    RecalcStandardMoney(m_order);
    if (!m_order.lines.isEmpty())
        emit dataChanged(index(0, Amount), index(int(m_order.lines.size()) - 1, Amount));
    emit totalsChanged();
}

} // namespace tyke
