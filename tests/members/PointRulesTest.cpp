// Point rules as stored in options, and the points an order's payments earn.
#include "members/PointRules.h"

#include <QHash>
#include <gtest/gtest.h>

using namespace tyke;

namespace {

// A literal that does not parse adds a failure naming the text, but the test runs on with whatever
// parse left in m, so a typo can show up as further mismatches.
Money money(const char *text)
{
    Money m;
    EXPECT_TRUE(Money::parse(QString::fromLatin1(text), &m)) << text;
    return m;
}

// Plays the option store for PointRules::read, which asks for its values key by key. A key missing
// from the hash yields a null QString, so that is how an option nobody stored looks to the reader.
PointRules rulesFrom(const QHash<QString, QString> &stored)
{
    return PointRules::read([&](const QString &key) { return stored.value(key); });
}

struct FormulaCase {
    const char *name;
    const char *cash, *stored, *credit;
    int accountPoint, creditedPoint;
    const char *moneyToPoint, *creditedToPoint;
    double expected;
};

class OrderPointsTest : public ::testing::TestWithParam<FormulaCase> {};

} // namespace

// Cash and stored value are each divided by moneyToPoint, credit by creditedToPoint, and the
// quotients are added. An accountPoint of 1 drops the stored-value part and a creditedPoint of 1
// drops the credit part: 95 and 50 at rate 10 give 9.5 + 5 = 14.5, or 9.5 with accountPoint 1.
TEST_P(OrderPointsTest, Formula)
{
    const FormulaCase &c = GetParam();
    PointRules r;
    r.accountPoint = c.accountPoint;
    r.creditedPoint = c.creditedPoint;
    r.moneyToPoint = money(c.moneyToPoint);
    r.creditedToPoint = money(c.creditedToPoint);
    EXPECT_DOUBLE_EQ(OrderPoints(money(c.cash), money(c.stored), money(c.credit), r), c.expected);
}

// The credit row needs two different rates to prove anything: 30 / 5 = 6, where the money rate
// would give 3. The lambda turns the row's name into the test's name, so names must be unique and
// free of blanks.
INSTANTIATE_TEST_SUITE_P(
    PointRules, OrderPointsTest,
    ::testing::Values(
        FormulaCase{"CashAndStoredValue", "95", "50", "0", 0, 0, "10", "10", 14.5},
        FormulaCase{"StoredValueLeftOut", "95", "50", "0", 1, 0, "10", "10", 9.5},
        FormulaCase{"CreditAtItsOwnRate", "0", "0", "30", 0, 0, "10", "5", 6},
        FormulaCase{"CreditLeftOut", "20", "0", "30", 0, 1, "10", "5", 2},
        // Each quotient is rounded before adding: 0.3333 + 0.3333, not 0.6667.
        FormulaCase{"RoundedPerQuotient", "1", "1", "0", 0, 0, "3", "10", 0.6666},
        FormulaCase{"RefundTakesPoints", "-95", "0", "0", 0, 0, "10", "10", -9.5}),
    [](const auto &row) { return std::string(row.param.name); });

// A number keeps its default whatever its switch says: recommendPoint is 10 although useRecommend
// is off.
TEST(PointRules, EmptyOptionsReadAsTheDefaults)
{
    const PointRules r = rulesFrom({});
    EXPECT_TRUE(r.usePoint);
    EXPECT_EQ(r.moneyToPoint, money("10"));
    EXPECT_FALSE(r.useRecommend);
    EXPECT_EQ(r.recommendPoint, 10);
    EXPECT_FALSE(r.usePointStart);
    EXPECT_EQ(r.pointStart, Money());
    EXPECT_EQ(r.accountPoint, 0);
    EXPECT_FALSE(r.useCreditedPoint);
    EXPECT_EQ(r.creditedToPoint, money("10"));
    EXPECT_EQ(r.creditedPoint, 0);
}

// Each stored value differs from its default, so a reader that misses a key fails here.
TEST(PointRules, StoredValuesAreRead)
{
    const PointRules r = rulesFrom({{QStringLiteral("UsePoint"), QStringLiteral("False")},
                                    {QStringLiteral("MoneyToPoint"), QStringLiteral("2.5")},
                                    {QStringLiteral("UseRecommend"), QStringLiteral("True")},
                                    {QStringLiteral("RecommendPoint"), QStringLiteral("30")},
                                    {QStringLiteral("UsePointStart"), QStringLiteral("True")},
                                    {QStringLiteral("PointStart"), QStringLiteral("1000")},
                                    {QStringLiteral("AccountPoint"), QStringLiteral("1")},
                                    {QStringLiteral("UseCreditedPoint"), QStringLiteral("True")},
                                    {QStringLiteral("CreditedToPoint"), QStringLiteral("20")},
                                    {QStringLiteral("CreditedPoint"), QStringLiteral("1")}});
    EXPECT_FALSE(r.usePoint);
    EXPECT_EQ(r.moneyToPoint, money("2.5"));
    EXPECT_TRUE(r.useRecommend);
    EXPECT_EQ(r.recommendPoint, 30);
    EXPECT_TRUE(r.usePointStart);
    EXPECT_EQ(r.pointStart, money("1000"));
    EXPECT_EQ(r.accountPoint, 1);
    EXPECT_TRUE(r.useCreditedPoint);
    EXPECT_EQ(r.creditedToPoint, money("20"));
    EXPECT_EQ(r.creditedPoint, 1);
}

TEST(PointRules, UnusableStoredRatesReadAsTheDefaultAndNeverDivideByZero)
{
    // Zero, a negative, a word and a number with a thousands separator fall back to 10, so the
    // total is 95 / 10 + 30 / 10 = 12.5. "1,000" is read neither as 1 nor as 1000.
    for (const char *bad : {"0", "-5", "abc", "1,000"}) {
        const PointRules r = rulesFrom({{QStringLiteral("MoneyToPoint"), QString::fromLatin1(bad)},
                                        {QStringLiteral("CreditedToPoint"), QString::fromLatin1(bad)}});
        EXPECT_EQ(r.moneyToPoint, money("10")) << bad;
        EXPECT_EQ(r.creditedToPoint, money("10")) << bad;
        EXPECT_DOUBLE_EQ(OrderPoints(money("95"), Money(), money("30"), r), 12.5) << bad;
    }
    // These rules do not come through read(), so its fallback cannot help. OrderPoints has to
    // replace a zero rate by itself and arrives at the same 9.5 + 3 = 12.5.
    PointRules zero;
    zero.moneyToPoint = Money();
    zero.creditedToPoint = Money();
    EXPECT_DOUBLE_EQ(OrderPoints(money("95"), Money(), money("30"), zero), 12.5);
}

TEST(PointRules, TypedValues)
{
    // Typed rates are stricter than stored ones: an empty field means 10 and outer blanks are
    // dropped, but zero, negatives and words are refused instead of turning into the default.
    struct Case {
        const char *typed;
        bool accepted;
        const char *value;
    } rates[] = {{"", true, "10"}, {" 12.5 ", true, "12.5"}, {"0", false, ""}, {"-1", false, ""}, {"abc", false, ""}};
    for (const Case &c : rates) {
        Money m;
        ASSERT_EQ(parsePointRate(QString::fromLatin1(c.typed), &m), c.accepted) << c.typed;
        if (c.accepted) {
            EXPECT_EQ(m, money(c.value)) << c.typed;
        }
    }
    qint64 points = 0;
    EXPECT_TRUE(parseRecommendPoint(QString(), &points));
    EXPECT_EQ(points, 10);
    EXPECT_FALSE(parseRecommendPoint(QStringLiteral("2.5"), &points));
    Money start;
    EXPECT_TRUE(parsePointStart(QString(), &start));
    EXPECT_EQ(start, Money());
    EXPECT_FALSE(parsePointStart(QStringLiteral("-1"), &start));
}

// With the credit line hidden, UseCreditedPoint is written as False even though r has it on, and
// the two credit values are left out, so whatever the store holds for them stays. With true, ten
// keys come out, the credit rate of 20 among them.
TEST(PointRules, WrittenKeysLeaveAHiddenCreditLineAlone)
{
    PointRules r;
    r.useCreditedPoint = true;
    r.creditedToPoint = money("20");
    QHash<QString, QString> written;
    for (const auto &kv : r.optionTexts(false))
        written.insert(kv.first, kv.second);
    EXPECT_EQ(written.size(), 8);
    EXPECT_EQ(written.value(QStringLiteral("UseCreditedPoint")), QStringLiteral("False"));
    EXPECT_FALSE(written.contains(QStringLiteral("CreditedToPoint")));
    EXPECT_FALSE(written.contains(QStringLiteral("CreditedPoint")));

    written.clear();
    for (const auto &kv : r.optionTexts(true))
        written.insert(kv.first, kv.second);
    EXPECT_EQ(written.size(), 10);
    EXPECT_EQ(written.value(QStringLiteral("UseCreditedPoint")), QStringLiteral("True"));
    EXPECT_EQ(written.value(QStringLiteral("CreditedToPoint")), QStringLiteral("20"));
    EXPECT_EQ(written.value(QStringLiteral("MoneyToPoint")), QStringLiteral("10"));
    // Read back, the written texts give the same rules.
    const PointRules again = rulesFrom(written);
    EXPECT_EQ(again.creditedToPoint, r.creditedToPoint);
    EXPECT_EQ(again.moneyToPoint, r.moneyToPoint);
}
