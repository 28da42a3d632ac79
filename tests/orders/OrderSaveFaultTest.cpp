// A save is all or nothing: a fault at any of its statements leaves every table
// as it was and the order as it was; and what another desk booked meanwhile stays.
#include "OrderStudio.h"

using namespace tyke;
using namespace tyke::test;

namespace {
// Runs SaveOrder on the database the test parameter selects, then compares table contents,
// balances and stock. The two fault tests prepare a save with many parts and pass it to
// saveWithAFaultAtEveryStatement, which repeats it with the failing statement moved one further
// along until an attempt meets no fault and commits; their last checks read what that one attempt
// wrote. The concurrency test saves the same order over two connections from copies loaded before
// either payment, so the second save starts from outdated figures.
class SaveOrderFaults : public OnEachEngine {};
class SaveOrderConcurrency : public OnEachEngine {};
} // namespace

TYKE_ON_EACH_ENGINE(SaveOrderFaults);
TYKE_ON_EACH_ENGINE(SaveOrderConcurrency);

namespace {

// Saves `order` once for every statement the save runs, making the n-th one fail;
// each failure must leave every table as before and the order's IDs as they were.
// Returns how many statements the save ran (the last, clean attempt commits).
int saveWithAFaultAtEveryStatement(OrderStudio &s, const OrderModel &order, const OrderSaveSettings &set)
{
    const QStringList before = everyTable(s.conn());
    for (int n = 1;; ++n) {
        int seen = 0;
        // Returning false makes a statement fail. The count goes on after the fault, so later
        // statements of the same attempt pass and seen may end above n, but never below it.
        s.conn().setStatementHook([&](const QString &) { return ++seen != n; });
        // A fresh copy per attempt, because a successful save writes the new IDs into the model it
        // is given.
        OrderModel attempt = order;
        const OrderSaveResult r = SaveOrder(s.db(), attempt, set);
        s.conn().setStatementHook({});
        EXPECT_EQ(s.conn().transactionDepth(), 0) << n;
        // The fault was never reached, so this attempt was the clean one. If a save runs 25
        // statements, turns 1 to 25 fail, turn 26 ends with seen at 25, and 26 - 1 is returned.
        if (seen < n) {
            EXPECT_TRUE(r.ok()) << r.message.toStdString();
            return n - 1;
        }
        EXPECT_FALSE(r.ok()) << "fault at statement " << n;
        EXPECT_FALSE(r.message.isEmpty()) << n;
        EXPECT_EQ(attempt.id, order.id) << n;
        EXPECT_EQ(attempt.member.id, order.member.id) << n;
        const QStringList after = everyTable(s.conn());
        EXPECT_EQ(after, before) << "fault at statement " << n;
        // Further attempts would start from altered tables and report the same damage again; -1
        // also fails the callers' lower limit of 20.
        if (after != before)
            return -1;
    }
}

} // namespace

TEST_P(SaveOrderFaults, NewOrderOfANewMemberIsAllOrNothing)
{
    OrderStudio s(GetParam());
    const qint64 owner = s.addMember(QStringLiteral("王芳"), QStringLiteral("Intro, AllPayment"), QStringLiteral("'1002,', 0"));
    OrderSaveSettings set = s.settings();
    set.member.useRecommend = true;
    set.member.recommendPoint = QStringLiteral("10");
    OrderModel o = s.newOrder();
    o.member.fields.vipNo = QStringLiteral("1002");
    o.member.fields.introducerId = owner;
    o.member.fields.introducer = QStringLiteral("王芳");
    o.member.fields.account = money("500");
    // With the card activation and the referral points the save also changes the introducer's
    // data, so faults can fall between the writes for two members.
    o.member.activation = SecondaryCardActivation{owner, QStringLiteral("1002")};
    o.shoots << OrderShoot{};
    o.lines << OrderStudio::printLine(3);
    o.photos << OrderPhoto{0, QStringLiteral("/p/1.jpg"), true, false, QString()}
             << OrderPhoto{0, QStringLiteral("/p/2.jpg"), false, false, QString()};
    o.payment.cash = money("200");
    o.payment.stored = money("100");
    RecalcPayments(o, set.points);
    const int statements = saveWithAFaultAtEveryStatement(s, o, set);
    EXPECT_GT(statements, 20) << "the faults reached the booking";
    // The clean attempt saved everything once.
    EXPECT_EQ(s.count(QStringLiteral("U_Sale")), 1);
    EXPECT_EQ(s.count(QStringLiteral("U_Member WHERE Name = '张伟'")), 1);
    EXPECT_EQ(s.count(QStringLiteral("U_CashIn")), 1);
    EXPECT_DOUBLE_EQ(s.stock(), 9);
}

TEST_P(SaveOrderFaults, EditOfABookedOrderIsAllOrNothing)
{
    OrderStudio s(GetParam());
    const qint64 m = s.addMember(QStringLiteral("李娜"), QStringLiteral("Account, AvailableCredited, Point, AllPayment"),
                                 QStringLiteral("500, 300, 10, 1000"));
    OrderModel o = s.newOrder(m);
    o.lines[0].number = 2;
    o.photos << OrderPhoto{0, QStringLiteral("/p/1.jpg"), true, false, QString()};
    o.payment.cash = money("100");
    RecalcPayments(o, OrderPointSettings{});
    ASSERT_TRUE(s.save(o).ok());

    OrderModel edit = s.reload(m, o.id);
    edit.member.fields.tel = QStringLiteral("0755-1234567");
    edit.member.fields.account = money("520");
    edit.lines[0].number = 3;
    edit.lines << OrderStudio::printLine(2);
    edit.photos.clear();
    edit.header.accountPayable = money("3000");
    edit.payment.cash = money("50");
    edit.payment.stored = money("40");
    edit.payment.credit = money("30");
    RecalcPayments(edit, OrderPointSettings{});
    const int statements = saveWithAFaultAtEveryStatement(s, edit, s.settings());
    EXPECT_GT(statements, 20);
    EXPECT_DOUBLE_EQ(s.stock(), 7);
    // The typed change and the payment add up: 500 + (520 - 500) - 40 = 480. The stock went 10 - 2
    // = 8 at the first save and loses one more for quantity 3.
    EXPECT_EQ(s.memberMoney(m, "Account"), money("480"));
    EXPECT_EQ(s.memberMoney(m, "AvailableCredited"), money("270"));
}

TEST_P(SaveOrderConcurrency, WhatAnotherDeskBookedMeanwhileStays)
{
    OrderStudio s(GetParam(), true);
    const qint64 m = s.addMember(QStringLiteral("李娜"), QStringLiteral("Account, Point, AllPayment"), QStringLiteral("500, 0, 0"));
    OrderModel o = s.newOrder(m);
    o.header.accountPayable = money("1000");
    ASSERT_TRUE(s.save(o).ok());

    // Both desks open the order; the other desk takes the deposit first.
    OrderModel here = s.reload(m, o.id);
    QString error;
    Database other(s.conn().openAnother(&error), QStringLiteral("Tykeshot"));
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    OrderModel there;
    ASSERT_TRUE(LoadOrder(other.connection(), OrderStage::List, m, o.id, &there).ok);
    there.payment.stored = money("300");
    RecalcPayments(there, OrderPointSettings{});
    ASSERT_TRUE(SaveOrder(other, there, s.settings()).ok());
    // And a top-up of the stored value at a third place.
    ASSERT_TRUE(other.connection().execute(QStringLiteral("UPDATE U_Member SET Account = Account + 50 WHERE ID = %1").arg(m)));

    // This copy still shows nothing paid and a stored value of 500. Written back as absolute
    // figures, it would wipe out the 300 deposit and the top-up.
    here.payment.cash = money("200");
    RecalcPayments(here, OrderPointSettings{});
    ASSERT_TRUE(s.save(here).ok());
    // 500 - 300 + 50 = 250. The order sums both desks' payments, 300 + 200, and the points do too,
    // 30 + 20 at ten a point. AllPayment stays at 1000 because neither payment changed the
    // payable.
    EXPECT_EQ(s.memberMoney(m, "Account"), money("250"));
    EXPECT_EQ(s.saleMoney(o.id, "AccountPaid"), money("500"));
    EXPECT_EQ(s.saleMoney(o.id, "NonPayment"), money("500"));
    EXPECT_EQ(s.saleMoney(o.id, "CashIn"), money("200"));
    EXPECT_EQ(s.saleMoney(o.id, "Account"), money("300"));
    EXPECT_DOUBLE_EQ(s.memberNumber(m, "Point"), 50);
    EXPECT_EQ(s.memberMoney(m, "AllPayment"), money("1000"));
}
