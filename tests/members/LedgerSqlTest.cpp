// Ledger statement builders, run on a real database: what the text does to the totals.
#include "members/LedgerOperations.h"
#include "members/LedgerSql.h"
#include "members/LedgerText.h"
#include "foundation/TOptionStore.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace tyke;
using tyke::test::TestDatabase;

namespace {

// A literal that fails to parse is reported with its text, but the test runs on with whatever the
// failed parse left in out.
Money m(const char *text)
{
    Money out;
    EXPECT_TRUE(Money::parse(QString::fromLatin1(text), &out)) << text;
    return out;
}

// One member (ID 1) with the given start values ("NULL" allowed).
void addMember(TestDatabase &t, qint64 id, const QString &account, const QString &credit, const QString &point)
{
    // The three values go in as unquoted SQL text, which is how the word NULL becomes a real null.
    // The id fills %1 first, and the three-argument call then fills %2 to %4 in one pass.
    t.exec(QStringLiteral("INSERT INTO U_Member (ID, Name, Account, AvailableCredited, Point) VALUES (%1, '会员', %2, %3, %4)")
               .arg(id)
               .arg(account, credit, point));
}

QVariant memberValue(TestDatabase &t, qint64 id, const QString &column)
{
    // The column name is pasted into the statement. The raw QVariant is returned so that callers
    // can tell null from zero.
    return t.scalar(QStringLiteral("SELECT %1 FROM U_Member WHERE ID = %2").arg(column).arg(id));
}

} // namespace

TEST(LedgerText, SignIsWrittenApartFromTheMagnitude)
{
    // The flag alone picks the operator, and the number's own sign is dropped: -12.5 with false
    // comes out as + 12.5. This keeps a negative value from landing behind a second sign in the
    // statement.
    EXPECT_EQ(ledger::signedTerm(true, m("12.5")), QStringLiteral(" - 12.5"));
    EXPECT_EQ(ledger::signedTerm(false, m("-12.5")), QStringLiteral(" + 12.5"));
    EXPECT_EQ(ledger::signedTerm(false, -0.25), QStringLiteral(" + 0.25"));
    // As a double, 0.1 + 0.2 is 0.30000000000000004, so the text has to be rounded to read 0.3.
    EXPECT_EQ(ledger::quantityText(0.1 + 0.2), QStringLiteral("0.3"));
    // Six significant digits would turn this value into exponent form, so the number needs more
    // digits than the usual default.
    EXPECT_EQ(ledger::quantityText(1234567.5), QStringLiteral("1234567.5"));
}

// One start value fills both the account and the remaining credit, and both must end at the same
// expected value.
struct MoneyCase {
    const char *name;
    const char *start;  // SQL literal of the start value
    // Positive amounts are spent and lower the columns; negative ones are given back and raise
    // them.
    const char *amount;
    const char *expected;
};

class LedgerMoneyChange : public ::testing::TestWithParam<MoneyCase> {};

// Builds both statements for member 1, checks their text, runs them as one batch and reads the
// totals back from a fresh database.
TEST_P(LedgerMoneyChange, AccountAndRemainingCreditGoDownByTheAmount)
{
    const MoneyCase c = GetParam();
    TestDatabase t;
    addMember(t, 1, QString::fromLatin1(c.start), QString::fromLatin1(c.start), QStringLiteral("0"));
    // Member 2 would change too if a statement lost its ID condition.
    addMember(t, 2, QStringLiteral("500"), QStringLiteral("500"), QStringLiteral("0")); // a bystander
    const QString account = AccountChangeSql(1, m(c.amount));
    const QString credit = AvailableCreditedChangeSql(1, m(c.amount));
    // The null repair must stand as its own statement ahead of the change, because in SQL NULL -
    // 20 stays NULL. GO separates the two.
    EXPECT_TRUE(account.contains(QStringLiteral("Account IS NULL GO "))) << account.toStdString();
    EXPECT_TRUE(credit.contains(QStringLiteral("AvailableCredited IS NULL GO "))) << credit.toStdString();
    EXPECT_FALSE(account.contains(QStringLiteral("- -")));
    // The separator is added here between the two texts, so both changes run from a single call.
    ASSERT_TRUE(t.db().ExecuteSql(account + QStringLiteral(" GO ") + credit)) << t.db().lastError().message.toStdString();
    EXPECT_EQ(Money::fromVariant(memberValue(t, 1, QStringLiteral("Account"))), m(c.expected));
    EXPECT_EQ(Money::fromVariant(memberValue(t, 1, QStringLiteral("AvailableCredited"))), m(c.expected));
    // The money comparison could accept a null column as zero, so the row that expects 0 from NULL
    // needs this separate check.
    EXPECT_FALSE(memberValue(t, 1, QStringLiteral("Account")).isNull());
    EXPECT_EQ(Money::fromVariant(memberValue(t, 2, QStringLiteral("Account"))), m("500"));
}

// GiveBack computes 100 + 12.5 = 112.5. NullThenSpend first becomes 0 and then 0 - 20 = -20, so a
// balance may go below zero. TenThousandths shows that four decimals survive: 1 - 0.0001 = 0.9999.
// The names become test name suffixes, so they must be unique and free of blanks.
INSTANTIATE_TEST_SUITE_P(Cases, LedgerMoneyChange,
                         ::testing::Values(MoneyCase{"Spend", "100", "30", "70"},
                                           MoneyCase{"GiveBack", "100", "-12.5", "112.5"},
                                           MoneyCase{"ZeroKeepsValue", "100", "0", "100"},
                                           MoneyCase{"ZeroRepairsNull", "NULL", "0", "0"},
                                           MoneyCase{"NullThenSpend", "NULL", "20", "-20"},
                                           MoneyCase{"TenThousandths", "1", "0.0001", "0.9999"}),
                         [](const auto &row) { return std::string(row.param.name); });

// The second change builds on the first: NULL is repaired to 0, rises to 25.5, and -5 then lowers
// it to 20.5.
TEST(LedgerPointChange, NullPointBecomesThePointsAndNegativePointsLower)
{
    TestDatabase t;
    addMember(t, 1, QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("NULL"));
    // Default options hold nothing back: points move even though the amount passed with them is
    // zero.
    const LedgerOptions off;
    ASSERT_TRUE(t.db().ExecuteSql(PointChangeSql(1, Money(), 25.5, off)));
    EXPECT_DOUBLE_EQ(memberValue(t, 1, QStringLiteral("Point")).toDouble(), 25.5);
    const QString lower = PointChangeSql(1, Money(), -5, off);
    // The match is exact, including the two blanks before the minus, so a change in the builder's
    // spacing shows up here.
    EXPECT_TRUE(lower.contains(QStringLiteral("Point  - 5 WHERE"))) << lower.toStdString();
    ASSERT_TRUE(t.db().ExecuteSql(lower));
    EXPECT_DOUBLE_EQ(memberValue(t, 1, QStringLiteral("Point")).toDouble(), 20.5);
}

// The three option fields are texts, as they would be stored; the flags are the words True and
// False.
struct PointRuleCase {
    const char *name;
    const char *usePointStart;
    const char *pointStart;
    const char *inspectPoint;
    // This is the amount measured against pointStart, not the limit itself.
    const char *threshold;
    bool applied;
};

class LedgerPointRules : public ::testing::TestWithParam<PointRuleCase> {};

// Each row is checked twice: by whether the builder returns any text, and by what running that
// text does to a member who starts at 7 points.
TEST_P(LedgerPointRules, ThresholdAndApprovalDecideWhetherPointsMove)
{
    const PointRuleCase c = GetParam();
    const LedgerOptions o = LedgerOptions::fromTexts(QString::fromLatin1(c.usePointStart),
                                                     QString::fromLatin1(c.pointStart),
                                                     QString::fromLatin1(c.inspectPoint));
    const QString sql = PointChangeSql(1, m(c.threshold), 10, o);
    // A change that is held back yields an empty string, not a statement that changes nothing.
    EXPECT_EQ(!sql.isEmpty(), c.applied) << sql.toStdString();
    TestDatabase t;
    addMember(t, 1, QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("7"));
    // Held-back rows pass the empty text here too, and it must count as success, so a caller can
    // run the result without testing it first.
    ASSERT_TRUE(t.db().ExecuteSql(sql));
    // Ten points are offered: 7 + 10 = 17 when the rule lets them through, otherwise 7 stays.
    EXPECT_DOUBLE_EQ(memberValue(t, 1, QStringLiteral("Point")).toDouble(), c.applied ? 17.0 : 7.0);
}

// The limit is inclusive: 999.99 against 1000 is held back, 1000 is not. A start that is no number
// counts as 0, so an amount of 0 reaches it. Approval outranks the limit: 5000 is far above 10 and
// still moves nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, LedgerPointRules,
    ::testing::Values(PointRuleCase{"BelowStart", "True", "1000", "False", "999.99", false},
                      PointRuleCase{"AtStart", "True", "1000", "False", "1000", true},
                      PointRuleCase{"StartOff", "False", "1000", "False", "0", true},
                      PointRuleCase{"UnparsableStartIsZero", "True", "一千", "False", "0", true},
                      PointRuleCase{"ApprovalOn", "False", "0", "True", "5000", false},
                      PointRuleCase{"ApprovalOnAboveStart", "True", "10", "True", "5000", false}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(LedgerOptionsRead, ReadsTheThreeGlobalOptions)
{
    // This overload takes a lookup function, so no database is needed. Any key other than the two
    // named gets False, which is what the approval flag must turn out to be.
    const LedgerOptions o = LedgerOptions::read([](const QString &key) {
        if (key == QLatin1String("UsePointStart"))
            return QStringLiteral("True");
        if (key == QLatin1String("PointStart"))
            return QStringLiteral("1000.5");
        return QStringLiteral("False");
    });
    EXPECT_TRUE(o.usePointStart);
    EXPECT_EQ(o.pointStart, m("1000.5"));
    EXPECT_FALSE(o.inspectPoint);
}

TEST(LedgerOptionsRead, TakesThePointRulesFromTheGlobalOptions)
{
    TestDatabase t;
    // Rows already present for these two keys would compete with the ones inserted below.
    t.exec(QStringLiteral("DELETE FROM S_OptionInfo WHERE Relation IN ('UsePointStart', 'PointStart')"));
    t.exec(QStringLiteral("INSERT INTO S_OptionInfo (ID, PersonnelID, Relation, SetValue) VALUES (9001, 0, 'UsePointStart', 'True')"));
    t.exec(QStringLiteral("INSERT INTO S_OptionInfo (ID, PersonnelID, Relation, SetValue) VALUES (9002, 0, 'PointStart', '800')"));
    // A person's own row is not the studio's rule.
    t.exec(QStringLiteral("INSERT INTO S_OptionInfo (ID, PersonnelID, Relation, SetValue) VALUES (9003, 5, 'PointStart', '5')"));
    TOptionStore store(t.db());
    // Loading for person 5 brings that person's own PointStart of 5 into play; the rules must
    // still come out as 800.
    ASSERT_TRUE(store.Load(5));
    // The approval flag is handed in by the caller. The test writes no row for it and expects the
    // same true back.
    const LedgerOptions o = LedgerOptions::read(store, true);
    EXPECT_TRUE(o.usePointStart);
    EXPECT_EQ(o.pointStart, m("800"));
    EXPECT_TRUE(o.inspectPoint);
}

namespace {

// Stock is spliced in as SQL text, so NULL can stand for a product without a count.
void addProduct(TestDatabase &t, qint64 id, const QString &stock)
{
    t.exec(QStringLiteral("INSERT INTO U_Product (ID, Name, Stocks, [Number]) VALUES (%1, '相框', -1, %2)").arg(id).arg(stock));
}

double stockOf(TestDatabase &t, qint64 id)
{
    const QVariant v = t.scalar(QStringLiteral("SELECT [Number] FROM U_Product WHERE ID = %1").arg(id));
    EXPECT_FALSE(v.isNull()) << "product " << id;
    return v.toDouble();
}

} // namespace

TEST(LedgerStockRestore, StockKeptLinesGiveTheirQuantityBackOthersNot)
{
    TestDatabase t;
    addProduct(t, 1, QStringLiteral("10"));
    addProduct(t, 2, QStringLiteral("10"));
    addProduct(t, 3, QStringLiteral("NULL"));
    addProduct(t, 4, QStringLiteral("10"));
    // Both detail tables get the same lines, so one set of products can check both builders in
    // turn.
    for (const char *detail : {"U_ExchangeD", "U_SaleP"}) {
        t.exec(QStringLiteral("INSERT INTO %1 (ID, MasterID, NameID, Stocks, [Number]) VALUES (1, 7, 1, -1, 3)").arg(QLatin1String(detail)));
        // All four products carry Stocks -1, so the 0 on this line is what keeps product 2 at 10:
        // the line's flag decides, not the product's.
        t.exec(QStringLiteral("INSERT INTO %1 (ID, MasterID, NameID, Stocks, [Number]) VALUES (2, 7, 2, 0, 4)").arg(QLatin1String(detail)));
        t.exec(QStringLiteral("INSERT INTO %1 (ID, MasterID, NameID, Stocks, [Number]) VALUES (3, 7, 3, -1, 2)").arg(QLatin1String(detail)));
        // A negative quantity is given back with its sign: 10 + (-1.5) = 8.5.
        t.exec(QStringLiteral("INSERT INTO %1 (ID, MasterID, NameID, Stocks, [Number]) VALUES (4, 7, 4, -1, -1.5)").arg(QLatin1String(detail)));
        // This line belongs to master 8. Without the filter on MasterID, product 1 would gain
        // another 100.
        t.exec(QStringLiteral("INSERT INTO %1 (ID, MasterID, NameID, Stocks, [Number]) VALUES (5, 8, 1, -1, 100)").arg(QLatin1String(detail)));
    }
    bool ok = false;
    const QString exchange = ExchangeStockRestoreSql(t.db(), 7, &ok);
    ASSERT_TRUE(ok);
    // Building runs only the detail read.
    EXPECT_DOUBLE_EQ(stockOf(t, 1), 10);
    // The trailing separator lets a caller append further statements directly.
    EXPECT_TRUE(exchange.endsWith(QStringLiteral(" GO "))) << exchange.toStdString();
    ASSERT_TRUE(t.db().ExecuteSql(exchange));
    EXPECT_DOUBLE_EQ(stockOf(t, 1), 13);
    EXPECT_DOUBLE_EQ(stockOf(t, 2), 10); // not stock-kept
    EXPECT_DOUBLE_EQ(stockOf(t, 3), 2);  // no count yet: starts from 0
    EXPECT_DOUBLE_EQ(stockOf(t, 4), 8.5);
    // ok is written while the argument is being built, so it can be checked only after this call.
    // Product 1 goes from 13 to 16 with the sale's 3.
    ASSERT_TRUE(t.db().ExecuteSql(SaleStockRestoreSql(t.db(), 7, &ok)));
    ASSERT_TRUE(ok);
    EXPECT_DOUBLE_EQ(stockOf(t, 1), 16);
    EXPECT_DOUBLE_EQ(stockOf(t, 2), 10);
    // No lines gives empty text with ok still true. Empty text alone therefore doesn't mean
    // failure; callers must look at ok.
    EXPECT_TRUE(ExchangeStockRestoreSql(t.db(), 99, &ok).isEmpty());
    EXPECT_TRUE(ok);
    EXPECT_TRUE(t.messages().isEmpty());
}

TEST(LedgerStockRestore, UnreadableLinesReportFailureWithTheReadMessage)
{
    TestDatabase t;
    ASSERT_TRUE(t.conn().executeNative(QStringLiteral("DROP TABLE U_SaleP")));
    t.conn().schemaChanged();
    // Starting from true proves that the builder itself writes the failure.
    bool ok = true;
    EXPECT_TRUE(SaleStockRestoreSql(t.db(), 1, &ok).isEmpty());
    EXPECT_FALSE(ok);
    EXPECT_EQ(t.messages(), QStringList{messages::kReadFailed});
}

TEST(LedgerAdjustMemberColumn, MovesTheColumnAfterRepairingNull)
{
    TestDatabase t;
    t.exec(QStringLiteral("INSERT INTO U_Member (ID, Name, AllPayment, Point, Credited) VALUES (1, 'a', NULL, 10, 50)"));
    // The amount is added with its sign, after NULL has become 0: 0 + (-200.125). The third
    // decimal must survive.
    ASSERT_TRUE(AdjustMemberColumn(t.db(), QStringLiteral("AllPayment"), 1, -200.125));
    ASSERT_TRUE(AdjustMemberColumn(t.db(), QStringLiteral("Point"), 1, 2.5));
    // A name in square brackets is accepted too, and a zero amount leaves 50 as it was.
    ASSERT_TRUE(AdjustMemberColumn(t.db(), QStringLiteral("[Credited]"), 1, 0));
    EXPECT_EQ(Money::fromVariant(memberValue(t, 1, QStringLiteral("AllPayment"))), m("-200.125"));
    EXPECT_DOUBLE_EQ(memberValue(t, 1, QStringLiteral("Point")).toDouble(), 12.5);
    EXPECT_EQ(Money::fromVariant(memberValue(t, 1, QStringLiteral("Credited"))), m("50"));
}

TEST(LedgerAdjustMemberColumn, RefusesANameThatIsNotAMemberColumn)
{
    TestDatabase t;
    t.exec(QStringLiteral("INSERT INTO U_Member (ID, Name, Point) VALUES (1, 'a', 10)"));
    // Placed in a SET clause, this name would read as an extra assignment that clears the points.
    // The value 10 at the end shows that nothing ran.
    EXPECT_FALSE(AdjustMemberColumn(t.db(), QStringLiteral("Point = 0, Name"), 1, 1));
    EXPECT_FALSE(AdjustMemberColumn(t.db(), QStringLiteral("NoSuchColumn"), 1, 1));
    EXPECT_DOUBLE_EQ(memberValue(t, 1, QStringLiteral("Point")).toDouble(), 10);
}

// The four texts are joined with nothing between them, so each has to bring its own separator.
TEST(LedgerEditorMoves, SpendingPointsAndTakingStockRepairNullFirst)
{
    TestDatabase t;
    addMember(t, 1, QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("NULL"));
    addMember(t, 2, QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("100"));
    addProduct(t, 1, QStringLiteral("NULL"));
    addProduct(t, 2, QStringLiteral("10"));
    // Spending ignores the point rules: approval and thresholds only hold back earning.
    ASSERT_TRUE(t.db().ExecuteSql(PointSpendSql(1, 30) + PointSpendSql(2, -4.5) + StockTakeSql(1, 2) + StockTakeSql(2, -1.5)));
    // Spending subtracts, so 0 - 30 = -30, while a negative amount adds: 100 + 4.5 = 104.5. Stock
    // follows the same rule, giving 0 - 2 = -2 and 10 + 1.5 = 11.5.
    EXPECT_DOUBLE_EQ(memberValue(t, 1, QStringLiteral("Point")).toDouble(), -30);
    EXPECT_DOUBLE_EQ(memberValue(t, 2, QStringLiteral("Point")).toDouble(), 104.5);
    EXPECT_DOUBLE_EQ(stockOf(t, 1), -2);
    EXPECT_DOUBLE_EQ(stockOf(t, 2), 11.5);
}
