/*
 * Computes the figures of an order in memory and, in the Recalc functions, writes them back into
 * the OrderModel. These build on one another: RecalcStandardMoney sums the amounts
 * RecalcLineAmounts has set, and uses the accountPaid that RecalcPayments maintains.
 */
#include "orders/OrderCalc.h"

#include "resources/StringTable.h"

namespace tyke {

namespace {

// A rate stored as a number that is zero or less: the studio switched that kind
// of point off. Empty or unreadable text is the point plan's default instead.
bool rateSwitchedOff(const QString &text)
{
    Money m;
    return Money::parse(text.trimmed(), &m) && !(m > Money());
}

} // namespace

OrderPointSettings OrderPointSettings::read(const OptionReader &globalOption)
{
    OrderPointSettings s;
    s.rules = PointRules::read(globalOption);
    // Without an option reader both kinds keep earning.
    if (globalOption) {
        s.moneyEarns = !rateSwitchedOff(globalOption(QStringLiteral("MoneyToPoint")));
        s.creditEarns = !rateSwitchedOff(globalOption(QStringLiteral("CreditedToPoint")));
    }
    return s;
}

double OrderSavePoints(Money cash, Money stored, Money credit, const OrderPointSettings &settings)
{
    // A kind switched off goes in as zero; cash and stored value share one switch.
    return OrderPoints(settings.moneyEarns ? cash : Money(), settings.moneyEarns ? stored : Money(),
                       settings.creditEarns ? credit : Money(), settings.rules);
}

void RecalcLineAmounts(OrderModel &order)
{
    // Price 200, quantity 2 and discount 90 give the factor 1.8 and the amount 360.
    for (OrderLine &line : order.lines)
        line.amount = line.price.times(line.number * line.discount / 100.0);
}

void RecalcStandardMoney(OrderModel &order)
{
    Money extras;
    // Package lines are skipped because packagePrice already covers them.
    for (const OrderLine &line : order.lines)
        if (!line.isPackage)
            extras += line.amount;
    order.header.standardMoney = order.header.packagePrice + extras;
    order.nonPayment = order.header.accountPayable - order.accountPaid;
}

void RecalcPayments(OrderModel &order, const OrderPointSettings &settings)
{
    const OrderPayment &p = order.payment;
    order.payment.points = OrderSavePoints(p.cash, p.stored, p.credit, settings);
    // Rebuilt from previouslyPaid, not added to, so repeated calls do not count a payment twice.
    order.accountPaid = order.previouslyPaid + p.cash + p.stored + p.credit;
    order.nonPayment = order.header.accountPayable - order.accountPaid;
}

Money OrderCost(const OrderModel &order)
{
    Money cost = order.header.packageInPrice;
    for (const OrderLine &line : order.lines)
        if (line.counts() && !line.isPackage)
            cost += line.inPriceTotal();
    return cost;
}

Money OrderGrossProfit(const OrderModel &order)
{
    return order.header.accountPayable - OrderCost(order);
}

QString ShootCaption(int row, int count, bool withPackage)
{
    if (count == 1)
        return Str(withPackage ? QStringLiteral("Sale/SingleShoot") : QStringLiteral("Sale/FreeShoot"));
    return Str(QStringLiteral("Sale/NthShoot")).arg(row + 1);
}

} // namespace tyke
