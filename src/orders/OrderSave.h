// Saving an order: the checks, then one transaction that writes the member panel
// (with a secondary card taken into use and the referral award), the photos, the
// order's rows and header, and the payment booking (points, the cash-in voucher,
// links, the member's totals and balances, stock). Either all of it is written or
// nothing is, and the order keeps its IDs of before, so a retry is a clean save.
#pragma once
#include "orders/OrderModel.h"
#include "orders/OrderSaveSettings.h"

#include <QString>

namespace tyke {

class Database;

// The editor field a refused save points at.
enum class OrderField { None, Name, Code, Items };

struct OrderSaveResult {
    enum class Outcome {
        Saved,    // committed; message is "数据保存成功。"
        Invalid,  // a check before the transaction; nothing was written
        Refused,  // the data does not allow it (number taken, balance short, order gone); rolled back
        Failed,   // the database failed; rolled back
    };
    Outcome outcome = Outcome::Failed;
    QString message;             // what to show the person
    OrderField focus = OrderField::None;
    qint64 memberId = 0;         // after Saved: the member and the order as stored
    qint64 orderId = 0;
    bool ok() const { return outcome == Outcome::Saved; }
};

// The checks before anything is read or written, in this order: the member's
// name, the order number, at least one item line.
OrderSaveResult ValidateOrder(const OrderModel &order, const OrderCaptions &captions);

// Whether the consumption password must be asked before saving (an existing
// member while UseSalePassword is on); the editor asks it (CheckSalePassword).
bool OrderNeedsSalePassword(const OrderModel &order, bool useSalePassword);

// Validates and saves. Line amounts, StandardMoney and the cost are computed
// again from the lines; the points are order.payment.points as shown. On Saved
// order.id and order.member.id hold the stored IDs; otherwise order is unchanged.
OrderSaveResult SaveOrder(Database &db, OrderModel &order, const OrderSaveSettings &settings);

} // namespace tyke
