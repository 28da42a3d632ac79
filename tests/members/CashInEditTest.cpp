// Receipts on a real database, the forms driven offscreen: the cash-in voucher
// editor with its card maintenance, and the receipt dialog of the member editor.
#include "foundation/StoredTextCipher.h"
#include "members/MemberNameField.h"
#include "members/MemberScreensFixture.h"
#include "members/TfrmCashInEdit.h"
#include "members/TfrmCashInModalEdit.h"
#include "members/TfrmMemberEdit.h"
#include "resources/StartingContent.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace tyke;

namespace {

// A member with a card worth keeping exactly: fractions beyond the two shown places.
const char *const kMemberColumns =
    "ID, Closed, Name, Mobile, PersonnelID, Personnel, VIPTypeID, VIPType, VIPNO, VIPDate, VIPUse, Account, Times, "
    "Discount, Credited, AvailableCredited, Point, AllPayment";

// Takes the statement runner as a parameter, so the fixture and the test with its own connections
// share one row layout. The id ends the mobile number: id 2 gives 13900000002, which the look-up
// test relies on.
void addCardMember(std::function<void(const QString &)> exec, qint64 id, const QString &name, const QString &card,
                   qint64 staffId, const QString &staff)
{
    // The values follow the order of kMemberColumns. The account of 500.1234 and the discount of
    // 85.555 would show any write-back of a rounded figure.
    exec(QStringLiteral("INSERT INTO U_Member (%1) VALUES (%2, 0, '%3', '1390000000%2', %4, '%5', 3, '金卡', '%6', "
                        "#2024-05-01#, -1, 500.1234, 365, 85.555, 200, 150, 40, 1000)")
             .arg(QLatin1String(kMemberColumns))
             .arg(id)
             .arg(name)
             .arg(staffId)
             .arg(staff, card));
}

// A fresh studio with two card members and no receipts, so that counts start at zero and the
// newest receipt is the one just saved. Both members have the signed-in user as their staff.
struct CashInStudio : test::MemberStudio {
    qint64 member = 1;
    qint64 other = 2;
    QString staffName;
    CashInStudio()
    {
        t.exec(QStringLiteral("DELETE FROM U_Member"));
        t.exec(QStringLiteral("DELETE FROM U_CashIn"));
        // Receipts are approved at once and no password is asked for unless a test switches the
        // option on before it opens the form.
        for (const char *key : {"InspectCashIn", "UseSalePassword", "UseCode"})
            setOption(key, QStringLiteral("False"));
        setOption("UseCreditedPoint", QStringLiteral("True"));
        // Read from the table because receipts keep the staff name beside the id, and the tests
        // compare both.
        staffName = t.scalar(QStringLiteral("SELECT Name FROM U_Personnel WHERE ID = %1").arg(userId)).toString();
        addCardMember([this](const QString &sql) { t.exec(sql); }, member, QStringLiteral("王芳"), QStringLiteral("1001"),
                      userId, staffName);
        addCardMember([this](const QString &sql) { t.exec(sql); }, other, QStringLiteral("李雷"), QStringLiteral("1002"),
                      userId, staffName);
    }
    // Gives every column as "name=value", so comparing two of these lists catches a change in any
    // column, also one a test does not think of. The member must exist.
    QStringList memberRow(qint64 id)
    {
        const ResultSet rs = t.select(QStringLiteral("SELECT * FROM U_Member WHERE ID = %1").arg(id));
        QStringList out;
        for (int c = 0; c < rs.columnCount(); ++c)
            out << rs.columns()[c] + QLatin1Char('=') + rs.value(0, c).toString();
        return out;
    }
    int receipts() { return t.scalar(QStringLiteral("SELECT COUNT(*) FROM U_CashIn")).toInt(); }
    // Reads one column of the receipt with the highest ID, the latest when several have been
    // saved.
    QVariant receipt(const char *column)
    {
        return t.scalar(QStringLiteral("SELECT %1 FROM U_CashIn ORDER BY ID DESC").arg(QLatin1String(column)));
    }
    // The third and fourth entries are the member's id and name. A form opened with them has its
    // member fixed; an id of 0 leaves the member to be looked up.
    QStringList context() const
    {
        return {QStringLiteral("0"), QStringLiteral("0"), QString::number(member), QStringLiteral("王芳")};
    }
};

// Types into a card edit and leaves it, as a person would.
void typeInto(TfrmCashInEdit &ed, QLineEdit *e, const QString &text)
{
    // Setting the text does not move the focus, so the leave step, which compares and logs the
    // value, has to be called by hand.
    e->setText(text);
    ed.cardEditLeft(e);
}

// Fills in and confirms the password dialog without showing it. The text is captured by value
// because the runner is kept in the form and called later, on saving.
SalePasswordRunner typing(const QString &typed)
{
    return [typed](TfrmSalePasswordEdit &dlg) {
        dlg.oldEdit()->setText(typed);
        dlg.okButton()->click();
        return dlg.result() == QDialog::Accepted;
    };
}

} // namespace

TEST(TfrmCashInEdit, AReceiptOfZeroIsRefusedWithTheAmountCaptionAndARefundIsSaved)
{
    CashInStudio s;
    TfrmCashInEdit ed(s.ctx);
    ASSERT_TRUE(ed.open(EditMode::Add, 0, s.context()));
    EXPECT_EQ(ed.fldName->edit->text(), QStringLiteral("王芳"));
    EXPECT_TRUE(ed.fldName->button->isHidden());
    // The amount has not been touched, so this first attempt meets the zero check; the form stays
    // open and is used again for the refund.
    ed.actOK->trigger();
    EXPECT_FALSE(ed.saved());
    EXPECT_EQ(s.msgs.shown.last(), QStringLiteral("请录入 收款金额 。"));
    EXPECT_EQ(s.receipts(), 0);

    ed.edtStandardMoney->setText(QStringLiteral("-100"));
    ed.cmbType->setEditText(QStringLiteral("退款"));
    ed.actOK->trigger();
    ASSERT_TRUE(ed.saved()) << s.msgs.all().toStdString();
    // Money counts ten-thousandths: -100 is -1000000 units. Only zero is refused, a negative
    // amount is a valid refund.
    EXPECT_EQ(Money::fromVariant(s.receipt("StandardMoney")), Money::fromUnits(-1000000));
    EXPECT_EQ(s.receipt("NameID").toLongLong(), s.member);
    EXPECT_EQ(s.receipt("Type").toString(), QStringLiteral("退款"));
    EXPECT_EQ(s.receipt("OperatorID").toLongLong(), s.userId);
    EXPECT_EQ(s.receipt("SalesID").toLongLong(), s.userId);
}

TEST(TfrmCashInEdit, ApprovalFollowsInspectCashInAndReviewLeavesTheMemberAlone)
{
    struct Case {
        const char *inspect;
        bool approved;
        const char *state;
    } cases[] = {{"False", true, "已审核通过"}, {"True", false, "提交审核"}};
    // Each case builds its own studio, so the approval of the first one cannot leave a changed
    // member or receipt for the second.
    for (const Case &c : cases) {
        CashInStudio s;
        s.setOption("InspectCashIn", QLatin1String(c.inspect));
        const QStringList before = s.memberRow(s.member);
        TfrmCashInEdit ed(s.ctx);
        ASSERT_TRUE(ed.open(EditMode::Add, 0, s.context()));
        // Card maintenance is open only when the receipt is approved on saving; otherwise the card
        // number is locked and the type button hidden.
        EXPECT_EQ(ed.edtVIPNO->isReadOnly(), !c.approved) << c.inspect;
        EXPECT_EQ(ed.btnVIPType->isHidden(), !c.approved) << c.inspect;
        ed.edtStandardMoney->setText(QStringLiteral("300"));
        // Even a card edit that reached the form is not applied under review.
        typeInto(ed, ed.edtAccount, QStringLiteral("800"));
        ed.actOK->trigger();
        ASSERT_TRUE(ed.saved()) << s.msgs.all().toStdString();
        EXPECT_EQ(s.receipt("Inspected").toInt() != 0, c.approved) << c.inspect;
        EXPECT_EQ(s.receipt("InspectingState").toString(), QString::fromUtf8(c.state));
        if (c.approved) {
            EXPECT_EQ(s.receipt("InspectorID").toLongLong(), s.userId);
            EXPECT_EQ(s.receipt("Inspector").toString(), s.staffName);
            // The approved receipt carries the typed account of 800, or 8000000 units, into the
            // member's row. Under review the whole row must equal the earlier copy.
            EXPECT_EQ(Money::fromVariant(s.t.scalar(QStringLiteral("SELECT Account FROM U_Member WHERE ID = 1"))),
                      Money::fromUnits(8000000));
        } else {
            EXPECT_EQ(s.memberRow(s.member), before);
        }
    }
}

TEST(TfrmCashInEdit, ChangingOnlyTheCardNumberWritesOnlyTheCardNumber)
{
    CashInStudio s;
    // Taken before the form opens; later one entry is exchanged in it, which makes it the exact
    // row expected after saving.
    QStringList expected = s.memberRow(s.member);
    TfrmCashInEdit ed(s.ctx);
    ASSERT_TRUE(ed.open(EditMode::Add, 0, s.context()));
    EXPECT_EQ(ed.edtDiscount->text(), QStringLiteral("85.56")); // shown rounded, kept exact
    // The remaining-credit edit is neither loaded nor logged.
    EXPECT_TRUE(ed.edtAvailableCredited->text().isEmpty());
    // Typing here must have no effect: the log stays empty and the row compared at the end still
    // has its 150.
    typeInto(ed, ed.edtAvailableCredited, QStringLiteral("10"));
    // Leaving untouched edits logs nothing.
    for (QLineEdit *e : {ed.edtAccount, ed.edtDiscount, ed.edtTimes, ed.edtCredited})
        ed.cardEditLeft(e);
    EXPECT_TRUE(ed.memRemark->toPlainText().isEmpty());
    typeInto(ed, ed.edtVIPNO, QStringLiteral("3001"));
    ed.edtStandardMoney->setText(QStringLiteral("50"));
    ed.actOK->trigger();
    ASSERT_TRUE(ed.saved()) << s.msgs.all().toStdString();
    // All other columns must match to the last digit. A discount saved from its edit would come
    // back as 85.56 instead of 85.555 and fail here.
    expected.replaceInStrings(QStringLiteral("VIPNO=1001"), QStringLiteral("VIPNO=3001"));
    EXPECT_EQ(s.memberRow(s.member), expected);
    EXPECT_EQ(s.receipt("Remark").toString(), QStringLiteral("修改会员卡号为3001"));
}

// The remark is rebuilt from the differences to the stored card rather than added to: a second
// value replaces the first, and a value that returns to the stored one drops its line.
TEST(TfrmCashInEdit, TheLogKeepsOneLinePerValueAndNoneForAValuePutBack)
{
    CashInStudio s;
    TfrmCashInEdit ed(s.ctx);
    ASSERT_TRUE(ed.open(EditMode::Add, 0, s.context()));
    typeInto(ed, ed.edtVIPNO, QStringLiteral("3001"));
    typeInto(ed, ed.edtVIPNO, QStringLiteral("3002"));
    // Off and on again ends where the card began, so no line may remain; switched off for good
    // further down, it adds one at the end.
    ed.chkVIPUse->setChecked(false);
    ed.chkVIPUse->setChecked(true);
    typeInto(ed, ed.edtCredited, QStringLiteral("300"));
    typeInto(ed, ed.edtAccount, QStringLiteral("500.1234")); // the stored value typed back in full
    EXPECT_EQ(ed.memRemark->toPlainText(), QStringLiteral("修改会员卡号为3002\n修改信用额度为300"));
    ed.chkVIPUse->setChecked(false);
    EXPECT_EQ(ed.memRemark->toPlainText(), QStringLiteral("修改会员卡号为3002\n修改信用额度为300\n停用会员卡"));
    // The date 1900-01-01 stands for no date, and the log words it as emptied.
    ed.edtVIPDate->setDate(QDate(1900, 1, 1)); // cleared with the button beside it
    EXPECT_TRUE(ed.memRemark->toPlainText().endsWith(QStringLiteral("\n修改发卡日期为空")));
}

TEST(TfrmCashInEdit, CardNumberOfAnotherMemberIsRefusedAndNothingIsWritten)
{
    CashInStudio s;
    const QStringList before = s.memberRow(s.member);
    TfrmCashInEdit ed(s.ctx);
    ASSERT_TRUE(ed.open(EditMode::Add, 0, s.context()));
    // 1002 is the card of the second member. The refusal must stop the receipt as well as the card
    // change, since both belong to one save.
    typeInto(ed, ed.edtVIPNO, QStringLiteral("1002"));
    ed.edtStandardMoney->setText(QStringLiteral("50"));
    ed.actOK->trigger();
    EXPECT_FALSE(ed.saved());
    EXPECT_EQ(s.msgs.shown.last(), QStringLiteral("系统中已经存在相同的会员卡号"));
    EXPECT_EQ(s.receipts(), 0);
    EXPECT_EQ(s.memberRow(s.member), before);
}

TEST(TfrmCashInEdit, WrongPasswordSavesNothingAndNoPasswordAcceptsAnEmptyEntry)
{
    CashInStudio s;
    s.setOption("UseSalePassword", QStringLiteral("True"));
    // The column holds enciphered text, so the password is enciphered before it is stored. Only
    // the first member gets one; the second is used below for the case without a password.
    s.t.exec(QStringLiteral("UPDATE U_Member SET [Password] = '%1' WHERE ID = 1").arg(EncipherText(QStringLiteral("8866"))));
    TfrmCashInEdit ed(s.ctx);
    ASSERT_TRUE(ed.open(EditMode::Add, 0, s.context()));
    ed.edtStandardMoney->setText(QStringLiteral("50"));
    typeInto(ed, ed.edtVIPNO, QStringLiteral("3001"));
    ed.passwordRun = typing(QStringLiteral("1234"));
    ed.actOK->trigger();
    EXPECT_FALSE(ed.saved());
    EXPECT_EQ(s.msgs.shown.last(), QStringLiteral("密码错误。"));
    EXPECT_EQ(s.receipts(), 0);
    // The card number was typed before the password was asked for, so this shows that a wrong
    // password also holds back the member's changes.
    EXPECT_EQ(s.t.scalar(QStringLiteral("SELECT VIPNO FROM U_Member WHERE ID = 1")).toString(), QStringLiteral("1001"));
    // The form is still open after the refusal and keeps its entries, so only the runner has to
    // change for the next attempt.
    ed.passwordRun = typing(QStringLiteral("8866"));
    ed.actOK->trigger();
    EXPECT_TRUE(ed.saved());

    TfrmCashInEdit plain(s.ctx);
    ASSERT_TRUE(plain.open(EditMode::Add, 0, {QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("2"), QStringLiteral("李雷")}));
    plain.edtStandardMoney->setText(QStringLiteral("20"));
    // An empty entry matches a member who has no password; the dialog is still run and confirmed.
    plain.passwordRun = typing(QString());
    plain.actOK->trigger();
    EXPECT_TRUE(plain.saved()) << s.msgs.all().toStdString();
    EXPECT_EQ(s.receipts(), 2);
}

TEST(TfrmCashInEdit, AFailingMemberUpdateLeavesNothingPostedAndTheFormReadyToSaveAgain)
{
    CashInStudio s;
    const QStringList before = s.memberRow(s.member);
    // A temporary SQLite trigger belongs to this connection and aborts each update of a member.
    // The save then fails at its member step, which is reached because the account is edited
    // below.
    ASSERT_TRUE(s.t.conn().executeNative(QStringLiteral(
        "CREATE TEMP TRIGGER refuse BEFORE UPDATE ON U_Member BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    s.t.conn().schemaChanged();
    TfrmCashInEdit ed(s.ctx);
    ASSERT_TRUE(ed.open(EditMode::Add, 0, s.context()));
    ed.edtStandardMoney->setText(QStringLiteral("50"));
    typeInto(ed, ed.edtAccount, QStringLiteral("700"));
    ed.actOK->trigger();
    EXPECT_FALSE(ed.saved());
    EXPECT_FALSE(ed.isClosed());
    EXPECT_EQ(s.msgs.shown.last(), QStringLiteral("更新数据失败。请关闭系统稍候再试。"));
    EXPECT_EQ(s.receipts(), 0);
    EXPECT_EQ(s.memberRow(s.member), before);
    // No transaction may stay open after the failure; otherwise the next save would run inside it
    // and its result would depend on the abandoned one.
    EXPECT_EQ(s.t.conn().transactionDepth(), 0);
    // Put right, the same form saves.
    ASSERT_TRUE(s.t.conn().executeNative(QStringLiteral("DROP TRIGGER refuse")));
    s.t.conn().schemaChanged();
    // Nothing is typed again: the amount and the account of 700 must have survived the failed
    // attempt in the form.
    ed.actOK->trigger();
    ASSERT_TRUE(ed.saved()) << s.msgs.all().toStdString();
    EXPECT_EQ(s.receipts(), 1);
    EXPECT_EQ(Money::fromVariant(s.t.scalar(QStringLiteral("SELECT Account FROM U_Member WHERE ID = 1"))),
              Money::fromUnits(7000000));
}

// An edited account is applied as a difference to what the form loaded, and the result is checked
// against the balance stored at the time of saving.
TEST(TfrmCashInEdit, StoredValueCannotBeLoweredBelowWhatIsLeft)
{
    CashInStudio s;
    TfrmCashInEdit ed(s.ctx);
    ASSERT_TRUE(ed.open(EditMode::Add, 0, s.context()));
    s.t.exec(QStringLiteral("UPDATE U_Member SET Account = 100 WHERE ID = 1")); // spent at another desk
    // The form loaded 500.1234, so 200 means taking off 300.1234. Just 100 is left in the table,
    // too little for that, so the save is refused and the 100 stays.
    typeInto(ed, ed.edtAccount, QStringLiteral("200")); // 300 less than what was shown
    ed.edtStandardMoney->setText(QStringLiteral("50"));
    ed.actOK->trigger();
    EXPECT_FALSE(ed.saved());
    EXPECT_TRUE(s.msgs.shown.last().startsWith(QStringLiteral("会员现有储值余额不足"))) << s.msgs.shown.last().toStdString();
    EXPECT_EQ(s.receipts(), 0);
    EXPECT_EQ(Money::fromVariant(s.t.scalar(QStringLiteral("SELECT Account FROM U_Member WHERE ID = 1"))),
              Money::fromUnits(1000000));
}

TEST(TfrmCashInEdit, MemberLookUpFindsOneClearsOnSeveralAndLoadsTheCard)
{
    CashInStudio s;
    // Shares the second member's mobile number on purpose, so that a search for it finds two
    // members.
    s.t.exec(QStringLiteral("INSERT INTO U_Member (ID, Closed, Name, Mobile) VALUES (3, 0, '张三', '13900000002')"));
    TfrmCashInEdit ed(s.ctx);
    ASSERT_TRUE(ed.open(EditMode::Add, 0, {QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), QString()}));
    EXPECT_FALSE(ed.fldName->button->isHidden());
    EXPECT_TRUE(ed.edtVIPNO->text().isEmpty());
    // The search text is a card number; a single match replaces it with the member's name and
    // fills the card fields and the salesperson.
    ed.fldName->edit->setText(QStringLiteral("1001"));
    ed.fldName->lookUp();
    EXPECT_EQ(ed.fldName->memberId(), 1);
    EXPECT_EQ(ed.fldName->edit->text(), QStringLiteral("王芳"));
    EXPECT_EQ(ed.edtVIPNO->text(), QStringLiteral("1001"));
    EXPECT_EQ(ed.cmbSales->currentText(), s.staffName);
    // A mobile number two members share.
    ed.fldName->edit->setText(QStringLiteral("13900000002"));
    ed.fldName->lookUp();
    EXPECT_EQ(s.msgs.shown.last(), QStringLiteral("系统中存在多个满足条件的会员。请重新查询。"));
    // An ambiguous search must also drop the member found before. If the id stayed at 1, the
    // receipt below would be booked to the wrong person.
    EXPECT_EQ(ed.fldName->memberId(), 0);
    EXPECT_TRUE(ed.edtVIPNO->text().isEmpty());
    EXPECT_TRUE(ed.cmbSales->currentText().isEmpty());
    ed.edtStandardMoney->setText(QStringLiteral("50"));
    ed.actOK->trigger();
    EXPECT_FALSE(ed.saved());
    EXPECT_EQ(s.msgs.shown.last(), QStringLiteral("请录入 会员姓名 。"));
}

TEST(TfrmCashInEdit, EditingAVoucherKeepsItsMemberAndChangesOnlyWhatWasTyped)
{
    CashInStudio s;
    // A voucher as stored, already approved and with four decimals in its amount, so that a
    // rounding on load or save would show.
    s.t.exec(QStringLiteral("INSERT INTO U_CashIn (ID, Closed, NameID, Name, StandardMoney, CashInDate, SalesID, Sales, "
                            "Inspected, InspectingState, Remark) VALUES (5, 0, 1, '王芳', 99.9999, #2026-01-02#, %1, '%2', "
                            "-1, '已审核通过', '首次充值')")
                 .arg(s.userId)
                 .arg(s.staffName));
    TfrmCashInEdit ed(s.ctx);
    ASSERT_TRUE(ed.open(EditMode::Change, 5, s.context()));
    EXPECT_TRUE(ed.fldName->edit->isReadOnly());
    EXPECT_TRUE(ed.fldName->button->isHidden());
    // The amount appears with all four decimals, unlike the discount on the card, which is shown
    // to two.
    EXPECT_EQ(ed.edtStandardMoney->text(), QStringLiteral("99.9999"));
    ed.cmbType->setEditText(QStringLiteral("充值"));
    ed.actOK->trigger();
    ASSERT_TRUE(ed.saved()) << s.msgs.all().toStdString();
    // Only the type was typed, so the amount is still 999999 units and the remark is the stored
    // one, with no log line added.
    EXPECT_EQ(Money::fromVariant(s.receipt("StandardMoney")), Money::fromUnits(999999));
    EXPECT_EQ(s.receipt("Type").toString(), QStringLiteral("充值"));
    EXPECT_EQ(s.receipt("Remark").toString(), QStringLiteral("首次充值"));
}

// The typed account must not overwrite the stored one: the form adds its own difference to
// whatever the row holds when it saves.
TEST(TfrmCashInEdit, ABalanceChangedByAnotherConnectionBetweenLoadAndSaveSurvives)
{
    // Two desks on one database file.
    QTemporaryDir dir;
    // Both connections open this one file. The folder is declared first and so is destroyed last,
    // after the connections to the file in it have been closed.
    const QString file = dir.filePath(QStringLiteral("Tykeshot.mdb"));
    auto deskA = Connection::open(file, mainDatabaseDefinition());
    ASSERT_TRUE(deskA);
    auto deskB = Connection::open(file, mainDatabaseDefinition());
    ASSERT_TRUE(deskB);
    test::Messages msgs;
    // Takes over the first connection; from here on it is reached through db. The message list is
    // declared before db because the callback refers to it.
    Database db(std::move(deskA), QStringLiteral("Tykeshot"), [&](const QString &m) { msgs.shown << m; });
    TCatalogue catalogue(db);
    ASSERT_TRUE(catalogue.LoadFieldCatalogue());
    TOptionStore options(db);
    ASSERT_TRUE(options.Load(0));
    ASSERT_TRUE(options.SetOption(QStringLiteral("InspectCashIn"), QStringLiteral("False"), true));
    ASSERT_TRUE(options.SetOption(QStringLiteral("UseSalePassword"), QStringLiteral("False"), true));
    ASSERT_TRUE(db.connection().execute(QStringLiteral("DELETE FROM U_Member")));
    // Inserted with no staff member, since this database is set up without the studio and its
    // signed-in user.
    addCardMember([&](const QString &sql) { ASSERT_TRUE(db.connection().execute(sql)); }, 1, QStringLiteral("王芳"),
                  QStringLiteral("1001"), 0, QString());
    FrameworkContext ctx;
    ctx.db = &db;
    ctx.catalogue = &catalogue;
    ctx.options = &options;

    TfrmCashInEdit ed(ctx);
    ASSERT_TRUE(ed.open(EditMode::Add, 0, {QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("王芳")}));
    // The other desk books a top-up of 100 while this receipt is open.
    ASSERT_TRUE(deskB->execute(QStringLiteral("UPDATE U_Member SET Account = Account + 100 WHERE ID = 1")));
    // The form still shows 500.1234, so this is a difference of 100. Added to the 600.1234 now
    // stored it gives 700.1234; writing the typed figure itself would lose the other desk's
    // top-up.
    typeInto(ed, ed.edtAccount, QStringLiteral("600.1234"));
    ed.edtStandardMoney->setText(QStringLiteral("100"));
    ed.actOK->trigger();
    ASSERT_TRUE(ed.saved()) << msgs.all().toStdString();
    ResultSet rs;
    // Read through the other connection, which proves that the save was committed to the file and
    // not just visible to the form's own connection.
    ASSERT_TRUE(deskB->select(QStringLiteral("SELECT Account FROM U_Member WHERE ID = 1"), rs));
    EXPECT_EQ(Money::fromVariant(rs.value(0, 0)), Money::fromUnits(7001234));
}

TEST(TfrmCashInModalEdit, TheMemberEditorsReceiptWritesOnlyTheVoucher)
{
    CashInStudio s;
    const QStringList before = s.memberRow(s.member);
    TfrmMemberEdit member(s.ctx);
    ASSERT_TRUE(member.open(EditMode::Change, s.member, {QStringLiteral("0"), QStringLiteral("0")}));
    EXPECT_FALSE(member.btnCashIn->isHidden());
    bool shown = false;
    // Runs in place of showing the dialog, with the checks inside it. The flag proves that it was
    // called at all, as otherwise its checks would be skipped unnoticed.
    member.cashInRun = [&](TfrmCashInModalEdit &dlg) {
        shown = true;
        EXPECT_EQ(dlg.fldName->edit->text(), QStringLiteral("王芳"));
        EXPECT_TRUE(dlg.fldName->edit->isReadOnly());
        EXPECT_EQ(dlg.edtCashInDate->date(), s.t.db().ServerTime().date());
        // A zero amount must leave the dialog open and unaccepted, so that the same dialog can be
        // corrected and confirmed a few lines later.
        dlg.edtStandardMoney->setText(QStringLiteral("0"));
        dlg.btnOK->click();
        EXPECT_EQ(s.msgs.shown.last(), QStringLiteral("请录入 收款金额 。"));
        dlg.edtStandardMoney->setText(QStringLiteral("88.5"));
        dlg.btnOK->click();
        return dlg.result() == QDialog::Accepted;
    };
    member.actCashIn->trigger();
    ASSERT_TRUE(shown);
    ASSERT_EQ(s.receipts(), 1) << s.msgs.all().toStdString();
    EXPECT_EQ(Money::fromVariant(s.receipt("StandardMoney")), Money::fromUnits(885000));
    EXPECT_EQ(s.receipt("NameID").toLongLong(), s.member);
    // The fixture has approval switched off, so the receipt is stored as approved; true is kept as
    // -1 in this column.
    EXPECT_EQ(s.receipt("Inspected").toInt(), -1);
    EXPECT_EQ(s.receipt("SalesID").toLongLong(), s.userId);
    // Unlike the voucher editor, this dialog leaves the member's row alone, even though it was
    // opened from that member's own editor.
    EXPECT_EQ(s.memberRow(s.member), before);
}

TEST(TfrmCashInModalEdit, ANewMemberIsSavedBeforeItsFirstReceipt)
{
    CashInStudio s;
    TfrmMemberEdit member(s.ctx);
    ASSERT_TRUE(member.open(EditMode::Add, 0, {QStringLiteral("0"), QStringLiteral("0")}));
    bool shown = false;
    // Sets the flag and reports acceptance; the test expects that it is not called, as both
    // attempts must stop before the dialog.
    member.cashInRun = [&](TfrmCashInModalEdit &) { return shown = true; };
    member.actCashIn->trigger();
    EXPECT_EQ(s.msgs.shown.last(), QStringLiteral("请录入 会员姓名 。"));
    // With a name the first check passes, and the next one stops because the member has not been
    // saved yet, so a receipt would have no id to refer to.
    member.edtName->setText(QStringLiteral("新会员"));
    member.actCashIn->trigger();
    EXPECT_FALSE(shown);
    EXPECT_EQ(s.msgs.shown.last(), QStringLiteral("请先保存会员资料，再为其收款。"));
}

TEST(TfrmCashInModalEdit, AVoucherThatCannotBeReadLeavesTheDialogEmpty)
{
    CashInStudio s;
    TfrmCashInModalEdit dlg(s.ctx);
    // The fixture has emptied the receipts, so voucher 77 does not exist. The start must fail with
    // a message and fill in nothing.
    EXPECT_FALSE(dlg.start(TfrmCashInModalEdit::Change, 0, QString(), 77));
    EXPECT_EQ(s.msgs.shown.last(), QStringLiteral("获取数据失败。请关闭系统稍候再试。"));
    EXPECT_TRUE(dlg.fldName->edit->text().isEmpty());
    // Confirming after a failed start must not store a blank receipt or close the dialog as
    // accepted.
    dlg.btnOK->click();
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(s.receipts(), 0);
}
