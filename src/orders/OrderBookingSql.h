// The statements of an order's payment booking: the cash-in and point vouchers
// with their links to the order, the member's spending totals and buy dates.
// Balances and stock go through the ledger's builders.
#pragma once
#include "engine/Money.h"
#include "orders/OrderMemberSql.h"

#include <QDate>
#include <QString>

namespace tyke {

struct BookingParty {
    qint64 memberId = 0;
    QString memberName;
    qint64 salesId = 0;
    QString sales;
    qint64 userId = 0;
    QString userName;
    QDate today;
    qint64 orderId = 0;
};

// The "消费收款" voucher for the cash of this save and its link (0, cash-in, order).
QString cashInVoucherSql(const BookingParty &p, qint64 cashInId, const QString &guid, Money cash, bool waits);
// The "消费奖励" point voucher and its link (point, order).
QString pointVoucherSql(const BookingParty &p, qint64 pointId, const QString &guid, double points, bool waits);
// The purchase counted once: AllPayment + payable, SaleNumber + 1, and, when the
// order has a date, the first and latest buy date and payment moved towards it.
QString firstBookingTotalsSql(qint64 memberId, Money payable, const QDate &orderDate);
// Spending moved by a change of the payable amount of a counted order.
QString spendingChangeSql(qint64 memberId, Money difference);

} // namespace tyke
