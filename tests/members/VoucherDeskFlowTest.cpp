// A front-desk afternoon with one family: a receipt from the member editor, a
// top-up with card maintenance from the cash-in list, new point rules, points
// given by hand and a follow-up call recorded from the member list's contact
// tab — then the member editor shows the balances and dates that resulted.
#include "framework/EditorRegistry.h"
#include "framework/GridListModel.h"
#include "framework/TframeCheckMemo.h"
#include "framework/TframeFastQuery.h"
#include "framework/TframeGrid.h"
#include "framework/TfrmCashInList.h"
#include "members/MemberNameField.h"
#include "members/MemberScreensFixture.h"
#include "members/PointRules.h"
#include "members/TfrmCashInEdit.h"
#include "members/TfrmCashInModalEdit.h"
#include "members/TfrmMemberEdit.h"
#include "members/TfrmMemberList.h"
#include "members/TfrmPointEdit.h"
#include "members/TfrmPointSetEdit.h"
#include "members/TfrmTouchEdit.h"

#include <QAction>
#include <QCoreApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>

using namespace tyke;

namespace {

template <class Editor>
Editor *openedEditor(TPageControl &pages)
{
    const QList<Editor *> all = pages.findChildren<Editor *>();
    return all.isEmpty() ? nullptr : all.last();
}

int rowOf(TframeGrid *frame, qint64 id)
{
    frame->model()->waitUntilComplete();
    for (int r = 0; r < frame->model()->rowCount(); ++r)
        if (frame->model()->keyAt(r) == id)
            return r;
    return -1;
}

} // namespace

TEST(VoucherDesk, ReceiptsPointsAndAContactShowOnTheMember)
{
    test::MemberStudio s;
    TfrmCashInEdit::Register();
    TfrmPointEdit::Register();
    TfrmTouchEdit::Register();
    TfrmMemberEdit::Register();
    for (const char *table : {"U_Member", "U_CashIn", "U_Point", "R_Point", "U_Touch"})
        s.t.exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
    for (const char *key : {"InspectCashIn", "InspectPoint", "UseSalePassword", "UsePointStart"})
        s.setOption(key, QStringLiteral("False"));
    s.t.exec(QStringLiteral("INSERT INTO U_Member (ID, Closed, Name, Mobile, VIPNO, VIPUse, Account, Point, AllPayment) "
                            "VALUES (1, 0, '刘洋', '13800001111', '8001', -1, 200, 40, 1500)"));

    // 1. A deposit for the next shoot, taken from the member's own record.
    {
        TfrmMemberEdit member(s.ctx);
        ASSERT_TRUE(member.open(EditMode::Change, 1, {QStringLiteral("0"), QStringLiteral("0")}));
        member.cashInRun = [](TfrmCashInModalEdit &dlg) {
            dlg.edtStandardMoney->setText(QStringLiteral("300"));
            dlg.cmbType->setEditText(QStringLiteral("预约定金"));
            dlg.btnOK->click();
            return dlg.result() == QDialog::Accepted;
        };
        member.actCashIn->trigger();
    }
    ASSERT_EQ(s.t.scalar(QStringLiteral("SELECT COUNT(*) FROM U_CashIn WHERE NameID = 1")).toInt(), 1) << s.msgs.all().toStdString();

    // The main window's pages are on screen: an editor starts its record when it is shown.
    s.pages.show();

    // 2. A top-up from the cash-in list: the member found by card number, the stored value raised on the card.
    {
        TfrmCashInList list(s.ctx);
        list.actNewMaster->trigger();
        TfrmCashInEdit *ed = openedEditor<TfrmCashInEdit>(s.pages);
        ASSERT_NE(ed, nullptr);
        ed->fldName->edit->setText(QStringLiteral("8001"));
        ed->fldName->lookUp();
        ASSERT_EQ(ed->fldName->memberId(), 1);
        ed->edtStandardMoney->setText(QStringLiteral("1000"));
        ed->cmbType->setEditText(QStringLiteral("会员卡充值"));
        ed->edtAccount->setText(QStringLiteral("1200"));
        ed->cardEditLeft(ed->edtAccount);
        ed->actOK->trigger();
        ASSERT_TRUE(ed->saved()) << s.msgs.all().toStdString();
        QCoreApplication::processEvents(); // the editor's page closes once its OK is done
        // Today's receipts, the new one among them.
        list.master()->model()->waitUntilComplete();
        EXPECT_EQ(list.master()->model()->rowCount(), 2);
    }
    EXPECT_EQ(s.t.scalar(QStringLiteral("SELECT Remark FROM U_CashIn WHERE Type = '会员卡充值'")).toString(),
              QStringLiteral("修改储值余额为1200"));

    // 3. One point per 20 spent from now on.
    {
        TfrmPointSetEdit plan(s.ctx, false);
        plan.load();
        plan.edtMoneyToPoint->setText(QStringLiteral("20"));
        plan.btnOK->click();
        ASSERT_EQ(plan.result(), QDialog::Accepted) << s.msgs.all().toStdString();
        const PointRules rules = PointRules::read([&](const QString &k) { return s.ctx.option(k); });
        EXPECT_DOUBLE_EQ(OrderPoints(Money::fromUnits(950000), Money(), Money(), rules), 4.75);
    }

    // 4. Points by hand and a follow-up call, both from the member list's tabs.
    TfrmMemberList members(s.ctx);
    members.master()->view()->selectRow(rowOf(members.master(), 1));
    auto openTab = [&](const char *detail) {
        for (int i = 0; i < members.tbDetail->count(); ++i)
            if (members.tbDetail->tabData(i).toString() == QLatin1String(detail)
                || members.tbDetail->tabText(i) == QString::fromUtf8(detail))
                members.tbDetail->setCurrentIndex(i);
    };
    openTab("积分记录");
    ASSERT_EQ(members.detailKey(), QStringLiteral("U_Point"));
    members.actNewDetail->trigger();
    TfrmPointEdit *points = openedEditor<TfrmPointEdit>(s.pages);
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(points->fldMember->memberId(), 1);
    points->edtPoint->setText(QStringLiteral("60"));
    points->edtName->setText(QStringLiteral("老客户回馈"));
    points->actOK->trigger();
    ASSERT_TRUE(points->saved()) << s.msgs.all().toStdString();
    QCoreApplication::processEvents();

    openTab("联系记录");
    ASSERT_EQ(members.detailKey(), QStringLiteral("U_Touch"));
    members.actNewDetail->trigger();
    TfrmTouchEdit *call = openedEditor<TfrmTouchEdit>(s.pages);
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->fldName->memberId(), 1);
    call->cmbType->setEditText(QStringLiteral("电话"));
    call->frmTouch->memo->setPlainText(QStringLiteral("提醒宝宝周岁照，约下周六"));
    call->edtNextTouchDate->setDate(s.t.db().ServerTime().date().addDays(7));
    call->actOK->trigger();
    ASSERT_TRUE(call->saved()) << s.msgs.all().toStdString();
    QCoreApplication::processEvents();

    // 5. The member's record shows what the afternoon did.
    TfrmMemberEdit again(s.ctx);
    ASSERT_TRUE(again.open(EditMode::Change, 1, {QStringLiteral("0"), QStringLiteral("0")}));
    EXPECT_EQ(again.edtAccount->text(), QStringLiteral("1200.00"));
    EXPECT_EQ(again.edtPoint->text(), QStringLiteral("100"));
    EXPECT_EQ(again.edtNextTouchDate->date(), s.t.db().ServerTime().date().addDays(7));
    const QDate today = s.t.db().ServerTime().date();
    EXPECT_EQ(s.t.scalar(QStringLiteral("SELECT FirstTouchDate FROM U_Member WHERE ID = 1")).toDate(), today);
    EXPECT_EQ(s.t.scalar(QStringLiteral("SELECT LatestTouchDate FROM U_Member WHERE ID = 1")).toDate(), today);
}
