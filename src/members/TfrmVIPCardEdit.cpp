/*
 * Changes a member's card in one step: type, number, status, top-up and repayment, with the points
 * used and the cash received. Choosing a member leads to memberFound, which reads the values into
 * m_member and shows them on the left; the right side collects the wanted changes. On OK,
 * ValidateAndSave gathers them with change, checks them against m_member and passes both to the
 * save. The cash follows the two amounts through amountLeft, which relies on the amounts
 * remembered from its last call. Clearing the introduction points is separate and is written at
 * once, without OK.
 */
#include "members/TfrmVIPCardEdit.h"

#include "engine/Database.h"
#include "engine/ResultSet.h"
#include "foundation/MessageBoxes.h"
#include "framework/FrameworkContext.h"
#include "members/MemberNameField.h"
#include "members/TfrmVIPTypePicker.h"
#include "members/VoucherForm.h"
#include "resources/StringTable.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QToolButton>

namespace tyke {

namespace {

QString s(const char *key) { return Str(QStringLiteral("Cards/") + QLatin1String(key)); }

// Formats with four decimals, then cuts trailing zeros and a bare point: 12.5 gives "12.5000" and
// then "12.5", 100 gives "100.0000" and then "100". The fixed decimals matter, since without them
// the pattern would turn "100" into "1".
QString pointsText(double p) { return QString::number(p, 'f', 4).remove(QRegularExpression(QStringLiteral("\\.?0+$"))); }

QLabel *valueLabel(QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setMinimumWidth(160);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

} // namespace

// The form has to exist first, because clearMember writes into its labels.
TfrmVIPCardEdit::TfrmVIPCardEdit(FrameworkContext &context, QWidget *parent) : TfrmModal(parent), m_ctx(context)
{
    setWindowTitle(s("Title"));
    buildForm();
    clearMember();
}

TfrmVIPCardEdit::~TfrmVIPCardEdit() = default;

std::function<bool(TfrmModalSelect &)> &TfrmVIPCardEdit::selectRun() { return fldMember->selectRun; }

// Asked both when the form is built and when the change is gathered; it governs the credit display
// as well as the repayment.
bool TfrmVIPCardEdit::repayShown() const { return m_ctx.option(QStringLiteral("UseCreditedPoint")) == QLatin1String("True"); }

void TfrmVIPCardEdit::buildForm()
{
    auto *current = new QGroupBox(s("CurrentGroup"), this);
    auto *form = new QFormLayout(current);
    form->setLabelAlignment(Qt::AlignRight);
    fldMember = new MemberNameField(m_ctx, false, current);
    lblType = valueLabel(current);
    lblPoint = valueLabel(current);
    lblNumber = valueLabel(current);
    lblStatus = valueLabel(current);
    lblAccount = valueLabel(current);
    lblCredit = valueLabel(current);
    form->addRow(s("Member"), fldMember);
    form->addRow(s("OldType"), lblType);
    form->addRow(s("OldPoint"), lblPoint);
    form->addRow(s("OldNumber"), lblNumber);
    form->addRow(s("OldStatus"), lblStatus);
    form->addRow(s("OldAccount"), lblAccount);
    m_creditCaption = new QLabel(s("OldCredit"), current);
    form->addRow(m_creditCaption, lblCredit);
    const bool credit = repayShown();
    m_creditCaption->setVisible(credit);
    lblCredit->setVisible(credit);

    auto *changes = new QGroupBox(s("ChangeGroup"), this);
    auto *grid = new QGridLayout(changes);
    int row = 0;
    chkUpgrade = new QCheckBox(s("Upgrade"), changes);
    edtNewType = new QLineEdit(changes);
    edtNewType->setReadOnly(true);
    edtNewType->setPlaceholderText(s("NewType"));
    btnNewType = new QToolButton(changes);
    btnNewType->setText(QStringLiteral("…"));
    auto *typeBox = new QHBoxLayout;
    typeBox->setSpacing(2);
    typeBox->addWidget(edtNewType, 1);
    typeBox->addWidget(btnNewType);
    grid->addWidget(chkUpgrade, row, 0);
    grid->addLayout(typeBox, row, 1);
    ++row;
    edtUsePoint = voucher::amountEdit(changes, false);
    grid->addWidget(new QLabel(s("UsePoint"), changes), row, 0, Qt::AlignRight);
    grid->addWidget(edtUsePoint, row, 1);
    ++row;
    chkNumber = new QCheckBox(s("ChangeNumber"), changes);
    edtNewNumber = new QLineEdit(changes);
    // Keeps typed input to at most 32 digits. An empty field passes the validator, so a ticked box
    // without a number is left to the check on OK.
    edtNewNumber->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,32}")), edtNewNumber));
    grid->addWidget(chkNumber, row, 0);
    grid->addWidget(edtNewNumber, row, 1);
    ++row;
    chkStatus = new QCheckBox(s("ChangeStatus"), changes);
    grid->addWidget(chkStatus, row, 0, 1, 2);
    ++row;
    chkTopUp = new QCheckBox(s("TopUp"), changes);
    edtTopUp = voucher::amountEdit(changes, false);
    grid->addWidget(chkTopUp, row, 0);
    grid->addWidget(edtTopUp, row, 1);
    ++row;
    chkRepay = new QCheckBox(s("Repay"), changes);
    edtRepay = voucher::amountEdit(changes, false);
    grid->addWidget(chkRepay, row, 0);
    grid->addWidget(edtRepay, row, 1);
    chkRepay->setVisible(credit);
    edtRepay->setVisible(credit);
    ++row;
    edtCash = voucher::amountEdit(changes, false);
    grid->addWidget(new QLabel(s("Cash"), changes), row, 0, Qt::AlignRight);
    grid->addWidget(edtCash, row, 1);
    grid->setColumnStretch(1, 1);

    auto *columns = new QHBoxLayout;
    columns->addWidget(current, 1);
    columns->addWidget(changes, 1);
    body()->addLayout(columns);

    btnClearIntro = new QPushButton(s("ClearIntro"), this);
    buttonRow()->insertWidget(0, btnClearIntro);

    connect(fldMember, &MemberNameField::memberChosen, this,
            [this](const MemberLookupResult &r) { memberFound(r.id); });
    connect(fldMember, &MemberNameField::memberCleared, this, &TfrmVIPCardEdit::clearMember);
    connect(btnNewType, &QToolButton::clicked, this, &TfrmVIPCardEdit::pickNewType);
    // Unticking forgets the type as well as its text. A leftover m_newTypeId would make
    // memberFound propose points for an upgrade that is no longer wanted.
    connect(chkUpgrade, &QCheckBox::toggled, this, [this](bool on) {
        edtNewType->setEnabled(on);
        btnNewType->setEnabled(on);
        if (!on) {
            edtNewType->clear();
            m_newTypeId = 0;
            m_newTypeExchange = 0;
            edtUsePoint->setText(QStringLiteral("0"));
        }
    });
    connect(chkNumber, &QCheckBox::toggled, this, [this](bool on) {
        edtNewNumber->setEnabled(on);
        if (!on)
            edtNewNumber->clear();
    });
    // setText does not emit editingFinished, so amountLeft is called by hand; otherwise the cash
    // would still include the amount just dropped.
    connect(chkTopUp, &QCheckBox::toggled, this, [this](bool on) {
        edtTopUp->setEnabled(on);
        if (!on) {
            edtTopUp->setText(QStringLiteral("0"));
            amountLeft(edtTopUp, &m_lastTopUp);
        }
    });
    connect(chkRepay, &QCheckBox::toggled, this, [this](bool on) {
        edtRepay->setEnabled(on);
        if (!on) {
            edtRepay->setText(QStringLiteral("0"));
            amountLeft(edtRepay, &m_lastRepay);
        }
    });
    // This signal comes on Return and on leaving the field, so the same amount may be reported
    // twice. The second time the former and the new amount are equal.
    connect(edtTopUp, &QLineEdit::editingFinished, this, [this] { amountLeft(edtTopUp, &m_lastTopUp); });
    connect(edtRepay, &QLineEdit::editingFinished, this, [this] { amountLeft(edtRepay, &m_lastRepay); });
    connect(btnClearIntro, &QPushButton::clicked, this, &TfrmVIPCardEdit::clearIntroExecute);

    for (QLineEdit *e : {edtUsePoint, edtTopUp, edtRepay, edtCash})
        e->setText(QStringLiteral("0"));
    // The boxes start unticked and have not emitted toggled, so the state their handlers would set
    // is set here. A new field tied to a box belongs in both places.
    for (QWidget *w : {static_cast<QWidget *>(edtNewType), static_cast<QWidget *>(btnNewType),
                       static_cast<QWidget *>(edtNewNumber), static_cast<QWidget *>(edtTopUp),
                       static_cast<QWidget *>(edtRepay)})
        w->setEnabled(false);
    setMinimumWidth(640);
}

// Empty or unreadable text yields a default Money instead of an error, so callers cannot tell it
// from an entry left blank.
Money TfrmVIPCardEdit::amount(const QLineEdit *e) const
{
    Money m;
    return Money::parse(e->text().trimmed(), &m) ? m : Money();
}

// previous is the remembered amount belonging to this field, m_lastTopUp or m_lastRepay. It is
// replaced only after the cash has been worked out, so that the next call starts from what the
// cash already reflects. The calculation takes the cash as it stands in the field, including a
// figure typed by hand.
void TfrmVIPCardEdit::amountLeft(QLineEdit *edit, Money *previous)
{
    // The cash received follows each amount, so a voucher never records money not taken.
    const Money now = amount(edit);
    edtCash->setText(cashAfterAmountChange(amount(edtCash), *previous, now).toText(2));
    *previous = now;
}

// memberFound reports nothing itself but clears the member on failure, so hasMember afterwards
// tells whether the read worked.
bool TfrmVIPCardEdit::setMember(qint64 memberId)
{
    if (memberId <= 0) {
        clearMember();
        return false;
    }
    memberFound(memberId);
    return hasMember();
}

// The member and the exchange value of the current type are both read before m_member is replaced.
// If either read fails, or the row is gone, the display is cleared; a former member left standing
// could otherwise receive the changes meant for this one.
void TfrmVIPCardEdit::memberFound(qint64 id)
{
    ResultSet rs;
    // The two-argument form of arg fills both places in one pass, so a percent sign in the column
    // list is not taken for a placeholder.
    if (!m_ctx.db->OpenQuery(s("MemberByIdSql").arg(vipCardMemberColumns(), QString::number(id)), rs) || rs.isEmpty()) {
        clearMember();
        return;
    }
    VIPCardMember m = vipCardMemberFromRow(rs, 0);
    const auto exchange = readTypeExchange(*m_ctx.db, m.vipTypeId);
    if (!exchange) {
        clearMember();
        return;
    }
    m.typeExchange = *exchange;
    m_member = m;
    fldMember->setMember(m.id, m.name, m.vipNo);
    showMember();
    // A new type already chosen proposes its points again against this member's type.
    if (m_newTypeId > 0)
        edtUsePoint->setText(pointsText(proposedUpgradePoints(m_member.typeExchange, m_newTypeExchange)));
}

// Empties only the member's side; changes already entered on the right stay and apply to the next
// member chosen.
void TfrmVIPCardEdit::clearMember()
{
    m_member = VIPCardMember();
    showMember();
}

// Without a member the labels are blank, so that no zero balance or status is read as a real one.
void TfrmVIPCardEdit::showMember()
{
    const bool has = hasMember();
    lblType->setText(has ? m_member.vipType : QString());
    lblPoint->setText(has ? pointsText(m_member.point) : QString());
    lblNumber->setText(has ? m_member.vipNo : QString());
    lblStatus->setText(has ? (m_member.usable ? s("StatusUsable") : s("StatusUnusable")) : QString());
    lblAccount->setText(has ? m_member.account.toText(2) : QString());
    lblCredit->setText(has ? m_member.availableCredited.toText(2) : QString());
}

// Cancelling, or closing without a chosen type, keeps the type picked before. typeRun, when set,
// answers in place of the modal dialog.
void TfrmVIPCardEdit::pickNewType()
{
    TfrmVIPTypePicker picker(*m_ctx.db, this);
    const bool ok = typeRun ? typeRun(picker) : picker.exec() == QDialog::Accepted;
    if (!ok)
        return;
    if (const auto type = picker.chosen())
        chooseNewType(*type);
}

// Picking a type implies the upgrade, so the box is ticked first and its handler enables the
// fields. The proposed points replace any figure typed before. With no member yet, the proposal
// rests on an empty one and is made again in memberFound.
void TfrmVIPCardEdit::chooseNewType(const VIPTypeValues &type)
{
    if (!chkUpgrade->isChecked())
        chkUpgrade->setChecked(true);
    m_newTypeId = type.id;
    m_newTypeExchange = type.exchange;
    edtNewType->setText(type.name);
    edtUsePoint->setText(pointsText(proposedUpgradePoints(m_member.typeExchange, type.exchange)));
}

// Type and amounts count only while their box is ticked. The points are passed on regardless:
// their field stays enabled without an upgrade, and unticking the upgrade merely resets it to 0.
VIPCardChange TfrmVIPCardEdit::change() const
{
    VIPCardChange c;
    c.upgrade = chkUpgrade->isChecked();
    c.newTypeId = c.upgrade ? m_newTypeId : 0;
    c.newTypeName = c.upgrade ? edtNewType->text() : QString();
    c.pointsToUse = amount(edtUsePoint).toDouble();
    c.changeNumber = chkNumber->isChecked();
    c.newNumber = edtNewNumber->text().trimmed();
    c.changeStatus = chkStatus->isChecked();
    c.topUp = chkTopUp->isChecked();
    c.topUpAmount = c.topUp ? amount(edtTopUp) : Money();
    c.repayShown = repayShown();
    // The option is asked again here, so a ticked box does not count once repayment is no longer
    // shown.
    c.repay = c.repayShown && chkRepay->isChecked();
    c.repayAmount = c.repay ? amount(edtRepay) : Money();
    c.cash = amount(edtCash);
    return c;
}

// A disabled field cannot take the focus and a null one means that no field is to blame; the
// message appears either way. Returns false so that a case can refuse in one statement.
bool TfrmVIPCardEdit::refuse(QWidget *focus, const QString &message)
{
    if (focus && focus->isEnabled())
        focus->setFocus();
    ShowInformation(this, message);
    return false;
}

bool TfrmVIPCardEdit::ValidateAndSave()
{
    // Amounts typed but not yet left still count towards the cash.
    if (chkTopUp->isChecked())
        amountLeft(edtTopUp, &m_lastTopUp);
    if (chkRepay->isChecked())
        amountLeft(edtRepay, &m_lastRepay);
    const VIPCardChange c = change();
    // This check knows only the member as last read. The save below has its own refusals, for what
    // may have changed in the database since, which is why too few points are answered in both
    // places.
    switch (checkVIPCardChange(m_member, c)) {
    case VIPCardCheck::Ok:
        break;
    case VIPCardCheck::NoMember:
        return refuse(fldMember->edit, s("Require").arg(s("Member")));
    case VIPCardCheck::NoNewType:
        return refuse(btnNewType, s("Require").arg(chkUpgrade->text()));
    case VIPCardCheck::NegativePoints:
        return refuse(edtUsePoint, s("NegativePoints"));
    case VIPCardCheck::NotEnoughPoints:
        return refuse(edtUsePoint, s("NotEnoughPoints"));
    case VIPCardCheck::NoNumber:
        return refuse(edtNewNumber, s("Require").arg(chkNumber->text()));
    case VIPCardCheck::NumberTooLong:
        return refuse(edtNewNumber, s("NumberTooLong"));
    case VIPCardCheck::NegativeAmount:
        return refuse(edtCash, s("NegativeAmount"));
    }
    VIPCardSaver saver;
    saver.userId = m_ctx.personnelId;
    saver.userName = voucher::userName(m_ctx);
    saver.today = voucher::today(m_ctx);
    switch (saveVIPCardChange(*m_ctx.db, m_member, c, saver)) {
    case VIPCardSave::Saved:
        return true;
    case VIPCardSave::NotEnoughPoints:
        // Spent elsewhere since the member was shown: show what is left now.
        memberFound(m_member.id);
        // The reread also proposes the points again when a new type is chosen, so the refused
        // figure may already have been replaced when the message appears.
        return refuse(edtUsePoint, s("NotEnoughPoints"));
    case VIPCardSave::NumberUsed:
        return refuse(edtNewNumber, s("NumberUsed"));
    case VIPCardSave::MemberGone:
    case VIPCardSave::Failed:
        // No entry on the form would cure either case, so no field gets the focus.
        return refuse(nullptr, messages::kWriteFailed);
    }
    return false;
}

void TfrmVIPCardEdit::clearIntroExecute()
{
    if (!hasMember()) {
        refuse(fldMember->edit, s("Require").arg(s("Member")));
        return;
    }
    // Written as a negated comparison so that a value that is not a number is turned away along
    // with zero and negative ones.
    if (!(m_member.introPoint > 0)) {
        ShowInformation(this, s("ClearIntroNone"));
        return;
    }
    // Both values are filled in at once; with chained calls a "%2" inside a member's name would be
    // replaced by the points.
    if (!AskYesNo(this, s("ClearIntroQuestion").arg(m_member.name, pointsText(m_member.introPoint))))
        return;
    const IntroClear r = clearIntroPoints(*m_ctx.db, m_member);
    // Read again whatever the outcome, so that m_member and the labels match the database before
    // the next action.
    memberFound(m_member.id);
    // The result Nothing passes without a message; the refreshed member is the only answer.
    if (r == IntroClear::Cleared)
        ShowInformation(this, s("ClearIntroDone").arg(m_member.name));
    else if (r != IntroClear::Nothing)
        ShowInformation(this, messages::kWriteFailed);
}

} // namespace tyke
