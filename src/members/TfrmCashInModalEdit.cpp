/*
 * Takes or changes a cash-in receipt in a small dialog, without the card edits of the full editor.
 * start must run first: it appends a row or opens the given voucher in m_data and fills the edits
 * from it. ValidateAndSave then checks the input, fills m_data and posts it inside a transaction
 * of its own. When a step of the save fails, both the database and m_data go back to where they
 * were, so the person can correct the input and try again.
 */
#include "members/TfrmCashInModalEdit.h"

#include "engine/Database.h"
#include "engine/Money.h"
#include "engine/WriteTransaction.h"
#include "foundation/MessageBoxes.h"
#include "framework/CaptionText.h"
#include "framework/FrameworkContext.h"
#include "catalogue/TCatalogue.h"
#include "members/MemberNameField.h"
#include "members/VoucherForm.h"
#include "resources/StringTable.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace tyke {

namespace {
const QString kTable = QStringLiteral("U_CashIn");
QString s(const char *key) { return Str(QStringLiteral("CashIn/") + QLatin1String(key)); }
QString v(const char *key) { return Str(QStringLiteral("Vouchers/") + QLatin1String(key)); }
} // namespace

// The record set is built from context.db right here, so the context needs a database before the
// dialog is made.
TfrmCashInModalEdit::TfrmCashInModalEdit(FrameworkContext &context, QWidget *parent)
    : TfrmModal(parent), m_ctx(context), m_data(*context.db, kTable)
{
    setWindowTitle(s("ReceiptTitle"));
    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight);
    fldName = new MemberNameField(context, true, this);
    QWidget *typeField = voucher::dataListField(context, this, QStringLiteral("Type"), QStringLiteral("U_CashIn.Type"),
                                                CleanCaption(caption(QStringLiteral("Type"))), &cmbType);
    edtCashInDate = voucher::dateEdit(this, false);
    edtStandardMoney = voucher::amountEdit(this, true);
    cmbSales = new QComboBox(this);
    memRemark = new QPlainTextEdit(this);
    memRemark->setFixedHeight(64);
    form->addRow(label(QStringLiteral("Name"), fldName->edit), fldName);
    form->addRow(label(QStringLiteral("StandardMoney"), edtStandardMoney), edtStandardMoney);
    form->addRow(label(QStringLiteral("Type"), cmbType), typeField);
    form->addRow(label(QStringLiteral("CashInDate"), edtCashInDate), edtCashInDate);
    form->addRow(label(QStringLiteral("Sales"), cmbSales), cmbSales);
    form->addRow(label(QStringLiteral("Remark"), memRemark), memRemark);
    body()->addLayout(form);
    setMinimumWidth(380);
}

TfrmCashInModalEdit::~TfrmCashInModalEdit() = default;

std::function<bool(TfrmModalSelect &)> &TfrmCashInModalEdit::selectRun() { return fldName->selectRun; }

QString TfrmCashInModalEdit::caption(const QString &field) const
{
    // The catalogue may be absent or have no name for the field; the built-in caption then stands
    // in.
    const QString c = m_ctx.catalogue ? m_ctx.catalogue->FieldDisplayName(kTable, field) : QString();
    return c.isEmpty() ? Str(QStringLiteral("CashInFields/") + field) : c;
}

QLabel *TfrmCashInModalEdit::label(const QString &field, QWidget *buddy)
{
    auto *l = new QLabel(caption(field) + QStringLiteral(":"), this);
    // The object name makes a label findable by its field, for example StandardMoneyLabel.
    l->setObjectName(field + QStringLiteral("Label"));
    l->setBuddy(buddy);
    return l;
}

// Prepares the dialog for one receipt. voucherId is used only when editing, memberId and
// memberName only for a new receipt. On false the voucher could not be opened, and ValidateAndSave
// will refuse to save.
bool TfrmCashInModalEdit::start(Mode mode, qint64 memberId, const QString &memberName, qint64 voucherId)
{
    m_mode = mode;
    m_id = 0;
    // The ids filled in here are what selectStaff and staffId match against, so this precedes both
    // branches.
    voucher::fillStaff(m_ctx, cmbSales, &m_staffIds);
    if (mode == New) {
        m_data.append();
        edtCashInDate->setDate(voucher::today(m_ctx));
        edtStandardMoney->setText(QStringLiteral("0"));
        voucher::selectStaff(cmbSales, m_staffIds, m_ctx.personnelId);
        // With a member given, the name is locked and the focus goes to the amount. With memberId
        // 0 the name stays open and gets the focus.
        fldName->setMember(memberId, memberName);
        // The member it was opened for is the member of the receipt.
        fldName->setLocked(memberId > 0);
        (memberId > 0 ? static_cast<QWidget *>(edtStandardMoney) : fldName)->setFocus();
        return true;
    }
    m_data.setRows({voucherId}, 0);
    // m_id is still 0 at this point and takes the voucher's id only once the row is open for
    // editing.
    if (!m_data.edit()) {
        ShowInformation(this, messages::kReadFailed);
        return false;
    }
    m_id = voucherId;
    fldName->setMember(m_data.value(QStringLiteral("NameID")).toLongLong(), m_data.value(QStringLiteral("Name")).toString());
    fldName->setLocked(true);
    cmbType->setEditText(m_data.value(QStringLiteral("Type")).toString());
    voucher::setDate(edtCashInDate, m_data.value(QStringLiteral("CashInDate")));
    edtStandardMoney->setText(Money::fromVariant(m_data.value(QStringLiteral("StandardMoney"))).toText(2));
    voucher::selectStaff(cmbSales, m_staffIds, m_data.value(QStringLiteral("SalesID")).toLongLong());
    memRemark->setPlainText(m_data.value(QStringLiteral("Remark")).toString());
    edtStandardMoney->setFocus();
    return true;
}

bool TfrmCashInModalEdit::refuse(QWidget *focus, const QString &field)
{
    focus->setFocus();
    ShowInformation(this, v("Required").arg(CleanCaption(caption(field))));
    return false;
}

// Everything that may show a dialog, the checks and the sale password, comes before the
// transaction begins. From there on each failure leaves through fail, which ends the transaction
// before it speaks.
bool TfrmCashInModalEdit::ValidateAndSave()
{
    if (m_data.state() == EditRecordSet::State::Browse)
        return false; // the voucher could not be read
    const qint64 member = fldName->memberId();
    if (member <= 0 || fldName->edit->text().trimmed().isEmpty())
        return refuse(fldName, QStringLiteral("Name"));
    Money amount;
    // Zero is refused like unreadable text; the sign is not tested.
    if (!Money::parse(edtStandardMoney->text(), &amount) || amount.isZero())
        return refuse(edtStandardMoney, QStringLiteral("StandardMoney"));
    if (m_ctx.option(QStringLiteral("UseSalePassword")) == QLatin1String("True")
        && !CheckSalePassword(*m_ctx.db, member, this, passwordRun))
        return false;

    const QDate today = voucher::today(m_ctx);
    const qint64 staff = voucher::staffId(cmbSales, m_staffIds);
    const QString staffName = staff ? cmbSales->currentText() : QString();
    const QString user = voucher::userName(m_ctx);
    // Taken before the first setValue, so restoring it brings back the row as start left it, still
    // open for another try.
    const EditRecordSet::Snapshot before = m_data.snapshot();
    Database &db = *m_ctx.db;
    Transaction tx(db.connection(), writeKind(db.connection()));
    // Undo first, then tell: no message box while the transaction is open.
    auto fail = [&](const QString &message) {
        tx.rollback();
        m_data.restore(before);
        ShowInformation(this, message);
        return false;
    };
    // A transaction that did not start is treated as a failed write, before an id is taken or a
    // value is set.
    if (!tx.isActive())
        return fail(messages::kWriteFailed);
    auto text = [&](const char *f, const QString &value) {
        // Empty text becomes NULL, so an unused field does not hold an empty string.
        m_data.setValue(QLatin1String(f), value.isEmpty() ? QVariant() : QVariant(value));
    };
    // When editing, the id stays that of the opened voucher, and the block below, with its
    // creation columns and approval, is skipped.
    qint64 id = m_id;
    if (m_mode == New) {
        // The number is taken inside the save, so two desks never take the same one.
        id = db.NextID(kTable);
        // The id has to be positive; 0 or less means none was obtained, and nothing has been set
        // in m_data yet.
        if (id <= 0)
            return fail(messages::kIdFailed);
        m_data.setValue(QStringLiteral("ID"), id);
        m_data.setValue(QStringLiteral("GUID"), Database::NewGuid());
        m_data.setValue(QStringLiteral("Closed"), 0);
        // The code is worked out from the new id, so it can only follow NextID.
        if (m_ctx.option(QStringLiteral("UseCode")) == QLatin1String("True"))
            text("Code", db.CodeFormula(kTable, id));
        m_data.setValue(QStringLiteral("CreateDate"), today);
        m_data.setValue(QStringLiteral("OperatorID"), m_ctx.personnelId);
        text("Operator", user);
        // The flag is true when cash-in review is off. It is decided once, for a new receipt; a
        // later edit does not pass here.
        voucher::setApproval(m_data, m_ctx.option(QStringLiteral("InspectCashIn")) != QLatin1String("True"), staff,
                             staffName, today);
    }
    m_data.setValue(QStringLiteral("NameID"), member);
    text("Name", fldName->memberName());
    text("Type", cmbType->currentText().trimmed());
    m_data.setValue(QStringLiteral("CashInDate"), edtCashInDate->date());
    m_data.setValue(QStringLiteral("StandardMoney"), amount.toSqlText());
    // With no staff member chosen, the id is NULL and the name below is empty as well.
    m_data.setValue(QStringLiteral("SalesID"), staff ? QVariant(staff) : QVariant());
    text("Sales", staffName);
    text("Remark", memRemark->toPlainText());
    if (!m_data.post())
        return fail(messages::kWriteFailed);
    // A failed commit is undone like any earlier failure, even though post had already succeeded.
    if (!tx.commit())
        return fail(messages::kWriteFailed);
    // Set only after the commit, so m_id never holds the number of a receipt that was rolled back.
    m_id = id;
    return true;
}

} // namespace tyke
