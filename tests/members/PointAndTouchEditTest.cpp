// The point plan, manual point vouchers and follow-up contacts on a real database,
// the forms driven offscreen.
#include "framework/TframeCheckMemo.h"
#include "members/MemberNameField.h"
#include "members/MemberScreensFixture.h"
#include "members/TfrmPointEdit.h"
#include "members/TfrmPointSetEdit.h"
#include "members/TfrmTouchEdit.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace tyke;

namespace {

// Starts with empty voucher and contact tables and with approval, sale password, point start and
// codes switched off, so a test turns on just the rule it checks. Member 1 has 100 points and has
// paid 800, which is below the 1000 used as a threshold later. Member 2 has a NULL balance, for
// the case of a first voucher.
struct VoucherStudio : test::MemberStudio {
    VoucherStudio()
    {
        for (const char *table : {"U_Member", "U_Point", "R_Point", "U_Touch"})
            t.exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        for (const char *key : {"InspectPoint", "UseSalePassword", "UsePointStart", "UseCode"})
            setOption(key, QStringLiteral("False"));
        t.exec(QStringLiteral("INSERT INTO U_Member (ID, Closed, Name, VIPNO, Point, AllPayment) VALUES (1, 0, '王芳', '1001', 100, 800)"));
        t.exec(QStringLiteral("INSERT INTO U_Member (ID, Closed, Name, VIPNO, Point) VALUES (2, 0, '李雷', '1002', NULL)"));
    }
    // The forms take their opening values as a list of texts; the member's id is third and the
    // name fourth.
    QStringList preset(qint64 id, const char *name) const
    {
        return {QStringLiteral("0"), QStringLiteral("0"), QString::number(id), QString::fromUtf8(name)};
    }
    // A NULL balance reads as 0 here, so this cannot tell the two apart.
    double points(qint64 member)
    {
        return t.scalar(QStringLiteral("SELECT Point FROM U_Member WHERE ID = %1").arg(member)).toDouble();
    }
    QVariant voucher(qint64 id, const char *column)
    {
        return t.scalar(QStringLiteral("SELECT %1 FROM U_Point WHERE ID = %2").arg(QLatin1String(column)).arg(id));
    }
    int count(const char *table) { return t.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toInt(); }
    // A NULL date comes back as an invalid QDate, so a test can tell a cleared date from a stored
    // one.
    QDate memberDate(qint64 id, const char *column)
    {
        const QVariant v = t.scalar(QStringLiteral("SELECT %1 FROM U_Member WHERE ID = %2").arg(QLatin1String(column)).arg(id));
        return v.isNull() ? QDate() : v.toDate();
    }
};

// Saves a new point voucher for member 1 with the given points; its id, 0 when refused.
qint64 savePoints(VoucherStudio &s, const QString &points)
{
    // Goes through the form's own open and OK, so the checks, the messages and the writing all run
    // as they would for a user.
    TfrmPointEdit ed(s.ctx);
    EXPECT_TRUE(ed.open(EditMode::Add, 0, s.preset(1, "王芳")));
    ed.edtPoint->setText(points);
    ed.actOK->trigger();
    return ed.saved() ? ed.recordId() : 0;
}

} // namespace

TEST(TfrmPointSetEdit, AnEmptyOptionsTableShowsTheDefaults)
{
    VoucherStudio s;
    s.t.exec(QStringLiteral("DELETE FROM S_OptionInfo"));
    // The rows were deleted directly in the table, so the store has to load again to forget the
    // values it was given when the studio was set up.
    ASSERT_TRUE(s.options.Load(s.userId));
    TfrmPointSetEdit dlg(s.ctx, true);
    dlg.load();
    EXPECT_TRUE(dlg.chkUsePoint->isChecked());
    EXPECT_EQ(dlg.edtMoneyToPoint->text(), QStringLiteral("10"));
    EXPECT_FALSE(dlg.chkUseRecommend->isChecked());
    EXPECT_EQ(dlg.edtRecommendPoint->text(), QStringLiteral("10"));
    // The box shows its default of 10 but stays disabled until its tick is set.
    EXPECT_FALSE(dlg.edtRecommendPoint->isEnabled());
    EXPECT_FALSE(dlg.chkUsePointStart->isChecked());
    EXPECT_EQ(dlg.edtPointStart->text(), QStringLiteral("0"));
    EXPECT_TRUE(dlg.rdoAccountOnSale->isChecked());
    EXPECT_TRUE(dlg.rdoCreditOnSale->isChecked());
    // Unticked, the plan's other controls are off.
    dlg.chkUsePoint->setChecked(false);
    EXPECT_FALSE(dlg.edtMoneyToPoint->isEnabled());
    EXPECT_FALSE(dlg.grpAccountPoint->isEnabled());
}

TEST(TfrmPointSetEdit, RefusesRatesThatAreNotAboveZeroAndWritesTheRules)
{
    VoucherStudio s;
    // The second argument decides whether the credit line is shown; a test below passes false.
    TfrmPointSetEdit dlg(s.ctx, true);
    dlg.load();
    // "0.0000" is here because the check has to compare the value, not the text. A refusal leaves
    // the dialog usable, so the same one goes on to save valid values.
    for (const char *bad : {"0", "0.0000"}) {
        dlg.edtMoneyToPoint->setText(QLatin1String(bad));
        dlg.btnOK->click();
        EXPECT_NE(dlg.result(), QDialog::Accepted) << bad;
        EXPECT_EQ(s.msgs.shown.last(), QStringLiteral("“每消费”的金额必须是大于 0 的数字。"));
    }
    dlg.edtMoneyToPoint->setText(QStringLiteral("20"));
    dlg.chkUseCreditedPoint->setChecked(true);
    dlg.edtCreditedToPoint->setText(QString()); // empty: the default
    dlg.chkUsePointStart->setChecked(true);
    dlg.edtPointStart->setText(QStringLiteral("1000"));
    dlg.rdoAccountOnTopUp->setChecked(true);
    dlg.btnOK->click();
    ASSERT_EQ(dlg.result(), QDialog::Accepted) << s.msgs.all().toStdString();
    EXPECT_EQ(s.options.GetOption(QStringLiteral("MoneyToPoint"), true), QStringLiteral("20"));
    // The box was ticked but empty, and an empty rate is stored as the default 10 instead of being
    // refused as 0 is.
    EXPECT_EQ(s.options.GetOption(QStringLiteral("CreditedToPoint"), true), QStringLiteral("10"));
    EXPECT_EQ(s.options.GetOption(QStringLiteral("UsePointStart"), true), QStringLiteral("True"));
    EXPECT_EQ(s.options.GetOption(QStringLiteral("PointStart"), true), QStringLiteral("1000"));
    // The pair of radio buttons is stored as a number, with 1 for the top-up choice.
    EXPECT_EQ(s.options.GetOption(QStringLiteral("AccountPoint"), true), QStringLiteral("1"));
    EXPECT_EQ(s.options.GetOption(QStringLiteral("UseCreditedPoint"), true), QStringLiteral("True"));
    // What was written is what the database holds.
    EXPECT_EQ(s.t.scalar(QStringLiteral("SELECT SetValue FROM S_OptionInfo WHERE Relation = 'MoneyToPoint' AND PersonnelID = 0")).toString(),
              QStringLiteral("20"));
}

TEST(TfrmPointSetEdit, AHiddenCreditLineLeavesItsKeysAlone)
{
    VoucherStudio s;
    // 25 and 1 are set first because they differ from what the dialog would show on its own; if
    // the hidden controls were written back, the defaults would replace them.
    s.setOption("CreditedToPoint", QStringLiteral("25"));
    s.setOption("CreditedPoint", QStringLiteral("1"));
    TfrmPointSetEdit dlg(s.ctx, false);
    dlg.load();
    // isVisibleTo is asked because the dialog itself is never shown, and isVisible would then be
    // false for every control.
    EXPECT_FALSE(dlg.chkUseCreditedPoint->isVisibleTo(&dlg));
    EXPECT_FALSE(dlg.edtCreditedToPoint->isVisibleTo(&dlg));
    dlg.btnOK->click();
    ASSERT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(s.options.GetOption(QStringLiteral("UseCreditedPoint"), true), QStringLiteral("False"));
    EXPECT_EQ(s.options.GetOption(QStringLiteral("CreditedToPoint"), true), QStringLiteral("25"));
    EXPECT_EQ(s.options.GetOption(QStringLiteral("CreditedPoint"), true), QStringLiteral("1"));
}

TEST(TfrmPointEdit, AnApprovedVoucherMovesPointsAndAnEditMovesTheDifference)
{
    VoucherStudio s;
    const qint64 id = savePoints(s, QStringLiteral("20"));
    ASSERT_GT(id, 0) << s.msgs.all().toStdString();
    // The voucher was approved on saving, so the points arrive at once: 100 + 20 = 120.
    EXPECT_DOUBLE_EQ(s.points(1), 120);
    // -1 is the stored form of true; a voucher that is still waiting has 0.
    EXPECT_EQ(s.voucher(id, "Inspected").toInt(), -1);
    EXPECT_EQ(s.voucher(id, "InspectingState").toString(), QStringLiteral("已审核通过"));
    // Nobody was picked as the handler, so the form has put in the signed-in user.
    EXPECT_EQ(s.voucher(id, "SalesID").toLongLong(), s.userId);

    TfrmPointEdit ed(s.ctx);
    ASSERT_TRUE(ed.open(EditMode::Change, id, s.preset(1, "王芳")));
    // The member is fixed once the voucher exists, so an edit only ever has to settle a difference
    // with that same member.
    EXPECT_TRUE(ed.fldMember->edit->isReadOnly());
    ed.edtPoint->setText(QStringLiteral("15"));
    ed.actOK->trigger();
    ASSERT_TRUE(ed.saved()) << s.msgs.all().toStdString();
    EXPECT_DOUBLE_EQ(s.points(1), 115); // 20 -> 15 gives -5
    EXPECT_DOUBLE_EQ(s.voucher(id, "Point").toDouble(), 15);
}

TEST(TfrmPointEdit, SpendingIsAcceptedButNeverBelowZero)
{
    VoucherStudio s;
    ASSERT_GT(savePoints(s, QStringLiteral("-30")), 0) << s.msgs.all().toStdString();
    EXPECT_DOUBLE_EQ(s.points(1), 70);
    // 70 - 80 would leave -10, so the voucher is refused before anything is written: the balance
    // stays at 70 and only the first voucher exists.
    EXPECT_EQ(savePoints(s, QStringLiteral("-80")), 0);
    EXPECT_EQ(s.msgs.shown.last(), QStringLiteral("会员现有积分不足，不能扣减 80 分。"));
    EXPECT_DOUBLE_EQ(s.points(1), 70);
    EXPECT_EQ(s.count("U_Point"), 1);
}

TEST(TfrmPointEdit, PointApprovalLeavesThePointsAndTheVoucherWaiting)
{
    VoucherStudio s;
    s.setOption("InspectPoint", QStringLiteral("True"));
    const qint64 id = savePoints(s, QStringLiteral("20"));
    ASSERT_GT(id, 0) << s.msgs.all().toStdString();
    // Saving succeeds, but the 20 points are held back until approval, so the balance is still
    // 100.
    EXPECT_DOUBLE_EQ(s.points(1), 100);
    EXPECT_EQ(s.voucher(id, "Inspected").toInt(), 0);
    EXPECT_EQ(s.voucher(id, "InspectingState").toString(), QStringLiteral("提交审核"));
    // Changing a waiting voucher moves nothing either: nothing of it was applied.
    s.setOption("InspectPoint", QStringLiteral("False"));
    TfrmPointEdit ed(s.ctx);
    ASSERT_TRUE(ed.open(EditMode::Change, id, s.preset(1, "王芳")));
    ed.edtPoint->setText(QStringLiteral("5"));
    ed.actOK->trigger();
    ASSERT_TRUE(ed.saved());
    // Approval is switched off by now, so the state of the voucher itself has to decide. Applying
    // the difference of 5 - 20 = -15 would take away points that were never given.
    EXPECT_DOUBLE_EQ(s.points(1), 100);
}

TEST(TfrmPointEdit, AVoucherBelowThePointStartIsRefusedWithTheReason)
{
    VoucherStudio s;
    s.setOption("UsePointStart", QStringLiteral("True"));
    s.setOption("PointStart", QStringLiteral("1000"));
    // Member 1 has paid 800, which is short of the 1000 needed, and the message has to name that
    // amount.
    EXPECT_EQ(savePoints(s, QStringLiteral("20")), 0);
    EXPECT_TRUE(s.msgs.shown.last().contains(QStringLiteral("尚未达到开始积分的金额 1000.00"))) << s.msgs.shown.last().toStdString();
    EXPECT_EQ(s.count("U_Point"), 0);
    EXPECT_DOUBLE_EQ(s.points(1), 100);
    // Exactly 1000 is enough. savePoints opens a new form each time, so the raised amount is seen
    // by the next voucher.
    s.t.exec(QStringLiteral("UPDATE U_Member SET AllPayment = 1000 WHERE ID = 1"));
    EXPECT_GT(savePoints(s, QStringLiteral("20")), 0);
    EXPECT_DOUBLE_EQ(s.points(1), 120);
}

TEST(TfrmPointEdit, RequiredFieldsInOrder)
{
    VoucherStudio s;
    TfrmPointEdit ed(s.ctx);
    // Id 0 and an empty name open the form with no member chosen.
    ASSERT_TRUE(ed.open(EditMode::Add, 0, {QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), QString()}));
    // The check stops at the first missing field, so each press of OK names the next one once the
    // field before it is filled: the member, then the points, then the handler.
    ed.actOK->trigger();
    EXPECT_EQ(s.msgs.shown.last(), QStringLiteral("请录入 会员姓名 。"));
    ed.fldMember->edit->setText(QStringLiteral("1002"));
    // Called by hand because setText() does not emit editingFinished. The card number 1002 leads
    // to member 2.
    ed.fldMember->lookUp();
    ASSERT_EQ(ed.fldMember->memberId(), 2);
    ed.actOK->trigger();
    EXPECT_EQ(s.msgs.shown.last(), QStringLiteral("请录入 积分 。"));
    ed.edtPoint->setText(QStringLiteral("12.5"));
    // A handler is already chosen when the form opens, so it has to be taken out to reach this
    // check.
    ed.cmbSales->setCurrentIndex(0); // the empty entry
    ed.actOK->trigger();
    EXPECT_EQ(s.msgs.shown.last(), QStringLiteral("请录入 经手人 。"));
    EXPECT_FALSE(ed.saved());
    ed.cmbSales->setCurrentIndex(1);
    ed.actOK->trigger();
    ASSERT_TRUE(ed.saved()) << s.msgs.all().toStdString();
    EXPECT_DOUBLE_EQ(s.points(2), 12.5); // a NULL balance starts from 0
}

TEST(TfrmPointEdit, AVoucherOfAnOrderOpensForViewingOnly)
{
    VoucherStudio s;
    // Written straight into the table, so the 30 points were never added to member 1, whose
    // balance stays at 100 throughout.
    s.t.exec(QStringLiteral("INSERT INTO U_Point (ID, Closed, MemberID, Member, Point, Inspected) VALUES (7, 0, 1, '王芳', 30, -1)"));
    // This row, which ties voucher 7 to a sale, is what makes the form treat it as linked.
    s.t.exec(QStringLiteral("INSERT INTO R_Point (ID, PointID, SaleID) VALUES (1, 7, 40)"));
    TfrmPointEdit ed(s.ctx);
    ASSERT_TRUE(ed.open(EditMode::Change, 7, s.preset(1, "王芳")));
    EXPECT_TRUE(ed.isLinked());
    // The form was asked for Change and has lowered itself to View, while open() still returns
    // true.
    EXPECT_EQ(ed.mode(), EditMode::View);
    EXPECT_TRUE(ed.btnOK->isHidden());
    EXPECT_FALSE(ed.lblLinked->isHidden());
    EXPECT_TRUE(ed.edtPoint->isReadOnly());
    // A read-only box still takes text from code, and the action can be triggered with its button
    // hidden. The save itself therefore has to refuse in View mode, or the 99 would be written.
    ed.edtPoint->setText(QStringLiteral("99"));
    ed.actOK->trigger();
    EXPECT_DOUBLE_EQ(s.voucher(7, "Point").toDouble(), 30);
    EXPECT_DOUBLE_EQ(s.points(1), 100);
}

TEST(TfrmTouchEdit, FirstContactSetsBothDatesAndABackDatedOneMovesOnlyTheFirst)
{
    VoucherStudio s;
    TfrmTouchEdit ed(s.ctx);
    ASSERT_TRUE(ed.open(EditMode::Add, 0, s.preset(1, "王芳")));
    // The member came with the preset, so there is nothing to pick.
    EXPECT_TRUE(ed.fldName->button->isHidden());
    // The contact date starts from the database server's day, not from this machine's clock.
    EXPECT_EQ(ed.edtTouchTime->date(), s.t.db().ServerTime().date());
    ed.edtTouchTime->setDate(QDate(2025, 3, 10));
    ed.frmTouch->memo->setPlainText(QStringLiteral("电话回访，对照片很满意"));
    ed.edtNextTouchDate->setDate(QDate(2025, 4, 1));
    ed.actOK->trigger();
    ASSERT_TRUE(ed.saved()) << s.msgs.all().toStdString();
    // With a single contact the earliest and the latest are the same day.
    EXPECT_EQ(s.memberDate(1, "FirstTouchDate"), QDate(2025, 3, 10));
    EXPECT_EQ(s.memberDate(1, "LatestTouchDate"), QDate(2025, 3, 10));
    EXPECT_EQ(s.memberDate(1, "NextTouchDate"), QDate(2025, 4, 1));

    TfrmTouchEdit older(s.ctx);
    ASSERT_TRUE(older.open(EditMode::Add, 0, s.preset(1, "王芳")));
    EXPECT_EQ(older.edtNextTouchDate->date(), QDate(2025, 4, 1)); // the member's plan is shown
    older.edtTouchTime->setDate(QDate(2025, 1, 5));
    older.frmTouch->memo->setPlainText(QStringLiteral("补记：上门送相册"));
    older.actOK->trigger();
    ASSERT_TRUE(older.saved()) << s.msgs.all().toStdString();
    // 5 January lies before 10 March, so the first date moves back while the latest one stays.
    EXPECT_EQ(s.memberDate(1, "FirstTouchDate"), QDate(2025, 1, 5));
    EXPECT_EQ(s.memberDate(1, "LatestTouchDate"), QDate(2025, 3, 10));
    EXPECT_EQ(s.count("U_Touch"), 2);
}

TEST(TfrmTouchEdit, ACorrectedDateRecomputesAndAClearedNextDateIsStoredAsNull)
{
    VoucherStudio s;
    // The # dates are not SQLite syntax; they go through exec(), unlike the trigger further down,
    // which is run natively.
    s.t.exec(QStringLiteral("INSERT INTO U_Touch (ID, Closed, NameID, Name, Touch, TouchTime) VALUES (1, 0, 1, '王芳', '回访', #2025-01-05#)"));
    s.t.exec(QStringLiteral("INSERT INTO U_Touch (ID, Closed, NameID, Name, Touch, TouchTime) VALUES (2, 0, 1, '王芳', '回访', #2025-03-10#)"));
    s.t.exec(QStringLiteral("UPDATE U_Member SET FirstTouchDate = #2025-01-05#, LatestTouchDate = #2025-03-10#, "
                            "NextTouchDate = #2025-04-01# WHERE ID = 1"));
    TfrmTouchEdit ed(s.ctx);
    ASSERT_TRUE(ed.open(EditMode::Change, 1, s.preset(1, "王芳")));
    EXPECT_TRUE(ed.fldName->edit->isReadOnly());
    ed.edtTouchTime->setDate(QDate(2025, 2, 1)); // the first contact was really in February
    // A date box cannot be empty, so 1900-01-01 stands for no date and has to be stored as NULL.
    ed.edtNextTouchDate->setDate(QDate(1900, 1, 1)); // cleared
    ed.actOK->trigger();
    ASSERT_TRUE(ed.saved()) << s.msgs.all().toStdString();
    // Contact 1 moved from 5 January to 1 February, so the first date has to be found again among
    // all contacts. A rule that only moved the date when an earlier one came in would keep 5
    // January, a day with no contact left.
    EXPECT_EQ(s.memberDate(1, "FirstTouchDate"), QDate(2025, 2, 1));
    EXPECT_EQ(s.memberDate(1, "LatestTouchDate"), QDate(2025, 3, 10));
    EXPECT_FALSE(s.memberDate(1, "NextTouchDate").isValid());
}

TEST(TfrmTouchEdit, UnchangedNextDateIsNotWrittenSoAPlanMadeElsewhereSurvives)
{
    VoucherStudio s;
    TfrmTouchEdit ed(s.ctx);
    // The form reads the member's plan now, while there is none, and keeps that as its starting
    // point.
    ASSERT_TRUE(ed.open(EditMode::Add, 0, s.preset(1, "王芳")));
    // Another desk plans the next contact meanwhile.
    s.t.exec(QStringLiteral("UPDATE U_Member SET NextTouchDate = #2025-09-09# WHERE ID = 1"));
    ed.frmTouch->memo->setPlainText(QStringLiteral("短信问候"));
    ed.actOK->trigger();
    ASSERT_TRUE(ed.saved()) << s.msgs.all().toStdString();
    // The next date was not touched in the form, so it is left out of the update. Writing it
    // regardless would replace 9 September with the empty date read on opening.
    EXPECT_EQ(s.memberDate(1, "NextTouchDate"), QDate(2025, 9, 9));
}

TEST(TfrmTouchEdit, RequiredMemberDateAndContactText)
{
    VoucherStudio s;
    TfrmTouchEdit ed(s.ctx);
    ASSERT_TRUE(ed.open(EditMode::Add, 0, {QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), QString()}));
    // The text is filled in first, so the missing member is the only thing the first press can
    // complain about apart from the date.
    ed.frmTouch->memo->setPlainText(QStringLiteral("回访"));
    ed.actOK->trigger();
    EXPECT_EQ(s.msgs.shown.last(), QStringLiteral("请录入 会员姓名 。"));
    ed.fldName->edit->setText(QStringLiteral("王芳"));
    ed.fldName->lookUp();
    // The date that stands for none counts as missing here, because a contact must have a day.
    ed.edtTouchTime->setDate(QDate(1900, 1, 1));
    ed.actOK->trigger();
    EXPECT_EQ(s.msgs.shown.last(), QStringLiteral("请录入 联系日期 。"));
    ed.edtTouchTime->setDate(QDate(2025, 5, 5));
    // Text made only of spaces and line breaks counts as empty.
    ed.frmTouch->memo->setPlainText(QStringLiteral("  \n "));
    ed.actOK->trigger();
    EXPECT_EQ(s.msgs.shown.last(), QStringLiteral("请录入 联系内容 。"));
    EXPECT_FALSE(ed.saved());
    // None of the refused presses may leave a trace, neither a contact row nor a date on the
    // member.
    EXPECT_EQ(s.count("U_Touch"), 0);
    EXPECT_FALSE(s.memberDate(1, "FirstTouchDate").isValid());
}

TEST(TfrmTouchEdit, AFailingMemberUpdateLeavesNoContact)
{
    VoucherStudio s;
    // Makes every update of U_Member fail, so the contact can be inserted but the member's dates
    // cannot follow. The trigger is temporary and belongs to this connection alone.
    ASSERT_TRUE(s.t.conn().executeNative(QStringLiteral(
        "CREATE TEMP TRIGGER refuse BEFORE UPDATE ON U_Member BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    s.t.conn().schemaChanged();
    TfrmTouchEdit ed(s.ctx);
    ASSERT_TRUE(ed.open(EditMode::Add, 0, s.preset(1, "王芳")));
    ed.frmTouch->memo->setPlainText(QStringLiteral("回访"));
    ed.actOK->trigger();
    EXPECT_FALSE(ed.saved());
    EXPECT_EQ(s.msgs.shown.last(), QStringLiteral("更新数据失败。请关闭系统稍候再试。"));
    // The contact and the member's dates are saved as one: when the second part fails, the row
    // from the first must be gone too.
    EXPECT_EQ(s.count("U_Touch"), 0);
}
