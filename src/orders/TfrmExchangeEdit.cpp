/*
 * Edits one voucher on which a member exchanges points for products, and books the points and
 * stock together with the save. RecordStarted fills the form and notes what the voucher had
 * already cost (m_openingTotal) and whether it was booked (m_bookedBefore). ValidateAndSave checks
 * the member and the lines, gathers everything into m_save and calls SaveRecord. Within that save,
 * BeforePost adds the SQL for lines and booking, and AfterPost moves the member's points. Both
 * work from m_save, so it has to be complete before SaveRecord runs. Failures inside the
 * transaction are kept in m_failure and shown only after it has ended.
 */
#include "orders/TfrmExchangeEdit.h"

#include "catalogue/TCatalogue.h"
#include "engine/Database.h"
#include "engine/SqlText.h"
#include "foundation/MessageBoxes.h"
#include "framework/CaptionText.h"
#include "framework/CollapsibleGroup.h"
#include "framework/EditorRegistry.h"
#include "framework/FrameworkContext.h"
#include "framework/ReportDocument.h"
#include "framework/ReportPrinter.h"
#include "members/LedgerSql.h"
#include "members/MemberNameField.h"
#include "members/PointVoucherRules.h"
#include "members/VoucherForm.h"
#include "resources/StringTable.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

#include <cmath>

namespace tyke {

namespace {

const QString kTable = QStringLiteral("U_Exchange");
const QString kLines = QStringLiteral("U_ExchangeD");
const QString kMember = QStringLiteral("U_Member");
const QString kProduct = QStringLiteral("U_Product");

QString s(const char *key) { return Str(QStringLiteral("Exchange/") + QLatin1String(key)); }
QString twoPlaces(double v) { return QString::number(v, 'f', 2); }
// Quantities and points as the grid shows them: two places, or every place a
// value has beyond them, so that what is written back is what was stored.
QString shownNumber(double v)
{
    // 1.5 gives 150 and is shown as "1.50"; 0.125 gives 12.5, half a unit away from a whole
    // number, and stays "0.125". The tolerance absorbs binary noise, as in 1.1 * 100, which is not
    // exactly 110.
    const double cents = v * 100;
    return std::abs(cents - std::round(cents)) < 1e-6 ? twoPlaces(v) : QString::number(v, 'g', 15);
}
QString dateText(const QVariant &v)
{
    const QDate d = v.toDate();
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}
// Flags may be stored as -1 or 1: anything but zero counts as set, and null counts as not set.
bool flagOf(const QVariant &v) { return !v.isNull() && v.toDouble() != 0.0; }

// A typed number; empty or unreadable text reads as nothing.
std::optional<double> numberIn(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

} // namespace

TfrmExchangeEdit::TfrmExchangeEdit(FrameworkContext &context, QWidget *parent)
    : TfrmBillProductEdit(context, ProductLookupUse::Exchange, parent)
{
    buildForm();
}

TfrmExchangeEdit::~TfrmExchangeEdit() = default;

void TfrmExchangeEdit::Register()
{
    EditorRegistry::add(kTable, [](FrameworkContext &context, QWidget *parent) -> TfrmEdit * {
        return new TfrmExchangeEdit(context, parent);
    });
}

// Returns the member field's own hook by reference, so assigning to the result replaces the member
// picker.
std::function<bool(TfrmModalSelect &)> &TfrmExchangeEdit::selectRun() { return fldMember->selectRun; }

QString TfrmExchangeEdit::caption(const QString &table, const QString &field) const
{
    // Without a catalogue, or when it has no display name for the field, the field name itself
    // becomes the caption.
    const QString c = m_ctx.catalogue ? m_ctx.catalogue->FieldDisplayName(table, field) : QString();
    return c.isEmpty() ? field : c;
}

QLabel *TfrmExchangeEdit::addRow(CollapsibleGroup *group, const QString &table, const QString &field, QWidget *row,
                                 QWidget *bound, BoundEditorKind kind)
{
    auto *label = new QLabel(CleanCaption(caption(table, field)) + QStringLiteral(":"), group->content());
    label->setBuddy(bound);
    group->form()->addRow(label, row);
    // Only fields of the voucher's own table are bound to the record. Member fields use the same
    // layout but are for display, so editing or saving never touches them through a binding. The
    // stored labels let RecordStarted hide the label along with its field.
    if (table == kTable) {
        m_labelOf.insert(field, label);
        bindEditor(bound, field, kind);
    }
    return label;
}

// Builds the groups once, in the order they appear. The base constructors have already created the
// grid, the two line buttons and the print action; they are moved into this form here and not made
// again.
void TfrmExchangeEdit::buildForm()
{
    QWidget *in = basicGroup->content();
    fldMember = new MemberNameField(m_ctx, true, in);
    edtCode = new QLineEdit(in);
    edtCode->setReadOnly(true);
    edtCreateDate = voucher::dateEdit(in, false);
    cmbSales = new QComboBox(in);
    addRow(basicGroup, kTable, QStringLiteral("Name"), fldMember, fldMember->edit, BoundEditorKind::Button);
    addRow(basicGroup, kTable, QStringLiteral("Code"), edtCode, edtCode, BoundEditorKind::Text);
    addRow(basicGroup, kTable, QStringLiteral("CreateDate"), edtCreateDate, edtCreateDate, BoundEditorKind::Date);
    addRow(basicGroup, kTable, QStringLiteral("Sales"), cmbSales, cmbSales, BoundEditorKind::Other);

    grpMember = addGroup(s("GroupMember"));
    QWidget *m = grpMember->content();
    auto info = [&](const char *field, QLineEdit **edit) {
        *edit = new QLineEdit(m);
        (*edit)->setReadOnly(true);
        (*edit)->setFocusPolicy(Qt::ClickFocus);
        addRow(grpMember, kMember, QLatin1String(field), *edit, *edit, BoundEditorKind::Other);
    };
    info("VIPType", &edtVIPTypeInfo);
    info("VIPNO", &edtVIPNOInfo);
    info("VIPDate", &edtVIPDateInfo);
    chkVIPUseInfo = new QCheckBox(m);
    chkVIPUseInfo->setEnabled(false);
    addRow(grpMember, kMember, QStringLiteral("VIPUse"), chkVIPUseInfo, chkVIPUseInfo, BoundEditorKind::Other);
    edtPointInfo = new QLineEdit(m);
    edtPointInfo->setReadOnly(true);
    edtPointInfo->setFocusPolicy(Qt::ClickFocus);
    edtPointInfo->setAlignment(Qt::AlignRight);
    auto *pointLabel = new QLabel(s("MemberPoint") + QStringLiteral(":"), m);
    grpMember->form()->addRow(pointLabel, edtPointInfo);
    info("Birthday", &edtBirthdayInfo);

    grpLines = addGroup(s("GroupLines"));
    QWidget *l = grpLines->content();
    auto *tools = new QHBoxLayout;
    tools->setContentsMargins(0, 0, 0, 0);
    // These buttons and the grid were created as children of the editor itself and now move into
    // the lines group.
    btnSelect->setParent(l);
    btnDelete->setParent(l);
    tools->addWidget(btnSelect);
    tools->addWidget(btnDelete);
    tools->addStretch(1);
    tvDetail->setParent(l);
    grpLines->form()->addRow(tools);
    grpLines->form()->addRow(tvDetail);
    addProductColumns(CleanCaption(caption(kProduct, QStringLiteral("Name"))),
                      CleanCaption(caption(kProduct, QStringLiteral("Unit"))));
    // The hidden columns carry product data that collectLines and the booking need but the person
    // does not edit. The order of the addColumn calls fixes both the indexes and the order on
    // screen, so a new column belongs where it should appear.
    clProductStocks = addColumn(QStringLiteral("Stocks"), 40, true, false);
    clProductType = addColumn(QStringLiteral("TypeID"), 40, true, false);
    clNumber = addColumn(CleanCaption(caption(kLines, QStringLiteral("Number"))), 70, false, true, true);
    clOldNumber = addColumn(QStringLiteral("OldNumber"), 40, true, false);
    clPoint = addColumn(CleanCaption(caption(kLines, QStringLiteral("Point"))), 80, false, true, true);
    // Here the amount shows as one column or, with digit cells, only in the total.
    addMoneyColumns(CleanCaption(caption(kLines, QStringLiteral("Amount"))), true);
    clRemark = addColumn(CleanCaption(caption(kLines, QStringLiteral("Remark"))), 160);
    // Name and remark share the width that the fixed columns leave over.
    tvDetail->horizontalHeader()->setSectionResizeMode(clProductName, QHeaderView::Stretch);
    tvDetail->horizontalHeader()->setSectionResizeMode(clRemark, QHeaderView::Stretch);

    grpTotal = addGroup(s("GroupTotal"));
    edtPoint = new QLineEdit(grpTotal->content());
    edtPoint->setReadOnly(true);
    edtPoint->setAlignment(Qt::AlignRight);
    QFont bold = edtPoint->font();
    bold.setBold(true);
    edtPoint->setFont(bold);
    addRow(grpTotal, kTable, QStringLiteral("Point"), edtPoint, edtPoint, BoundEditorKind::Other);

    grpRemark = addGroup(CleanCaption(caption(kTable, QStringLiteral("Remark"))));
    mmRemark = new QPlainTextEdit(grpRemark->content());
    mmRemark->setFixedHeight(64);
    addRow(grpRemark, kTable, QStringLiteral("Remark"), mmRemark, mmRemark, BoundEditorKind::Other);

    // The print button: a click prints the ticket at once; its menu previews.
    actPrint->setText(s("PrintPreview"));
    actPrint->setToolTip(s("PrintPreviewHint"));
    actPrintStandard = new QAction(s("PrintStandard"), this);
    actPrintStandard->setToolTip(s("PrintStandardHint"));
    btnPrint = new QToolButton(this);
    btnPrint->setText(s("Print"));
    btnPrint->setToolTip(s("PrintHint"));
    // Gives the button two parts: the main part emits clicked and prints, the arrow opens the menu
    // with the two previews.
    btnPrint->setPopupMode(QToolButton::MenuButtonPopup);
    btnPrint->setToolButtonStyle(Qt::ToolButtonTextOnly);
    btnPrint->setMinimumHeight(btnOK->sizeHint().height());
    auto *menu = new QMenu(btnPrint);
    menu->addAction(actPrint);
    menu->addAction(actPrintStandard);
    btnPrint->setMenu(menu);
    buttonRow()->insertWidget(1, btnPrint);
    connect(btnPrint, &QToolButton::clicked, this, [this] { printTicketDirect(); });
    connect(actPrint, &QAction::triggered, this, [this] { printTicketPreview(); });
    connect(actPrintStandard, &QAction::triggered, this, [this] { printStandardPreview(); });

    connect(fldMember, &MemberNameField::memberChosen, this, &TfrmExchangeEdit::memberChosen);
    connect(fldMember, &MemberNameField::memberCleared, this, &TfrmExchangeEdit::clearMember);
}

bool TfrmExchangeEdit::open(EditMode mode, qint64 recordId, const QStringList &context)
{
    // For a new voucher the record set gets no rows, so recordId is not used in that mode. The set
    // is handed over to the base editor, and data() gives access to it afterwards.
    auto set = std::make_unique<EditRecordSet>(*m_ctx.db, kTable);
    if (mode != EditMode::Add)
        set->setRows({recordId}, 0);
    TfrmEdit::open(std::move(set), kTable + QLatin1Char('.') + kTable, mode, context);
    return startEditing();
}

// Fills the form from the context list or from the stored record, then the member panel, the lines
// and the total, and last sets what the mode allows. The lines are loaded before the edit triggers
// are set, and the total is put in after the lines because filling them does not calculate it.
void TfrmExchangeEdit::RecordStarted()
{
    const bool add = mode() == EditMode::Add;
    const QStringList context = this->context();
    const bool useCode = m_ctx.option(QStringLiteral("UseCode")) == QLatin1String("True");
    edtCode->setVisible(useCode);
    m_labelOf.value(QStringLiteral("Code"))->setVisible(useCode);
    voucher::fillStaff(m_ctx, cmbSales, &m_staffIds);
    const EditRecordSet &r = *data();
    if (add) {
        edtCode->setText(session()->RecordCode);
        edtCreateDate->setDate(voucher::today(m_ctx));
        mmRemark->clear();
        // The caller's list holds the member's ID and name at 2 and 3 and the staff member's at 4
        // and 5. A list of four entries therefore gives a member but no staff, and the signed-in
        // person is preselected instead.
        const qint64 member = context.size() > 3 ? context[2].toLongLong() : 0;
        const qint64 staff = context.size() > 5 ? context[4].toLongLong() : 0;
        fldMember->setLocked(false);
        // A member is preset only when both the ID and the name are there; an ID with an empty
        // name leaves the field unset.
        fldMember->setMember(member > 0 && !context[3].isEmpty() ? member : 0, member > 0 ? context[3] : QString());
        voucher::selectStaff(cmbSales, m_staffIds, staff > 0 && !context[5].isEmpty() ? staff : m_ctx.personnelId);
        m_openingTotal = Money();
        m_bookedBefore = false;
    } else {
        edtCode->setText(r.value(QStringLiteral("Code")).toString());
        fldMember->setMember(r.value(QStringLiteral("NameID")).toLongLong(), r.value(QStringLiteral("Name")).toString());
        // The member of a stored voucher stays fixed, so the points already taken and the points
        // of the change belong to the same balance.
        fldMember->setLocked(true);
        voucher::setDate(edtCreateDate, r.value(QStringLiteral("CreateDate")));
        voucher::selectStaff(cmbSales, m_staffIds, r.value(QStringLiteral("SalesID")).toLongLong());
        mmRemark->setPlainText(r.value(QStringLiteral("Remark")).toString());
        // The stored total is the part this voucher has already cost; later checks compare only
        // the difference with the balance.
        m_openingTotal = Money::fromVariant(r.value(QStringLiteral("Point")));
        // What this voucher took is what a change gives back: an approved voucher
        // booked its points and stock; so did one an older program linked to its
        // point voucher without approving it.
        bool linked = false;
        ResultSet link;
        if (m_ctx.db->OpenQuery(s("PointLinkReadSql").arg(recordId()), link))
            linked = !link.isEmpty();
        m_bookedBefore = flagOf(r.value(QStringLiteral("Inspected"))) || linked;
    }
    loadMemberInfo(fldMember->memberId());

    ResultSet lines;
    loadLines(s("LinesSql").arg(recordId()), &lines);
    // setCellText restores the flag it found, so it stays set through the whole loop and no cell
    // starts a look-up or recalculation.
    setFilling(true);
    for (int i = 0; i < lines.rowCount(); ++i) {
        setCellText(i, clID, lines.text(i, QStringLiteral("ID")));
        setCellText(i, clProductID, lines.text(i, QStringLiteral("NameID")));
        // Reduced to exactly "-1" or "0", because collectLines compares the text with "-1".
        setCellText(i, clProductStocks, flagOf(lines.value(i, QStringLiteral("Stocks"))) ? QStringLiteral("-1") : QStringLiteral("0"));
        setCellText(i, clProductType, lines.text(i, QStringLiteral("TypeID")));
        setCellText(i, clProductName, lines.text(i, QStringLiteral("Name")));
        setCellText(i, clProductUnit, lines.text(i, QStringLiteral("Unit")));
        setCellText(i, clNumber, shownNumber(lines.number(i, QStringLiteral("Number"))));
        setCellText(i, clOldNumber, shownNumber(lines.number(i, QStringLiteral("Number"))));
        setCellText(i, clPoint, shownNumber(lines.number(i, QStringLiteral("Point"))));
        writeAmount(i, Money::fromVariant(lines.value(i, QStringLiteral("Amount"))));
        setCellText(i, clRemark, lines.text(i, QStringLiteral("Remark")));
    }
    setFilling(false);
    // A stored voucher opens with its saved total, not with a sum of the lines; the first
    // recalcLines replaces it.
    m_total = add ? Money() : m_openingTotal;
    edtPoint->setText(m_total.toText(2));

    const bool view = mode() == EditMode::View;
    edtCreateDate->setReadOnly(view);
    cmbSales->setEnabled(!view);
    mmRemark->setReadOnly(view);
    btnSelect->setEnabled(!view);
    // Turning off the triggers blocks editing for the whole grid, including cells that
    // individually allow it.
    tvDetail->setEditTriggers(view ? QAbstractItemView::NoEditTriggers
                                   : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                         | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    btnOK->setVisible(!view);
    btnNext->setVisible(!view);
    if (add)
        fldMember->setFocus();
    else
        edtCreateDate->setFocus();
}

void TfrmExchangeEdit::memberChosen(const MemberLookupResult &member)
{
    // The member's own staff member serves the exchange, else whoever is signed in.
    voucher::selectStaff(cmbSales, m_staffIds, member.personnelId > 0 ? member.personnelId : m_ctx.personnelId);
    loadMemberInfo(member.id);
}

void TfrmExchangeEdit::clearMember()
{
    // Without a member no staff member is preselected either, and loading ID 0 just empties the
    // panel.
    voucher::selectStaff(cmbSales, m_staffIds, 0);
    loadMemberInfo(0);
}

// Clears everything first, so no member, a failed read or a result of other than one row leaves
// m_memberLoaded false, the card not in use and the balance 0. validateExchange relies on that to
// refuse such a member.
void TfrmExchangeEdit::loadMemberInfo(qint64 memberId)
{
    m_memberLoaded = false;
    m_times = QVariant();
    m_cardDate = QVariant();
    m_cardInUse = false;
    m_balance = 0;
    for (QLineEdit *e : {edtVIPTypeInfo, edtVIPNOInfo, edtVIPDateInfo, edtPointInfo, edtBirthdayInfo})
        e->clear();
    chkVIPUseInfo->setChecked(false);
    // The previous member may have had a birthday today, so the bold type has to be taken back
    // before the next one is shown.
    QFont plain = edtBirthdayInfo->font();
    plain.setBold(false);
    edtBirthdayInfo->setFont(plain);
    ResultSet rs;
    if (memberId <= 0 || !m_ctx.db->OpenQuery(s("MemberInfoSql").arg(memberId), rs) || rs.rowCount() != 1)
        return;
    m_memberLoaded = true;
    m_times = rs.value(0, QStringLiteral("Times"));
    m_cardDate = rs.value(0, QStringLiteral("VIPDate"));
    m_cardInUse = flagOf(rs.value(0, QStringLiteral("VIPUse")));
    edtVIPTypeInfo->setText(rs.text(0, QStringLiteral("VIPType")));
    edtVIPNOInfo->setText(rs.text(0, QStringLiteral("VIPNO")));
    edtVIPDateInfo->setText(dateText(m_cardDate));
    chkVIPUseInfo->setChecked(m_cardInUse);
    // The full value is kept for the balance check; the field shows it at two places only.
    m_balance = rs.number(0, QStringLiteral("Point"));
    edtPointInfo->setText(twoPlaces(m_balance));
    const QVariant birthday = rs.value(0, QStringLiteral("Birthday"));
    edtBirthdayInfo->setText(dateText(birthday));
    const QDate b = birthday.toDate();
    const QDate today = voucher::today(m_ctx);
    // Month and day are compared without the year, so a birthday on 29 February is marked only in
    // leap years.
    if (b.isValid() && b.month() == today.month() && b.day() == today.day()) {
        QFont f = edtBirthdayInfo->font();
        f.setBold(true);
        edtBirthdayInfo->setFont(f);
    }
}

void TfrmExchangeEdit::productCopied(int row, const ChosenProduct &p)
{
    // A product without a point price costs 0.00 until someone types a value.
    const QVariant point = p.value(QStringLiteral("Point"));
    setCellText(row, clPoint, point.isNull() ? QStringLiteral("0.00") : shownNumber(point.toDouble()));
    setCellText(row, clProductStocks, flagOf(p.value(QStringLiteral("Stocks"))) ? QStringLiteral("-1") : QStringLiteral("0"));
    setCellText(row, clProductType, QString::number(p.value(QStringLiteral("TypeID")).toLongLong()));
    // A quantity that is already there survives a change of product; only an empty cell starts at
    // 1.00.
    if (cellText(row, clNumber).trimmed().isEmpty())
        setCellText(row, clNumber, QStringLiteral("1.00"));
    recalcLines();
}

void TfrmExchangeEdit::lineEdited(int row, int column)
{
    // The base looks up a changed product name, and a product that is found recalculates through
    // productCopied. Here that leaves changed numbers and points, and row -1 after a deletion,
    // when the total has to be formed from the remaining lines.
    TfrmBillProductEdit::lineEdited(row, column);
    if (row < 0 || column == clNumber || column == clPoint)
        recalcLines();
}

// Brings all valid lines into their shown form and adds up the total. An empty or unreadable
// quantity becomes 1.00 and such a point price 0.00, and both are written back, so the grid shows
// what was calculated. setCellText silences the change handler, so these writes do not call this
// method again.
void TfrmExchangeEdit::recalcLines()
{
    Money total;
    for (int row = 0; row < tvDetail->rowCount(); ++row) {
        if (!isValidLine(row))
            continue;
        const std::optional<double> number = numberIn(cellText(row, clNumber));
        const std::optional<double> point = numberIn(cellText(row, clPoint));
        setCellText(row, clNumber, shownNumber(number.value_or(1)));
        setCellText(row, clPoint, shownNumber(point.value_or(0)));
        const Money amount = exchangeLineAmount(number.value_or(1), point.value_or(0));
        writeAmount(row, amount);
        total += amount;
    }
    m_total = total;
    edtPoint->setText(total.toText(2));
}

bool TfrmExchangeEdit::refuse(QWidget *focus, const QString &text)
{
    // The focus is set before the message, so the field at fault is ready for typing once the
    // message is closed. The result is false in every case, which lets callers refuse and return
    // in one statement.
    if (focus)
        focus->setFocus();
    ShowInformation(this, text);
    return false;
}

bool TfrmExchangeEdit::validateExchange()
{
    // Covers a name that was typed but not picked. No match and several matches are refused with
    // different messages; a single match is adopted as the member. The text is read before that,
    // so the emptiness test further down concerns what the person entered.
    const QString text = fldMember->edit->text().trimmed();
    if (!text.isEmpty() && fldMember->memberId() <= 0) {
        ResultSet rs;
        if (!m_ctx.db->OpenQuery(s("MemberByNameSql").arg(sql::quote(text)), rs))
            return false;
        if (rs.isEmpty())
            return refuse(fldMember->edit, s("NotFound").arg(text));
        if (rs.rowCount() > 1)
            return refuse(fldMember->edit, s("SeveralNamed").arg(text));
        fldMember->setMember(rs.integer(0, QStringLiteral("ID")), text);
    }
    const qint64 member = fldMember->memberId();
    if (member <= 0 || text.isEmpty())
        return refuse(fldMember->edit, s("Required").arg(CleanCaption(caption(kTable, QStringLiteral("Name")))));
    // Read again: the card and the balance as they are now.
    loadMemberInfo(member);
    if (!m_memberLoaded || !m_cardInUse)
        return refuse(fldMember->edit, s("CardNotInUse"));
    // The date entered on the voucher is what the card is checked against, not today's.
    if (exchangeCardExpired(m_cardDate, m_times, edtCreateDate->date()))
        return refuse(fldMember->edit, s("CardExpired"));
    recalcLines();
    // Only the increase has to be covered. With 300 stored and 500 now, 200 more are needed: a
    // balance of 200 passes and 150 is refused. A smaller total gives a negative difference. This
    // is an early answer for the person; movePoints in AfterPost can still report too few points
    // during the save.
    if (m_balance < (m_total - m_openingTotal).toDouble())
        return refuse(edtPoint, s("NotEnoughPoints"));
    return true;
}

bool TfrmExchangeEdit::collectLines(QList<ExchangeLine> *lines)
{
    lines->clear();
    const QString productCaption = CleanCaption(tvDetail->horizontalHeaderItem(clProductName)->text());
    // Rows without a complete product are left out, including the waiting row at the end.
    for (int row = 0; row < tvDetail->rowCount(); ++row) {
        if (!isValidLine(row))
            continue;
        ExchangeLine l;
        l.productId = cellText(row, clProductID).toLongLong();
        l.typeId = cellText(row, clProductType).toLongLong();
        l.stocks = cellText(row, clProductStocks) == QLatin1String("-1");
        l.name = cellText(row, clProductName).trimmed();
        l.unit = cellText(row, clProductUnit);
        l.number = numberIn(cellText(row, clNumber)).value_or(0);
        l.point = numberIn(cellText(row, clPoint)).value_or(0);
        l.remark = cellText(row, clRemark);
        // recalcLines has already turned an empty quantity into 1.00, so a cell left blank does
        // not end up here. The message counts rows from 1.
        if (l.number == 0) {
            tvDetail->setCurrentCell(row, clNumber);
            return refuse(tvDetail, s("ZeroQuantity").arg(row + 1).arg(productCaption));
        }
        *lines << l;
    }
    if (lines->isEmpty())
        return refuse(tvDetail, s("Required").arg(s("LinesRequired")));
    return true;
}

bool TfrmExchangeEdit::ValidateAndSave()
{
    // Viewing has nothing to save and counts as success, which is what lets the print commands
    // work on a voucher that is only being viewed.
    if (mode() == EditMode::View)
        return true;
    if (!validateExchange())
        return false;
    const qint64 member = fldMember->memberId();
    if (m_ctx.option(QStringLiteral("UseSalePassword")) == QLatin1String("True")
        && !CheckSalePassword(*m_ctx.db, member, this, passwordRun))
        return false;
    QList<ExchangeLine> lines;
    // Runs after validateExchange, whose recalculation has given the number cells their final
    // text.
    if (!collectLines(&lines))
        return false;

    const bool add = mode() == EditMode::Add;
    const bool inspect = m_ctx.option(QStringLiteral("InspectExchange")) == QLatin1String("True");
    const QDate today = voucher::today(m_ctx);
    const qint64 staff = voucher::staffId(cmbSales, m_staffIds);
    const QString staffName = staff ? cmbSales->currentText() : QString();
    // Starts from an empty structure, so nothing from an earlier refused attempt is carried into
    // this save.
    m_save = ExchangeSave();
    m_save.isNew = add;
    // A new voucher is booked at once unless InspectExchange is on, in which case it is saved
    // without booking. A changed voucher keeps the state it was opened with, whatever the switch
    // says now.
    m_save.booked = add ? !inspect : m_bookedBefore;
    m_save.bookedBefore = m_bookedBefore;
    m_save.memberId = member;
    m_save.member = fldMember->memberName();
    m_save.salesId = staff;
    m_save.sales = staffName;
    m_save.operatorId = m_ctx.personnelId;
    m_save.operatorName = voucher::userName(m_ctx);
    m_save.today = today.toString(QStringLiteral("yyyy-MM-dd"));
    // Formed from the collected lines, so the stored total and the stored lines come from the same
    // values.
    m_save.total = exchangeTotal(lines);
    m_save.openingTotal = m_openingTotal;
    m_save.lines = lines;

    EditRecordSet &r = *data();
    // Empty text is stored as null, not as an empty string.
    auto text = [&](const char *f, const QString &value) {
        r.setValue(QLatin1String(f), value.isEmpty() ? QVariant() : QVariant(value));
    };
    r.setValue(QStringLiteral("NameID"), member);
    text("Name", m_save.member);
    r.setValue(QStringLiteral("CreateDate"), voucher::dateOf(edtCreateDate));
    r.setValue(QStringLiteral("SalesID"), staff ? QVariant(staff) : QVariant());
    text("Sales", staffName);
    r.setValue(QStringLiteral("Point"), m_save.total.toDouble());
    text("Remark", mmRemark->toPlainText());
    // Identity, code, operator and approval are written only when the voucher is created; a change
    // leaves them as they are.
    if (add) {
        r.setValue(QStringLiteral("ID"), recordId());
        r.setValue(QStringLiteral("GUID"), session()->RecordGuid);
        r.setValue(QStringLiteral("Closed"), 0);
        if (m_ctx.option(QStringLiteral("UseCode")) == QLatin1String("True"))
            text("Code", edtCode->text().trimmed());
        r.setValue(QStringLiteral("OperatorID"), m_ctx.personnelId);
        text("Operator", m_save.operatorName);
        // The approval and the booking follow the same switch.
        voucher::setApproval(r, !inspect, staff, staffName, today);
    }
    // Cleared before each attempt, so a message from an earlier one cannot appear again.
    m_failure = {};
    if (SaveRecord()) {
        // What has just been stored is the new starting point for the difference check in
        // validateExchange.
        m_openingTotal = m_save.total;
        return true;
    }
    // Told only now: no message box while the save's transaction was open.
    if (!m_failure.text.isEmpty())
        refuse(m_failure.focus, m_failure.text);
    return false;
}

void TfrmExchangeEdit::BeforePost(QString &extraSql)
{
    // Inside the save's transaction: the voucher's final ID, the line and point
    // voucher IDs, and the old lines' stock are all read here.
    Database &db = *m_ctx.db;
    m_save.voucherId = recordId();
    bool ok = true;
    // The stock of the old lines is given back only if the voucher had been booked; otherwise
    // nothing was taken for them.
    const QString restore = !m_save.isNew && m_save.bookedBefore ? ExchangeStockRestoreSql(db, m_save.voucherId, &ok)
                                                                  : QString();
    // Stays 0 for a new voucher or when there is not exactly one link, and is passed on as "no
    // linked point voucher".
    qint64 linked = 0;
    if (!m_save.isNew) {
        ResultSet link;
        if (db.OpenQuery(s("PointLinkReadSql").arg(m_save.voucherId), link) && link.rowCount() == 1)
            linked = link.integer(0, QStringLiteral("PointID"));
    }
    const qint64 firstLine = db.NextID(kLines);
    const qint64 pointId = db.NextID(QStringLiteral("U_Point"));
    // This hook returns nothing, so a failed read is only noted here and no SQL is added;
    // AfterPost turns the flag into a failed save.
    m_buildFailed = !ok || firstLine <= 0 || pointId <= 0;
    if (m_buildFailed)
        return; // AfterPost rolls the save back

    // Appended, so SQL already in the string is kept. The statements for the lines, with the stock
    // given back, come before those for the booking.
    extraSql += exchangeLinesSql(m_save, restore, firstLine, [] { return Database::NewGuid(); });
    extraSql += exchangeBookingSql(m_save, pointId, linked, Database::NewGuid());
}

// Decides whether the save stands: false makes it roll back, voucher and lines included. The
// reason goes into m_failure, and ValidateAndSave shows it once the transaction is over.
bool TfrmExchangeEdit::AfterPost()
{
    if (m_buildFailed) {
        m_failure = {nullptr, messages::kReadFailed};
        return false;
    }
    // The sign is turned round for the balance: 200 points spent are passed on as -200, and a
    // negative result gives points back.
    const double spent = exchangePointsSpent(m_save);
    switch (movePoints(m_ctx.db->connection(), m_save.memberId, -spent)) {
    case PointMove::Done:
        return true;
    // Possible even after validateExchange passed, because the balance can change between that
    // read and this one.
    case PointMove::NotEnough:
        m_failure = {edtPoint, s("PointsOverdrawn")};
        return false;
    case PointMove::Failed:
        m_failure = {nullptr, messages::kWriteFailed};
        return false;
    }
    return false;
}

// Saves first and prints from the stored voucher, so the slip cannot show unsaved entries. If the
// save is refused, the editor stays open and nothing is printed.
bool TfrmExchangeEdit::printAfterSave(ExchangeSlipKind kind, bool direct)
{
    if (!ValidateAndSave())
        return false;
    m_saved = true;
    ExchangeSlipOptions options;
    // Follows the visibility that RecordStarted set from UseCode. isVisibleTo asks about the field
    // within this editor, so the answer holds even while the editor itself is not on screen.
    options.showCode = edtCode->isVisibleTo(this);
    ReportData slip;
    const std::optional<ReportTemplate> layout = ReportTemplate::load(exchangeSlipTemplate(kind));
    if (!layout) {
        ShowInformation(this, Str(QStringLiteral("Reports/TemplateMissing")).arg(exchangeSlipTemplate(kind)));
    } else if (exchangeSlipData(*m_ctx.db, m_ctx.catalogue, recordId(), kind, options, &slip)) {
        const ReportDocument doc(*layout, slip);
        // When set, this hook receives the finished document and no printer is used.
        if (printRun) {
            printRun(kind, direct, doc);
        } else {
            ReportPrinter printer(this);
            const QString title = slip.field(QStringLiteral("Company"));
            if (direct)
                printer.printDirect(doc, title);
            else
                printer.preview(doc, title);
        }
    }
    // Reached even when the template is missing or the slip data could not be read: the voucher is
    // saved by then, so the editor closes and true reports the save, not the printing.
    closeEditor();
    return true;
}

bool TfrmExchangeEdit::printTicketDirect() { return printAfterSave(ExchangeSlipKind::Ticket, true); }
bool TfrmExchangeEdit::printTicketPreview() { return printAfterSave(ExchangeSlipKind::Ticket, false); }
bool TfrmExchangeEdit::printStandardPreview() { return printAfterSave(ExchangeSlipKind::Standard, false); }

} // namespace tyke
