// The list delete on a real database: reversals, record delete and cascade, all or nothing.
#include "foundation/MessageBoxes.h"
#include "members/LedgerDelete.h"
#include "members/LedgerGridDelete.h"
#include "members/LedgerOperations.h"
#include "support/TestDatabase.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace tyke;
using tyke::test::TestDatabase;

namespace {

// snapshot() reads these tables and no others. U_Touch and U_Family are not among them, so the
// contact and family tests count or read those rows directly. A table added here must have an ID
// column, because the snapshot sorts by it.
const char *const kLedgerTables[] = {"U_Member", "U_Product", "U_Sale", "U_SaleD", "U_SaleP", "U_Exchange",
                                     "U_ExchangeD", "U_Point", "U_CashIn", "R_Point", "U_ProductD"};

// Every row of the tables the ledger touches, as text, to prove that nothing moved.
QStringList snapshot(TestDatabase &t, const QStringList &skip = {})
{
    // The result is one string per row, such as "U_Member:2|...", the table name first and then
    // the cells in column order. The member test filters on that prefix, so it relies on ID being
    // the first column of U_Member.
    QStringList out;
    for (const char *table : kLedgerTables) {
        // Tables in skip are left out so that a test can compare everything except the rows it
        // expects to change.
        const QString name = QLatin1String(table);
        if (skip.contains(name))
            continue;
        // Sorting by ID gives two snapshots of the same data the same order, so a plain list
        // comparison is enough.
        const ResultSet rs = t.select(QStringLiteral("SELECT * FROM %1 ORDER BY ID").arg(name));
        for (const ResultSet::Row &row : rs.rows()) {
            QStringList cells;
            // NULL gets a text of its own, since toString() would turn it into an empty string and
            // hide a change between NULL and empty.
            for (const QVariant &v : row)
                cells << (v.isNull() ? QStringLiteral("NULL") : v.toString());
            out << name + QLatin1Char(':') + cells.join(QLatin1Char('|'));
        }
    }
    return out;
}

// Stands in for the user: it gives the same answer to each question and records the questions and
// messages separately, so a test can tell a refusal (message, no question) from a declined delete
// (question, no message).
struct Answers {
    bool yes = true;
    QStringList asked;
    QStringList shown;
    DeletePrompts prompts()
    {
        // Both callbacks capture this, so the Answers object has to outlive the prompts made from
        // it. Changing yes between two calls takes effect at once.
        return {[this](const QString &q) { asked << q; return yes; }, [this](const QString &m) { shown << m; }};
    }
};

// The column name is pasted into the SQL, which is fine for the literals used here. A NULL column
// converts to 0, so this helper can't tell it from a stored zero.
double memberNumber(TestDatabase &t, qint64 id, const char *column)
{
    return t.scalar(QStringLiteral("SELECT %1 FROM U_Member WHERE ID = %2").arg(QLatin1String(column)).arg(id)).toDouble();
}

// Amounts are compared as Money with EXPECT_EQ, with no rounding tolerance, unlike points and
// stock, which are doubles.
Money memberMoney(TestDatabase &t, qint64 id, const char *column)
{
    return Money::fromVariant(t.scalar(QStringLiteral("SELECT %1 FROM U_Member WHERE ID = %2").arg(QLatin1String(column)).arg(id)));
}

double stockOf(TestDatabase &t, qint64 id)
{
    return t.scalar(QStringLiteral("SELECT [Number] FROM U_Product WHERE ID = %1").arg(id)).toDouble();
}

// Takes whatever follows FROM, so it accepts a bare table name as well as a table with a WHERE
// clause.
qint64 count(TestDatabase &t, const QString &fromWhere)
{
    return t.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + fromWhere).toLongLong();
}

Money money(const char *text)
{
    // A text that doesn't parse marks the test as failed but doesn't stop it, as EXPECT_TRUE goes
    // on and the default Money is returned.
    Money out;
    EXPECT_TRUE(Money::parse(QString::fromLatin1(text), &out));
    return out;
}

// Two members, two products and, for member 1, one voucher of every kind:
// order 10 (shoots, a stock line of product 1 ×2, a package line, its point voucher 20
// with link, its cash-in 30 with link, an introducer award 21 to member 2), exchange 40
// (a stock line of product 1 ×3, a line of product 2 not stock-kept, its point voucher 22),
// point voucher 23 (approved), cash-in 31 with a linked point voucher 24. Member 2 has order 11,
// exchange 41, point voucher 25 and cash-in 32 of its own.
void buildStudio(TestDatabase &t, double orderPoints = 30)
{
    // The totals are set by hand as if the booked vouchers had already been applied; the inserts
    // below add rows without changing them. Each expected value is therefore this figure plus or
    // minus the deleted voucher, e.g. Account 100 and the 40 paid from it by order 10 give 140.
    t.exec(QStringLiteral("INSERT INTO U_Member (ID, Name, Account, AvailableCredited, Credited, Point, AllPayment) "
                          "VALUES (1, '小明', 100, 80, 500, 200, 1000)"));
    t.exec(QStringLiteral("INSERT INTO U_Member (ID, Name, Account, AvailableCredited, Credited, Point, AllPayment) "
                          "VALUES (2, '小红', 50, 50, 50, 60, 300)"));
    // Stocks is a flag, -1 for yes and 0 for no. Product 1 is stock-kept and product 2 is not, so
    // product 2's count must stay 5 whatever is deleted.
    t.exec(QStringLiteral("INSERT INTO U_Product (ID, Name, Stocks, [Number]) VALUES (1, '相册', -1, 10)"));
    t.exec(QStringLiteral("INSERT INTO U_Product (ID, Name, Stocks, [Number]) VALUES (2, '摆台', 0, 5)"));

    // Inspected = -1 marks the order as approved, and so as booked: its delete gives money, points
    // and stock back. The test for an order that was not booked sets it to 0 and expects nothing
    // back.
    t.exec(QStringLiteral("INSERT INTO U_Sale (ID, NameID, Code, StandardMoney, AccountPayable, CashIn, Account, Credited, Point, Inspected) "
                          "VALUES (10, 1, 'S10', 200, 180, 120, 40, 20, %1, -1)").arg(orderPoints));
    t.exec(QStringLiteral("INSERT INTO U_SaleD (ID, MasterID) VALUES (1, 10)"));
    t.exec(QStringLiteral("INSERT INTO U_SaleD (ID, MasterID) VALUES (2, 10)"));
    t.exec(QStringLiteral("INSERT INTO U_SaleP (ID, MasterID, NameID, Stocks, [Number]) VALUES (1, 10, 1, -1, 2)"));
    t.exec(QStringLiteral("INSERT INTO U_SaleP (ID, MasterID, NameID, Stocks, [Number]) VALUES (2, 10, 2, 0, 1)"));
    t.exec(QStringLiteral("INSERT INTO U_Point (ID, MemberID, Point, Type) VALUES (20, 1, %1, '消费奖励')").arg(orderPoints));
    // R_Point ties a point voucher or cash-in to the voucher it came from. Without this row
    // nothing here would connect point voucher 20 with order 10.
    t.exec(QStringLiteral("INSERT INTO R_Point (ID, PointID, SaleID) VALUES (1, 20, 10)"));
    t.exec(QStringLiteral("INSERT INTO U_CashIn (ID, NameID, StandardMoney, Type) VALUES (30, 1, 120, '消费收款')"));
    // A cash-in link has no point voucher to name, so PointID is 0 and CashInID carries the
    // reference.
    t.exec(QStringLiteral("INSERT INTO R_Point (ID, PointID, CashInID, SaleID) VALUES (2, 0, 30, 10)"));
    t.exec(QStringLiteral("INSERT INTO U_Point (ID, MemberID, Point, Type) VALUES (21, 2, 8, '转介绍奖励')"));
    // The award belongs to member 2 (MemberID of voucher 21), while the order belongs to member 1.
    // Deleting order 10 must therefore change two members.
    t.exec(QStringLiteral("INSERT INTO R_Point (ID, PointID, IntroducerID, SaleID) VALUES (3, 21, 1, 10)"));

    t.exec(QStringLiteral("INSERT INTO U_Exchange (ID, NameID, Point) VALUES (40, 1, 30)"));
    t.exec(QStringLiteral("INSERT INTO U_ExchangeD (ID, MasterID, NameID, Stocks, [Number]) VALUES (1, 40, 1, -1, 3)"));
    t.exec(QStringLiteral("INSERT INTO U_ExchangeD (ID, MasterID, NameID, Stocks, [Number]) VALUES (2, 40, 2, 0, 4)"));
    t.exec(QStringLiteral("INSERT INTO U_Point (ID, MemberID, Point, Type) VALUES (22, 1, 30, '积分兑换')"));
    t.exec(QStringLiteral("INSERT INTO R_Point (ID, PointID, ExchangeID) VALUES (4, 22, 40)"));

    // Voucher 23 has no R_Point row, which makes it a voucher of its own that may be deleted from
    // the list, unlike 20, 22 and 24.
    t.exec(QStringLiteral("INSERT INTO U_Point (ID, MemberID, Point, Type, Inspected) VALUES (23, 1, 15, '手工积分', -1)"));
    t.exec(QStringLiteral("INSERT INTO U_CashIn (ID, NameID, StandardMoney, Type) VALUES (31, 1, 300, '充值')"));
    t.exec(QStringLiteral("INSERT INTO U_Point (ID, MemberID, Point, Type) VALUES (24, 1, 5, '充值积分')"));
    // This link has a CashInID but no SaleID: the points hang on the receipt itself and not on an
    // order.
    t.exec(QStringLiteral("INSERT INTO R_Point (ID, PointID, CashInID) VALUES (5, 24, 31)"));

    // Member 2's rows are the control group. They use the same product 1 and the same tables, so a
    // delete with too wide a condition shows up in them.
    t.exec(QStringLiteral("INSERT INTO U_Sale (ID, NameID, Code, StandardMoney, AccountPayable, Point, Inspected) VALUES (11, 2, 'S11', 90, 90, 9, -1)"));
    t.exec(QStringLiteral("INSERT INTO U_SaleD (ID, MasterID) VALUES (3, 11)"));
    t.exec(QStringLiteral("INSERT INTO U_SaleP (ID, MasterID, NameID, Stocks, [Number]) VALUES (3, 11, 1, -1, 1)"));
    t.exec(QStringLiteral("INSERT INTO U_Exchange (ID, NameID, Point) VALUES (41, 2, 10)"));
    t.exec(QStringLiteral("INSERT INTO U_ExchangeD (ID, MasterID, NameID, Stocks, [Number]) VALUES (3, 41, 1, -1, 1)"));
    t.exec(QStringLiteral("INSERT INTO U_Point (ID, MemberID, Point, Type) VALUES (25, 2, 9, '消费奖励')"));
    t.exec(QStringLiteral("INSERT INTO U_CashIn (ID, NameID, StandardMoney, Type) VALUES (32, 2, 90, '消费收款')"));
}

} // namespace

TEST(LedgerDelete, ExchangeGivesPointsAndStockBackAndKeepsItsPointVoucher)
{
    TestDatabase t;
    buildStudio(t);
    Answers a;
    // The messages shown and the database error are printed if the delete fails, since the outcome
    // alone doesn't say which statement went wrong.
    ASSERT_EQ(DeleteGridRecord(t.db(), QStringLiteral("U_Exchange"), {40}, a.prompts()), DeleteOutcome::Deleted)
        << a.shown.join(QLatin1Char(' ')).toStdString() << t.db().lastError().message.toStdString();
    EXPECT_EQ(a.asked, QStringList{QStringLiteral("确定要删除所选内容吗？")});
    EXPECT_TRUE(a.shown.isEmpty());
    // The 30 points spent on the exchange come back: 200 + 30 = 230.
    EXPECT_DOUBLE_EQ(memberNumber(t, 1, "Point"), 230);
    // The stock-kept line of 3 returns to product 1: 10 + 3 = 13.
    EXPECT_DOUBLE_EQ(stockOf(t, 1), 13);
    EXPECT_DOUBLE_EQ(stockOf(t, 2), 5); // line not stock-kept
    EXPECT_EQ(count(t, QStringLiteral("U_Exchange WHERE ID = 40")), 0);
    EXPECT_EQ(count(t, QStringLiteral("U_ExchangeD WHERE MasterID = 40")), 0);
    EXPECT_EQ(count(t, QStringLiteral("U_ExchangeD WHERE MasterID = 41")), 1);
    // An exchange leaves its point voucher in place, whereas deleting an order removes the linked
    // one (see voucher 20 in the order test).
    EXPECT_EQ(count(t, QStringLiteral("U_Point WHERE ID = 22")), 1);
    // The link goes: a later exchange taking ID 40 must not find this voucher's point row.
    EXPECT_EQ(count(t, QStringLiteral("R_Point WHERE ExchangeID = 40")), 0);
    // Five links were built and just the one naming exchange 40 has gone.
    EXPECT_EQ(count(t, QStringLiteral("R_Point")), 4);
    EXPECT_DOUBLE_EQ(memberNumber(t, 2, "Point"), 60);
}

TEST(LedgerDelete, ExchangeOnlyGivesBackWhatItTook)
{
    // Exchange 41 has no point voucher and is not approved: it moved nothing.
    // Approved, it took its points and stock even without a point voucher.
    for (const bool approved : {false, true}) {
        // Each round needs a fresh database, because the delete uses up exchange 41.
        TestDatabase t;
        buildStudio(t);
        if (approved)
            t.exec(QStringLiteral("UPDATE U_Exchange SET Inspected = -1 WHERE ID = 41"));
        // The starting values are read before the delete, so both rounds can share one
        // expectation: unchanged, or plus what the exchange took.
        const double points = memberNumber(t, 2, "Point");
        const double stock = stockOf(t, 1);
        Answers a;
        ASSERT_EQ(DeleteGridRecord(t.db(), QStringLiteral("U_Exchange"), {41}, a.prompts()), DeleteOutcome::Deleted);
        // Approved, the 10 points return and member 2 goes from 60 to 70; otherwise the total
        // stays at 60.
        EXPECT_DOUBLE_EQ(memberNumber(t, 2, "Point"), approved ? points + 10 : points) << approved;
        EXPECT_DOUBLE_EQ(stockOf(t, 1), approved ? stock + 1 : stock) << approved;
        // The lines go in both rounds: removing rows doesn't depend on whether the exchange had
        // moved anything.
        EXPECT_EQ(count(t, QStringLiteral("U_ExchangeD WHERE MasterID = 41")), 0) << approved;
    }
}

// One order worth orderPoints and the Point total expected for member 1 after its delete, starting
// from 200. The name becomes part of the test name, so it must be unique and made of letters,
// digits and underscores.
struct OrderPointsCase {
    const char *name;
    double orderPoints;
    double expectedPoint;
};

class LedgerDeleteOrder : public ::testing::TestWithParam<OrderPointsCase> {};

TEST_P(LedgerDeleteOrder, UndoesTheOrderOnTheMemberStockAndLinkedVouchers)
{
    const OrderPointsCase c = GetParam();
    TestDatabase t;
    buildStudio(t, c.orderPoints);
    Answers a;
    ASSERT_EQ(DeleteGridRecord(t.db(), QStringLiteral("U_Sale"), {10}, a.prompts()), DeleteOutcome::Deleted)
        << t.db().lastError().message.toStdString();
    // The order's points are subtracted with their sign: 200 - 30 = 170, while an order that had
    // cost 5 points gives 200 + 5 = 205.
    EXPECT_DOUBLE_EQ(memberNumber(t, 1, "Point"), c.expectedPoint);
    EXPECT_EQ(memberMoney(t, 1, "Account"), money("140"));
    // The 20 paid on credit is available again, 80 + 20 = 100. Credited itself stays at 500, as
    // the next check shows.
    EXPECT_EQ(memberMoney(t, 1, "AvailableCredited"), money("100"));
    EXPECT_EQ(memberMoney(t, 1, "Credited"), money("500"));
    // AllPayment falls by the order's AccountPayable of 180, not by its StandardMoney of 200: 1000
    // - 180 = 820.
    EXPECT_EQ(memberMoney(t, 1, "AllPayment"), money("820"));
    EXPECT_DOUBLE_EQ(memberNumber(t, 2, "Point"), 52); // the introducer's award taken back
    // Just the stock-kept line counts: product 1 gets its 2 back, 10 + 2 = 12, and product 2 stays
    // at 5.
    EXPECT_DOUBLE_EQ(stockOf(t, 1), 12);
    EXPECT_DOUBLE_EQ(stockOf(t, 2), 5);
    EXPECT_EQ(count(t, QStringLiteral("U_Sale WHERE ID = 10")), 0);
    EXPECT_EQ(count(t, QStringLiteral("U_SaleD WHERE MasterID = 10")), 0);
    EXPECT_EQ(count(t, QStringLiteral("U_SaleP WHERE MasterID = 10")), 0);
    EXPECT_EQ(count(t, QStringLiteral("U_Point WHERE ID = 20")), 0);
    EXPECT_EQ(count(t, QStringLiteral("U_CashIn WHERE ID = 30")), 0);
    // Other orders and vouchers stay.
    EXPECT_EQ(count(t, QStringLiteral("U_SaleD WHERE MasterID = 11")), 1);
    EXPECT_EQ(count(t, QStringLiteral("U_Point WHERE ID IN (22, 23, 24, 25)")), 4);
    EXPECT_EQ(count(t, QStringLiteral("U_CashIn WHERE ID IN (31, 32)")), 2);
    EXPECT_EQ(count(t, QStringLiteral("R_Point WHERE SaleID = 10")), 0);
    // Links 1 to 3 named order 10 and are gone. Links 4 and 5 belong to exchange 40 and cash-in
    // 31.
    EXPECT_EQ(count(t, QStringLiteral("R_Point")), 2);
}

TEST(LedgerDelete, OrderNeverBookedGivesNothingBackButGoesWithItsRows)
{
    TestDatabase t;
    buildStudio(t);
    // Saved while orders waited for approval: no points, totals or stock moved.
    t.exec(QStringLiteral("UPDATE U_Sale SET Inspected = 0, InspectingState = '提交审核' WHERE ID = 10"));
    Answers a;
    ASSERT_EQ(DeleteGridRecord(t.db(), QStringLiteral("U_Sale"), {10}, a.prompts()), DeleteOutcome::Deleted)
        << t.db().lastError().message.toStdString();
    // From here on each total equals the one buildStudio() set. Giving back amounts that were not
    // taken would raise them, e.g. Account to 140.
    EXPECT_DOUBLE_EQ(memberNumber(t, 1, "Point"), 200);
    EXPECT_EQ(memberMoney(t, 1, "Account"), money("100"));
    EXPECT_EQ(memberMoney(t, 1, "AvailableCredited"), money("80"));
    EXPECT_EQ(memberMoney(t, 1, "AllPayment"), money("1000"));
    // The introducer's award is left alone too, although its link row still names the order at the
    // time of the delete.
    EXPECT_DOUBLE_EQ(memberNumber(t, 2, "Point"), 60);
    EXPECT_DOUBLE_EQ(stockOf(t, 1), 10);
    // The rows themselves go just as for a booked order.
    EXPECT_EQ(count(t, QStringLiteral("U_Sale WHERE ID = 10")), 0);
    EXPECT_EQ(count(t, QStringLiteral("U_SaleP WHERE MasterID = 10")), 0);
    EXPECT_EQ(count(t, QStringLiteral("U_SaleD WHERE MasterID = 10")), 0);
    EXPECT_EQ(count(t, QStringLiteral("R_Point WHERE SaleID = 10")), 0);
}

// The three cases cover both signs and zero. The last argument names each test after its case
// instead of by index, which makes a failure readable.
INSTANTIATE_TEST_SUITE_P(Ledger, LedgerDeleteOrder,
                         ::testing::Values(OrderPointsCase{"EarnedPointsTakenBack", 30, 170},
                                           OrderPointsCase{"NegativePointsGivenBack", -5, 205},
                                           OrderPointsCase{"NoPoints", 0, 200}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST(LedgerDelete, PointVoucherTouchesNothingElse)
{
    TestDatabase t;
    buildStudio(t);
    // Taken before link row 9 is added. The comparison at the end thus passes only if the delete
    // removed that link as well.
    const QStringList before = snapshot(t, {QStringLiteral("U_Member"), QStringLiteral("U_Point")});
    t.exec(QStringLiteral("INSERT INTO R_Point (ID, PointID, MemberID) VALUES (9, 23, 1)"));
    Answers a;
    ASSERT_EQ(DeleteGridRecord(t.db(), QStringLiteral("U_Point"), {23}, a.prompts()), DeleteOutcome::Deleted);
    // Voucher 23 was approved, so its 15 points are taken back: 200 - 15 = 185.
    EXPECT_DOUBLE_EQ(memberNumber(t, 1, "Point"), 185);
    EXPECT_DOUBLE_EQ(memberNumber(t, 2, "Point"), 60);
    EXPECT_EQ(count(t, QStringLiteral("U_Point WHERE ID = 23")), 0);
    // buildStudio() creates six point vouchers, 20 to 25, so five remain.
    EXPECT_EQ(count(t, QStringLiteral("U_Point")), 5);
    // Everything else as it was, its own link row gone with it.
    EXPECT_EQ(snapshot(t, {QStringLiteral("U_Member"), QStringLiteral("U_Point")}), before);
}

TEST(LedgerDelete, PointVoucherTakesBackOnlyWhatItApplied)
{
    TestDatabase t;
    buildStudio(t);
    // Waiting for approval: its points never reached the member.
    t.exec(QStringLiteral("INSERT INTO U_Point (ID, MemberID, Point, Type, Inspected) VALUES (26, 1, 50, '手工积分', 0)"));
    // An approved referral award raised the introducer's referral points, not the points.
    t.exec(QStringLiteral("UPDATE U_Member SET IntroPoint = 10 WHERE ID = 2"));
    t.exec(QStringLiteral("INSERT INTO U_Point (ID, MemberID, Point, Type, Inspected) VALUES (27, 2, 10, '转介绍奖励', -1)"));
    // A link that names just an introducer doesn't tie the voucher to an order, exchange or
    // receipt, so the list may still delete it.
    t.exec(QStringLiteral("INSERT INTO R_Point (ID, PointID, IntroducerID) VALUES (9, 27, 1)"));
    Answers a;
    // Voucher 26 is worth 50 points but has Inspected = 0, so member 1 stays at 200 instead of
    // dropping to 150.
    ASSERT_EQ(DeleteGridRecord(t.db(), QStringLiteral("U_Point"), {26}, a.prompts()), DeleteOutcome::Deleted);
    EXPECT_DOUBLE_EQ(memberNumber(t, 1, "Point"), 200);
    ASSERT_EQ(DeleteGridRecord(t.db(), QStringLiteral("U_Point"), {27}, a.prompts()), DeleteOutcome::Deleted);
    EXPECT_DOUBLE_EQ(memberNumber(t, 2, "Point"), 60);
    // The approved award is taken from IntroPoint, 10 - 10 = 0, and Point keeps its 60.
    EXPECT_DOUBLE_EQ(memberNumber(t, 2, "IntroPoint"), 0);
    EXPECT_EQ(count(t, QStringLiteral("U_Point WHERE ID IN (26, 27)")), 0);
}

TEST(LedgerDelete, PointVouchersOfOtherVouchersAreNotDeletedFromTheList)
{
    TestDatabase t;
    buildStudio(t);
    const QStringList before = snapshot(t);
    // One database serves all three ids, because a refused delete changes nothing; the snapshot
    // after the loop confirms it.
    for (qint64 id : {20, 22, 24}) { // an order's, an exchange's and a receipt's
        Answers a;
        EXPECT_EQ(DeleteGridRecord(t.db(), QStringLiteral("U_Point"), {id}, a.prompts()), DeleteOutcome::Refused) << id;
        // The refusal comes before the question: the user isn't asked to confirm something that
        // can't be done.
        EXPECT_TRUE(a.asked.isEmpty()) << id;
        // This has to be an ASSERT, since the next check reads shown[0] and would run past an
        // empty list.
        ASSERT_EQ(a.shown.size(), 1) << id;
        EXPECT_TRUE(a.shown[0].contains(QStringLiteral("只能随原单据"))) << a.shown[0].toStdString();
    }
    EXPECT_EQ(snapshot(t), before);
}

TEST(LedgerDelete, ContactDeletedRecomputesTheMembersContactDates)
{
    TestDatabase t;
    buildStudio(t);
    // Two contacts on different days, so that removing the later one must change a date.
    t.exec(QStringLiteral("INSERT INTO U_Touch (ID, NameID, Touch, TouchTime) VALUES (1, 1, '回访', #2025-01-05#)"));
    t.exec(QStringLiteral("INSERT INTO U_Touch (ID, NameID, Touch, TouchTime) VALUES (2, 1, '回访', #2025-03-10#)"));
    t.exec(QStringLiteral("UPDATE U_Member SET FirstTouchDate = #2025-01-05#, LatestTouchDate = #2025-03-10# WHERE ID = 1"));
    Answers a;
    ASSERT_EQ(DeleteGridRecord(t.db(), QStringLiteral("U_Touch"), {2}, a.prompts()), DeleteOutcome::Deleted);
    const auto date = [&](const char *column) {
        return t.scalar(QStringLiteral("SELECT %1 FROM U_Member WHERE ID = 1").arg(QLatin1String(column))).toDate();
    };
    // Contact 1 is the one left, so both dates end on 5 January. LatestTouchDate moves back from
    // 10 March, which shows it is worked out again from the remaining rows.
    EXPECT_EQ(date("FirstTouchDate"), QDate(2025, 1, 5));
    EXPECT_EQ(date("LatestTouchDate"), QDate(2025, 1, 5));
}

TEST(LedgerDelete, CashInDeletesItsLinkedPointVouchersAndLeavesPointsAlone)
{
    TestDatabase t;
    buildStudio(t);
    Answers a;
    ASSERT_EQ(DeleteGridRecord(t.db(), QStringLiteral("U_CashIn"), {31}, a.prompts()), DeleteOutcome::Deleted);
    EXPECT_EQ(count(t, QStringLiteral("U_CashIn WHERE ID = 31")), 0);
    // Point voucher 24 is removed through link 5, which names cash-in 31.
    EXPECT_EQ(count(t, QStringLiteral("U_Point WHERE ID = 24")), 0);
    EXPECT_EQ(count(t, QStringLiteral("U_Point")), 5);
    // A cash-in grants no points; its amount is money, not points.
    EXPECT_DOUBLE_EQ(memberNumber(t, 1, "Point"), 200);
    // The receipt was for 300, yet AllPayment isn't reduced.
    EXPECT_EQ(memberMoney(t, 1, "AllPayment"), money("1000"));
}

TEST(LedgerDelete, MemberTakesItsVouchersAndTheirLinesWithIt)
{
    TestDatabase t;
    buildStudio(t);
    t.exec(QStringLiteral("INSERT INTO U_Family (ID, MasterID, Name, Appellation) VALUES (1, 1, '李小宝', '儿子')"));
    t.exec(QStringLiteral("INSERT INTO U_Family (ID, MasterID, Name, Appellation) VALUES (2, 2, '陈朵朵', '女儿')"));
    // Keeps just member 2's row of U_Member as text. The bar after the 2 stops the pattern from
    // also matching an ID such as 20.
    const QStringList otherMember = snapshot(t, {}).filter(QRegularExpression(QStringLiteral("^U_Member:2\\|")));
    Answers a;
    ASSERT_EQ(DeleteGridRecord(t.db(), QStringLiteral("U_Member"), {1}, a.prompts()), DeleteOutcome::Deleted)
        << t.db().lastError().message.toStdString();
    EXPECT_EQ(count(t, QStringLiteral("U_Member WHERE ID = 1")), 0);
    EXPECT_EQ(count(t, QStringLiteral("U_Exchange WHERE NameID = 1")), 0);
    // Lines carry the ID of their voucher and not of the member, so the cascade has to reach them
    // through the vouchers, two levels below the member.
    EXPECT_EQ(count(t, QStringLiteral("U_ExchangeD WHERE MasterID = 40")), 0);
    EXPECT_EQ(count(t, QStringLiteral("U_Point WHERE MemberID = 1")), 0);
    EXPECT_EQ(count(t, QStringLiteral("U_Sale WHERE NameID = 1")), 0);
    EXPECT_EQ(count(t, QStringLiteral("U_SaleD WHERE MasterID = 10")), 0);
    EXPECT_EQ(count(t, QStringLiteral("U_SaleP WHERE MasterID = 10")), 0);
    EXPECT_EQ(count(t, QStringLiteral("U_CashIn WHERE NameID = 1")), 0);
    EXPECT_EQ(count(t, QStringLiteral("U_Family WHERE MasterID = 1")), 0);
    EXPECT_EQ(count(t, QStringLiteral("U_Family WHERE MasterID = 2")), 1);
    // The other member's vouchers, the links and the stock stay.
    EXPECT_EQ(snapshot(t, {}).filter(QRegularExpression(QStringLiteral("^U_Member:2\\|"))), otherMember);
    EXPECT_EQ(count(t, QStringLiteral("U_Sale WHERE NameID = 2")), 1);
    EXPECT_EQ(count(t, QStringLiteral("U_SaleD WHERE MasterID = 11")), 1);
    EXPECT_EQ(count(t, QStringLiteral("U_SaleP WHERE MasterID = 11")), 1);
    EXPECT_EQ(count(t, QStringLiteral("U_ExchangeD WHERE MasterID = 41")), 1);
    // Vouchers 21 and 25. The first came from member 1's order but belongs to member 2.
    EXPECT_EQ(count(t, QStringLiteral("U_Point WHERE MemberID = 2")), 2);
    EXPECT_EQ(count(t, QStringLiteral("U_CashIn WHERE NameID = 2")), 1);
    // Every link names one of member 1's vouchers and goes with it.
    EXPECT_EQ(count(t, QStringLiteral("R_Point")), 0);
    EXPECT_EQ(count(t, QStringLiteral("U_Point WHERE ID = 21")), 1); // the introducer keeps the award
    // Deleting a member doesn't put stock back. Deleting order 10 and exchange 40 one by one would
    // have given 10 + 2 + 3 = 15.
    EXPECT_DOUBLE_EQ(stockOf(t, 1), 10);
}

TEST(LedgerDelete, AnsweringNoChangesNothing)
{
    TestDatabase t;
    buildStudio(t);
    const QStringList before = snapshot(t);
    Answers a;
    a.yes = false;
    // The same five ids are passed for each table although most don't exist there; the answer no
    // comes before that could matter.
    for (const char *table : {"U_Sale", "U_Exchange", "U_Member", "U_Point", "U_CashIn"})
        EXPECT_EQ(DeleteGridRecord(t.db(), QLatin1String(table), {10, 40, 1, 23, 31}, a.prompts()),
                  DeleteOutcome::Declined);
    // One question per call, not one per id: five tables, five questions.
    EXPECT_EQ(a.asked.size(), 5);
    EXPECT_EQ(snapshot(t), before);
    EXPECT_TRUE(a.shown.isEmpty());
}

// One delete and the point at which it breaks. The trigger text holds the timing, table and
// optional WHEN clause, and is inserted between the trigger's name and its body.
struct InjectedFailure {
    const char *name;
    const char *table;
    qint64 id;
    const char *trigger; // when the failure strikes
};

class LedgerDeleteFailure : public ::testing::TestWithParam<InjectedFailure> {};

TEST_P(LedgerDeleteFailure, LeavesEverythingAsItWasAndSaysSo)
{
    const InjectedFailure c = GetParam();
    TestDatabase t;
    buildStudio(t);
    // RAISE(ABORT) makes SQLite undo the failing statement but leaves the transaction and its
    // earlier changes in place. The snapshot can match again only if the delete rolls the whole
    // transaction back. The trigger is TEMP, so it exists on this connection alone.
    ASSERT_TRUE(t.conn().executeNative(QStringLiteral("CREATE TEMP TRIGGER injected %1 BEGIN SELECT RAISE(ABORT, 'injected'); END")
                                           .arg(QLatin1String(c.trigger))))
        << t.conn().lastError().message.toStdString();
    // The trigger was created by a native statement, so the connection is told that its schema has
    // changed before it is used again.
    t.conn().schemaChanged();
    const QStringList before = snapshot(t);
    Answers a;
    EXPECT_EQ(DeleteGridRecord(t.db(), QLatin1String(c.table), {c.id}, a.prompts()), DeleteOutcome::Failed);
    // Exactly one message: a failure deep in the cascade mustn't be reported once per level.
    EXPECT_EQ(a.shown, QStringList{QStringLiteral("更新数据失败。请关闭系统稍候再试。")});
    EXPECT_EQ(snapshot(t), before);
    // A transaction left open would keep later writes on this connection from being committed.
    EXPECT_EQ(t.conn().transactionDepth(), 0);
}

// The cases break the delete at different stages: totals, stock, linked rows and the record
// itself. The condition NEW.ID = 2 lets an update of member 1 pass and strikes when the
// introducer's award is taken back.
INSTANTIATE_TEST_SUITE_P(
    Ledger, LedgerDeleteFailure,
    ::testing::Values(
        InjectedFailure{"OrderReversalOfIntroducer", "U_Sale", 10, "BEFORE UPDATE ON U_Member WHEN NEW.ID = 2"},
        InjectedFailure{"OrderRecordDelete", "U_Sale", 10, "BEFORE DELETE ON U_Sale"},
        InjectedFailure{"OrderCascadeLines", "U_Sale", 10, "BEFORE DELETE ON U_SaleP"},
        InjectedFailure{"OrderCascadeCashIn", "U_Sale", 10, "BEFORE DELETE ON U_CashIn"},
        InjectedFailure{"OrderStockRestore", "U_Sale", 10, "BEFORE UPDATE ON U_Product"},
        InjectedFailure{"ExchangeStockRestore", "U_Exchange", 40, "BEFORE UPDATE ON U_Product"},
        InjectedFailure{"MemberCascadeMiddle", "U_Member", 1, "BEFORE DELETE ON U_SaleD"},
        InjectedFailure{"MemberCascadeLast", "U_Member", 1, "BEFORE DELETE ON U_CashIn"},
        InjectedFailure{"PointVoucherRecordDelete", "U_Point", 23, "BEFORE DELETE ON U_Point"}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(LedgerDelete, UnknownTableOrMissingRecord)
{
    TestDatabase t;
    buildStudio(t);
    const QStringList before = snapshot(t);
    Answers a;
    // A table name with SQL in it must fail as an unknown table. The final snapshot would fail if
    // U_Member had been dropped.
    EXPECT_EQ(DeleteGridRecord(t.db(), QStringLiteral("U_Sale; DROP TABLE U_Member"), {10}, a.prompts()),
              DeleteOutcome::Failed);
    EXPECT_EQ(a.shown.size(), 1);
    // A record another workstation deleted already: nothing is reversed twice.
    EXPECT_EQ(DeleteGridRecord(t.db(), QStringLiteral("U_Sale"), {99}, a.prompts()), DeleteOutcome::Deleted);
    EXPECT_EQ(snapshot(t), before);
}

TEST(LedgerDelete, ProductTakesItsPackageLines)
{
    TestDatabase t;
    buildStudio(t);
    t.exec(QStringLiteral("INSERT INTO U_ProductD (ID, MasterID, NameID, [Number]) VALUES (1, 2, 1, 1)"));
    t.exec(QStringLiteral("INSERT INTO U_ProductD (ID, MasterID, NameID, [Number]) VALUES (2, 1, 2, 1)"));
    Answers a;
    ASSERT_EQ(DeleteGridRecord(t.db(), QStringLiteral("U_Product"), {2}, a.prompts()), DeleteOutcome::Deleted);
    EXPECT_EQ(count(t, QStringLiteral("U_ProductD WHERE MasterID = 2")), 0);
    EXPECT_EQ(count(t, QStringLiteral("U_ProductD WHERE MasterID = 1")), 1);
}

TEST(LedgerImmediate, ReverseVoucherPointsSignsByVoucherKind)
{
    // points is the voucher's value and expected the member's total afterwards, starting from 100.
    struct Row {
        const char *table;
        double points;
        double expected;
    };
    // Points are subtracted for each kind except U_Exchange, where they are added since an
    // exchange spends them: 100 + 30 = 130. Negative values turn the effect round, so an order of
    // -5 gives 105 and an exchange of -4 gives 96.
    const Row rows[] = {{"U_Sale", 30, 70},     {"U_Sale", -5, 105},    {"U_Point", 12.5, 87.5},
                        {"U_CashIn", 10, 90},   {"U_Exchange", 30, 130}, {"U_Exchange", -4, 96},
                        {"U_Touch", -7, 107}};
    for (const Row &r : rows) {
        TestDatabase t;
        // Just a member row is inserted and no voucher, so the amount must come from the argument.
        // For U_CashIn it is subtracted here, although deleting a cash-in from the list leaves the
        // points alone.
        t.exec(QStringLiteral("INSERT INTO U_Member (ID, Name, Point) VALUES (1, 'a', 100)"));
        ASSERT_TRUE(ReverseVoucherPoints(t.db(), 5, 1, r.points, QLatin1String(r.table))) << r.table;
        EXPECT_DOUBLE_EQ(memberNumber(t, 1, "Point"), r.expected) << r.table << " " << r.points;
    }
}

TEST(LedgerImmediate, DeleteCascadeAloneIsOneAtomicBatch)
{
    TestDatabase t;
    buildStudio(t);
    ASSERT_TRUE(t.conn().executeNative(
        QStringLiteral("CREATE TEMP TRIGGER injected BEFORE DELETE ON U_CashIn BEGIN SELECT RAISE(ABORT, 'x'); END")));
    t.conn().schemaChanged();
    const QStringList before = snapshot(t);
    // Called directly, without DeleteGridRecord() around it, the cascade must undo its own partial
    // work and report the failure through the database's message channel instead of the prompts.
    EXPECT_FALSE(DeleteCascade(t.db(), QStringLiteral("U_Member"), 1));
    EXPECT_EQ(t.messages(), QStringList{messages::kWriteFailed});
    EXPECT_EQ(snapshot(t), before);
    // Dropping the trigger changes the schema again, so schemaChanged() has to follow here as
    // well.
    ASSERT_TRUE(t.conn().executeNative(QStringLiteral("DROP TRIGGER injected")));
    t.conn().schemaChanged();
    EXPECT_TRUE(DeleteCascade(t.db(), QStringLiteral("U_Point"), 23));
    // The cascade handles what depends on a record and not the record itself: voucher 23 has no
    // dependents and its own row is still there.
    EXPECT_EQ(snapshot(t), before);
    EXPECT_TRUE(DeleteCascade(t.db(), QStringLiteral("U_Exchange"), 40));
    // For an exchange, the stock return is part of the cascade: 10 + 3 = 13, along with removing
    // the lines.
    EXPECT_DOUBLE_EQ(stockOf(t, 1), 13);
    EXPECT_EQ(count(t, QStringLiteral("U_ExchangeD WHERE MasterID = 40")), 0);
}

TEST(LedgerGridDelete, ListActionAsksInTheProgramsBoxesAndDeletes)
{
    TestDatabase t;
    buildStudio(t);
    QStringList shown;
    bool answer = false;
    // Both callbacks capture by reference, so setting answer to true later changes the reply
    // without installing a new interceptor.
    MessageInterceptor boxes{[&shown](MessageKind, const QString &text) { shown << text; },
                             [&answer](const QString &) { return answer; }};
    // The interceptor is a local object registered by address. It must be unregistered before the
    // test returns, so the checks up to that point are EXPECTs, which don't leave the function
    // early.
    setMessageInterceptor(&boxes);
    const auto action = ledgerDeleteAction(t.db());
    // A declined delete returns false, the same as a failed one; just the boxes shown tell them
    // apart.
    EXPECT_FALSE(action(nullptr, QStringLiteral("U_Point"), 23));
    EXPECT_EQ(count(t, QStringLiteral("U_Point WHERE ID = 23")), 1);
    answer = true;
    EXPECT_TRUE(action(nullptr, QStringLiteral("U_Point"), 23));
    EXPECT_EQ(count(t, QStringLiteral("U_Point WHERE ID = 23")), 0);
    EXPECT_DOUBLE_EQ(memberNumber(t, 1, "Point"), 185);
    // A failure is told in a box of its own.
    EXPECT_FALSE(action(nullptr, QStringLiteral("NoSuchTable"), 1));
    setMessageInterceptor(nullptr);
    // Three questions and one error, in this order. The unknown table is asked about first and
    // fails after the answer yes.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("确定要删除所选内容吗？"), QStringLiteral("确定要删除所选内容吗？"),
                                  QStringLiteral("确定要删除所选内容吗？"), QStringLiteral("更新数据失败。请关闭系统稍候再试。")}));
}
