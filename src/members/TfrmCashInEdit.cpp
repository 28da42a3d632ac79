/*
 * Edits one cash-in voucher and, below it, the card of the member who paid. open builds a record
 * set and starts it, RecordStarted fills the edits, and choosing a member loads that member's
 * card. m_loadedCard keeps the card as stored, while currentCard reads it back from the edits;
 * cardEditLeft compares the two to keep the remark in step. Saving runs from ValidateAndSave
 * through SaveRecord to AfterPost, which writes the card and leaves any reason for failure in
 * m_failure, to be told once the save is over.
 */
#include "members/TfrmCashInEdit.h"

#include "engine/Database.h"
#include "foundation/MessageBoxes.h"
#include "framework/CaptionText.h"
#include "framework/CollapsibleGroup.h"
#include "framework/EditorRegistry.h"
#include "framework/FrameworkContext.h"
#include "catalogue/TCatalogue.h"
#include "members/CardChangeLog.h"
#include "members/MemberNameField.h"
#include "members/TfrmVIPTypePicker.h"
#include "members/VIPTypeRules.h"
#include "members/VoucherForm.h"
#include "resources/StringTable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace tyke {

namespace {

const QString kTable = QStringLiteral("U_CashIn");
const QString kMember = QStringLiteral("U_Member");

QString s(const char *key) { return Str(QStringLiteral("CashIn/") + QLatin1String(key)); }
QString v(const char *key) { return Str(QStringLiteral("Vouchers/") + QLatin1String(key)); }

// Amounts as the person reads them: two decimals, or every stored decimal when
// there are more, so that an untouched amount is never rounded on its way back.
QString moneyShown(const std::optional<Money> &m)
{
    if (!m)
        return QString();
    // A remainder means digits beyond the second decimal. With 125000 units the remainder is 0 and
    // two decimals are shown; with 125050 it is 50 and the full stored text is used.
    return m->units() % 100 == 0 ? m->toText(2) : m->toSqlText();
}

QString dateText(const QDate &d) { return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString(); }

} // namespace

TfrmCashInEdit::TfrmCashInEdit(FrameworkContext &context, QWidget *parent) : TfrmEdit(context, parent)
{
    buildForm();
}

TfrmCashInEdit::~TfrmCashInEdit() = default;

void TfrmCashInEdit::Register()
{
    // The registry gets a factory rather than an editor, so each call makes a new one, owned by
    // the parent it is given.
    EditorRegistry::add(kTable, [](FrameworkContext &context, QWidget *parent) -> TfrmEdit * {
        return new TfrmCashInEdit(context, parent);
    });
}

std::function<bool(TfrmModalSelect &)> &TfrmCashInEdit::selectRun() { return fldName->selectRun; }

bool TfrmCashInEdit::option(const char *key) const
{
    // Options are compared as text: exactly "True" switches one on, and a missing value or any
    // other spelling counts as off.
    return m_ctx.option(QLatin1String(key)) == QLatin1String("True");
}

QString TfrmCashInEdit::caption(const QString &table, const QString &field) const
{
    // A name from the catalogue wins. Without a catalogue, or when it has no name for the field,
    // the built-in caption of the matching table is used.
    const QString c = m_ctx.catalogue ? m_ctx.catalogue->FieldDisplayName(table, field) : QString();
    if (!c.isEmpty())
        return c;
    return Str((table == kMember ? QStringLiteral("MemberFields/") : QStringLiteral("CashInFields/")) + field);
}

// The row is what the form shows, while bound is the edit inside it that holds the value; they
// differ where a button or a % sign sits beside the edit. The label is filed under bound, so look
// it up by the edit and not by the row.
QLabel *TfrmCashInEdit::addRow(CollapsibleGroup *group, const QString &table, const QString &field, QWidget *row,
                               QWidget *bound, BoundEditorKind kind)
{
    auto *label = new QLabel(caption(table, field) + QStringLiteral(":"), group->content());
    label->setBuddy(bound);
    group->form()->addRow(label, row);
    m_labelOf.insert(bound, label);
    // Only the voucher's own columns are bound; the card is written by its own rules.
    if (table == kTable)
        bindEditor(bound, field, kind);
    return label;
}

QString TfrmCashInEdit::shownCaption(QWidget *edit) const
{
    // An edit that never went through addRow has no label and gives an empty caption.
    const QLabel *label = m_labelOf.value(edit);
    return label ? CleanCaption(label->text()) : QString();
}

void TfrmCashInEdit::buildForm()
{
    QWidget *in = basicGroup->content();
    edtCode = new QLineEdit(in);
    fldName = new MemberNameField(m_ctx, true, in);
    QWidget *typeField = voucher::dataListField(m_ctx, in, QStringLiteral("Type"), QStringLiteral("U_CashIn.Type"),
                                                CleanCaption(caption(kTable, QStringLiteral("Type"))), &cmbType);
    edtCashInDate = voucher::dateEdit(in, false);
    edtStandardMoney = voucher::amountEdit(in, true);
    cmbSales = new QComboBox(in);
    addRow(basicGroup, kTable, QStringLiteral("Code"), edtCode, edtCode, BoundEditorKind::Text);
    addRow(basicGroup, kTable, QStringLiteral("Name"), fldName, fldName->edit, BoundEditorKind::Button);
    addRow(basicGroup, kTable, QStringLiteral("Type"), typeField, cmbType, BoundEditorKind::DataList);
    addRow(basicGroup, kTable, QStringLiteral("CashInDate"), edtCashInDate, edtCashInDate, BoundEditorKind::Date);
    addRow(basicGroup, kTable, QStringLiteral("StandardMoney"), edtStandardMoney, edtStandardMoney, BoundEditorKind::Money);
    addRow(basicGroup, kTable, QStringLiteral("Sales"), cmbSales, cmbSales, BoundEditorKind::Other);

    // The card group connects its signals before memRemark exists. That works because cardEditLeft
    // returns early while m_cardMember is 0, ahead of its first use of the remark.
    buildCardGroup();

    grpRemark = addGroup(s("GroupRemark"));
    memRemark = new QPlainTextEdit(grpRemark->content());
    memRemark->setFixedHeight(72);
    addRow(grpRemark, kTable, QStringLiteral("Remark"), memRemark, memRemark, BoundEditorKind::Other);

    connect(fldName, &MemberNameField::memberChosen, this, &TfrmCashInEdit::memberChosen);
    connect(fldName, &MemberNameField::memberCleared, this, [this] {
        // No member: no staff member of its own and no card.
        voucher::selectStaff(cmbSales, m_staffIds, 0);
        clearCard();
    });
}

void TfrmCashInEdit::buildCardGroup()
{
    grpCard = addGroup(s("GroupCard"));
    QWidget *c = grpCard->content();
    edtVIPType = new QLineEdit(c);
    edtVIPType->setReadOnly(true);
    btnVIPType = new QPushButton(QStringLiteral("▼"), c);
    btnVIPType->setFixedWidth(28);
    btnVIPType->setToolTip(s("TypeHint"));
    auto *typeRow = new QWidget(c);
    auto *tl = new QHBoxLayout(typeRow);
    tl->setContentsMargins(0, 0, 0, 0);
    tl->setSpacing(2);
    tl->addWidget(edtVIPType, 1);
    tl->addWidget(btnVIPType);
    edtVIPNO = new QLineEdit(c);
    // The pattern also accepts an empty text. QLineEdit holds back editingFinished while its
    // validator is not satisfied, so this is what lets an emptied card number still reach
    // cardEditLeft.
    edtVIPNO->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edtVIPNO));
    edtVIPDate = voucher::dateEdit(c, true);
    chkVIPUse = new QCheckBox(s("VIPUseBox"), c);
    edtAccount = voucher::amountEdit(c, false);
    edtCredited = voucher::amountEdit(c, false);
    edtAvailableCredited = voucher::amountEdit(c, false);
    // Shows the chosen type's credit; the member's remaining credit moves with orders only.
    edtAvailableCredited->setReadOnly(true);
    edtAvailableCredited->setToolTip(s("RemainingCreditHint"));
    edtTimes = voucher::digitsEdit(c);
    edtDiscount = voucher::amountEdit(c, false);
    auto *discountRow = new QWidget(c);
    auto *dl = new QHBoxLayout(discountRow);
    dl->setContentsMargins(0, 0, 0, 0);
    dl->addWidget(edtDiscount, 1);
    dl->addWidget(new QLabel(QStringLiteral("%"), discountRow));

    addRow(grpCard, kMember, QStringLiteral("VIPType"), typeRow, edtVIPType, BoundEditorKind::Other);
    addRow(grpCard, kMember, QStringLiteral("VIPNO"), edtVIPNO, edtVIPNO, BoundEditorKind::Other);
    addRow(grpCard, kMember, QStringLiteral("VIPDate"), voucher::withClearButton(edtVIPDate), edtVIPDate,
           BoundEditorKind::Other);
    addRow(grpCard, kMember, QStringLiteral("VIPUse"), chkVIPUse, chkVIPUse, BoundEditorKind::Other);
    addRow(grpCard, kMember, QStringLiteral("Account"), edtAccount, edtAccount, BoundEditorKind::Other);
    addRow(grpCard, kMember, QStringLiteral("Credited"), edtCredited, edtCredited, BoundEditorKind::Other);
    addRow(grpCard, kMember, QStringLiteral("AvailableCredited"), edtAvailableCredited, edtAvailableCredited,
           BoundEditorKind::Other);
    addRow(grpCard, kMember, QStringLiteral("Times"), edtTimes, edtTimes, BoundEditorKind::Other);
    addRow(grpCard, kMember, QStringLiteral("Discount"), discountRow, edtDiscount, BoundEditorKind::Other);

    // The type edit is not in this list because it is read-only; chooseVIPType reports its changes
    // itself.
    for (QLineEdit *e : {edtVIPNO, edtAccount, edtCredited, edtTimes, edtDiscount})
        connect(e, &QLineEdit::editingFinished, this, [this, e] { cardEditLeft(e); });
    // Picked from the calendar or cleared by its button: no editing to finish.
    connect(edtVIPDate, &QDateEdit::dateChanged, this, [this] { cardEditLeft(edtVIPDate); });
    connect(chkVIPUse, &QCheckBox::toggled, this, [this] { cardEditLeft(chkVIPUse); });
    connect(btnVIPType, &QPushButton::clicked, this, [this] {
        TfrmVIPTypePicker picker(*m_ctx.db, this);
        picker.move(edtVIPType->mapToGlobal(QPoint(0, edtVIPType->height())));
        // The extra 30 covers the button's 28 and the 2 of spacing, so the list is as wide as the
        // whole row, but at least 240. A 300 wide edit gives 330, a 180 wide one gives 240.
        picker.resize(std::max(edtVIPType->width() + 30, 240), 300);
        if (picker.exec() == QDialog::Accepted)
            if (auto t = picker.chosen())
                chooseVIPType(*t);
    });
}

// Builds the record set for one voucher and hands it to the base class, which owns it from then
// on. A new voucher selects no row, so recordId is ignored in Add mode.
bool TfrmCashInEdit::open(EditMode mode, qint64 recordId, const QStringList &context)
{
    auto set = std::make_unique<EditRecordSet>(*m_ctx.db, kTable);
    if (mode != EditMode::Add)
        set->setRows({recordId}, 0);
    TfrmEdit::open(std::move(set), kTable + QLatin1Char('.') + kTable, mode, context);
    return startEditing();
}

// Fills every edit for the record just started. Options are read first, the staff list comes
// before any selectStaff call, and the remark is set before loadCard, so the edits hold this
// record's values by the time a card change can be logged.
void TfrmCashInEdit::RecordStarted()
{
    const bool add = mode() == EditMode::Add;
    const QStringList context = this->context();
    // Both options are kept for the whole record, so the edits that were locked or hidden here
    // match what currentCard and AfterPost do later, even if an option changes meanwhile.
    m_inspectCashIn = option("InspectCashIn");
    m_credit = option("UseCreditedPoint");
    const bool useCode = option("UseCode");
    edtCode->setVisible(useCode);
    m_labelOf.value(edtCode)->setVisible(useCode);
    edtCode->setReadOnly(true);
    // The credit edits are hidden together with their labels; currentCard then passes the stored
    // credit through unchanged.
    for (QLineEdit *e : {edtCredited, edtAvailableCredited}) {
        e->setVisible(m_credit);
        m_labelOf.value(e)->setVisible(m_credit);
    }
    voucher::fillStaff(m_ctx, cmbSales, &m_staffIds);

    const EditRecordSet &r = *data();
    // Removes the card of the record shown before. Neither branch below is sure to load one: a
    // voucher may have no member.
    clearCard();
    if (add) {
        edtCode->setText(session()->RecordCode);
        cmbType->setEditText(QString());
        edtCashInDate->setDate(voucher::today(m_ctx));
        edtStandardMoney->setText(QStringLiteral("0"));
        memRemark->clear();
        fldName->setMember(0, QString());
        fldName->setLocked(false);
        // The user is the starting choice for a new voucher. The preset member's staff member
        // replaces it if there is one, and staff named in the context replaces both.
        voucher::selectStaff(cmbSales, m_staffIds, m_ctx.personnelId);
        // The size is tested before entries 2 and 3 are read. Text that is no number converts to 0
        // and counts as no preset.
        const qint64 presetMember = context.size() > 3 ? context[2].toLongLong() : 0;
        if (presetMember > 0) {
            // A preset member: its staff member is credited unless the opener names one.
            fldName->setMember(presetMember, context[3]);
            fldName->button->hide();
            ResultSet rs;
            // A failed or empty query leaves the user selected and the voucher usable.
            if (m_ctx.db->OpenQuery(s("MemberStaffSql").arg(presetMember), rs) && !rs.isEmpty()) {
                fldName->edit->setToolTip(rs.text(0, QStringLiteral("VIPNO")));
                const qint64 staff = rs.integer(0, QStringLiteral("PersonnelID"));
                if (staff)
                    voucher::selectStaff(cmbSales, m_staffIds, staff);
            }
            loadCard(presetMember);
        }
        // Needs both an id other than 0 and a name. With entries 2 to 5 holding 42, a name, 7 and
        // a name, member 42's card is loaded and the staff selection ends on 7.
        if (context.size() > 5 && context[4] != QLatin1String("0") && !context[4].isEmpty() && !context[5].isEmpty())
            voucher::selectStaff(cmbSales, m_staffIds, context[4].toLongLong());
    } else {
        edtCode->setText(r.value(QStringLiteral("Code")).toString());
        cmbType->setEditText(r.value(QStringLiteral("Type")).toString());
        voucher::setDate(edtCashInDate, r.value(QStringLiteral("CashInDate")));
        edtStandardMoney->setText(moneyShown(Money::fromVariant(r.value(QStringLiteral("StandardMoney")))));
        memRemark->setPlainText(r.value(QStringLiteral("Remark")).toString());
        voucher::selectStaff(cmbSales, m_staffIds, r.value(QStringLiteral("SalesID")).toLongLong());
        const qint64 member = r.value(QStringLiteral("NameID")).toLongLong();
        fldName->setMember(member, r.value(QStringLiteral("Name")).toString());
        // An existing voucher keeps its member; another one can be chosen on a new voucher only.
        fldName->setLocked(true);
        if (member > 0)
            loadCard(member);
    }
    // With cash-in review on, card changes would be logged and never applied.
    const bool cardEditable = !m_inspectCashIn && mode() != EditMode::View;
    // The type edit and the remaining credit are missing here since they are read-only at all
    // times.
    for (QLineEdit *e : {edtVIPNO, edtAccount, edtCredited, edtTimes, edtDiscount})
        e->setReadOnly(!cardEditable);
    edtVIPDate->setReadOnly(!cardEditable);
    chkVIPUse->setEnabled(cardEditable);
    btnVIPType->setVisible(cardEditable);
    // A locked name takes no input, so the focus starts on the type instead.
    if (fldName->edit->isReadOnly())
        cmbType->setFocus();
    else
        fldName->setFocus();
}

void TfrmCashInEdit::memberChosen(const MemberLookupResult &member)
{
    // The receipt goes to the member's staff member, or to the user when it has none.
    voucher::selectStaff(cmbSales, m_staffIds, member.personnelId ? member.personnelId : m_ctx.personnelId);
    loadCard(member.id);
}

// Empties the card edits and forgets the card. m_cardMember goes to 0 first: a date signal raised
// while the edits are emptied then finds no card, where it would otherwise log the emptied date as
// a change.
void TfrmCashInEdit::clearCard()
{
    m_cardMember = 0;
    m_loadedCard = MemberCard();
    m_cardShown.clear();
    QSignalBlocker block(chkVIPUse);
    for (QLineEdit *e : {edtVIPType, edtVIPNO, edtAccount, edtCredited, edtAvailableCredited, edtTimes, edtDiscount})
        e->clear();
    // The type's id travels as a property of the edit, so it has to be reset along with the text.
    edtVIPType->setProperty("typeId", QVariant());
    voucher::setDate(edtVIPDate, QVariant());
    chkVIPUse->setChecked(false);
}

// Replaces whatever card was shown. If the query fails or finds no row, the edits stay empty and
// m_cardMember stays 0, so no change is logged and AfterPost writes no card.
void TfrmCashInEdit::loadCard(qint64 memberId)
{
    clearCard();
    ResultSet rs;
    if (!m_ctx.db->OpenQuery(MemberCard::loadSql(memberId), rs) || rs.isEmpty())
        return;
    // The stored card is set before the edits are filled, so a date signal raised during filling
    // compares equal values and reports no change.
    m_loadedCard = MemberCard::fromRow(rs, 0);
    m_cardMember = memberId;
    const MemberCard &c = m_loadedCard;
    QSignalBlocker block(chkVIPUse);
    edtVIPType->setText(c.vipType);
    edtVIPType->setProperty("typeId", c.vipTypeId ? QVariant(c.vipTypeId) : QVariant());
    edtVIPNO->setText(c.vipNo);
    voucher::setDate(edtVIPDate, c.vipDate.isValid() ? QVariant(c.vipDate) : QVariant());
    chkVIPUse->setChecked(c.vipUse);
    edtAccount->setText(moneyShown(c.account));
    edtCredited->setText(moneyShown(c.credited));
    edtTimes->setText(c.times ? QString::number(*c.times) : QString());
    edtDiscount->setText(c.discount ? QString::number(*c.discount, 'f', 2) : QString());
    // The texts are taken from the edits after filling, since they may show less than is stored. A
    // discount of 87.126 shows as 87.13, and this record lets currentCard return 87.126 while the
    // text stays the same.
    for (QLineEdit *e : {edtAccount, edtCredited, edtTimes, edtDiscount})
        m_cardShown.insert(e, e->text());
}

MemberCard TfrmCashInEdit::currentCard() const
{
    // Starting from the loaded card carries over every value that has no edit here.
    MemberCard c = m_loadedCard;
    c.vipType = edtVIPType->text();
    // A card without a type has an empty property, which converts to 0, the same value the loaded
    // card holds.
    c.vipTypeId = edtVIPType->property("typeId").toLongLong();
    c.vipNo = edtVIPNO->text().trimmed();
    const QVariant date = voucher::dateOf(edtVIPDate);
    c.vipDate = date.isNull() ? QDate() : date.toDate();
    c.vipUse = chkVIPUse->isChecked();
    // An edit that still shows what was loaded keeps the stored value exactly.
    auto untouched = [this](QLineEdit *e) { return m_cardShown.contains(e) && e->text() == m_cardShown.value(e); };
    // Three results are possible for a touched amount: emptied gives no value, a readable text
    // gives its amount, and anything else falls back to the stored one. With 100 stored, an
    // emptied edit gives none, "120" gives 120 and "-" gives 100.
    auto money = [&](QLineEdit *e, const std::optional<Money> &loaded) -> std::optional<Money> {
        if (untouched(e))
            return loaded;
        Money m;
        if (e->text().trimmed().isEmpty())
            return std::nullopt;
        return Money::parse(e->text(), &m) ? std::optional<Money>(m) : loaded;
    };
    c.account = money(edtAccount, m_loadedCard.account);
    // A hidden credit line is never changed here.
    c.credited = m_credit ? money(edtCredited, m_loadedCard.credited) : m_loadedCard.credited;
    // Emptied and 0 are kept apart: no text means no value, "0" means zero.
    if (!untouched(edtTimes))
        c.times = edtTimes->text().trimmed().isEmpty() ? std::nullopt : std::optional<qint64>(edtTimes->text().toLongLong());
    if (!untouched(edtDiscount)) {
        Money d;
        c.discount = Money::parse(edtDiscount->text(), &d) ? std::optional<double>(d.toDouble()) : std::nullopt;
    }
    return c;
}

// Compares one edit with the card as loaded, not with its previous text. An edit changed from 5 to
// 8 and back to 5 therefore ends with changed false, and the log is told so. It can be called any
// number of times for the same edit.
void TfrmCashInEdit::cardEditLeft(QWidget *edit)
{
    if (!m_cardMember || edit == edtAvailableCredited)
        return; // no card loaded; the remaining credit is shown only, never written or logged
    const MemberCard now = currentCard();
    const MemberCard &was = m_loadedCard;
    QString remark = memRemark->toPlainText();
    if (edit == chkVIPUse) {
        // The box is logged by its own call, which takes the new state instead of a caption and a
        // text.
        remark = CardChangeLog::loggedUse(remark, now.vipUse != was.vipUse, now.vipUse);
    } else {
        bool changed = false;
        QString shown;
        if (edit == edtVIPType) {
            // The id and the name are both compared, so a type that was renamed under the same id
            // still counts as a change.
            changed = now.vipTypeId != was.vipTypeId || now.vipType != was.vipType;
            shown = edtVIPType->text();
        } else if (edit == edtVIPNO) {
            changed = now.vipNo != was.vipNo;
            shown = edtVIPNO->text();
        } else if (edit == edtVIPDate) {
            changed = now.vipDate != was.vipDate;
            shown = dateText(now.vipDate);
        } else if (edit == edtAccount) {
            changed = now.account != was.account;
            shown = edtAccount->text();
        } else if (edit == edtCredited) {
            changed = now.credited != was.credited;
            shown = edtCredited->text();
        } else if (edit == edtTimes) {
            changed = now.times != was.times;
            shown = edtTimes->text();
        } else if (edit == edtDiscount) {
            changed = now.discount != was.discount;
            shown = edtDiscount->text();
        } else {
            return;
        }
        // An emptied value reads as such rather than as a line ending in nothing.
        remark = CardChangeLog::logged(remark, shownCaption(edit), changed, shown.trimmed().isEmpty() ? s("LogEmpty") : shown);
    }
    // Setting the text resets the cursor and the undo history of the edit, so this is done only
    // when the remark really differs.
    if (remark != memRemark->toPlainText())
        memRemark->setPlainText(remark);
}

// Overwrites the card edits with the type's values; a value the type does not have empties its
// edit. m_loadedCard stays as it was, so the changes are still measured against the stored card.
// Without a loaded card the choice is ignored.
void TfrmCashInEdit::chooseVIPType(const VIPTypeValues &type)
{
    if (!m_cardMember)
        return;
    edtVIPType->setText(type.name);
    edtVIPType->setProperty("typeId", type.id);
    auto amount = [](const std::optional<double> &d) {
        return d ? moneyShown(Money::fromDouble(*d)) : QString();
    };
    edtAccount->setText(amount(type.account));
    edtTimes->setText(type.times ? QString::number(*type.times) : QString());
    edtDiscount->setText(type.discount ? QString::number(*type.discount, 'f', 2) : QString());
    if (m_credit) {
        edtCredited->setText(amount(type.credited));
        edtAvailableCredited->setText(amount(type.credited));
    }
    // Setting text from code does not raise editingFinished, so each edit is reported by hand,
    // after all of them are filled. The credit edit can stay in the list with credit switched off:
    // currentCard then returns the stored credit and no change is found.
    for (QWidget *e : {static_cast<QWidget *>(edtVIPType), static_cast<QWidget *>(edtAccount),
                       static_cast<QWidget *>(edtTimes), static_cast<QWidget *>(edtDiscount),
                       static_cast<QWidget *>(edtCredited)})
        cardEditLeft(e);
}

// Returns false in every case, so a check can refuse and leave in one statement.
bool TfrmCashInEdit::refuse(QWidget *focus, const QString &field)
{
    focus->setFocus();
    ShowInformation(this, v("Required").arg(CleanCaption(caption(kTable, field))));
    return false;
}

// Checks the input, copies the edits into the record and saves. The checks stop at the first
// failure and come before any value is set, so a refused voucher leaves the record as it was.
bool TfrmCashInEdit::ValidateAndSave()
{
    const qint64 member = fldName->memberId();
    // An id alone is not enough: an emptied name edit is refused too.
    if (member <= 0 || fldName->edit->text().trimmed().isEmpty())
        return refuse(fldName, QStringLiteral("Name"));
    Money amount;
    // Zero and unreadable text are refused; the sign is not looked at.
    if (!Money::parse(edtStandardMoney->text(), &amount) || amount.isZero())
        return refuse(edtStandardMoney, QStringLiteral("StandardMoney"));
    if (option("UseSalePassword") && !CheckSalePassword(*m_ctx.db, member, this, passwordRun))
        return false;

    EditRecordSet &r = *data();
    const QDate today = voucher::today(m_ctx);
    const qint64 staff = voucher::staffId(cmbSales, m_staffIds);
    // Without a chosen staff member the name is dropped too, so SalesID and Sales are empty
    // together.
    const QString staffName = staff ? cmbSales->currentText() : QString();
    auto text = [&](const char *f, const QString &value) {
        // Empty text is stored as NULL, not as an empty string.
        r.setValue(QLatin1String(f), value.isEmpty() ? QVariant() : QVariant(value));
    };
    r.setValue(QStringLiteral("NameID"), member);
    text("Name", fldName->memberName());
    text("Type", cmbType->currentText().trimmed());
    r.setValue(QStringLiteral("CashInDate"), edtCashInDate->date());
    // The amount goes in as SQL text, which avoids a detour through floating point.
    r.setValue(QStringLiteral("StandardMoney"), amount.toSqlText());
    r.setValue(QStringLiteral("SalesID"), staff ? QVariant(staff) : QVariant());
    text("Sales", staffName);
    text("Remark", memRemark->toPlainText());
    // These columns are set once. Editing a voucher later keeps its number, creator, creation date
    // and approval.
    if (mode() == EditMode::Add) {
        r.setValue(QStringLiteral("ID"), recordId());
        r.setValue(QStringLiteral("GUID"), session()->RecordGuid);
        r.setValue(QStringLiteral("Closed"), 0);
        if (option("UseCode"))
            text("Code", edtCode->text().trimmed());
        r.setValue(QStringLiteral("CreateDate"), today);
        r.setValue(QStringLiteral("OperatorID"), m_ctx.personnelId);
        text("Operator", voucher::userName(m_ctx));
        voucher::setApproval(r, !m_inspectCashIn, staff, staffName, today);
    }
    // Cleared before each try, so a reason from an earlier save is not told again.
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

// Writes the card after the voucher itself is posted, over the same database connection. Returning
// false makes the save fail as a whole, so a voucher is not kept while its card change is refused.
// m_failure carries the reason out to ValidateAndSave.
bool TfrmCashInEdit::AfterPost()
{
    // The card is written with the voucher, and only without cash-in review.
    if (m_inspectCashIn || !m_cardMember || m_cardMember != fldName->memberId())
        return true;
    // Both states are handed over, so the writer can work out what changed since the card was
    // loaded.
    const CardWriteResult w = writeCardMaintenance(m_ctx.db->connection(), m_cardMember, m_loadedCard, currentCard());
    switch (w.outcome) {
    case CardWrite::Written:
        return true;
    case CardWrite::NumberUsed:
        m_failure = {edtVIPNO, s("NumberUsed") + shownCaption(edtVIPNO)};
        return false;
    case CardWrite::Refused: {
        // The column name tells which balance would fall below zero; anything but Credited puts
        // the focus on the account.
        QLineEdit *e = w.column == QLatin1String("Credited") ? edtCredited : edtAccount;
        m_failure = {e, s("BelowZero").arg(shownCaption(e))};
        return false;
    }
    case CardWrite::Failed:
        // A general failure belongs to no edit, so the focus stays where it is.
        m_failure = {nullptr, messages::kWriteFailed};
        return false;
    }
    return false;
}

} // namespace tyke
