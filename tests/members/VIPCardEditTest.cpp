// Card maintenance: upgrade by points, top-up, repayment, number and status, all in one save.
#include "engine/SqlText.h"
#include "engine/StudioSchema.h"
#include "members/MemberNameField.h"
#include "members/TfrmVIPCardEdit.h"
#include "members/MemberScreensFixture.h"
#include "resources/StartingContent.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace tyke;

namespace {

// Flattens the first row so a whole record can be compared before and after a save. NULL gets its
// own marker, otherwise a NULL turned into an empty text would go unnoticed. The result must hold
// at least one row.
QString rowText(const ResultSet &rs)
{
    QStringList values;
    for (const QVariant &v : rs.row(0))
        values << (v.isNull() ? QStringLiteral("<null>") : v.toString());
    return values.join(QLatin1Char('|'));
}

// A studio with two card types set at 500 and 2000 points, and one member on the cheaper card:
// number 1001, 1200 points, 30 referral points, 200 in the account, 50.5 of credit and a VIPUse of
// NULL. The expected figures in the dialog tests start from these.
struct CardStudio : test::MemberStudio {
    qint64 silver = 0, gold = 0, member = 0;

    CardStudio()
    {
        setOption("UseCreditedPoint", QStringLiteral("True"));
        silver = addType(QStringLiteral("银卡"), 0);
        gold = addType(QStringLiteral("金卡"), 0);
        t.exec(QStringLiteral("UPDATE U_VIPType SET Exchange = 500 WHERE ID = %1").arg(silver));
        t.exec(QStringLiteral("UPDATE U_VIPType SET Exchange = 2000 WHERE ID = %1").arg(gold));
        member = addMember(QStringLiteral("王芳"), silver,
                           QStringLiteral(", VIPType, VIPNO, VIPUse, Point, IntroPoint, Account, AvailableCredited"),
                           QStringLiteral(", '银卡', '1001', NULL, 1200, 30, 200, 50.5"));
    }
    QVariant col(const char *c) { return t.scalar(QStringLiteral("SELECT %1 FROM U_Member WHERE ID = %2").arg(QLatin1String(c)).arg(member)); }
    qint64 count(const char *table) { return t.scalar(QStringLiteral("SELECT Count(*) FROM %1").arg(QLatin1String(table))).toLongLong(); }
    // Builds the values that chooseNewType() takes. The exchange figure is not looked up here, so
    // callers have to pass what the constructor wrote for that type.
    VIPTypeValues type(qint64 id, const QString &name, qint64 exchange)
    {
        VIPTypeValues v;
        v.id = id;
        v.name = name;
        v.exchange = exchange;
        return v;
    }
};

} // namespace

// The proposal is the gap between the two cards, 2000 - 500 = 1500. The member has 1200, so OK is
// refused, and neither the member's points and card type nor the number of point vouchers may
// change.
TEST(TfrmVIPCardEdit, UpgradeProposesTheDifferenceAndIsRefusedBeyondThePoints)
{
    CardStudio s;
    TfrmVIPCardEdit dlg(s.ctx);
    ASSERT_TRUE(dlg.setMember(s.member));
    EXPECT_EQ(dlg.lblPoint->text(), QStringLiteral("1200"));
    EXPECT_EQ(dlg.lblStatus->text(), QStringLiteral("会员卡不可用"));
    EXPECT_EQ(dlg.lblCredit->text(), QStringLiteral("50.50"));
    dlg.chooseNewType(s.type(s.gold, QStringLiteral("金卡"), 2000));
    EXPECT_TRUE(dlg.chkUpgrade->isChecked());
    EXPECT_EQ(dlg.edtUsePoint->text(), QStringLiteral("1500"));
    const qint64 points = s.count("U_Point");
    dlg.btnOK->click();
    EXPECT_EQ(s.msgs.shown.last(), QStringLiteral("会员积分不足，不能兑换。"));
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(s.col("Point").toDouble(), 1200);
    EXPECT_EQ(s.col("VIPTypeID").toLongLong(), s.silver);
    EXPECT_EQ(s.count("U_Point"), points);

    // A downgrade proposes nothing; negative points are refused.
    dlg.chooseNewType(s.type(s.silver, QStringLiteral("银卡"), 500));
    // 500 - 2000 would be -1500, but the proposal stops at 0. A negative number can still be typed
    // by hand, and OK refuses it.
    EXPECT_EQ(dlg.edtUsePoint->text(), QStringLiteral("0"));
    dlg.edtUsePoint->setText(QStringLiteral("-5"));
    dlg.btnOK->click();
    EXPECT_EQ(s.msgs.shown.last(), QStringLiteral("使用积分不能为负数。"));
}

// 2000.5 - 1500 leaves 500.5, so the half point must survive the save. The same save books a
// U_Point voucher of -1500 and an R_Point row that ties it to the member.
TEST(TfrmVIPCardEdit, UpgradeSpendsPointsThroughAVoucherAndMovesThePointsByDifference)
{
    CardStudio s;
    s.t.exec(QStringLiteral("UPDATE U_Member SET Point = 2000.5 WHERE ID = %1").arg(s.member));
    TfrmVIPCardEdit dlg(s.ctx);
    ASSERT_TRUE(dlg.setMember(s.member));
    dlg.chooseNewType(s.type(s.gold, QStringLiteral("金卡"), 2000));
    dlg.btnOK->click();
    ASSERT_EQ(dlg.result(), QDialog::Accepted) << s.msgs.all().toStdString();
    EXPECT_DOUBLE_EQ(s.col("Point").toDouble(), 500.5);
    EXPECT_EQ(s.col("VIPTypeID").toLongLong(), s.gold);
    EXPECT_EQ(s.col("VIPType").toString(), QStringLiteral("金卡"));
    const ResultSet v = s.t.select(QStringLiteral("SELECT ID, Point, Name, Type, Inspected, InspectingState FROM U_Point WHERE MemberID = %1").arg(s.member));
    ASSERT_EQ(v.rowCount(), 1);
    EXPECT_EQ(v.number(0, QStringLiteral("Point")), -1500);
    EXPECT_EQ(v.text(0, QStringLiteral("Name")), QStringLiteral("会员卡维护积分"));
    // The points voucher is filed as submitted for approval although the member's points have
    // already moved. The cash voucher in the next test is filed as approved.
    EXPECT_EQ(v.text(0, QStringLiteral("InspectingState")), QStringLiteral("提交审核"));
    EXPECT_EQ(s.t.scalar(QStringLiteral("SELECT Count(*) FROM R_Point WHERE PointID = %1 AND MemberID = %2")
                             .arg(v.integer(0, QStringLiteral("ID")))
                             .arg(s.member))
                  .toLongLong(),
              1);
    EXPECT_EQ(s.count("U_CashIn"), 0); // no cash, no voucher
}

TEST(TfrmVIPCardEdit, TopUpAndRepaymentMoveBalancesByDifferenceAndCashFollowsTheAmounts)
{
    // Two desks on one file: the other books a top-up while this dialog is open.
    QTemporaryDir dir;
    // dir is declared before the connections, so it is destroyed after them, when they no longer
    // hold the file.
    const QString file = dir.filePath(QStringLiteral("Tykeshot.mdb"));
    auto deskB = Connection::open(file, mainDatabaseDefinition());
    ASSERT_TRUE(deskB);
    CardStudio s;
    Database db(Connection::open(file, mainDatabaseDefinition()), QStringLiteral("Tykeshot"),
                [&](const QString &m) { s.msgs.shown << m; });
    // The file gets the fixture's member and types.
    for (const char *table : {"U_VIPType", "U_Member"}) {
        const ResultSet rs = s.t.select(QStringLiteral("SELECT * FROM %1").arg(QLatin1String(table)));
        // Rows already in the new file are removed so the copied IDs cannot clash with them. The
        // copy keeps the IDs, and s.member therefore names the same person in both databases.
        ASSERT_TRUE(deskB->execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table))));
        for (int r = 0; r < rs.rowCount(); ++r) {
            QStringList values;
            for (int c = 0; c < rs.columnCount(); ++c) {
                const QVariant v = rs.value(r, c);
                // NULL has to stay NULL; quoted, it would become a text and the copied member
                // would no longer match the fixture's.
                values << (v.isNull() ? QStringLiteral("NULL") : sql::quote(v.toString()));
            }
            ASSERT_TRUE(deskB->execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                           .arg(QLatin1String(table), rs.columns().join(QLatin1String(", ")),
                                                values.join(QLatin1String(", ")))));
        }
    }
    // A copy of the context with just the database swapped: the dialog works on the shared file
    // and the fixture's own context is left as it was.
    FrameworkContext ctx = s.ctx;
    ctx.db = &db;
    TfrmVIPCardEdit dlg(ctx);
    ASSERT_TRUE(dlg.setMember(s.member));
    dlg.chkTopUp->setChecked(true);
    dlg.edtTopUp->setText(QStringLiteral("300"));
    // setText() does not emit editingFinished, which Enter or a change of focus would, so it is
    // emitted by hand before the cash is checked: 300 first, then 300 + 20.25 = 320.25.
    emit dlg.edtTopUp->editingFinished();
    EXPECT_EQ(dlg.edtCash->text(), QStringLiteral("300.00"));
    dlg.chkRepay->setChecked(true);
    dlg.edtRepay->setText(QStringLiteral("20.25"));
    emit dlg.edtRepay->editingFinished();
    EXPECT_EQ(dlg.edtCash->text(), QStringLiteral("320.25"));
    dlg.chkRepay->setChecked(false); // unticked: the repayment leaves the cash again
    EXPECT_EQ(dlg.edtCash->text(), QStringLiteral("300.00"));
    dlg.chkRepay->setChecked(true);
    dlg.edtRepay->setText(QStringLiteral("20.25"));
    emit dlg.edtRepay->editingFinished();

    // The dialog loaded 200 and the other desk now makes it 250. Adding 300 to the stored balance
    // gives 550; writing back 200 + 300 would lose the other desk's 50.
    ASSERT_TRUE(deskB->execute(QStringLiteral("UPDATE U_Member SET Account = Account + 50 WHERE ID = %1").arg(s.member)));
    dlg.btnOK->click();
    ASSERT_EQ(dlg.result(), QDialog::Accepted) << s.msgs.all().toStdString();
    ResultSet rs;
    ASSERT_TRUE(deskB->select(QStringLiteral("SELECT Account, AvailableCredited, Point FROM U_Member WHERE ID = %1").arg(s.member), rs));
    // Money units are ten-thousandths, so 5500000 is 550. The credit below is 50.5 + 20.25 =
    // 70.75, or 707500 units, and the single cash voucher carries 300 + 20.25 = 320.25.
    EXPECT_EQ(Money::fromVariant(rs.value(0, 0)), Money::fromUnits(5500000));
    EXPECT_EQ(Money::fromVariant(rs.value(0, 1)), Money::fromUnits(707500));
    EXPECT_EQ(rs.number(0, QStringLiteral("Point")), 1200);
    ASSERT_TRUE(deskB->select(QStringLiteral("SELECT StandardMoney, Type, Inspected, InspectingState, NameID FROM U_CashIn"), rs));
    ASSERT_EQ(rs.rowCount(), 1);
    EXPECT_EQ(Money::fromVariant(rs.value(0, 0)), Money::fromUnits(3202500));
    EXPECT_EQ(rs.text(0, QStringLiteral("Type")), QStringLiteral("会员卡维护费用"));
    EXPECT_EQ(rs.text(0, QStringLiteral("InspectingState")), QStringLiteral("已审核通过"));
    EXPECT_EQ(rs.integer(0, QStringLiteral("NameID")), s.member);
    ASSERT_TRUE(deskB->select(QStringLiteral("SELECT Count(*) AS n FROM U_Point"), rs));
    EXPECT_EQ(rs.integer(0, QStringLiteral("n")), 0);
}

TEST(TfrmVIPCardEdit, StatusNumberAndTheirRefusals)
{
    CardStudio s;
    s.addMember(QStringLiteral("李雷"), 0, QStringLiteral(", VIPNO"), QStringLiteral(", '2002'"));
    struct Case {
        QVariant stored;
        // Ticking the status box flips VIPUse, where -1 means usable. NULL and 0 both count as not
        // usable and turn into -1; -1 turns into 0.
        int written;
    } cases[] = {{QVariant(), -1}, {QVariant(0), -1}, {QVariant(-1), 0}};
    for (const Case &c : cases) {
        s.t.exec(QStringLiteral("UPDATE U_Member SET VIPUse = %1 WHERE ID = %2")
                     .arg(c.stored.isNull() ? QStringLiteral("NULL") : c.stored.toString())
                     .arg(s.member));
        TfrmVIPCardEdit dlg(s.ctx);
        ASSERT_TRUE(dlg.setMember(s.member));
        dlg.chkStatus->setChecked(true);
        dlg.btnOK->click();
        ASSERT_EQ(dlg.result(), QDialog::Accepted) << s.msgs.all().toStdString();
        EXPECT_EQ(s.col("VIPUse").toInt(), c.written) << c.stored.toString().toStdString();
    }

    TfrmVIPCardEdit dlg(s.ctx);
    ASSERT_TRUE(dlg.setMember(s.member));
    // One dialog goes through three attempts: a blank number, one that belongs to the second
    // member, then a free one. A refusal leaves it ready for the next try and the stored 1001
    // untouched.
    dlg.chkNumber->setChecked(true);
    dlg.btnOK->click();
    EXPECT_EQ(s.msgs.shown.last(), QStringLiteral("请录入 变更会员卡号 。"));
    dlg.edtNewNumber->setText(QStringLiteral("2002"));
    dlg.btnOK->click();
    EXPECT_EQ(s.msgs.shown.last(), QStringLiteral("系统中已经存在相同的会员卡号。"));
    EXPECT_EQ(s.col("VIPNO").toString(), QStringLiteral("1001"));
    dlg.edtNewNumber->setText(QStringLiteral("3003"));
    dlg.btnOK->click();
    ASSERT_EQ(dlg.result(), QDialog::Accepted) << s.msgs.all().toStdString();
    EXPECT_EQ(s.col("VIPNO").toString(), QStringLiteral("3003"));

    // Without a member, OK asks for one. The upgrade tick is set before the member and outlasts
    // setMember(), so the next OK asks for the card type that was not chosen.
    TfrmVIPCardEdit none(s.ctx);
    none.btnOK->click();
    EXPECT_EQ(s.msgs.shown.last(), QStringLiteral("请录入 会员: 。"));
    none.chkUpgrade->setChecked(true);
    ASSERT_TRUE(none.setMember(s.member));
    none.btnOK->click();
    EXPECT_EQ(s.msgs.shown.last(), QStringLiteral("请录入 升级会员卡 。"));
}

TEST(TfrmVIPCardEdit, AFailingStatementChangesNothingAndKeepsTheDialogOpen)
{
    CardStudio s;
    s.t.exec(QStringLiteral("UPDATE U_Member SET Point = 3000 WHERE ID = %1").arg(s.member));
    // The SQLite trigger aborts the insert into R_Point, the row that links voucher and member.
    // Upgrade, top-up and number change are one save, so this single failure must leave the member
    // row and both voucher tables as they were. The 3000 points set above let the save pass its
    // points check and reach this write.
    ASSERT_TRUE(s.t.conn().executeNative(QStringLiteral(
        "CREATE TRIGGER no_link BEFORE INSERT ON R_Point BEGIN SELECT RAISE(ABORT, 'disk full'); END")));
    const QString before = rowText(s.t.select(QStringLiteral("SELECT * FROM U_Member WHERE ID = %1").arg(s.member)));
    TfrmVIPCardEdit dlg(s.ctx);
    ASSERT_TRUE(dlg.setMember(s.member));
    dlg.chooseNewType(s.type(s.gold, QStringLiteral("金卡"), 2000));
    dlg.chkTopUp->setChecked(true);
    dlg.edtTopUp->setText(QStringLiteral("100"));
    dlg.chkNumber->setChecked(true);
    dlg.edtNewNumber->setText(QStringLiteral("7007"));
    dlg.btnOK->click();
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(s.msgs.shown.last(), messages::kWriteFailed);
    EXPECT_EQ(rowText(s.t.select(QStringLiteral("SELECT * FROM U_Member WHERE ID = %1").arg(s.member))), before);
    EXPECT_EQ(s.count("U_CashIn"), 0);
    EXPECT_EQ(s.count("U_Point"), 0);
    // The form still holds the change: once the fault is gone the same OK saves it.
    ASSERT_TRUE(s.t.conn().executeNative(QStringLiteral("DROP TRIGGER no_link")));
    // The amounts apply once although OK was pressed twice: 3000 - 1500 = 1500 points and 200 +
    // 100 = 300 in the account.
    dlg.btnOK->click();
    ASSERT_EQ(dlg.result(), QDialog::Accepted) << s.msgs.all().toStdString();
    EXPECT_EQ(s.col("Point").toDouble(), 1500);
    EXPECT_EQ(Money::fromVariant(s.col("Account")), Money::fromUnits(3000000));
    EXPECT_EQ(s.col("VIPNO").toString(), QStringLiteral("7007"));
}

// 1600 points covered the 1500 when the member was shown; 1600 - 200 = 1400 does not. The check
// therefore has to use the points stored at the moment of saving, and the refusal also brings the
// label to 1400.
TEST(TfrmVIPCardEdit, PointsSpentElsewhereAfterTheMemberWasShownAreNotSpentTwice)
{
    CardStudio s;
    s.t.exec(QStringLiteral("UPDATE U_Member SET Point = 1600 WHERE ID = %1").arg(s.member));
    TfrmVIPCardEdit dlg(s.ctx);
    ASSERT_TRUE(dlg.setMember(s.member));
    dlg.chooseNewType(s.type(s.gold, QStringLiteral("金卡"), 2000));
    s.t.exec(QStringLiteral("UPDATE U_Member SET Point = Point - 200 WHERE ID = %1").arg(s.member));
    dlg.btnOK->click();
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(s.msgs.shown.last(), QStringLiteral("会员积分不足，不能兑换。"));
    EXPECT_EQ(s.col("Point").toDouble(), 1400);
    EXPECT_EQ(s.col("VIPTypeID").toLongLong(), s.silver);
    EXPECT_EQ(s.count("U_Point"), 0);
    EXPECT_EQ(dlg.lblPoint->text(), QStringLiteral("1400"));
}

// The dialog subtracts the 30 it showed instead of writing zero: 35 - 30 = 5. Answering no to the
// question leaves all 35.
TEST(TfrmVIPCardEdit, ClearingReferralPointsTakesOffWhatWasShown)
{
    CardStudio s;
    TfrmVIPCardEdit dlg(s.ctx);
    ASSERT_TRUE(dlg.setMember(s.member));
    s.t.exec(QStringLiteral("UPDATE U_Member SET IntroPoint = IntroPoint + 5 WHERE ID = %1").arg(s.member));
    s.msgs.answer = false;
    dlg.btnClearIntro->click();
    EXPECT_EQ(s.msgs.asked.last(), QStringLiteral("将清空会员 王芳 转介绍积分 30 分。\r清空后不可还原，您确认要清空吗？"));
    EXPECT_EQ(s.col("IntroPoint").toDouble(), 35);
    s.msgs.answer = true;
    dlg.btnClearIntro->click();
    // An award booked after the member was shown is not wiped out with the rest.
    EXPECT_EQ(s.col("IntroPoint").toDouble(), 5);
}

TEST(VIPCardMaintenance, TypeExchangeAndCashRules)
{
    test::TestDatabase t;
    // A type ID of 0 yields an exchange of 0 and raises no message.
    EXPECT_EQ(readTypeExchange(t.db(), 0), 0);
    EXPECT_TRUE(t.messages().isEmpty());
    EXPECT_EQ(proposedUpgradePoints(500, 2000), 1500);
    EXPECT_EQ(proposedUpgradePoints(2000, 500), 0);
    EXPECT_EQ(cashAfterAmountChange(Money::fromUnits(3000000), Money::fromUnits(3000000), Money()), Money());
    VIPCardMember m;
    m.id = 1;
    m.point = 10;
    VIPCardChange c;
    c.pointsToUse = 10.5; // checked even without an upgrade
    // 10.5 against 10 must fail, so the comparison has to keep the fraction; cut to whole points
    // it would pass.
    EXPECT_EQ(checkVIPCardChange(m, c), VIPCardCheck::NotEnoughPoints);
    // Back to 0, so the points rule no longer applies and the length rule is the one that answers:
    // 33 digits are too many for a card number.
    c.pointsToUse = 0;
    c.changeNumber = true;
    c.newNumber = QString(33, QLatin1Char('1'));
    EXPECT_EQ(checkVIPCardChange(m, c), VIPCardCheck::NumberTooLong);
}
