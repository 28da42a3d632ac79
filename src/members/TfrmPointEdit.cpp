/*
 * Edits one point voucher and moves the member's points in the same save. open() gives the base
 * editor a record set of its own, and RecordStarted() fills the fields and remembers the points
 * and approval the voucher had at opening. ValidateAndSave() compares these with the input to get
 * the change for the member, writes the fields and calls SaveRecord(). AfterPost() applies that
 * change while the save's transaction is still open. If it refuses, it leaves the reason in
 * m_failure, and ValidateAndSave() shows it once the save has ended.
 */
#include "members/TfrmPointEdit.h"

#include "engine/Database.h"
#include "foundation/MessageBoxes.h"
#include "framework/CaptionText.h"
#include "framework/CollapsibleGroup.h"
#include "framework/EditorRegistry.h"
#include "framework/FrameworkContext.h"
#include "catalogue/TCatalogue.h"
#include "members/LedgerText.h"
#include "members/MemberNameField.h"
#include "members/PointRules.h"
#include "members/PointVoucherRules.h"
#include "members/VoucherForm.h"
#include "resources/StringTable.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>

namespace tyke {

namespace {
const QString kTable = QStringLiteral("U_Point");
QString s(const char *key) { return Str(QStringLiteral("Point/") + QLatin1String(key)); }
QString v(const char *key) { return Str(QStringLiteral("Vouchers/") + QLatin1String(key)); }
QString pointsShown(double p) { return QString::number(p, 'f', 2); }
} // namespace

TfrmPointEdit::TfrmPointEdit(FrameworkContext &context, QWidget *parent) : TfrmEdit(context, parent)
{
    QWidget *in = basicGroup->content();
    lblLinked = new QLabel(s("LinkedHint"), in);
    lblLinked->setWordWrap(true);
    lblLinked->setStyleSheet(QStringLiteral("color: #a05a00; padding: 4px 0;"));
    lblLinked->hide();
    basicGroup->form()->addRow(lblLinked);
    edtCode = new QLineEdit(in);
    edtCode->setReadOnly(true);
    fldMember = new MemberNameField(context, false, in);
    edtName = new QLineEdit(in);
    QWidget *typeField = voucher::dataListField(context, in, QStringLiteral("Type"), QStringLiteral("U_Point.Type"),
                                                CleanCaption(caption(QStringLiteral("Type"))), &cmbType);
    edtCreateDate = voucher::dateEdit(in, true);
    edtPoint = new QLineEdit(in);
    // Allows a minus sign, up to nine digits and up to four decimals, so "-12.5" takes points
    // away. An empty box or a lone "-" also fits the pattern; both convert to 0, which
    // ValidateAndSave() refuses.
    edtPoint->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("-?[0-9]{0,9}(\\.[0-9]{0,4})?")), edtPoint));
    edtPoint->setAlignment(Qt::AlignRight);
    cmbSales = new QComboBox(in);
    memRemark = new QPlainTextEdit(in);
    memRemark->setFixedHeight(64);
    addRow(QStringLiteral("Code"), edtCode, edtCode, BoundEditorKind::Text);
    // The whole member field is laid out in the row, but its inner line edit is what gets bound to
    // the record field.
    addRow(QStringLiteral("Member"), fldMember, fldMember->edit, BoundEditorKind::Button);
    addRow(QStringLiteral("Point"), edtPoint, edtPoint, BoundEditorKind::Other);
    addRow(QStringLiteral("Name"), edtName, edtName, BoundEditorKind::Other);
    addRow(QStringLiteral("Type"), typeField, cmbType, BoundEditorKind::DataList);
    addRow(QStringLiteral("CreateDate"), edtCreateDate, edtCreateDate, BoundEditorKind::Date);
    addRow(QStringLiteral("Sales"), cmbSales, cmbSales, BoundEditorKind::Other);
    addRow(QStringLiteral("Remark"), memRemark, memRemark, BoundEditorKind::Other);
}

TfrmPointEdit::~TfrmPointEdit() = default;

void TfrmPointEdit::Register()
{
    EditorRegistry::add(kTable, [](FrameworkContext &context, QWidget *parent) -> TfrmEdit * {
        return new TfrmPointEdit(context, parent);
    });
}

// Returns the member field's own hook by reference, so a function assigned here is the one the
// field uses.
std::function<bool(TfrmModalSelect &)> &TfrmPointEdit::selectRun() { return fldMember->selectRun; }

// The catalogue's name comes first; without a catalogue, or when it has no name for the field, the
// string table supplies one.
QString TfrmPointEdit::caption(const QString &field) const
{
    const QString c = m_ctx.catalogue ? m_ctx.catalogue->FieldDisplayName(kTable, field) : QString();
    return c.isEmpty() ? Str(QStringLiteral("PointFields/") + field) : c;
}

// Lays out one labelled row and binds its editor to the field. The label is kept by field name so
// RecordStarted() can hide it together with the code box, and the binding uses the name under
// which pointsNow() asks whether the editor changed.
QLabel *TfrmPointEdit::addRow(const QString &field, QWidget *row, QWidget *bound, BoundEditorKind kind)
{
    auto *label = new QLabel(caption(field) + QStringLiteral(":"), basicGroup->content());
    label->setBuddy(bound);
    basicGroup->form()->addRow(label, row);
    m_labelOf.insert(field, label);
    bindEditor(bound, field, kind);
    return label;
}

bool TfrmPointEdit::open(EditMode mode, qint64 recordId, const QStringList &context)
{
    auto set = std::make_unique<EditRecordSet>(*m_ctx.db, kTable);
    // A new voucher has no stored row to load; the other modes work on this one record.
    if (mode != EditMode::Add)
        set->setRows({recordId}, 0);
    TfrmEdit::open(std::move(set), kTable + QLatin1Char('.') + kTable, mode, context);
    return startEditing();
}

// Sets every input in both branches, so nothing of an earlier record stays behind. Whether the
// window is read-only is settled after the fields are filled, because a linked voucher is only
// recognised along the way.
void TfrmPointEdit::RecordStarted()
{
    const bool add = mode() == EditMode::Add;
    const QStringList context = this->context();
    const bool useCode = m_ctx.option(QStringLiteral("UseCode")) == QLatin1String("True");
    edtCode->setVisible(useCode);
    m_labelOf.value(QStringLiteral("Code"))->setVisible(useCode);
    voucher::fillStaff(m_ctx, cmbSales, &m_staffIds);
    const EditRecordSet &r = *data();
    m_linked = false;
    if (add) {
        edtCode->setText(session()->RecordCode);
        edtName->clear();
        cmbType->setEditText(QString());
        edtCreateDate->setDate(voucher::today(m_ctx));
        edtPoint->setText(QStringLiteral("0"));
        memRemark->clear();
        voucher::selectStaff(cmbSales, m_staffIds, m_ctx.personnelId);
        fldMember->setLocked(false);
        // A preset needs at least four context entries, because the name is read from index 3.
        // With "25" at index 2, member 25 is filled in and the select button is hidden; text that
        // is no number converts to 0 and counts as no preset.
        const qint64 preset = context.size() > 3 ? context[2].toLongLong() : 0;
        fldMember->setMember(preset > 0 ? preset : 0, preset > 0 ? context[3] : QString());
        fldMember->button->setVisible(preset <= 0);
        // A new voucher starts as unapproved with 0 points, so the effect of the save is worked
        // out from nothing.
        m_approvedAtOpening = false;
        m_pointsAtOpening = 0;
    } else {
        edtCode->setText(r.value(QStringLiteral("Code")).toString());
        fldMember->setMember(r.value(QStringLiteral("MemberID")).toLongLong(), r.value(QStringLiteral("Member")).toString());
        fldMember->setLocked(true);
        edtName->setText(r.value(QStringLiteral("Name")).toString());
        cmbType->setEditText(r.value(QStringLiteral("Type")).toString());
        voucher::setDate(edtCreateDate, r.value(QStringLiteral("CreateDate")));
        // The full value is kept beside the two-decimal text. A stored 1.2345 shows as 1.23, and
        // as long as the box is untouched pointsNow() returns 1.2345, so changing just the remark
        // does not rewrite the points as 1.23.
        m_pointsAtOpening = r.value(QStringLiteral("Point")).toDouble();
        edtPoint->setText(pointsShown(m_pointsAtOpening));
        // A null counts as not approved, as does 0; any other number means approved.
        const QVariant inspected = r.value(QStringLiteral("Inspected"));
        m_approvedAtOpening = !inspected.isNull() && inspected.toDouble() != 0.0;
        voucher::selectStaff(cmbSales, m_staffIds, r.value(QStringLiteral("SalesID")).toLongLong());
        memRemark->setPlainText(r.value(QStringLiteral("Remark")).toString());
        // A voucher an order, exchange or receipt wrote changes with that voucher only.
        m_linked = isLinkedPointVoucher(m_ctx.db->connection(), recordId());
        // Has to happen before the mode is read below, so that the locks and hidden buttons apply
        // to a linked voucher and ValidateAndSave() leaves it unwritten.
        if (m_linked)
            session()->setMode(EditMode::View);
    }
    const bool view = mode() == EditMode::View;
    lblLinked->setVisible(m_linked);
    for (QLineEdit *e : {edtName, edtPoint})
        e->setReadOnly(view);
    edtCreateDate->setReadOnly(view);
    memRemark->setReadOnly(view);
    cmbType->setEnabled(!view);
    cmbSales->setEnabled(!view);
    // The type field handed back its combo box alone, so the button beside it is found by object
    // name and switched separately.
    for (QToolButton *t : findChildren<QToolButton *>(QStringLiteral("TypeEllipsis")))
        t->setEnabled(!view);
    btnOK->setVisible(!view);
    btnNext->setVisible(!view);
    if (fldMember->edit->isReadOnly() || !fldMember->button->isVisible())
        edtPoint->setFocus();
    else
        fldMember->setFocus();
}

double TfrmPointEdit::pointsNow() const
{
    // Untouched, the points are exactly what was stored, not what two decimals show.
    if (mode() != EditMode::Add && !editorChanged(QStringLiteral("Point")))
        return m_pointsAtOpening;
    return edtPoint->text().toDouble();
}

// Returns false in every case, so a check can focus the field, tell the user and leave validation
// in one statement.
bool TfrmPointEdit::refuse(QWidget *focus, const QString &field)
{
    focus->setFocus();
    ShowInformation(this, v("Required").arg(CleanCaption(caption(field))));
    return false;
}

// All checks come before the first setValue(), so a refused input leaves the record set as it was.
bool TfrmPointEdit::ValidateAndSave()
{
    if (mode() == EditMode::View)
        return true;
    const qint64 member = fldMember->memberId();
    // The text is tested besides the ID, so an emptied box is refused even if an ID is still held.
    if (member <= 0 || fldMember->edit->text().trimmed().isEmpty())
        return refuse(fldMember, QStringLiteral("Member"));
    if (voucher::dateOf(edtCreateDate).isNull())
        return refuse(edtCreateDate, QStringLiteral("CreateDate"));
    const double points = pointsNow();
    // Negative points are allowed and take points away; just zero is refused, as such a voucher
    // would move nothing.
    if (points == 0)
        return refuse(edtPoint, QStringLiteral("Point"));
    const qint64 staff = voucher::staffId(cmbSales, m_staffIds);
    if (!staff)
        return refuse(cmbSales, QStringLiteral("Sales"));
    // The password is asked for after the field checks, so nobody enters it for a voucher that is
    // still incomplete.
    if (m_ctx.option(QStringLiteral("UseSalePassword")) == QLatin1String("True")
        && !CheckSalePassword(*m_ctx.db, member, this, passwordRun))
        return false;

    const bool add = mode() == EditMode::Add;
    // Passes the state at opening and the state now, so the change can be worked out from both.
    // The result is kept in members because AfterPost() takes no arguments and needs it during
    // SaveRecord().
    PointVoucherSave save;
    save.isNew = add;
    save.approvedAtOpening = m_approvedAtOpening;
    save.pointsAtOpening = m_pointsAtOpening;
    save.pointsNow = points;
    save.inspectPoint = m_ctx.option(QStringLiteral("InspectPoint")) == QLatin1String("True");
    const PointVoucherEffect effect = pointVoucherEffect(save);
    m_delta = effect.delta;
    m_checkPointStart = effect.checkPointStart;

    EditRecordSet &r = *data();
    const QDate today = voucher::today(m_ctx);
    const QString staffName = cmbSales->currentText();
    // Stores an empty text as null rather than as an empty string.
    auto text = [&](const char *f, const QString &value) {
        r.setValue(QLatin1String(f), value.isEmpty() ? QVariant() : QVariant(value));
    };
    r.setValue(QStringLiteral("MemberID"), member);
    text("Member", fldMember->memberName());
    text("Name", edtName->text().trimmed());
    text("Type", cmbType->currentText().trimmed());
    r.setValue(QStringLiteral("CreateDate"), voucher::dateOf(edtCreateDate));
    r.setValue(QStringLiteral("Point"), points);
    r.setValue(QStringLiteral("SalesID"), staff);
    text("Sales", staffName);
    text("Remark", memRemark->toPlainText());
    // Identity, operator and approval are written on a new voucher only; a later edit leaves the
    // stored ones alone.
    if (add) {
        r.setValue(QStringLiteral("ID"), recordId());
        r.setValue(QStringLiteral("GUID"), session()->RecordGuid);
        r.setValue(QStringLiteral("Closed"), 0);
        if (m_ctx.option(QStringLiteral("UseCode")) == QLatin1String("True"))
            text("Code", edtCode->text().trimmed());
        r.setValue(QStringLiteral("OperatorID"), m_ctx.personnelId);
        text("Operator", voucher::userName(m_ctx));
        voucher::setApproval(r, effect.approveNow, staff, staffName, today);
    }
    // Cleared before each try, or the reason of an earlier refusal would be shown for a save that
    // failed otherwise.
    m_failure = {};
    if (SaveRecord())
        return true;
    // Told only now: no message box while the save's transaction was open.
    if (!m_failure.text.isEmpty()) {
        if (m_failure.focus)
            m_failure.focus->setFocus();
        ShowInformation(this, m_failure.text);
    }
    return false;
}

// Runs with the voucher already posted, so a refusal here has to fail the save; otherwise the
// voucher would stand without its points. The reason goes into m_failure, since no message may be
// shown yet.
bool TfrmPointEdit::AfterPost()
{
    const qint64 member = fldMember->memberId();
    Connection &conn = m_ctx.db->connection();
    if (m_checkPointStart) {
        // Points that would never reach the member are not recorded as given.
        const PointRules rules = PointRules::read([this](const QString &key) { return m_ctx.option(key); });
        if (rules.usePointStart) {
            ResultSet rs;
            if (!conn.select(s("AllPaymentSql").arg(member), rs)) {
                m_failure = {nullptr, messages::kReadFailed};
                return false;
            }
            // A result without rows counts as nothing spent, so such a member is compared with the
            // point start as 0.
            const Money spent = rs.isEmpty() ? Money() : Money::fromVariant(rs.value(0, 0));
            if (belowPointStart(true, rules.pointStart, spent)) {
                m_failure = {edtPoint, s("BelowPointStart").arg(spent.toText(2), rules.pointStart.toText(2))};
                return false;
            }
        }
    }
    // The sign of m_delta gives the direction: a negative one takes points from the member. The
    // call is made for a change of 0 too.
    switch (movePoints(conn, member, m_delta)) {
    case PointMove::Done:
        return true;
    case PointMove::NotEnough:
        // The change is negative when points are taken, so the sign is turned for the message: -30
        // is shown as 30.
        m_failure = {edtPoint, s("NotEnough").arg(ledger::quantityText(-m_delta))};
        return false;
    case PointMove::Failed:
        m_failure = {nullptr, messages::kWriteFailed};
        return false;
    }
    return false;
}

} // namespace tyke
