// The order's computations: line amounts, the list value, this save's points and
// payments, the cost and gross profit, shoot captions.
#pragma once
#include "members/PointRules.h"
#include "orders/OrderModel.h"

#include <functional>

namespace tyke {

// The point rules as an order applies them. A rate stored as a number of zero or
// less earns no points (rather than the default the point plan shows for it).
struct OrderPointSettings {
    PointRules rules;
    bool moneyEarns = true;      // MoneyToPoint above zero
    bool creditEarns = true;     // CreditedToPoint above zero

    using OptionReader = std::function<QString(const QString &key)>;
    static OrderPointSettings read(const OptionReader &globalOption);
};

// Points of cash, stored value and credit paid in one save (four decimals).
double OrderSavePoints(Money cash, Money stored, Money credit, const OrderPointSettings &settings);

// Amount of every line: quantity x price x discount / 100, rounded to four places.
void RecalcLineAmounts(OrderModel &order);
// StandardMoney = package price + the amounts of the lines outside the package;
// NonPayment = AccountPayable - AccountPaid as shown.
void RecalcStandardMoney(OrderModel &order);
// This save's points (OrderSavePoints), AccountPaid = previously paid + cash +
// stored value + credit, NonPayment = AccountPayable - AccountPaid.
void RecalcPayments(OrderModel &order, const OrderPointSettings &settings);

// Purchase cost: the package's purchase price plus the cost of every line outside
// the package; gross profit = AccountPayable - cost.
Money OrderCost(const OrderModel &order);
Money OrderGrossProfit(const OrderModel &order);

// "第n次拍摄" for one of several shoots; a single shoot is "单次拍摄" with a
// package and "自选拍摄" without one (row is 0-based).
QString ShootCaption(int row, int count, bool withPackage);

} // namespace tyke
