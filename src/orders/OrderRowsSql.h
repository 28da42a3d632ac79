// The statements that write an order's rows: shoots, item lines, photos and the
// header (a new order's insert, or the columns of a stored one that changed).
#pragma once
#include "orders/OrderMemberSql.h"
#include "orders/OrderModel.h"
#include "engine/SqlParam.h"

#include <QStringList>
#include <functional>
#include <vector>

namespace tyke {

using GuidSource = std::function<QString()>;

// One statement with ? marks and the values of each of its runs: rows of one
// kind go to one prepared statement instead of a text each.
struct OrderWrites {
    QString sql;
    std::vector<std::vector<SqlParam>> rows;
};

// One insert per shoot, IDs from firstId on.
OrderWrites orderShootInserts(qint64 orderId, const QList<OrderShoot> &shoots, qint64 firstId, const GuidSource &guid);
// One insert per counted line (OrderLine::counts), IDs from firstId on.
OrderWrites orderLineInserts(qint64 orderId, const QList<OrderLine> &lines, qint64 firstId, const GuidSource &guid);
// One insert per photo with a file name, IDs from firstId on.
OrderWrites orderPhotoInserts(qint64 orderId, const QList<OrderPhoto> &photos, qint64 firstId, const GuidSource &guid);

// What the save adds to the header beside the editor's fields.
struct OrderHeaderValues {
    qint64 orderId = 0;
    qint64 memberId = 0;
    QString guid;
    qint64 userId = 0;           // the operator of a new order
    QString userName;
    Money paidNow;               // cash + stored value + credit of this save
    // Booked in this save (0 when nothing is booked): the header keeps what was applied.
    Money cash, account, credited;
    double points = 0;
    // Approval columns: written for a new order, and for a stored one only when its
    // state changes (an order booked for the first time).
    ApprovalValues approval;
    bool writeApproval = true;
};

// The insert of a new order. The header's copies of the member, its cost and
// StandardMoney must be set (the save does so).
OrderWrites orderHeaderInsert(const OrderHeader &h, const OrderHeaderValues &v);
// The update of a stored order: the columns that differ from the loaded header,
// AccountPaid grown by this save's payments, NonPayment and GrossProfit computed
// from the stored values, the booked amounts added. Empty never: at least the
// row is touched, so the caller can tell that it still exists.
QString orderHeaderUpdateSql(const OrderHeader &now, const OrderHeader &loaded, const OrderHeaderValues &v);

} // namespace tyke
