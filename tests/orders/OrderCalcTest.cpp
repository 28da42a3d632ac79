// The order's computations: points of a save, line amounts, list value, payments,
// cost with stored purchase prices, and the checks before a save.
#include "orders/OrderCalc.h"
#include "orders/OrderSave.h"

#include <QHash>
#include <gtest/gtest.h>

using namespace tyke;

namespace {

// A text that does not parse is reported but does not stop the test, since EXPECT_TRUE carries on
// and returns the default Money.
Money m(const char *text)
{
    Money out;
    EXPECT_TRUE(Money::parse(QString::fromLatin1(text), &out)) << text;
    return out;
}

// An option missing from the hash is read as an empty string, so the cases also pin down the
// defaults. Without AccountPoint, for example, stored value does earn points.
OrderPointSettings pointSettings(const QHash<QString, QString> &options)
{
    return OrderPointSettings::read([&](const QString &k) { return options.value(k); });
}

} // namespace

// Cash and stored value are divided by MoneyToPoint and credit by CreditedToPoint, then added up.
// For cash 95 and stored 50 at a rate of 10 that is 9.5 + 5 = 14.5. A rate of zero or less
// switches its own part off and leaves the other as it was.
TEST(OrderSavePoints, FromThePaymentsOfOneSave)
{
    struct Case {
        const char *name;
        QHash<QString, QString> options;
        const char *cash, *stored, *credit;
        double points;
    } cases[] = {
        {"cash at 10 per point", {{"MoneyToPoint", "10"}}, "105", "0", "0", 10.5},
        {"stored value earns at spending", {{"MoneyToPoint", "10"}, {"AccountPoint", "0"}}, "0", "300", "0", 30},
        {"stored value earned at top-up", {{"MoneyToPoint", "10"}, {"AccountPoint", "1"}}, "0", "300", "0", 0},
        {"cash and stored value", {{"MoneyToPoint", "10"}}, "95", "50", "0", 14.5},
        {"cash only counted", {{"MoneyToPoint", "10"}, {"AccountPoint", "1"}}, "95", "50", "0", 9.5},
        {"credit at its own rate", {{"MoneyToPoint", "10"}, {"CreditedToPoint", "20"}}, "0", "0", "50", 2.5},
        {"credit earned at repayment", {{"CreditedPoint", "1"}}, "0", "0", "50", 0},
        {"quotients rounded to four places", {{"MoneyToPoint", "3"}}, "10", "0", "0", 3.3333},
        {"a rate of zero earns nothing", {{"MoneyToPoint", "0"}}, "105", "300", "0", 0},
        {"a negative rate earns nothing", {{"MoneyToPoint", "-5"}, {"CreditedToPoint", "0"}}, "105", "0", "50", 0},
        {"credit rate off leaves cash", {{"MoneyToPoint", "10"}, {"CreditedToPoint", "0"}}, "100", "0", "50", 10},
        {"unreadable rate is the default 10", {{"MoneyToPoint", "abc"}}, "105", "0", "0", 10.5},
    };
    for (const Case &c : cases) {
        const OrderPointSettings s = pointSettings(c.options);
        // The comparison is tight enough to need the rounding: an unrounded 10 / 3 would not equal
        // 3.3333.
        EXPECT_DOUBLE_EQ(OrderSavePoints(m(c.cash), m(c.stored), m(c.credit), s), c.points) << c.name;
    }
}

TEST(OrderCalc, LineAmountsStandardMoneyAndPayments)
{
    OrderModel o;
    o.header.packagePrice = m("2000");
    OrderLine half;
    half.productId = 7;
    half.name = QStringLiteral("放大照片");
    half.number = 0.5;
    half.price = m("33.33");
    half.discount = 95;
    OrderLine inPackage = half;
    // Differs from the first line in being part of the package, so that its 99.99 can be told
    // apart in the totals below.
    inPackage.isPackage = true;
    inPackage.number = 3;
    inPackage.discount = 100;
    o.lines << half << inPackage;
    RecalcLineAmounts(o);
    // 0.5 x 33.33 x 95% = 15.83175, to four places with ties to even.
    EXPECT_EQ(o.lines[0].amount, m("15.8318"));
    EXPECT_EQ(o.lines[1].amount, m("99.99"));
    // The list value is 2000 + 15.8318. The 99.99 of the package line would be charged twice if it
    // were added.
    RecalcStandardMoney(o);
    EXPECT_EQ(o.header.standardMoney, m("2015.8318")) << "package lines are inside the package price";

    o.header.accountPayable = m("1800");
    o.previouslyPaid = m("500");
    o.payment.cash = m("105");
    o.payment.stored = m("50");
    o.payment.credit = m("20");
    // Points are (105 + 50) / 10 + 20 / 10 = 17.5, with the credit rate left at its default. The
    // paid sum is 500 + 105 + 50 + 20 = 675, so credit counts as paid, and 1800 - 675 = 1125 stays
    // open.
    RecalcPayments(o, pointSettings({{"MoneyToPoint", "10"}}));
    EXPECT_DOUBLE_EQ(o.payment.points, 17.5);
    EXPECT_EQ(o.accountPaid, m("675"));
    EXPECT_EQ(o.nonPayment, m("1125"));
}

TEST(OrderCalc, CostKeepsAStoredTotalWhileTheLineIsUnchanged)
{
    OrderModel o;
    o.header.packageInPrice = m("600");
    OrderLine l;
    l.productId = 7;
    l.name = QStringLiteral("相框");
    // Stored: 3 pieces costing 100 in all; the grid shows 33.3333 a piece.
    l.stored = true;
    // A line counts as unchanged while its number and unit price equal the loaded values, and only
    // then is the stored total used.
    l.number = l.loadedNumber = 3;
    l.storedInPrice = m("100");
    // 3 x 33.3333 is 99.9999, so recomputing an untouched line would lose part of the stored 100.
    l.unitInPrice = l.loadedUnitInPrice = m("33.3333");
    o.lines << l;
    OrderLine package = l;
    package.isPackage = true;
    package.storedInPrice = m("40");
    o.lines << package;
    EXPECT_EQ(o.lines[0].inPriceTotal(), m("100"));
    // 600 for the package plus 100 for the first line. The 40 of the package line stays out.
    EXPECT_EQ(OrderCost(o), m("700")) << "package lines are costed with the package";

    // A new number drops the stored total: 4 x 33.3333 = 133.3332.
    o.lines[0].number = 4;
    EXPECT_EQ(o.lines[0].inPriceTotal(), m("133.3332"));
    o.lines[0].number = 3;
    // The number is back at its loaded value, but a changed unit price is enough on its own to
    // force the product, 3 x 30 = 90.
    o.lines[0].unitInPrice = m("30");
    EXPECT_EQ(o.lines[0].inPriceTotal(), m("90"));
    o.header.accountPayable = m("1000");
    // 1000 - (600 + 90) = 310, so the profit follows the recomputed line cost.
    EXPECT_EQ(OrderGrossProfit(o), m("310"));
}

// The first argument counts from zero, so 2 gives the third shoot. With a single shoot the caption
// has no number and the flag picks the wording.
TEST(OrderCalc, ShootCaptions)
{
    EXPECT_EQ(ShootCaption(0, 1, true), QStringLiteral("单次拍摄"));
    EXPECT_EQ(ShootCaption(0, 1, false), QStringLiteral("自选拍摄"));
    EXPECT_EQ(ShootCaption(2, 3, true), QStringLiteral("第3次拍摄"));
}

// The order starts with everything missing and is completed one field at a time. Each call must
// report the first gap that is left, with the field to focus.
TEST(ValidateOrder, ChecksInTheirOrder)
{
    const OrderCaptions captions{QStringLiteral("会员姓名"), QStringLiteral("单号"), QStringLiteral("消费明细")};
    OrderModel o;
    OrderSaveResult r = ValidateOrder(o, captions);
    EXPECT_EQ(r.outcome, OrderSaveResult::Outcome::Invalid);
    EXPECT_EQ(r.message, QStringLiteral("请录入 会员姓名 。"));
    EXPECT_EQ(r.focus, OrderField::Name);

    // Blanks around a name do not matter, but a code made up of blanks alone counts as missing.
    o.member.fields.name = QStringLiteral("  张伟 ");
    o.header.code = QStringLiteral("   ");
    r = ValidateOrder(o, captions);
    EXPECT_EQ(r.message, QStringLiteral("请录入 单号 。"));
    EXPECT_EQ(r.focus, OrderField::Code);

    o.header.code = QStringLiteral("NO1");
    OrderLine noProduct;
    noProduct.name = QStringLiteral("无商品");
    o.lines << noProduct;
    r = ValidateOrder(o, captions);
    EXPECT_EQ(r.message, QStringLiteral("请录入 消费明细 。")) << "a line without a product is not saved";
    EXPECT_EQ(r.focus, OrderField::Items);

    o.lines[0].productId = 5;
    EXPECT_TRUE(ValidateOrder(o, captions).ok());
}
