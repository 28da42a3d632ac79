// The item lines of an order as a grid: code, name, spec and unit as chosen; price,
// quantity, discount and remark typed; the amount computed. A package line's price
// and quantity belong to the package and cannot be changed (its discount can).
#pragma once
#include "orders/OrderModel.h"

#include <QAbstractTableModel>
#include <QStringList>

namespace tyke {

class OrderLineModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Code, Name, Spec, Unit, Price, Number, Discount, Amount, Remark, ColumnCount };

    explicit OrderLineModel(OrderModel &order, QObject *parent = nullptr);

    void setCaptions(const QStringList &captions);
    static QString fieldOf(int column);
    void reload();
    // Appends a line (an extra item chosen in the product picker).
    void append(const OrderLine &line);
    void removeLine(int row);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    // Amounts and StandardMoney were computed again.
    void totalsChanged();

private:
    void recalc();

    OrderModel &m_order;
    QStringList m_captions;
};

} // namespace tyke
