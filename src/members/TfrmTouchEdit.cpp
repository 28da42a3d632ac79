/*
 * Edits one contact record together with the member's next planned contact, which is read from and
 * written back to the member. open creates the record set and starts the session, RecordStarted
 * fills the controls, and ValidateAndSave checks them, copies them into the record and calls
 * SaveRecord. AfterPost then adds the statements for the member's dates. m_nextLoaded and
 * m_touchTimeLoaded keep the dates as read, and the save compares with them to decide which dates
 * need writing.
 */
#include "members/TfrmTouchEdit.h"

#include "engine/Database.h"
#include "foundation/MessageBoxes.h"
#include "framework/CaptionText.h"
#include "framework/CollapsibleGroup.h"
#include "framework/EditorRegistry.h"
#include "framework/FrameworkContext.h"
#include "framework/TframeCheckMemo.h"
#include "catalogue/TCatalogue.h"
#include "members/LedgerOperations.h"
#include "members/MemberNameField.h"
#include "members/TouchDates.h"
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
const QString kTable = QStringLiteral("U_Touch");
QString v(const char *key) { return Str(QStringLiteral("Vouchers/") + QLatin1String(key)); }
// An invalid QDate stands for "no date" throughout this editor, so a null column and an emptied
// field compare as equal.
QDate dateIn(const QVariant &value) { return value.isNull() ? QDate() : value.toDate(); }
} // namespace

TfrmTouchEdit::TfrmTouchEdit(FrameworkContext &context, QWidget *parent) : TfrmEdit(context, parent)
{
    QWidget *in = basicGroup->content();
    edtCode = new QLineEdit(in);
    edtCode->setReadOnly(true);
    fldName = new MemberNameField(context, false, in);
    cmbPersonnel = new QComboBox(in);
    edtTouchTime = voucher::dateEdit(in, true);
    // The combo box comes back through the last argument, so this call has to precede the addRow
    // that binds cmbType.
    QWidget *typeField = voucher::dataListField(context, in, QStringLiteral("Type"), QStringLiteral("U_Touch.Type"),
                                                CleanCaption(caption(QStringLiteral("Type"))), &cmbType);
    edtNextTouchDate = voucher::dateEdit(in, true);
    addRow(QStringLiteral("Code"), edtCode, edtCode, BoundEditorKind::Text);
    addRow(QStringLiteral("Name"), fldName, fldName->edit, BoundEditorKind::Button);
    addRow(QStringLiteral("TouchTime"), edtTouchTime, edtTouchTime, BoundEditorKind::Date);
    addRow(QStringLiteral("Type"), typeField, cmbType, BoundEditorKind::DataList);
    addRow(QStringLiteral("Personnel"), cmbPersonnel, cmbPersonnel, BoundEditorKind::Other);
    // The layout gets the wrapper with the clear button, while the label's buddy is the date field
    // itself. A plan may be empty, unlike the contact's own date, which ValidateAndSave requires.
    addRow(QStringLiteral("NextTouchDate"), voucher::withClearButton(edtNextTouchDate), edtNextTouchDate,
           BoundEditorKind::Other);

    grpTouch = addGroup(caption(QStringLiteral("Touch")));
    frmTouch = new TframeCheckMemo(context, grpTouch->content());
    frmTouch->setMinimumHeight(150);
    grpTouch->form()->addRow(frmTouch);
    bindEditor(frmTouch->memo, QStringLiteral("Touch"));
    grpNextGoal = addGroup(caption(QStringLiteral("NextGoal")));
    frmNextGoal = new TframeCheckMemo(context, grpNextGoal->content());
    frmNextGoal->setMinimumHeight(120);
    grpNextGoal->form()->addRow(frmNextGoal);
    bindEditor(frmNextGoal->memo, QStringLiteral("NextGoal"));

    // Another member brings another plan: the date shown, even one just typed, is replaced by that
    // of the chosen member, or emptied when the member is cleared.
    connect(fldName, &MemberNameField::memberChosen, this,
            [this](const MemberLookupResult &m) { loadNextTouchDate(m.id); });
    connect(fldName, &MemberNameField::memberCleared, this, [this] { loadNextTouchDate(0); });
}

TfrmTouchEdit::~TfrmTouchEdit() = default;

void TfrmTouchEdit::Register()
{
    EditorRegistry::add(kTable, [](FrameworkContext &context, QWidget *parent) -> TfrmEdit * {
        return new TfrmTouchEdit(context, parent);
    });
}

// Hands out the member field's own function by reference, so assigning to it changes how that
// field runs its selection.
std::function<bool(TfrmModalSelect &)> &TfrmTouchEdit::selectRun() { return fldName->selectRun; }

// The catalogue's name for the field wins. Without a catalogue, or with an empty name there, the
// string table supplies it, for example TouchFields/TouchTime.
QString TfrmTouchEdit::caption(const QString &field) const
{
    const QString c = m_ctx.catalogue ? m_ctx.catalogue->FieldDisplayName(kTable, field) : QString();
    return c.isEmpty() ? Str(QStringLiteral("TouchFields/") + field) : c;
}

// row is what the form lays out, bound the control inside it that holds the value; they differ
// where a field is wrapped with buttons. The label is kept under its field name so that
// RecordStarted can hide the code's label along with the code.
QLabel *TfrmTouchEdit::addRow(const QString &field, QWidget *row, QWidget *bound, BoundEditorKind kind)
{
    auto *label = new QLabel(caption(field) + QStringLiteral(":"), basicGroup->content());
    label->setBuddy(bound);
    basicGroup->form()->addRow(label, row);
    m_labelOf.insert(field, label);
    // The next planned contact is the member's, not the contact's own column alone.
    if (field != QLatin1String("NextTouchDate"))
        bindEditor(bound, field, kind);
    return label;
}

// In Add mode recordId is ignored and the set is handed over without rows. Otherwise it holds just
// the one contact. The base class takes ownership of the set before editing starts.
bool TfrmTouchEdit::open(EditMode mode, qint64 recordId, const QStringList &context)
{
    auto set = std::make_unique<EditRecordSet>(*m_ctx.db, kTable);
    if (mode != EditMode::Add)
        set->setRows({recordId}, 0);
    TfrmEdit::open(std::move(set), kTable + QLatin1Char('.') + kTable, mode, context);
    return startEditing();
}

// Having no member counts as a successful read of an empty plan, as does a member without a date.
// Only a failed query clears m_nextRead; the field then looks empty too, and that flag is what
// lets ValidateAndSave tell the two apart.
void TfrmTouchEdit::loadNextTouchDate(qint64 memberId)
{
    m_nextLoaded = QDate();
    m_nextRead = true;
    if (memberId > 0) {
        ResultSet rs;
        m_nextRead = m_ctx.db->OpenQuery(nextTouchDateReadSql(memberId), rs);
        if (m_nextRead && !rs.isEmpty())
            m_nextLoaded = dateIn(rs.value(0, 0));
    }
    voucher::setDate(edtNextTouchDate, m_nextLoaded.isValid() ? QVariant(m_nextLoaded) : QVariant());
}

void TfrmTouchEdit::RecordStarted()
{
    const bool add = mode() == EditMode::Add;
    const QStringList context = this->context();
    const bool useCode = m_ctx.option(QStringLiteral("UseCode")) == QLatin1String("True");
    edtCode->setVisible(useCode);
    m_labelOf.value(QStringLiteral("Code"))->setVisible(useCode);
    // The staff list and its ids must be filled before either branch below selects an entry from
    // them.
    voucher::fillStaff(m_ctx, cmbPersonnel, &m_staffIds);
    frmTouch->LoadPhrases(QStringLiteral("U_Touch.Touch"), CleanCaption(grpTouch->caption()));
    frmNextGoal->LoadPhrases(QStringLiteral("U_Touch.NextGoal"), CleanCaption(grpNextGoal->caption()));
    const EditRecordSet &r = *data();
    qint64 member = 0;
    if (add) {
        edtCode->setText(session()->RecordCode);
        voucher::selectStaff(cmbPersonnel, m_staffIds, m_ctx.personnelId);
        edtTouchTime->setDate(voucher::today(m_ctx));
        cmbType->setEditText(QString());
        frmTouch->memo->clear();
        frmNextGoal->memo->clear();
        // Both entries are needed, hence the size test: with four entries whose third is "17",
        // member 17 is preset under the name in the fourth. Text that is no number converts to 0
        // and leaves the member to be chosen.
        member = context.size() > 3 ? context[2].toLongLong() : 0;
        fldName->setLocked(false);
        fldName->setMember(member > 0 ? member : 0, member > 0 ? context[3] : QString());
        fldName->button->setVisible(member <= 0);
        m_touchTimeLoaded = QDate();
    } else {
        edtCode->setText(r.value(QStringLiteral("Code")).toString());
        member = r.value(QStringLiteral("NameID")).toLongLong();
        fldName->setMember(member, r.value(QStringLiteral("Name")).toString());
        // An existing contact stays with its member. AfterPost updates only the member in this
        // field, so moving the contact would leave the former member's dates wrong.
        fldName->setLocked(true);
        voucher::selectStaff(cmbPersonnel, m_staffIds, r.value(QStringLiteral("PersonnelID")).toLongLong());
        m_touchTimeLoaded = dateIn(r.value(QStringLiteral("TouchTime")));
        voucher::setDate(edtTouchTime, r.value(QStringLiteral("TouchTime")));
        cmbType->setEditText(r.value(QStringLiteral("Type")).toString());
        frmTouch->memo->setPlainText(r.value(QStringLiteral("Touch")).toString());
        frmNextGoal->memo->setPlainText(r.value(QStringLiteral("NextGoal")).toString());
    }
    // The field shows the member's current plan, even for an old contact whose own NextTouchDate
    // column holds an earlier one.
    loadNextTouchDate(member);
    const bool view = mode() == EditMode::View;
    edtTouchTime->setReadOnly(view);
    edtNextTouchDate->setReadOnly(view);
    frmTouch->memo->setReadOnly(view);
    frmNextGoal->memo->setReadOnly(view);
    if (fldName->edit->isReadOnly() || !fldName->button->isVisible())
        frmTouch->memo->setFocus();
    else
        fldName->setFocus();
}

// Returns false in every case so that a check can refuse and leave in one statement.
bool TfrmTouchEdit::refuse(QWidget *focus, const QString &shownCaption)
{
    focus->setFocus();
    ShowInformation(this, v("Required").arg(CleanCaption(shownCaption)));
    return false;
}

// View mode succeeds without writing. In the other modes all checks come before the first
// setValue, so a refused entry leaves the record untouched.
bool TfrmTouchEdit::ValidateAndSave()
{
    if (mode() == EditMode::View)
        return true;
    const qint64 member = fldName->memberId();
    if (member <= 0 || fldName->edit->text().trimmed().isEmpty())
        return refuse(fldName, caption(QStringLiteral("Name")));
    const QVariant touchTime = voucher::dateOf(edtTouchTime);
    if (touchTime.isNull())
        return refuse(edtTouchTime, caption(QStringLiteral("TouchTime")));
    if (frmTouch->memo->toPlainText().trimmed().isEmpty())
        return refuse(frmTouch->memo, grpTouch->caption());
    // Without the member's dates as read, a save could overwrite a later plan.
    if (!m_nextRead) {
        ShowInformation(this, messages::kReadFailed);
        return false;
    }

    EditRecordSet &r = *data();
    const qint64 staff = voucher::staffId(cmbPersonnel, m_staffIds);
    // Empty text is stored as null, not as an empty string.
    auto text = [&](const char *f, const QString &value) {
        r.setValue(QLatin1String(f), value.isEmpty() ? QVariant() : QVariant(value));
    };
    r.setValue(QStringLiteral("NameID"), member);
    text("Name", fldName->memberName());
    // Id and name are set or emptied together, so a contact without staff does not keep a name
    // whose id is gone.
    r.setValue(QStringLiteral("PersonnelID"), staff ? QVariant(staff) : QVariant());
    text("Personnel", staff ? cmbPersonnel->currentText() : QString());
    r.setValue(QStringLiteral("TouchTime"), touchTime);
    text("Type", cmbType->currentText().trimmed());
    text("Touch", frmTouch->memo->toPlainText());
    text("NextGoal", frmNextGoal->memo->toPlainText());
    // The plan as it stood at this contact, for the lists of contacts.
    const QVariant next = voucher::dateOf(edtNextTouchDate);
    // An existing contact takes the date only if it was changed here. Say the contact holds 5
    // March and the member's plan is now 20 March: the field shows 20 March, and saving it
    // unchanged leaves 5 March in the contact. Entering 25 March writes that date to both.
    if (mode() == EditMode::Add || next.toDate() != m_nextLoaded)
        r.setValue(QStringLiteral("NextTouchDate"), next);
    if (mode() == EditMode::Add) {
        const QDate today = voucher::today(m_ctx);
        // Identity, creation dates and operator are set only for a new contact; a later edit by
        // someone else leaves them as they were.
        r.setValue(QStringLiteral("ID"), recordId());
        r.setValue(QStringLiteral("GUID"), session()->RecordGuid);
        r.setValue(QStringLiteral("Closed"), 0);
        if (m_ctx.option(QStringLiteral("UseCode")) == QLatin1String("True"))
            text("Code", edtCode->text().trimmed());
        r.setValue(QStringLiteral("WriteTime"), today);
        r.setValue(QStringLiteral("CreateDate"), today);
        r.setValue(QStringLiteral("OperatorID"), m_ctx.personnelId);
        text("Operator", voucher::userName(m_ctx));
    }
    // Emptied first because AfterPost sets it during SaveRecord. If it is still empty after a
    // failure, AfterPost was not the cause and no message is added here.
    m_failure.clear();
    if (!SaveRecord()) {
        if (!m_failure.isEmpty())
            ShowInformation(this, m_failure);
        return false;
    }
    // Updated only after success: AfterPost needs the old value to see the change, and a retry
    // after a failed save must still see it.
    m_nextLoaded = next.isNull() ? QDate() : next.toDate();
    return true;
}

bool TfrmTouchEdit::AfterPost()
{
    // Runs in the save's transaction, after the contact itself is written.
    const qint64 member = fldName->memberId();
    const QDate touchTime = voucher::dateOf(edtTouchTime).toDate();
    QStringList batch;
    // A new contact can only extend the span from first to latest, so its own date is enough. A
    // corrected one needs all contacts: with 1, 10 and 20 March, moving the 20th to the 5th makes
    // the 10th the latest, which the changed date alone does not tell.
    if (mode() == EditMode::Add)
        batch << touchDatesWidenSql(member, touchTime);
    else if (touchTime != m_touchTimeLoaded)
        batch << touchDatesRecomputeSql(member); // a corrected date may no longer be first or latest
    const QVariant next = voucher::dateOf(edtNextTouchDate);
    const QDate nextDate = next.isNull() ? QDate() : next.toDate();
    // Emptying the field counts as a change as well and passes an invalid date on, which removes
    // the plan.
    if (nextDate != m_nextLoaded)
        batch << nextTouchDateSql(member, nextDate);
    // With no date changed there is nothing to run, and the contact is saved on its own.
    if (batch.isEmpty() || ledger::runBatch(m_ctx.db->connection(), batch.join(QStringLiteral(" GO "))))
        return true;
    // The save is rolled back; the message comes once the transaction has closed.
    m_failure = messages::kWriteFailed;
    return false;
}

} // namespace tyke
