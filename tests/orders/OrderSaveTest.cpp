// Saving orders on a real database: the member, the rows, the header and the
// payment booking, written together, balances moved by differences.
#include "OrderStudio.h"

#include "members/LedgerDelete.h"

using namespace tyke;
using namespace tyke::test;

namespace {
// Saves orders through OrderStudio and reads the results back with SQL, covering first bookings,
// later edits, refusals and orders or vouchers waiting for approval. A typical test adds a member,
// builds an order, fills in payments, lets RecalcPayments derive the points and saves; an edit
// then goes through reload, which fetches the order as stored, so that the save can work out
// differences. Payment fields hold what is paid in this one save, while the order row keeps the
// running totals. The expected figures rest on a test order with one album at 880, costing 300,
// and on an album stock of 10.
class OrderSaves : public OnEachEngine {};
} // namespace

TYKE_ON_EACH_ENGINE(OrderSaves);

TEST_P(OrderSaves, NewOrderOfANewMemberBooksCashPointsTotalsAndStock)
{
    OrderStudio s(GetParam());
    OrderModel o = s.newOrder();
    o.lines[0].number = 2;
    // Two albums list at 2 x 880 = 1760, and the payable is set lower to show which figure each
    // total follows: StandardMoney keeps 1760, while spending, the open amount and the profit
    // start from 1700.
    o.header.accountPayable = money("1700");
    o.payment.cash = money("200");
    RecalcPayments(o, OrderPointSettings{});
    ASSERT_DOUBLE_EQ(o.payment.points, 20);
    const OrderSaveResult r = s.save(o);
    ASSERT_TRUE(r.ok()) << r.message.toStdString() << s.conn().lastError().message.toStdString();
    EXPECT_EQ(r.message, QStringLiteral("数据保存成功。"));
    ASSERT_GT(r.memberId, 0);
    ASSERT_GT(r.orderId, 0);
    // The save hands the new IDs back in the model as well as in the result, so saving the same
    // model again would address the stored rows.
    EXPECT_EQ(o.member.id, r.memberId);
    EXPECT_EQ(o.id, r.orderId);

    const qint64 m = r.memberId, id = r.orderId;
    EXPECT_DOUBLE_EQ(s.memberNumber(m, "Point"), 20);
    // Spending counts the payable of the order, not the 200 received so far.
    EXPECT_EQ(s.memberMoney(m, "AllPayment"), money("1700"));
    EXPECT_EQ(s.memberNumber(m, "SaleNumber"), 1);
    EXPECT_EQ(s.scalar(QStringLiteral("SELECT FirstBuyDate FROM U_Member WHERE ID = %1").arg(m)).toDate(), QDate(2026, 6, 15));
    EXPECT_EQ(s.scalar(QStringLiteral("SELECT LatestBuyDate FROM U_Member WHERE ID = %1").arg(m)).toDate(), QDate(2026, 6, 15));
    EXPECT_EQ(s.memberMoney(m, "FirstPayment"), money("1700"));
    EXPECT_EQ(s.memberMoney(m, "LatestPayment"), money("1700"));
    EXPECT_EQ(s.scalar(QStringLiteral("SELECT PYCode FROM U_Member WHERE ID = %1").arg(m)).toString(), QStringLiteral("ZW"));
    EXPECT_EQ(s.scalar(QStringLiteral("SELECT InspectingState FROM U_Member WHERE ID = %1").arg(m)).toString(), QStringLiteral("已审核通过"));

    // select fills a result set passed to it; the lambda wraps that so the result can be const.
    const ResultSet cash = [&] { ResultSet rs; s.conn().select(QStringLiteral("SELECT * FROM U_CashIn WHERE NameID = %1").arg(m), rs); return rs; }();
    ASSERT_EQ(cash.rowCount(), 1);
    EXPECT_EQ(Money::fromVariant(cash.value(0, QStringLiteral("StandardMoney"))), money("200"));
    EXPECT_EQ(cash.text(0, QStringLiteral("Type")), QStringLiteral("消费收款"));
    EXPECT_EQ(cash.text(0, QStringLiteral("InspectingState")), QStringLiteral("已审核通过"));
    const qint64 cashId = cash.integer(0, QStringLiteral("ID"));
    const ResultSet point = [&] { ResultSet rs; s.conn().select(QStringLiteral("SELECT * FROM U_Point WHERE MemberID = %1").arg(m), rs); return rs; }();
    ASSERT_EQ(point.rowCount(), 1);
    EXPECT_DOUBLE_EQ(point.number(0, QStringLiteral("Point")), 20);
    EXPECT_EQ(point.text(0, QStringLiteral("Type")), QStringLiteral("消费奖励"));
    EXPECT_EQ(point.text(0, QStringLiteral("Name")), QStringLiteral("会员消费奖励积分"));
    const qint64 pointId = point.integer(0, QStringLiteral("ID"));
    // The cash voucher and the point voucher each get their own link row to the order. The cash
    // link carries PointID 0, the point link leaves CashInID NULL, so a query for either kind has
    // to use the matching test.
    EXPECT_EQ(s.count(QStringLiteral("R_Point WHERE SaleID = %1").arg(id)), 2);
    EXPECT_EQ(s.count(QStringLiteral("R_Point WHERE PointID = 0 AND CashInID = %1 AND SaleID = %2").arg(cashId).arg(id)), 1);
    EXPECT_EQ(s.count(QStringLiteral("R_Point WHERE PointID = %1 AND CashInID IS NULL AND SaleID = %2").arg(pointId).arg(id)), 1);

    EXPECT_EQ(s.saleMoney(id, "StandardMoney"), money("1760"));
    EXPECT_EQ(s.saleMoney(id, "AccountPaid"), money("200"));
    // 1700 payable - 200 paid = 1500 open. The cost is 2 x 300 = 600, which leaves 1700 - 600 =
    // 1100 gross profit, whether or not the customer has paid yet.
    EXPECT_EQ(s.saleMoney(id, "NonPayment"), money("1500"));
    EXPECT_EQ(s.saleMoney(id, "CashIn"), money("200"));
    EXPECT_EQ(s.saleMoney(id, "Cost"), money("600"));
    EXPECT_EQ(s.saleMoney(id, "GrossProfit"), money("1100"));
    EXPECT_DOUBLE_EQ(s.scalar(QStringLiteral("SELECT Point FROM U_Sale WHERE ID = %1").arg(id)).toDouble(), 20);
    EXPECT_EQ(s.scalar(QStringLiteral("SELECT NameID FROM U_Sale WHERE ID = %1").arg(id)).toLongLong(), m);
    EXPECT_EQ(s.scalar(QStringLiteral("SELECT Package FROM U_Sale WHERE ID = %1").arg(id)).toString(), QStringLiteral("自选"));
    EXPECT_EQ(s.count(QStringLiteral("U_SaleD WHERE MasterID = %1").arg(id)), 1);
    EXPECT_EQ(s.count(QStringLiteral("U_SaleP WHERE MasterID = %1").arg(id)), 1);
    EXPECT_DOUBLE_EQ(s.stock(), 8);
}

TEST_P(OrderSaves, StockFollowsTheLinesOfABookedOrder)
{
    OrderStudio s(GetParam());
    const qint64 m = s.addMember(QStringLiteral("李娜"));
    OrderModel o = s.newOrder(m);
    o.lines[0].number = 2;
    o.lines << OrderStudio::printLine(5);
    ASSERT_TRUE(s.save(o).ok());
    EXPECT_DOUBLE_EQ(s.stock(), 8);

    // The steps build on each other, since each one reloads what the previous one saved. Starting
    // at 8 with two albums: no change keeps 8, a third album gives 7, removing the row returns all
    // three for 10, and one new album leaves 9.
    struct Step {
        const char *name;
        std::function<void(OrderModel &)> change;
        double stock;
    } steps[] = {
        {"saved again unchanged", [](OrderModel &) {}, 8},
        {"quantity 3", [](OrderModel &x) { x.lines[0].number = 3; }, 7},
        {"the album row removed", [](OrderModel &x) { x.lines.removeAt(0); }, 10},
        {"an album added back", [](OrderModel &x) { x.lines << OrderStudio::albumLine(1); }, 9},
    };
    for (const Step &st : steps) {
        OrderModel again = s.reload(m, o.id);
        st.change(again);
        const OrderSaveResult r = s.save(again);
        ASSERT_TRUE(r.ok()) << st.name << ": " << r.message.toStdString();
        EXPECT_DOUBLE_EQ(s.stock(), st.stock) << st.name;
        // Prints are on the order throughout, yet their stock figure must stay at 0 instead of
        // going negative.
        EXPECT_DOUBLE_EQ(s.stock(OrderStudio::kPrint), 0) << st.name << ": not stock-kept";
    }
    EXPECT_EQ(s.memberNumber(m, "SaleNumber"), 1) << "the purchase counts once";
}

TEST_P(OrderSaves, ResavePaysByDifferenceAndCountsOnlyThisSave)
{
    OrderStudio s(GetParam());
    const qint64 m = s.addMember(QStringLiteral("李娜"), QStringLiteral("Account, Credited, AvailableCredited, Point, AllPayment"),
                                 QStringLiteral("500, 300, 300, 7, 1000"));
    OrderModel o = s.newOrder(m);
    o.header.accountPayable = money("800");
    o.payment.cash = money("100");
    RecalcPayments(o, OrderPointSettings{});
    ASSERT_TRUE(s.save(o).ok());
    // The first booking adds the whole payable, 1000 + 800, and ten points for 100 in cash, 7 +
    // 10.
    EXPECT_EQ(s.memberMoney(m, "AllPayment"), money("1800"));
    EXPECT_DOUBLE_EQ(s.memberNumber(m, "Point"), 17);

    // Second save: credit 50 and stored value 30, no cash.
    OrderModel again = s.reload(m, o.id);
    // The earlier payment comes back as previouslyPaid and not in the payment fields, so saving
    // again doesn't charge it a second time.
    EXPECT_EQ(again.previouslyPaid, money("100"));
    again.payment.credit = money("50");
    again.payment.stored = money("30");
    RecalcPayments(again, OrderPointSettings{});
    const qint64 vouchersBefore = s.count(QStringLiteral("U_CashIn"));
    ASSERT_TRUE(s.save(again).ok()) << s.conn().lastError().message.toStdString();
    EXPECT_EQ(s.memberMoney(m, "AvailableCredited"), money("250"));
    EXPECT_EQ(s.memberMoney(m, "Credited"), money("300")) << "the credit line stays";
    EXPECT_EQ(s.memberMoney(m, "Account"), money("470"));
    EXPECT_EQ(s.count(QStringLiteral("U_CashIn")), vouchersBefore) << "no cash, no cash-in voucher";
    EXPECT_EQ(s.saleMoney(o.id, "CashIn"), money("100"));
    EXPECT_EQ(s.saleMoney(o.id, "Credited"), money("50"));
    EXPECT_EQ(s.saleMoney(o.id, "Account"), money("30"));
    // Payments accumulate on the order: 100 cash + 50 credit + 30 stored value = 180, leaving 800
    // - 180 = 620 open.
    EXPECT_EQ(s.saleMoney(o.id, "AccountPaid"), money("180"));
    EXPECT_EQ(s.saleMoney(o.id, "NonPayment"), money("620"));
    // Only the 80 paid in this save earns points, 80 / 10 = 8 on top of 17. Counting the earlier
    // 100 again would give 35.
    EXPECT_DOUBLE_EQ(s.memberNumber(m, "Point"), 25);
    EXPECT_EQ(s.memberMoney(m, "AllPayment"), money("1800")) << "payable unchanged: spending unchanged";
    EXPECT_EQ(s.memberNumber(m, "SaleNumber"), 1);

    // Third save: the payable raised by 100 counts 100 more spending.
    OrderModel third = s.reload(m, o.id);
    // RecalcPayments isn't called after this change, so the open amount of 900 - 180 = 720 has to
    // come out of the save itself. The profit follows the payable too: 900 - 300 = 600.
    third.header.accountPayable = money("900");
    ASSERT_TRUE(s.save(third).ok());
    EXPECT_EQ(s.memberMoney(m, "AllPayment"), money("1900"));
    EXPECT_EQ(s.saleMoney(o.id, "NonPayment"), money("720"));
    EXPECT_EQ(s.saleMoney(o.id, "GrossProfit"), money("600"));

    // Deleting it takes back exactly what the saves applied.
    ASSERT_EQ(DeleteGridRecord(s.db(), QStringLiteral("U_Sale"), {o.id},
                               DeletePrompts{[](const QString &) { return true; }, [](const QString &) {}}),
              DeleteOutcome::Deleted);
    // Three saves are undone at once: spending loses 800 + 100, stored value regains 30, credit
    // regains 50, points lose 10 + 8 and the album returns to stock. Every figure is back where
    // addMember put it.
    EXPECT_EQ(s.memberMoney(m, "AllPayment"), money("1000"));
    EXPECT_EQ(s.memberMoney(m, "Account"), money("500"));
    EXPECT_EQ(s.memberMoney(m, "AvailableCredited"), money("300"));
    EXPECT_DOUBLE_EQ(s.memberNumber(m, "Point"), 7);
    EXPECT_DOUBLE_EQ(s.stock(), 10);
}

TEST_P(OrderSaves, PaymentsRefusedWhenTheBalanceIsShort)
{
    OrderStudio s(GetParam());
    const qint64 m = s.addMember(QStringLiteral("李娜"), QStringLiteral("Account, AvailableCredited"), QStringLiteral("20, 10"));
    // One snapshot serves both cases, because a refused save must leave nothing behind for the
    // next case to see.
    const QStringList before = everyTable(s.conn());
    struct Case {
        const char *name;
        const char *stored, *credit;
        const char *message;
    } cases[] = {
        {"stored value", "30", "0", "会员“李娜”的储值余额不足，不能从储值中支付 30 元。"},
        {"credit", "0", "10.5", "会员“李娜”的可用信用额度不足，不能用信用支付 10.5 元。"},
    };
    for (const Case &c : cases) {
        OrderModel o = s.newOrder(m);
        o.payment.stored = money(c.stored);
        o.payment.credit = money(c.credit);
        const OrderSaveResult r = s.save(o);
        EXPECT_EQ(r.outcome, OrderSaveResult::Outcome::Refused) << c.name;
        EXPECT_EQ(r.message, QString::fromUtf8(c.message)) << c.name;
        // A refused new order keeps ID 0, so the same model can be corrected and saved again as a
        // new order.
        EXPECT_EQ(o.id, 0) << c.name;
        EXPECT_EQ(everyTable(s.conn()), before) << c.name;
    }
}

TEST_P(OrderSaves, OrderWaitingForApprovalMovesNothing)
{
    OrderStudio s(GetParam());
    const qint64 m = s.addMember(QStringLiteral("李娜"), QStringLiteral("Account, Point, AllPayment"), QStringLiteral("500, 7, 100"));
    OrderSaveSettings set = s.settings();
    // Approval is switched on for the order itself, which holds back everything the booking would
    // move, vouchers included; the two later approval flags for points and cash hold back just
    // their own voucher.
    set.inspectSale = true;
    OrderModel o = s.newOrder(m);
    o.lines[0].number = 2;
    o.payment.cash = money("100");
    o.payment.stored = money("50");
    RecalcPayments(o, set.points);
    ASSERT_TRUE(s.save(o, set).ok());
    EXPECT_EQ(s.scalar(QStringLiteral("SELECT InspectingState FROM U_Sale WHERE ID = %1").arg(o.id)).toString(), QStringLiteral("提交审核"));
    EXPECT_EQ(s.scalar(QStringLiteral("SELECT Inspected FROM U_Sale WHERE ID = %1").arg(o.id)).toInt(), 0);
    EXPECT_DOUBLE_EQ(s.memberNumber(m, "Point"), 7);
    EXPECT_EQ(s.memberMoney(m, "Account"), money("500"));
    EXPECT_EQ(s.memberMoney(m, "AllPayment"), money("100"));
    EXPECT_DOUBLE_EQ(s.stock(), 10);
    EXPECT_EQ(s.count(QStringLiteral("U_CashIn")), 0);
    EXPECT_EQ(s.count(QStringLiteral("U_Point")), 0);
    // The order row already records the 100 + 50 entered, although no balance has moved.
    // AccountPaid on a waiting order is therefore no proof that money was booked.
    EXPECT_EQ(s.saleMoney(o.id, "AccountPaid"), money("150"));

    // Saved again, still waiting: the stock of its lines was never taken, none comes back.
    OrderModel again = s.reload(m, o.id);
    // Going from two albums to one would normally return one to stock. Here that would raise it to
    // 11, because the first save never took any.
    again.lines[0].number = 1;
    ASSERT_TRUE(s.save(again, set).ok());
    EXPECT_DOUBLE_EQ(s.stock(), 10);

    // Once approval is switched off, the next save books the order as a new one would.
    OrderModel booked = s.reload(m, o.id);
    // Saved with the default settings, which don't ask for approval. The full quantity of one
    // album is taken now, 10 - 1 = 9, and not a difference from the waiting version.
    ASSERT_TRUE(s.save(booked).ok());
    EXPECT_DOUBLE_EQ(s.stock(), 9);
    EXPECT_EQ(s.memberNumber(m, "SaleNumber"), 1);
    EXPECT_EQ(s.scalar(QStringLiteral("SELECT InspectingState FROM U_Sale WHERE ID = %1").arg(o.id)).toString(), QStringLiteral("已审核通过"));
}

TEST_P(OrderSaves, PointsBelowTheStartThresholdAreNotAppliedNorVouchered)
{
    struct Case {
        const char *name;
        const char *allPayment;
        double memberPoints;
        qint64 vouchers;
    } cases[] = {
        {"threshold 999.99", "119.99", 0, 0},
        {"threshold 1000", "120", 20, 1},
    };
    for (const Case &c : cases) {
        // A new studio per case, since the U_Point count below covers the whole table and a
        // voucher from an earlier case would be counted too.
        OrderStudio s(GetParam());
        const qint64 m = s.addMember(QStringLiteral("李娜"), QStringLiteral("AllPayment"), QLatin1String(c.allPayment));
        OrderSaveSettings set = s.settings();
        set.ledger.usePointStart = true;
        set.ledger.pointStart = money("1000");
        OrderModel o = s.newOrder(m); // StandardMoney 880
        o.payment.cash = money("200");
        RecalcPayments(o, set.points);
        ASSERT_TRUE(s.save(o, set).ok()) << c.name;
        EXPECT_DOUBLE_EQ(s.memberNumber(m, "Point"), c.memberPoints) << c.name;
        // The model was computed with 20 points in both cases. The order row must show what the
        // member really received, so it says 0 when the threshold isn't met.
        EXPECT_DOUBLE_EQ(s.scalar(QStringLiteral("SELECT Point FROM U_Sale WHERE ID = %1").arg(o.id)).toDouble(), c.memberPoints)
            << c.name << ": the order records the points applied";
        EXPECT_EQ(s.count(QStringLiteral("U_Point")), c.vouchers) << c.name;
    }
}

TEST_P(OrderSaves, PointApprovalWritesAWaitingVoucherAndAppliesNothing)
{
    OrderStudio s(GetParam());
    const qint64 m = s.addMember(QStringLiteral("李娜"), QStringLiteral("Point"), QStringLiteral("7"));
    OrderSaveSettings set = s.settings();
    // The flag exists in the save settings and again in the ledger settings, and the test sets
    // both so that the two parts agree.
    set.inspectPoint = set.ledger.inspectPoint = true;
    set.inspectCashIn = true;
    OrderModel o = s.newOrder(m);
    o.payment.cash = money("200");
    RecalcPayments(o, set.points);
    ASSERT_TRUE(s.save(o, set).ok());
    EXPECT_DOUBLE_EQ(s.memberNumber(m, "Point"), 7);
    EXPECT_EQ(s.scalar(QStringLiteral("SELECT InspectingState FROM U_Point WHERE MemberID = %1").arg(m)).toString(), QStringLiteral("提交审核"));
    EXPECT_EQ(s.scalar(QStringLiteral("SELECT InspectingState FROM U_CashIn WHERE NameID = %1").arg(m)).toString(), QStringLiteral("提交审核"));
    // The order is booked but records 0 points, because the 20 exist just on the waiting voucher.
    // The member likewise stays at 7.
    EXPECT_DOUBLE_EQ(s.scalar(QStringLiteral("SELECT Point FROM U_Sale WHERE ID = %1").arg(o.id)).toDouble(), 0);
}

TEST_P(OrderSaves, OrderNumbersAreUniqueInsideTheSave)
{
    OrderStudio s(GetParam());
    const qint64 m = s.addMember(QStringLiteral("李娜"));
    OrderModel first = s.newOrder(m, QStringLiteral("A1"));
    ASSERT_TRUE(s.save(first).ok());
    OrderModel second = s.newOrder(m, QStringLiteral("A2"));
    ASSERT_TRUE(s.save(second).ok());

    // The blanks around the number are ignored in the comparison; otherwise " A1 " would pass as a
    // new number beside A1.
    OrderModel dup = s.newOrder(m, QStringLiteral(" A1 "));
    OrderSaveResult r = s.save(dup);
    EXPECT_EQ(r.outcome, OrderSaveResult::Outcome::Refused);
    EXPECT_EQ(r.message, QStringLiteral("单号重复。"));
    EXPECT_EQ(r.focus, OrderField::Code);

    // The duplicate check has to leave out the order being saved, or no order could be saved a
    // second time.
    OrderModel keeps = s.reload(m, first.id);
    EXPECT_TRUE(s.save(keeps).ok()) << "an order keeps its own number";
    // Renaming an existing order goes through the same check as a new one, so A2 can't become A1.
    OrderModel takes = s.reload(m, second.id);
    takes.header.code = QStringLiteral("A1");
    EXPECT_EQ(s.save(takes).outcome, OrderSaveResult::Outcome::Refused);
}

TEST_P(OrderSaves, AnEditWritesOnlyWhatThePersonChanged)
{
    OrderStudio s(GetParam());
    // Four decimals in the stored value show whether an amount gets rounded on its way through
    // loading and saving.
    const qint64 m = s.addMember(QStringLiteral("李娜"), QStringLiteral("Account, Times, Discount"), QStringLiteral("100.1234, 30, 95"));
    OrderModel o = s.newOrder(m);
    o.header.remark = QStringLiteral("第一次");
    ASSERT_TRUE(s.save(o).ok());
    // From here on the loaded copy is outdated: it holds the old remark, no mobile number from the
    // other desk and a stored value of 100.1234.
    OrderModel edit = s.reload(m, o.id);

    // Meanwhile another desk changes the member, the order and the balance.
    s.exec(QStringLiteral("UPDATE U_Member SET Mobile = '13800000000', Account = Account + 50 WHERE ID = %1").arg(m));
    s.exec(QStringLiteral("UPDATE U_Sale SET Remark = '另一台', Got = -1 WHERE ID = %1").arg(o.id));

    edit.member.fields.childName = QStringLiteral("小宝");
    edit.header.sales = QStringLiteral("王军");
    ASSERT_TRUE(s.save(edit).ok());
    EXPECT_EQ(s.scalar(QStringLiteral("SELECT ChildName FROM U_Member WHERE ID = %1").arg(m)).toString(), QStringLiteral("小宝"));
    EXPECT_EQ(s.scalar(QStringLiteral("SELECT Mobile FROM U_Member WHERE ID = %1").arg(m)).toString(), QStringLiteral("13800000000"));
    EXPECT_EQ(s.memberMoney(m, "Account"), money("150.1234")) << "stored value is never rewritten from the form";
    // The remark wasn't touched in this copy, so the save must leave the column out. Writing the
    // whole row would bring back the old text.
    EXPECT_EQ(s.scalar(QStringLiteral("SELECT Remark FROM U_Sale WHERE ID = %1").arg(o.id)).toString(), QStringLiteral("另一台"));
    EXPECT_EQ(s.scalar(QStringLiteral("SELECT Got FROM U_Sale WHERE ID = %1").arg(o.id)).toInt(), -1);
    // The child's name is entered on the member but is stored on the order row as well, so both
    // must change.
    EXPECT_EQ(s.scalar(QStringLiteral("SELECT ChildName FROM U_Sale WHERE ID = %1").arg(o.id)).toString(), QStringLiteral("小宝"));

    // A stored value changed by hand moves by what was typed over the value loaded.
    OrderModel typed = s.reload(m, o.id);
    // Loaded as 150.1234 and typed as 200.1234, so the save adds 50 to whatever the balance is at
    // that moment.
    typed.member.fields.account = money("200.1234");
    ASSERT_TRUE(s.save(typed).ok());
    EXPECT_EQ(s.memberMoney(m, "Account"), money("200.1234"));
    typed = s.reload(m, o.id);
    s.exec(QStringLiteral("UPDATE U_Member SET Account = Account - 190 WHERE ID = %1").arg(m));
    // The typed value is loaded 200.1234 less 100, but 200.1234 - 190 leaves 10.1234 in the table.
    // Taking off 100 would make it negative, so the save is refused. Storing the typed figure as
    // it stands would have succeeded and given back 90 already spent.
    typed.member.fields.account = money("100.1234"); // lower by 100: only 10.1234 left now
    const OrderSaveResult r = s.save(typed);
    EXPECT_EQ(r.outcome, OrderSaveResult::Outcome::Refused);
    EXPECT_EQ(r.message, QStringLiteral("会员“李娜”的储值余额不足，不能减少 100。"));
    EXPECT_EQ(s.memberMoney(m, "Account"), money("10.1234"));
}

TEST_P(OrderSaves, RowsRemovedInTheEditorAreRemoved)
{
    OrderStudio s(GetParam());
    const qint64 m = s.addMember(QStringLiteral("李娜"));
    OrderModel o = s.newOrder(m);
    o.shoots << OrderShoot{} << OrderShoot{};
    o.photos << OrderPhoto{0, QStringLiteral("/photos/a.jpg"), true, false, QString()}
             << OrderPhoto{0, QStringLiteral("/photos/b.JPEG"), false, false, QStringLiteral("侧脸")};
    ASSERT_TRUE(s.save(o).ok());
    // The test order brings one shoot of its own, and the two added here make three.
    EXPECT_EQ(s.count(QStringLiteral("U_SaleD WHERE MasterID = %1").arg(o.id)), 3);
    EXPECT_EQ(s.count(QStringLiteral("U_Photo WHERE SaleID = %1 AND FileExt = '.JPEG'").arg(o.id)), 1);

    // The reservation neither loads nor writes photos.
    OrderModel reserve = s.reload(m, o.id, OrderStage::List);
    // An empty photo list means two different things depending on the stage. In Reserve it says
    // nothing about the photos and both rows stay; in the List stage further down it means the
    // user removed them.
    reserve.stage = OrderStage::Reserve;
    reserve.photos.clear();
    ASSERT_TRUE(s.save(reserve, s.settings(OrderStage::Reserve)).ok());
    EXPECT_EQ(s.count(QStringLiteral("U_Photo WHERE SaleID = %1").arg(o.id)), 2);

    // Every photo and every shoot removed (a package without shoots).
    OrderModel edit = s.reload(m, o.id);
    ASSERT_EQ(edit.photos.size(), 2);
    edit.photos.clear();
    edit.shoots.clear();
    ASSERT_TRUE(s.save(edit).ok());
    EXPECT_EQ(s.count(QStringLiteral("U_Photo WHERE SaleID = %1").arg(o.id)), 0);
    EXPECT_EQ(s.count(QStringLiteral("U_SaleD WHERE MasterID = %1").arg(o.id)), 0);
    // Clearing photos and shoots must not reach the product line, which lives in a table of its
    // own.
    EXPECT_EQ(s.count(QStringLiteral("U_SaleP WHERE MasterID = %1").arg(o.id)), 1);
}

TEST_P(OrderSaves, RemarkContainingTheBatchSeparatorSaves)
{
    OrderStudio s(GetParam());
    OrderModel o = s.newOrder();
    // GO as a word is the batch separator of SQL Server script tools. If the save split its SQL
    // text at that word, these remarks would be cut apart; the apostrophe in the line remark tests
    // quoting at the same time.
    o.header.remark = QStringLiteral("GO GO GO! 宝宝 GO 出发");
    o.lines[0].remark = QStringLiteral("it's GO time");
    o.shoots[0].remark = QStringLiteral(" GO ");
    ASSERT_TRUE(s.save(o).ok());
    EXPECT_EQ(s.scalar(QStringLiteral("SELECT Remark FROM U_Sale WHERE ID = %1").arg(o.id)).toString(), o.header.remark);
    EXPECT_EQ(s.scalar(QStringLiteral("SELECT Remark FROM U_SaleP WHERE MasterID = %1").arg(o.id)).toString(), o.lines[0].remark);
    // The blanks around the shoot's remark are kept, unlike those around an order number.
    EXPECT_EQ(s.scalar(QStringLiteral("SELECT Remark FROM U_SaleD WHERE MasterID = %1").arg(o.id)).toString(), QStringLiteral(" GO "));
}

TEST_P(OrderSaves, CardActivationAndReferralAwardAreWrittenUnderTheNewMember)
{
    OrderStudio s(GetParam());
    // Column names and values are passed as SQL text, which is why the strings bring their own
    // quotes. The list holds 11002 before 1002 on purpose: the used card number also occurs inside
    // the other one.
    const qint64 owner = s.addMember(QStringLiteral("王芳"), QStringLiteral("Intro, IntroducerIDs, AllPayment, IntroPoint"),
                                     QStringLiteral("'11002,1002,', ',', 0, 5"));
    OrderSaveSettings set = s.settings();
    set.member.useRecommend = true;
    set.member.recommendPoint = QStringLiteral("10");
    OrderModel o = s.newOrder();
    o.member.fields.vipNo = QStringLiteral("1002");
    o.member.fields.introducerId = owner;
    o.member.fields.introducerIds = QStringLiteral(",") + QString::number(owner) + QStringLiteral(",");
    o.member.fields.introducer = QStringLiteral("王芳");
    o.member.activation = SecondaryCardActivation{owner, QStringLiteral("1002")};
    ASSERT_TRUE(s.save(o, set).ok()) << s.conn().lastError().message.toStdString();
    const qint64 m = o.member.id;
    // The activated card must be removed as a whole entry. Deleting the text "1002," wherever it
    // occurs would turn "11002,1002," into "1" and destroy the other card.
    EXPECT_EQ(s.scalar(QStringLiteral("SELECT Intro FROM U_Member WHERE ID = %1").arg(owner)).toString(), QStringLiteral("11002,"));
    EXPECT_DOUBLE_EQ(s.memberNumber(owner, "IntroPoint"), 15);
    // The award's link row names the new member, whose ID exists only once the member has been
    // inserted. A row with IntroducerID 0 would mean the link was written too early.
    EXPECT_EQ(s.count(QStringLiteral("R_Point WHERE IntroducerID = %1").arg(m)), 1);
    EXPECT_EQ(s.count(QStringLiteral("R_Point WHERE IntroducerID = 0")), 0);
    EXPECT_EQ(s.count(QStringLiteral("U_Point WHERE MemberID = %1 AND Type = '转介绍奖励'").arg(owner)), 1);
    EXPECT_EQ(s.scalar(QStringLiteral("SELECT IntroducerID FROM U_Member WHERE ID = %1").arg(m)).toLongLong(), owner);

    // Saving the member's order again grants nothing twice.
    OrderModel again = s.reload(m, o.id);
    ASSERT_TRUE(s.save(again, set).ok());
    // 5 + 10 = 15 from the first save. The recommendation settings are still on for the second, so
    // it must recognise that this member's award has been given.
    EXPECT_DOUBLE_EQ(s.memberNumber(owner, "IntroPoint"), 15);
}

TEST_P(OrderSaves, AnOrderDeletedOrTakenElsewhereIsNotWritten)
{
    OrderStudio s(GetParam());
    const qint64 m = s.addMember(QStringLiteral("李娜"));
    OrderModel o = s.newOrder(m);
    ASSERT_TRUE(s.save(o).ok());
    OrderModel edit = s.reload(m, o.id);
    s.exec(QStringLiteral("DELETE FROM U_Sale WHERE ID = %1").arg(o.id));
    // The snapshot is taken after the deletion. The refused save may neither insert the order
    // again nor leave changes to the member or the stock.
    const QStringList before = everyTable(s.conn());
    const OrderSaveResult r = s.save(edit);
    EXPECT_EQ(r.outcome, OrderSaveResult::Outcome::Refused);
    EXPECT_EQ(r.message, QStringLiteral("这张消费单已被其他操作删除，不能保存。请重新查询。"));
    EXPECT_EQ(everyTable(s.conn()), before);
}

TEST_P(OrderSaves, PointsOfASaveAreWrittenAsComputed)
{
    struct Case {
        const char *name;
        const char *accountPoint;
        const char *cash, *stored;
        double points;       // on the order, the member and the voucher
        qint64 vouchers;
    } cases[] = {
        {"cash 105 at 10 a point", "0", "105", "0", 10.5, 1},
        {"300 from stored value", "0", "0", "300", 30, 1},
        {"stored value earned at top-up", "1", "0", "300", 0, 0},
        {"cash and stored value", "0", "95", "50", 14.5, 1},
        {"cash only counts", "1", "95", "50", 9.5, 1},
    };
    for (const Case &c : cases) {
        OrderStudio s(GetParam());
        const qint64 m = s.addMember(QStringLiteral("李娜"), QStringLiteral("Account, Point"), QStringLiteral("1000, 0"));
        OrderSaveSettings set = s.settings();
        set.points = OrderPointSettings::read([&](const QString &k) {
            return k == QLatin1String("MoneyToPoint") ? QStringLiteral("10")
                 : k == QLatin1String("AccountPoint") ? QString::fromLatin1(c.accountPoint) : QString();
        });
        OrderModel o = s.newOrder(m);
        o.payment.cash = money(c.cash);
        o.payment.stored = money(c.stored);
        RecalcPayments(o, set.points);
        ASSERT_TRUE(s.save(o, set).ok()) << c.name;
        EXPECT_DOUBLE_EQ(s.scalar(QStringLiteral("SELECT Point FROM U_Sale WHERE ID = %1").arg(o.id)).toDouble(), c.points) << c.name;
        EXPECT_DOUBLE_EQ(s.memberNumber(m, "Point"), c.points) << c.name;
        EXPECT_EQ(s.count(QStringLiteral("U_Point WHERE MemberID = %1").arg(m)), c.vouchers) << c.name;
        if (c.vouchers) {
            EXPECT_DOUBLE_EQ(s.scalar(QStringLiteral("SELECT Point FROM U_Point WHERE MemberID = %1").arg(m)).toDouble(), c.points)
                << c.name;
        }
        // The stored value is charged in full even where it earns no points.
        EXPECT_EQ(s.memberMoney(m, "Account"), money("1000") - money(c.stored)) << c.name;
    }
}
