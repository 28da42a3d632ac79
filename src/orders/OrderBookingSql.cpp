/*
 * Builds the SQL text that books an order's payment and runs none of it. Each function fills a
 * statement pattern from the string table with literals made by the helpers and ends every
 * statement with " GO ", so that the results can be joined into one batch. The voucher functions
 * add the link to the order under the same voucher ID, which the caller therefore has to pick
 * beforehand.
 */
#include "orders/OrderBookingSql.h"

#include "orders/OrderSqlText.h"
#include "resources/StringTable.h"

namespace tyke {

namespace {
QString s(const char *key) { return Str(QStringLiteral("Sale/") + QLatin1String(key)); }
} // namespace

// The values are matched to the pattern by position, and the two patterns differ: a submitted
// voucher takes 16 values, an approved one 18. A column added to a pattern needs its value at the
// same place here.
QString cashInVoucherSql(const BookingParty &p, qint64 cashInId, const QString &guid, Money cash, bool waits)
{
    using namespace ordersql;
    const QString today = date(p.today);
    QString out;
    if (waits)
        out = s("CashInSubmitted").arg(values({QStringLiteral("0"), id(p.salesId), id(p.userId), QStringLiteral("0"),
                                               id(p.memberId), text(guid), id(cashInId), text(p.memberName),
                                               text(p.sales), text(p.userName), money(cash), text(s("CashInType")),
                                               today, text(p.sales), text(s("Submitted")), today}));
    else
        out = s("CashInApproved").arg(values({QStringLiteral("0"), id(p.salesId), id(p.userId), id(p.salesId),
                                              QStringLiteral("-1"), id(p.memberId), text(guid), id(cashInId),
                                              text(p.memberName), text(p.sales), text(p.userName), money(cash),
                                              text(s("CashInType")), today, text(p.sales), text(s("Approved")), today,
                                              today}));
    return out + QStringLiteral(" GO ") + s("CashInLink").arg(id(cashInId), id(p.orderId)) + QStringLiteral(" GO ");
}

// Works as cashInVoucherSql does, but in an order of its own: 16 values when submitted, 19 when
// approved.
QString pointVoucherSql(const BookingParty &p, qint64 pointId, const QString &guid, double points, bool waits)
{
    using namespace ordersql;
    const QString today = date(p.today);
    QString out;
    if (waits)
        out = s("PointSubmitted").arg(values({QStringLiteral("0"), QStringLiteral("0"), id(p.memberId), id(p.salesId),
                                              id(p.userId), text(guid), id(pointId), text(s("PointName")),
                                              text(p.memberName), today, number(points), text(s("PointType")),
                                              text(p.sales), text(p.userName), text(s("Submitted")), today}));
    else
        out = s("PointApproved").arg(values({QStringLiteral("0"), id(p.salesId), QStringLiteral("-1"), id(p.memberId),
                                             id(p.salesId), id(p.userId), text(guid), id(pointId), text(s("PointName")),
                                             text(p.memberName), today, number(points), text(s("PointType")),
                                             text(p.sales), text(p.userName), text(p.sales), text(s("Approved")), today,
                                             today}));
    return out + QStringLiteral(" GO ") + s("PointLink").arg(id(pointId), id(p.orderId)) + QStringLiteral(" GO ");
}

// Nothing here tells whether the order was counted before, so the caller has to decide that.
QString firstBookingTotalsSql(qint64 memberId, Money payable, const QDate &orderDate)
{
    using namespace ordersql;
    QString out = s("FirstBookingTotals").arg(money(payable), id(memberId)) + QStringLiteral(" GO ");
    // Without a valid order date the totals are still booked and only the buy dates stay as they
    // are.
    if (orderDate.isValid())
        out += s("BuyDates").arg(dateLiteral(orderDate), money(payable), id(memberId)) + QStringLiteral(" GO ");
    return out;
}

QString spendingChangeSql(qint64 memberId, Money difference)
{
    // Sign and magnitude are handed over apart: a difference of -30 goes in as negative and 30.
    return s("SpendingChange").arg(ledger::signedTerm(difference.isNegative(), difference.abs()), ordersql::id(memberId))
        + QStringLiteral(" GO ");
}

} // namespace tyke
