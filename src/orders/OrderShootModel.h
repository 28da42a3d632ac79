// The shoot schedule of an order as a grid: the row caption, five staff columns
// (names from the staff pick list, their IDs kept with them), six date-times and a
// remark. Edits go straight into the order.
#pragma once
#include "orders/OrderModel.h"
#include "rights/ChoiceItem.h"

#include <QAbstractTableModel>
#include <QStringList>

namespace tyke {

class OrderShootModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Caption, Operator, Selection, Designer, Getter, Camerist,
                  ReserveDate, TakeDate, SelectDate, DesignDate, PublishedDate, GetDate, Remark, ColumnCount };

    explicit OrderShootModel(OrderModel &order, QObject *parent = nullptr);

    // Column captions (the data column names of U_SaleD for the fields; "拍摄" first).
    void setCaptions(const QStringList &captions);
    static QString fieldOf(int column);
    // The staff pick list (an empty entry first); a name outside it keeps the ID it had.
    void setPersonnel(const QList<ChoiceItem> &personnel) { m_personnel = personnel; }
    const QList<ChoiceItem> &personnel() const { return m_personnel; }
    static bool isStaff(int column) { return column >= Operator && column <= Camerist; }
    static bool isDate(int column) { return column >= ReserveDate && column <= GetDate; }

    // The order's shoots were replaced.
    void reload();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    OrderModel &m_order;
    QStringList m_captions;
    QList<ChoiceItem> m_personnel;
};

} // namespace tyke
