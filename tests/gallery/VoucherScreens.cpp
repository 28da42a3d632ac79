// The voucher screens of the member centre with a few sample families: the cash-in
// voucher with its card maintenance, the receipt dialog, the point plan, manual
// and linked point vouchers, and a follow-up contact.
#include "gallery/Gallery.h"
#include "gallery/GalleryDesk.h"

#include "catalogue/TCatalogue.h"
#include "engine/Database.h"
#include "foundation/TOptionStore.h"
#include "foundation/TPageControl.h"
#include "framework/FrameworkContext.h"
#include "framework/PageHost.h"
#include "framework/TframeCheckMemo.h"
#include "members/MemberNameField.h"
#include "members/TfrmCashInEdit.h"
#include "members/TfrmCardEdit.h"
#include "members/TfrmCashInModalEdit.h"
#include "members/TfrmPointEdit.h"
#include "members/TfrmPointSetEdit.h"
#include "members/TfrmTouchEdit.h"
#include "members/TfrmVIPCardEdit.h"
#include "resources/StartingContent.h"
#include "rights/TRightControl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QTemporaryDir>

using namespace tyke;

namespace {

// Gives the voucher dialogs a small member table to work on and leaves each one half filled in, as
// a user would have it before saving. voucherStudio() replaces the starting members and card
// types, opens the desk and sets the credit option; the screens add rows of their own where they
// need them. A dialog is then built on the desk's context, tied to the studio through keepAlive,
// opened or loaded, and filled last. That order matters, because opening or loading may set the
// same fields.
struct VoucherStudio : gallery::GalleryDesk {};

// credit decides whether the studio uses credit points. It is stored as the text True or False,
// and the screens choose it before they create a dialog.
std::shared_ptr<VoucherStudio> voucherStudio(bool credit = true)
{
    auto s = std::make_shared<VoucherStudio>();
    s->db = std::make_unique<Database>(Connection::openInMemory(mainDatabaseDefinition()), QStringLiteral("Tykeshot"));
    Database &db = *s->db;
    db.connection().clock().setFixed(QDateTime(QDate(2026, 6, 15), QTime(10, 30)));
    // GO separates the statements, so one call runs both. Clearing the tables frees the fixed IDs
    // used below.
    db.ExecuteSql(QStringLiteral("DELETE FROM U_Member GO DELETE FROM U_VIPType"));
    db.ExecuteSql(QStringLiteral("INSERT INTO U_VIPType (ID, Closed, ParentID, Pedigree, Name, Discount, Times, Account, Credited, Exchange) "
                                 "VALUES (1, 0, 0, ',1,', '金卡', 88, 365, 2000, 500, 0)"));
    // Columns are ID, name, mobile, card number and account balance. The balances cover a
    // fraction, a whole number and zero.
    const char *members[][5] = {
        {"1", "刘洋", "13800001111", "8001", "1500.5"},
        {"2", "孙悦", "13900002222", "8002", "300"},
        {"3", "王芳", "13700003333", "8003", "0"},
    };
    // The %5 place has no quotes because the balance is a number. Card values other than the
    // number and balance are the same for the three members, and the staff name is looked up from
    // the starting content, so it agrees with PersonnelID 1.
    for (const auto &m : members)
        db.ExecuteSql(QStringLiteral("INSERT INTO U_Member (ID, Closed, Name, Mobile, VIPNO, VIPTypeID, VIPType, VIPDate, VIPUse, "
                                     "Account, Times, Discount, Credited, AvailableCredited, Point, AllPayment, PersonnelID, Personnel) "
                                     "VALUES (%1, 0, '%2', '%3', '%4', 1, '金卡', #2025-06-01#, -1, %5, 365, 88, 500, 320, 180, 2600, 1, "
                                     "(SELECT Name FROM U_Personnel WHERE ID = 1))")
                          .arg(QLatin1String(m[0]), QString::fromUtf8(m[1]), QLatin1String(m[2]), QLatin1String(m[3]),
                               QLatin1String(m[4])));
    s->openDesk();
    // Written after openDesk() and before the studio is returned, so that dialogs created later
    // read this value.
    s->options->SetOption(QStringLiteral("UseCreditedPoint"), credit ? QStringLiteral("True") : QStringLiteral("False"), true);
    return s;
}

// Makes the list the editors take in open(): two zeros, then the member's ID and name. The ID
// travels as text, and an ID of 0 with an empty name stands for no member, as in the empty cash-in
// screen.
QStringList preset(const char *id, const char *name)
{
    return {QStringLiteral("0"), QStringLiteral("0"), QLatin1String(id), QString::fromUtf8(name)};
}

} // namespace

GALLERY_SCREEN("cashin-edit-card")
{
    auto s = voucherStudio();
    auto *ed = new TfrmCashInEdit(s->ctx);
    gallery::keepAlive(ed, s);
    ed->setWindowTitle(QStringLiteral("新增收款单"));
    ed->open(EditMode::Add, 0, preset("1", "刘洋"));
    ed->cmbType->setEditText(QStringLiteral("会员卡充值"));
    ed->edtStandardMoney->setText(QStringLiteral("1000"));
    // 2500.5 is the stored balance of 1500.5 plus the 1000 received above, so the two amounts on
    // the screen agree.
    ed->edtAccount->setText(QStringLiteral("2500.5"));
    // Setting text from code does not count as leaving the field, so the editor's own step for
    // that is called by hand, here and again after the card number.
    ed->cardEditLeft(ed->edtAccount);
    ed->edtVIPNO->setText(QStringLiteral("8101"));
    ed->cardEditLeft(ed->edtVIPNO);
    ed->resize(900, 900);
    return ed;
}

GALLERY_SCREEN("cashin-edit-new")
{
    auto s = voucherStudio(false);
    auto *ed = new TfrmCashInEdit(s->ctx);
    gallery::keepAlive(ed, s);
    ed->setWindowTitle(QStringLiteral("新增收款单"));
    // No member is chosen, and the studio runs without credit points, so this shows the editor at
    // its barest.
    ed->open(EditMode::Add, 0, {QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), QString()});
    ed->resize(900, 760);
    return ed;
}

GALLERY_SCREEN("cashin-receipt")
{
    auto s = voucherStudio();
    auto *dlg = new TfrmCashInModalEdit(s->ctx);
    gallery::keepAlive(dlg, s);
    // The receipt dialog takes the member's ID and name directly instead of the list from
    // preset().
    dlg->start(TfrmCashInModalEdit::New, 2, QStringLiteral("孙悦"));
    dlg->edtStandardMoney->setText(QStringLiteral("680"));
    dlg->cmbType->setEditText(QStringLiteral("预约定金"));
    return dlg;
}

GALLERY_SCREEN("point-set")
{
    auto s = voucherStudio();
    // The flag repeats the studio's credit option; the two must be changed together, as the screen
    // without credit does with false in both places.
    auto *dlg = new TfrmPointSetEdit(s->ctx, true);
    gallery::keepAlive(dlg, s);
    dlg->load();
    // Follows load(), so the stored plan does not overwrite the sample start of 500 points.
    dlg->chkUsePointStart->setChecked(true);
    dlg->edtPointStart->setText(QStringLiteral("500"));
    return dlg;
}

GALLERY_SCREEN("point-set-no-credit")
{
    auto s = voucherStudio(false);
    auto *dlg = new TfrmPointSetEdit(s->ctx, false);
    gallery::keepAlive(dlg, s);
    dlg->load();
    return dlg;
}

GALLERY_SCREEN("point-edit-new")
{
    auto s = voucherStudio();
    auto *ed = new TfrmPointEdit(s->ctx);
    gallery::keepAlive(ed, s);
    ed->setWindowTitle(QStringLiteral("新增积分"));
    ed->open(EditMode::Add, 0, preset("3", "王芳"));
    ed->edtPoint->setText(QStringLiteral("50"));
    ed->edtName->setText(QStringLiteral("老客户回馈"));
    ed->cmbType->setEditText(QStringLiteral("活动赠送"));
    ed->resize(820, 560);
    return ed;
}

GALLERY_SCREEN("point-edit-linked")
{
    auto s = voucherStudio();
    // Adds an inspected voucher of 68 points and an R_Point row that ties it to sale 12. The
    // voucher's ID 9 appears three times, in both inserts and in the open() call below, and has to
    // stay the same in them.
    s->db->ExecuteSql(QStringLiteral("INSERT INTO U_Point (ID, Closed, MemberID, Member, Name, Type, Point, CreateDate, SalesID, Sales, "
                                     "Inspected, InspectingState) VALUES (9, 0, 1, '刘洋', '消费积分', '消费奖励', 68, #2026-06-10#, 1, "
                                     "(SELECT Name FROM U_Personnel WHERE ID = 1), -1, '已审核通过') GO "
                                     "INSERT INTO R_Point (ID, PointID, SaleID) VALUES (1, 9, 12)"));
    auto *ed = new TfrmPointEdit(s->ctx);
    gallery::keepAlive(ed, s);
    ed->setWindowTitle(QStringLiteral("查看积分"));
    ed->open(EditMode::Change, 9, preset("1", "刘洋"));
    ed->resize(820, 600);
    return ed;
}

GALLERY_SCREEN("touch-edit-new")
{
    auto s = voucherStudio();
    // Stored before the editor opens, so that member 2 already has a next contact date.
    s->db->ExecuteSql(QStringLiteral("UPDATE U_Member SET NextTouchDate = #2026-07-01# WHERE ID = 2"));
    auto *ed = new TfrmTouchEdit(s->ctx);
    gallery::keepAlive(ed, s);
    ed->setWindowTitle(QStringLiteral("新增联系记录"));
    ed->open(EditMode::Add, 0, preset("2", "孙悦"));
    ed->cmbType->setEditText(QStringLiteral("电话"));
    // The phrase list may be empty, depending on the content. Ticking the first phrase or typing a
    // text gives the contact record some content either way.
    if (ed->frmTouch->lstPhrases->count() > 0)
        ed->frmTouch->lstPhrases->item(0)->setCheckState(Qt::Checked);
    else
        ed->frmTouch->memo->setPlainText(QStringLiteral("询问宝宝近况，提醒周岁照预约"));
    ed->resize(900, 820);
    return ed;
}

GALLERY_SCREEN("vipcard-edit")
{
    auto s = voucherStudio();
    // The studio leaves Exchange at 0 for card type 1. Here it becomes 500 and a second type with
    // 1200 is added, so moving the member up shows a difference of 700.
    s->db->ExecuteSql(QStringLiteral("UPDATE U_VIPType SET Exchange = 500 WHERE ID = 1 GO "
                                     "INSERT INTO U_VIPType (ID, Closed, ParentID, Pedigree, Name, Exchange) "
                                     "VALUES (2, 0, 0, ',2,', '钻石卡', 1200)"));
    auto *dlg = new TfrmVIPCardEdit(s->ctx);
    gallery::keepAlive(dlg, s);
    dlg->setMember(1);
    // Repeats by hand the type 2 row inserted above; ID, name and exchange value must match it.
    // Fields not set here keep their defaults.
    VIPTypeValues diamond;
    diamond.id = 2;
    diamond.name = QStringLiteral("钻石卡");
    diamond.exchange = 1200;
    dlg->chooseNewType(diamond);
    dlg->chkTopUp->setChecked(true);
    dlg->edtTopUp->setText(QStringLiteral("500"));
    // setText() does not emit editingFinished, so it is sent by hand to let the dialog react to
    // the new amount.
    emit dlg->edtTopUp->editingFinished();
    dlg->chkNumber->setChecked(true);
    dlg->edtNewNumber->setText(QStringLiteral("9001"));
    return dlg;
}

GALLERY_SCREEN("vipcard-edit-empty")
{
    auto s = voucherStudio(false);
    // No member is set, which shows the dialog as it looks before a card is found.
    auto *dlg = new TfrmVIPCardEdit(s->ctx);
    gallery::keepAlive(dlg, s);
    return dlg;
}

GALLERY_SCREEN("card-reader-setup")
{
    auto s = voucherStudio();
    // The settings file lies in the studio's own folder, so the dialog does not touch the settings
    // of an installed program. The studio is kept alive with the dialog, and so is that folder.
    auto *dlg = new TfrmCardEdit(SettingsFile(s->dir.filePath(QStringLiteral("Tykeshot.dat"))));
    gallery::keepAlive(dlg, s);
    return dlg;
}
