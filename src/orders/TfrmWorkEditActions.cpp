// The order editor's commands: search and load, reset, the package choice, the
// fields read into and shown from the order model, payments, the save, the item
// and photo commands, the member's birthday, card type and portrait.
#include "orders/TfrmWorkEdit.h"

#include "engine/Database.h"
#include "foundation/MessageBoxes.h"
#include "foundation/TfrmMain.h"
#include "framework/CaptionText.h"
#include "framework/FrameworkContext.h"
#include "members/LunarCalendar.h"
#include "members/MemberPhotoStore.h"
#include "engine/SqlText.h"
#include "members/MemberRules.h"
#include "members/TfrmCapturePhoto.h"
#include "members/TfrmModalSelect.h"
#include "members/SalePasswordRequest.h"
#include "members/TfrmSalePasswordEdit.h"
#include "members/CardNumberButtons.h"
#include "foundation/SettingsFile.h"
#include "engine/BackgroundReader.h"
#include "rights/TRightControl.h"
#include "members/TfrmVIPTypePicker.h"
#include "members/VoucherForm.h"
#include "orders/DoubleBookingWarning.h"
#include "orders/OrderCalc.h"
#include "orders/OrderLineModel.h"
#include "orders/OrderPhotoModel.h"
#include "orders/OrderSave.h"
#include "orders/OrderShootModel.h"
#include "orders/OrderSheet.h"
#include "framework/ReportDocument.h"
#include "framework/ReportPrinter.h"
#include "framework/ReportTemplate.h"
#include "orders/PackageLineStore.h"
#include "orders/TfrmSelectProduct.h"
#include "resources/StringTable.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QUrl>

namespace tyke {

namespace {

// Prefixes the key with "WorkEdit/", so s("PhotoFilter") looks up "WorkEdit/PhotoFilter". Texts
// shared with other forms are fetched through Str with their full key instead.
QString s(const char *key) { return Str(QStringLiteral("WorkEdit/") + QLatin1String(key)); }

// Amounts are typed and shown at the stored precision, so that a field left alone
// is written back as it was.
QString moneyEditText(const std::optional<Money> &m) { return m ? m->toSqlText() : QString(); }
// Blank text and text that does not parse both come back as no value, so the caller can tell
// "nothing entered" from an entered zero. The member's balances keep that difference; payments go
// through moneyOrZero, which folds it into zero.
std::optional<Money> moneyOf(const QLineEdit *e)
{
    Money m;
    const QString t = e->text().trimmed();
    if (t.isEmpty() || !Money::parse(t, &m))
        return std::nullopt;
    return m;
}
Money moneyOrZero(const QLineEdit *e) { return moneyOf(e).value_or(Money()); }
// Fifteen significant digits without trailing zeros: 95.5 shows as "95.5" and 100 as "100", and
// the binary noise of a double stays out of the field.
QString numberText(double v) { return QString::number(v, 'g', 15); }

QDate dateOfEdit(const QDateEdit *e) { return voucher::dateOf(e).toDate(); }

} // namespace

// Fills m_packages and the edtPackage box in the same order. That parallel order is a rule:
// packageChosen uses the box's index directly as an index into m_packages, so whatever adds to one
// must add to the other.
void TfrmWorkEdit::fillPackageList()
{
    m_packages.clear();
    if (!m_ctx.db || !ReadPackageChoices(m_ctx.db->connection(), &m_packages)) {
        // A failed read may have left some entries behind, so the list is emptied again before the
        // one fallback entry, the free selection with ID 0, goes in.
        m_packages.clear();
        m_packages << PackageChoice{0, freeSelectionName(), 1, Money(), Money()};
    }
    edtPackage->clear();
    for (const PackageChoice &p : m_packages)
        edtPackage->addItem(p.name, p.id);
}

// Looks up by ID alone and returns an index valid for both m_packages and the box. An unknown ID
// is appended to both: with IDs 0, 4 and 7 listed, asking for 9 makes it the fourth entry and
// returns 3. The appended entry takes its prices from the current order's header, so call this
// only with that order's own package.
int TfrmWorkEdit::packageIndexOf(qint64 id, const QString &name)
{
    for (int i = 0; i < m_packages.size(); ++i)
        if (m_packages[i].id == id)
            return i;
    // A package no longer offered (closed, renamed) is shown under its stored name;
    // the order keeps its ID and price.
    PackageChoice gone{id, name, m_order.header.growing, m_order.header.packagePrice, m_order.header.packageInPrice};
    m_packages << gone;
    edtPackage->addItem(name, id);
    return int(m_packages.size()) - 1;
}

// Resets the order's side of the model and leaves the member fields alone, because applyFound also
// calls it for a member who was found without an order.
void TfrmWorkEdit::applyNewOrderDefaults()
{
    OrderHeader &h = m_order.header;
    h = OrderHeader();
    h.createDate = m_settings.today;
    h.salesId = m_settings.userId;
    h.sales = m_settings.userName;
    m_order.previouslyPaid = Money();
    m_order.loadedPayable = Money();
    m_order.payment = OrderPayment();
    m_order.photos.clear();
    // value(0) yields a default-constructed choice when the list is still empty, where
    // m_packages[0] would be out of range.
    ChoosePackage(m_order, m_packages.value(0), {});
    // Taken last, so that the snapshot already contains the date, the salesperson and the package
    // set above and a fresh order does not differ from its own starting point.
    m_order.loaded = m_order.header;
}

// Puts the form back to a new member with a new order and abandons a search still running.
// FindOrder calls it before each search and saved() after each save.
void TfrmWorkEdit::ResetOrderEditor()
{
    m_order = OrderModel();
    // The assignment above wiped the stage along with everything else, so it has to be set again
    // from the rules of this form.
    m_order.stage = m_rules.stage;
    OrderMemberFields &f = m_order.member.fields;
    f.createDate = m_settings.today;
    f.vipDate = m_settings.today;
    f.discount = 100.0;
    // A new member's consumption password starts as the studio's default one.
    if (m_ctx.option(QStringLiteral("UseSalePassword")) == QLatin1String("True"))
        f.password = defaultSalePassword(m_ctx.option(QStringLiteral("DefaultSalePassword")));
    applyNewOrderDefaults();
    m_pointsTyped = false;
    // What an older search would bring no longer belongs here.
    if (m_reads)
        m_reads->cancel();
    setLoading(false);
    m_passwordProven = false;
    // The remembered card goes too, which is why FindOrder copies it before resetting and puts it
    // back afterwards.
    m_cardForNewMember.clear();
    showFields();
}

// Works only from its arguments and touches no widget, so it can run on the reader's thread. The
// result separates three cases: readOk false means the search failed, readOk without found means
// nobody matched, and found means load tells whether the order itself could be read. Only the
// first candidate is used.
FoundOrder ReadFoundOrder(Connection &conn, OrderStage stage, bool loadsOrders, const QString &condition)
{
    FoundOrder out;
    QList<OrderCandidate> found;
    if (!FindOrderCandidates(conn, stage, condition, &found, 1))
        return out;
    out.readOk = true;
    if (found.isEmpty())
        return out;
    out.found = true;
    const OrderCandidate &c = found.first();
    // Order ID 0 stands for no particular order: a stage that does not load orders gets the member
    // only, even when the candidate has an order.
    out.load = LoadOrder(conn, stage, c.memberId, loadsOrders ? c.orderId : 0, &out.model);
    return out;
}

bool TfrmWorkEdit::isLoading() const
{
    return m_loading;
}

// Also false when there is no reader at all.
bool TfrmWorkEdit::searchesOffThread() const
{
    return m_reads && m_reads->runsOffThread();
}

// Without a reader there is nothing to wait for, which counts as finished.
bool TfrmWorkEdit::waitForLoad(int timeoutMs)
{
    return !m_reads || m_reads->wait(timeoutMs);
}

// Switches the whole form between reading and editing. FindOrder turns it on; ResetOrderEditor and
// applyFound turn it off, the latter before it shows messages or moves the focus, since a disabled
// panel cannot take the focus.
void TfrmWorkEdit::setLoading(bool loading)
{
    m_loading = loading;
    // The fields wait for the member being read (what is typed now would be
    // overwritten); the query bar stays free for a newer search.
    m_panels->setEnabled(!loading);
    actSave->setEnabled(!loading);
    actPrint->setEnabled(!loading);
    btnSave->setEnabled(!loading);
    btnPrint->setEnabled(!loading);
    if (loading) {
        setCursor(Qt::BusyCursor);
        m_busyDelay->start();
    } else {
        unsetCursor();
        m_busyDelay->stop();
        lblBusy->hide();
    }
}

// Starts a search and returns at once: true means it was handed to the reader, not that something
// was found. The outcome arrives in applyFound, which emits orderLoaded. The form is reset even
// when there is no reader and the answer is false.
bool TfrmWorkEdit::FindOrder(const QString &condition)
{
    const QString card = m_cardForNewMember;
    ResetOrderEditor();
    if (!m_reads)
        return false;
    m_cardForNewMember = card;
    // Copied into locals so that the reading lambda captures plain values and not this; only the
    // second lambda, which receives the result, uses the editor.
    const OrderStage stage = m_rules.stage;
    const bool loadsOrders = m_rules.loadsOrders();
    m_reads->replace([stage, loadsOrders, condition](Connection &conn, const ReadControl &) {
        return ReadFoundOrder(conn, stage, loadsOrders, condition);
    }, [this](FoundOrder found) { applyFound(std::move(found)); });
    // Has to come after ResetOrderEditor, which ends with the form enabled.
    setLoading(true);
    return true;
}

// Takes over the result of a search. A failed read or load emits orderLoaded(false) and leaves the
// reset form; finding nobody is a normal outcome and emits true, with the form ready for a new
// member.
void TfrmWorkEdit::applyFound(FoundOrder found)
{
    // Taken and cleared first, so the card is used for this result only and cannot reach a later
    // search on any of the return paths.
    const QString card = m_cardForNewMember;
    m_cardForNewMember.clear();
    setLoading(false);
    if (!found.readOk) {
        ShowInformation(this, messages::kReadFailed);
        emit orderLoaded(false);
        return;
    }
    if (!found.found) {
        // A card nobody holds yet: the new member gets it (another member's
        // secondary card is offered for taking into use, as when the field is left).
        if (!card.isEmpty()) {
            edtVIPNO->setText(card);
            vipNumberLeft();
        }
        emit orderLoaded(true);
        return;
    }
    // Refers to found.load, which stays intact when found.model is moved out further down.
    const OrderLoadResult &r = found.load;
    if (!r.ok) {
        ShowInformation(this, r.message);
        emit orderLoaded(false);
        return;
    }
    m_order = std::move(found.model);
    // The loaded model replaced the whole of m_order, so the stage is set again, as in the reset.
    m_order.stage = m_rules.stage;
    // The member was found but has no order at this stage, so the order's side starts with the
    // defaults. The loader's message is shown only for an order that exists.
    if (m_order.isNew())
        applyNewOrderDefaults();
    else if (!r.message.isEmpty())
        ShowInformation(this, r.message);
    if (!m_rules.withPhotos())
        m_order.photos.clear();
    // An order without items starts again on today's date.
    if (!m_order.isNew() && m_order.lines.isEmpty())
        m_order.header.createDate = m_settings.today;
    // Must be cleared before showFields, otherwise showTotals would leave the old text in the
    // points field instead of the loaded points.
    m_pointsTyped = false;
    showFields();
    const QDate birthday = m_order.member.fields.birthday;
    // Compares month and day only: a birthday of 12 May 1990 matches on 12 May of any year. The
    // balloon belongs to the main window, so an editor hosted in another window shows none.
    if (birthday.isValid() && birthday.month() == m_settings.today.month() && birthday.day() == m_settings.today.day())
        if (auto *main = qobject_cast<TfrmMain *>(window()))
            main->ShowBalloon(s("BirthdayTitle"), s("BirthdayText").arg(m_order.member.fields.name));
    emit orderLoaded(true);
}

// Applies a package picked in the box. Index -1, which a box without a selection reports, is
// ignored. The decision to keep, ask or apply is packageChoiceEffect's; refusing the question has
// the same result as Keep.
void TfrmWorkEdit::packageChosen(int index, bool picked)
{
    if (index < 0 || index >= m_packages.size())
        return;
    const PackageChoice choice = m_packages[index];
    // Typed values must be in the model before the choice is judged, and before showFields
    // rewrites the form from that model, or they would be lost.
    collectFields();
    switch (packageChoiceEffect(m_order, choice.id, picked)) {
    case PackageChoiceEffect::Keep:
        // The box already shows the new choice, so it is turned back to the package the order
        // still has.
        edtPackage->setCurrentIndex(packageIndexOf(m_order.header.packageId, m_order.header.package));
        return;
    case PackageChoiceEffect::Ask:
        if (!AskYesNo(this, s("PackageChangeAsk"))) {
            edtPackage->setCurrentIndex(packageIndexOf(m_order.header.packageId, m_order.header.package));
            return;
        }
        break;
    case PackageChoiceEffect::Apply:
        break;
    }
    QList<PackageLine> lines;
    // The free selection has ID 0 and no stored lines, so nothing is read and the list stays
    // empty.
    if (choice.id != 0 && m_ctx.db && !readPackageLines(*m_ctx.db, choice.id, &lines))
        return;
    ChoosePackage(m_order, choice, lines);
    showFields();
}

// Copies the form into the model, the reverse of showFields. The package, the card type's ID, the
// introducer, the password and the portrait are not read here; their own commands write them
// straight into m_order. A new editable field needs a line in both methods.
void TfrmWorkEdit::collectFields()
{
    // While showFields is filling the form, the widgets hold a mix of old and new values; reading
    // them then would overwrite the model being shown.
    if (m_showing)
        return;
    OrderMemberFields &f = m_order.member.fields;
    f.name = edtName->text();
    f.childName = edtChildName->text();
    f.petName = edtPetName->text();
    f.sex = cmbSex->currentText();
    f.birthday = dateOfEdit(edtBirthday);
    f.horoscope = cmbHoroscope->currentText();
    f.lunarBirthday = edtLunarBirthday->text();
    f.mobile = edtMobile->text();
    f.tel = edtTel->text();
    f.address = edtAddress->text();
    f.createDate = dateOfEdit(edtMemberCreateDate);
    f.vipType = edtVIPType->text();
    f.vipNo = edtVIPNO->text().trimmed();
    f.intro = edtIntro->text();
    f.vipDate = dateOfEdit(edtVIPDate);
    f.vipUse = chkVIPUse->isChecked();
    f.account = moneyOf(edtAccount);
    bool ok = false;
    const qint64 times = edtTimes->text().trimmed().toLongLong(&ok);
    // Text that is not a whole number, a blank included, becomes no value and not zero: "10" gives
    // 10, "" gives nothing. The discount below follows the same rule.
    f.times = ok ? std::optional<qint64>(times) : std::nullopt;
    const double discount = edtDiscount->text().trimmed().toDouble(&ok);
    f.discount = ok ? std::optional<double>(discount) : std::nullopt;
    // Hidden credit fields are not read, so the member keeps the loaded figures.
    if (m_settings.creditShown) {
        f.credited = moneyOf(edtCredited);
        f.availableCredited = moneyOf(edtAvailableCredited);
    }

    OrderHeader &h = m_order.header;
    h.code = edtCode->text().trimmed();
    const QString sales = cmbSales->currentText();
    // The ID is looked up only when the name differs. An order whose salesperson is no longer in
    // m_personnel therefore keeps its stored ID. A new name without a match gets 0, and of two
    // people with the same name the later one in the list wins.
    if (sales != h.sales) {
        h.sales = sales;
        h.salesId = 0;
        for (const ChoiceItem &p : m_personnel)
            if (p.name == sales)
                h.salesId = p.id;
    }
    h.createDate = dateOfEdit(edtCreateDate);
    h.accountPayable = moneyOrZero(edtAccountPayable);
    h.got = chkGot->isChecked();
    h.remark = mmRemark->toPlainText();
    m_order.payment.cash = moneyOrZero(edtCashin);
    // Where stored value or credit is not in use, its payment is forced to zero and the field's
    // text does not count.
    m_order.payment.stored = m_settings.accountShown ? moneyOrZero(edtSaleAccount) : Money();
    m_order.payment.credit = m_settings.creditShown ? moneyOrZero(edtSaleCredited) : Money();
    // The field shows rounded points, so it is read only after the user has typed there. Otherwise
    // 12.6 points, shown as 13, would come back as 13.
    if (m_pointsTyped)
        m_order.payment.points = edtPoint->text().trimmed().toDouble();
}

// Fills every part of the form from m_order. m_showing is up meanwhile, so that handlers set off
// by the changes, such as recalcPayments and birthdayChanged, return without touching the model.
void TfrmWorkEdit::showFields()
{
    m_showing = true;
    const OrderMemberFields &f = m_order.member.fields;
    edtName->setText(f.name);
    edtChildName->setText(f.childName);
    edtPetName->setText(f.petName);
    // findText gives -1 for a text not in the list; max turns that into 0, the first entry, so the
    // box is not left without a selection. The horoscope and the salesperson are handled likewise.
    cmbSex->setCurrentIndex(std::max(0, cmbSex->findText(f.sex)));
    voucher::setDate(edtBirthday, f.birthday);
    cmbHoroscope->setCurrentIndex(std::max(0, cmbHoroscope->findText(f.horoscope)));
    edtLunarBirthday->setText(f.lunarBirthday);
    edtMobile->setText(f.mobile);
    edtTel->setText(f.tel);
    edtAddress->setText(f.address);
    voucher::setDate(edtMemberCreateDate, f.createDate);
    edtVIPType->setText(f.vipType);
    edtVIPNO->setText(f.vipNo);
    edtIntro->setText(f.intro);
    voucher::setDate(edtVIPDate, f.vipDate);
    chkVIPUse->setChecked(f.vipUse);
    edtAccount->setText(moneyEditText(f.account));
    edtTimes->setText(f.times ? QString::number(*f.times) : QString());
    edtDiscount->setText(f.discount ? numberText(*f.discount) : QString());
    edtCredited->setText(moneyEditText(f.credited));
    edtAvailableCredited->setText(moneyEditText(f.availableCredited));
    edtIntroducer->setText(f.introducer);
    showPasswordState();
    showMemberPhoto();

    const OrderHeader &h = m_order.header;
    edtCode->setText(h.code);
    edtPackage->setCurrentIndex(packageIndexOf(h.packageId, h.package));
    // A salesperson missing from the box is added first. Otherwise the first entry would be shown
    // in their place, and the next collectFields would store that name in the order.
    if (cmbSales->findText(h.sales) < 0 && !h.sales.isEmpty())
        cmbSales->addItem(h.sales);
    cmbSales->setCurrentIndex(std::max(0, cmbSales->findText(h.sales)));
    voucher::setDate(edtCreateDate, h.createDate);
    // Zero is left blank on a new order, where nothing has been entered yet, but shown on a stored
    // one, where it is the order's amount.
    edtAccountPayable->setText(h.accountPayable.isZero() && m_order.isNew() ? QString() : h.accountPayable.toSqlText());
    chkGot->setChecked(h.got);
    mmRemark->setPlainText(h.remark);
    const OrderPayment &p = m_order.payment;
    edtCashin->setText(p.cash.isZero() ? QString() : p.cash.toSqlText());
    edtSaleAccount->setText(p.stored.isZero() ? QString() : p.stored.toSqlText());
    edtSaleCredited->setText(p.credit.isZero() ? QString() : p.credit.toSqlText());
    m_shoots->reload();
    m_lines->reload();
    m_raw->reload();
    m_selection->reload();
    showPhotoCounts();
    m_showing = false;
    showTotals();
}

void TfrmWorkEdit::showTotals()
{
    edtStandardMoney->setText(m_order.header.standardMoney.toText(2));
    edtAccountPaid->setText(m_order.accountPaid.toText(2));
    edtNonPayment->setText(m_order.nonPayment.toText(2));
    // Points show whole; the value keeps its decimals.
    if (!m_pointsTyped)
        edtPoint->setText(QString::number(std::llround(m_order.payment.points)));
}

// Recalculates after an amount has changed. Typed points are given up first: with m_pointsTyped
// still set, collectFields would read the old text and showTotals would not show the newly
// calculated points.
void TfrmWorkEdit::recalcPayments()
{
    if (m_showing)
        return;
    m_pointsTyped = false;
    collectFields();
    RecalcPayments(m_order, m_settings.points);
    showTotals();
}

void TfrmWorkEdit::focusField(OrderField field)
{
    switch (field) {
    case OrderField::Name: edtName->setFocus(); break;
    case OrderField::Code: edtCode->setFocus(); break;
    // The items page is brought to the front first, so that the table is visible when it gets the
    // focus.
    case OrderField::Items: pgWork->setCurrentWidget(shtProduct); tvProduct->setFocus(); break;
    case OrderField::None: break;
    }
}

// The path shared by SaveOrder and PrintOrder: collect, validate, warn of double bookings, check
// the password, save. The questions come before the database is written, so declining one leaves
// the order unsaved and the form as it is. *result is filled only once the save itself has run.
// The free function is called as tyke::SaveOrder because the member of the same name hides it.
bool TfrmWorkEdit::saveSteps(OrderSaveResult *result)
{
    // Never the half-reset form of a search still being read.
    if (!m_ctx.db || isLoading())
        return false;
    btnSave->setFocus(); // a cell still being typed is committed first
    collectFields();
    const OrderSaveResult check = ValidateOrder(m_order, m_settings.captions);
    if (!check.ok()) {
        focusField(check.focus);
        ShowInformation(this, check.message);
        return false;
    }
    // A photographer booked twice within a slot is warned about, not refused.
    if (!ConfirmDoubleBookings(this, m_ctx, m_order))
        return false;
    // Asked once: a member who has just named the old password to change it is not asked again.
    if (OrderNeedsSalePassword(m_order, m_ctx.option(QStringLiteral("UseSalePassword")) == QLatin1String("True"))
        && !m_passwordProven && !CheckSalePassword(*m_ctx.db, m_order.member.id, this, salePasswordRun))
        return false;
    *result = tyke::SaveOrder(*m_ctx.db, m_order, m_settings);
    if (!result->ok()) {
        focusField(result->focus);
        ShowInformation(this, result->message);
        return false;
    }
    return true;
}

// Last step of a successful save. Receivers of orderSaved run while m_order still holds the saved
// order; the reset comes after them.
void TfrmWorkEdit::saved(const OrderSaveResult &result)
{
    ShowInformation(this, result.message);
    emit orderSaved(result.orderId);
    ResetOrderEditor();
}

bool TfrmWorkEdit::SaveOrder()
{
    OrderSaveResult r;
    if (!saveSteps(&r))
        return false;
    saved(r);
    return true;
}

// Saves first, since the sheet needs the order's ID, which a new order gets from the save. The
// sheet is built from m_order, so saved(), which empties it, must stay at the end.
bool TfrmWorkEdit::PrintOrder()
{
    OrderSaveResult r;
    if (!saveSteps(&r))
        return false;
    // The order is saved whatever becomes of the sheet; a sheet that cannot be
    // read or laid out is simply not printed.
    ReportData sheetData;
    if (orderSheetData(*m_ctx.db, m_ctx.catalogue, m_order, r.orderId, m_settings.accountShown, &sheetData)) {
        if (const auto layout = ReportTemplate::load(orderSheetTemplate())) {
            const ReportDocument sheet(*layout, sheetData);
            // printRun, when set, receives the sheet in place of the preview window. The other Run
            // members replace their dialogs in the same way.
            if (printRun) {
                printRun(sheet);
            } else {
                ReportPrinter printer(this);
                printer.preview(sheet, sheetData.field(QStringLiteral("Company")));
            }
        }
    }
    saved(r);
    return true;
}

void TfrmWorkEdit::selectForTab()
{
    // The page index is cast straight to WorkTab, so the enum's values must follow the order of
    // the pages; moving a page means changing both. deleteForTab relies on the same match.
    switch (WorkTab(pgWork->currentIndex())) {
    case WorkTab::Items: addProductRow(); break;
    case WorkTab::RawPhotos: addPhotos(false); break;
    case WorkTab::Selection: addPhotos(true); break;
    case WorkTab::Shoots: break;
    }
}

void TfrmWorkEdit::deleteForTab()
{
    switch (WorkTab(pgWork->currentIndex())) {
    case WorkTab::Items:
        // With no current cell the row is -1, and that is what the model receives; the two photo
        // pages do the same.
        m_lines->removeLine(tvProduct->currentIndex().row());
        break;
    case WorkTab::RawPhotos:
        m_raw->removeRow(tvPic->currentIndex().row());
        break;
    case WorkTab::Selection:
        m_selection->removeRow(tvSelect->currentIndex().row());
        break;
    case WorkTab::Shoots:
        break;
    }
}

// Asks for one product and appends it as a line of its own, outside the package, with quantity 1.
// Cancelling, or accepting without a selection, changes nothing.
void TfrmWorkEdit::addProductRow()
{
    TfrmSelectProduct dlg(m_ctx, this);
    dlg.setColumns(QStringLiteral("*"));
    dlg.setExtraCondition(s("ItemCondition"));
    dlg.setMultiSelect(false);
    const bool ok = productSelectRun ? productSelectRun(dlg) : RunModal(dlg) == QDialog::Accepted;
    if (!ok || !dlg.hasSelection())
        return;
    // Brings the discount typed in the member's field into the model, where the new line picks it
    // up below: 90 typed gives a line at 90, a blank field gives 100.
    collectFields();
    auto v = [&dlg](const char *f) { return dlg.value(QLatin1String(f)); };
    OrderLine l;
    l.productId = dlg.selectedId();
    l.isPackage = false;
    l.unitInPrice = Money::fromVariant(v("InPrice"));
    l.stocks = !v("Stocks").isNull() && v("Stocks").toDouble() != 0.0;
    l.typeId = v("TypeID").toLongLong();
    l.code = v("Code").toString();
    l.name = v("Name").toString();
    l.spec = v("Spec").toString();
    l.unit = v("Unit").toString();
    l.price = Money::fromVariant(v("Price"));
    l.number = 1;
    l.discount = m_order.member.fields.discount.value_or(100.0);
    m_lines->append(l);
    // Leaves the cursor on the quantity of the line just added, which is the last row.
    tvProduct->setCurrentIndex(m_lines->index(m_lines->rowCount() - 1, OrderLineModel::Number));
}

// The flag chooses both the list that receives the files and the mark they are added with.
void TfrmWorkEdit::addPhotos(bool selected)
{
    const QString filter = s("PhotoFilter");
    const QStringList files = pictureFilesRun ? pictureFilesRun(filter)
                                              : QFileDialog::getOpenFileNames(this, QString(), QString(), filter);
    (selected ? m_selection : m_raw)->addFiles(files, selected);
}

void TfrmWorkEdit::markSelected()
{
    // A table that has no model yet has no selection model either, hence the check.
    const QList<QModelIndex> rows = tvPic->selectionModel() ? tvPic->selectionModel()->selectedRows() : QList<QModelIndex>();
    for (const QModelIndex &i : rows)
        m_raw->setSelected(i.row(), true);
}

// A double click on the name opens the folder the picture lies in, one on the picture opens the
// file, and other columns do nothing. The table's row is translated by photoAt, because each list
// shows its own part of m_order.photos and rows do not match positions there.
void TfrmWorkEdit::photoDoubleClicked(const QModelIndex &index, bool selection)
{
    OrderPhotoModel *model = selection ? m_selection : m_raw;
    const int photo = model->photoAt(index.row());
    if (photo < 0)
        return;
    const QString path = m_order.photos[photo].name;
    const bool folder = model->isNameColumn(index.column());
    if (!folder && !model->isPictureColumn(index.column()))
        return;
    // Only a picture file is handed to the desktop: a stored path is never run.
    const QFileInfo info(path);
    // imageFormat looks into the file's content, so a program renamed to .jpg gives an empty
    // format and is not opened. Opening the folder skips the test and works even if the picture is
    // gone.
    if (!folder && (!info.isFile() || QImageReader::imageFormat(path).isEmpty()))
        return;
    if (openPhotoRun) {
        openPhotoRun(path, folder);
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder ? info.absolutePath() : info.absoluteFilePath()));
}

void TfrmWorkEdit::birthdayChanged()
{
    // When a member is being shown, the stored horoscope and lunar birthday must stand; only a
    // change by the user recalculates them.
    if (m_showing)
        return;
    const QDate d = dateOfEdit(edtBirthday);
    if (!d.isValid())
        return;
    if (const auto lunar = lunarDateOf(d)) {
        cmbHoroscope->setCurrentIndex(std::max(0, cmbHoroscope->findText(zodiacText(lunar->zodiac()))));
        edtLunarBirthday->setText(lunarBirthdayText(*lunar));
    }
}

void TfrmWorkEdit::chooseVIPType()
{
    if (!m_ctx.db)
        return;
    TfrmVIPTypePicker picker(*m_ctx.db, this);
    if (RunModal(picker) != QDialog::Accepted)
        return;
    const auto t = picker.chosen();
    if (!t)
        return;
    // Set directly because collectFields reads back only the type's name, not its ID.
    m_order.member.fields.vipTypeId = t->id;
    edtVIPType->setText(t->name);
    // The card type brings its validity and discount; a new member also its stored
    // value and credit (an existing member's balances move through card maintenance).
    edtTimes->setText(t->times ? QString::number(*t->times) : QString());
    edtDiscount->setText(t->discount ? numberText(*t->discount) : QString());
    if (m_order.member.id != 0)
        return;
    edtAccount->setText(t->account ? Money::fromDouble(*t->account).toSqlText() : QString());
    // A new member has used none of the credit, so the total and the available amount start with
    // the same figure.
    const QString credit = t->credited ? Money::fromDouble(*t->credited).toSqlText() : QString();
    edtCredited->setText(credit);
    edtAvailableCredited->setText(credit);
}

// Checks a card number once it has been entered. A number held by another member is refused; one
// that is another member's secondary card can be taken over, with its owner becoming the
// introducer. Called directly where code fills the field, as after reading a card.
void TfrmWorkEdit::vipNumberLeft()
{
    const QString number = edtVIPNO->text().trimmed();
    // A number whose takeover has already been agreed is not asked about again.
    if (m_showing || !m_ctx.db || number.isEmpty()
        || (m_order.member.activation && m_order.member.activation->card == number))
        return;
    ResultSet rs;
    if (!m_ctx.db->OpenQuery(vipNumberCountSql(number, m_order.member.id), rs))
        return;
    if (!rs.isEmpty() && rs.integer(0, QStringLiteral("CountID")) > 0) {
        edtVIPNO->setFocus();
        ShowInformation(this, Str(QStringLiteral("Members/NumberUsed")) + CleanCaption(fieldCaption("U_Member", "VIPNO", "VIPNOCaption")));
        return;
    }
    ResultSet owner;
    if (!m_ctx.db->OpenQuery(secondaryCardOwnerSql(number, m_order.member.id), owner) || owner.isEmpty())
        return;
    const QString name = owner.text(0, QStringLiteral("Name"));
    if (!AskYesNo(this, Str(QStringLiteral("Members/SecondaryCardQuestion")).arg(name)))
        return;
    // The save takes the card off the owner's list, in the same transaction as the member.
    const qint64 ownerId = owner.integer(0, QStringLiteral("ID"));
    m_order.member.activation = SecondaryCardActivation{ownerId, number};
    OrderMemberFields &f = m_order.member.fields;
    f.introducerId = ownerId;
    f.introducerIds = introducerChainFor(owner.text(0, QStringLiteral("IntroducerIDs")), ownerId);
    f.introducer = name;
    edtIntroducer->setText(name);
}

void TfrmWorkEdit::pickIntroducer()
{
    if (!m_ctx.db)
        return;
    TfrmModalSelect dlg(m_ctx, this);
    dlg.setTableName(QStringLiteral("U_Member"));
    dlg.setColumns(Str(QStringLiteral("Members/IntroducerColumns")));
    // Keeps a stored member from being chosen as their own introducer.
    dlg.setExtraCondition(QStringLiteral("AND (ID <> %1) ").arg(m_order.member.id));
    dlg.setMultiSelect(false);
    const bool ok = introducerSelectRun ? introducerSelectRun(dlg) : RunModal(dlg) == QDialog::Accepted;
    if (!ok || !dlg.hasSelection())
        return;
    // Written straight into the model, as collectFields does not read edtIntroducer.
    OrderMemberFields &f = m_order.member.fields;
    f.introducerId = dlg.selectedId();
    f.introducerIds = introducerChainFor(dlg.value(QStringLiteral("IntroducerIDs")).toString(), f.introducerId);
    f.introducer = dlg.value(QStringLiteral("Name")).toString();
    edtIntroducer->setText(f.introducer);
}

void TfrmWorkEdit::loadMemberPhoto()
{
    const QString filter = s("PortraitFilter");
    const QStringList files = pictureFilesRun ? pictureFilesRun(filter)
                                              : QStringList{QFileDialog::getOpenFileName(this, QString(), QString(), filter)};
    // A cancelled dialog returns an empty name, which arrives here as a list with one empty entry;
    // pictureFilesRun may return an empty list. Both mean no choice.
    if (files.isEmpty() || files.first().isEmpty())
        return;
    const QByteArray jpeg = photoBytesFromFile(files.first());
    // A file that yields no picture leaves the present portrait and its changed flag alone.
    if (jpeg.isEmpty())
        return;
    m_order.member.photo = jpeg;
    m_order.member.photoChanged = true;
    showMemberPhoto();
}

void TfrmWorkEdit::clearMemberPhoto()
{
    // With no portrait there is nothing to remove, and the changed flag stays as it was. An empty
    // photo with the flag set is how a removal is told from a portrait left untouched.
    if (m_order.member.photo.isEmpty())
        return;
    m_order.member.photo.clear();
    m_order.member.photoChanged = true;
    showMemberPhoto();
}

void TfrmWorkEdit::captureMemberPhoto()
{
    TfrmCapturePhoto dlg(m_ctx.cacheDir + s("CaptureFile"), this);
    RunModal(dlg);
    // What counts is whether a picture was taken, not how the dialog was closed.
    if (!dlg.captured())
        return;
    // The portrait stays with this editor until its save writes it.
    QByteArray jpeg;
    QBuffer out(&jpeg);
    out.open(QIODevice::WriteOnly);
    if (!dlg.capturedImage().save(&out, "JPG", 90) || jpeg.isEmpty())
        return;
    m_order.member.photo = jpeg;
    m_order.member.photoChanged = true;
    showMemberPhoto();
}

void TfrmWorkEdit::showMemberPhoto()
{
    QPixmap pm;
    // Data that cannot be decoded is treated like no portrait: the label is cleared, so the
    // previous member's picture does not stay on view.
    if (!m_order.member.photo.isEmpty() && pm.loadFromData(m_order.member.photo))
        lblPhoto->setPixmap(pm.scaled(lblPhoto->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    else
        lblPhoto->setPixmap(QPixmap());
}

void TfrmWorkEdit::showPasswordState()
{
    const OrderMemberFields &f = m_order.member.fields;
    const bool existing = m_order.member.id != 0;
    // A new member starts with the studio's default; a stored one with its own.
    const QString start = existing ? m_order.member.loaded.password
                                   : defaultSalePassword(m_ctx.option(QStringLiteral("DefaultSalePassword")));
    // The comparison with the starting password comes first, so a stored password that has just
    // been cleared shows as changed and not as none.
    lblPassword->setText(f.password != start ? s("PasswordChanged")
                         : f.password.isEmpty() ? s("PasswordNone")
                         : existing            ? s("PasswordKept")
                                               : s("PasswordDefault"));
    btnPassword->setText(salePasswordRequest(f.password, existing).mode == TfrmSalePasswordEdit::Change
                             ? s("PasswordChange")
                             : s("PasswordSet"));
}

void TfrmWorkEdit::passwordExecute()
{
    // Without a rights object the answer is no: clearing has to be granted explicitly.
    const bool canClear = m_ctx.rights && m_ctx.rights->useRight() && m_ctx.rights->HasOperation(32);
    OrderMemberFields &f = m_order.member.fields;
    // Kept until the save writes it with the member. For a stored member the
    // dialog has had the old password named (or cleared by the right to clear it),
    // which is what the check before the save asks.
    if (const auto stored = askSalePassword(f.password, m_order.member.id != 0, canClear, this, salePasswordRun)) {
        f.password = *stored;
        m_passwordProven = m_order.member.id != 0;
    }
    showPasswordState();
}

void TfrmWorkEdit::readCardExecute()
{
    const QString number = readCardForField(SettingsFile::current());
    if (number.isEmpty()) {
        // The field keeps its number: an empty read must not clear the member's card.
        ShowInformation(this, Str(QStringLiteral("Cards/ReadFailed")));
        return;
    }
    // Needed before the test below, which must see a name that has been typed but not yet
    // collected.
    collectFields();
    // Only a form with neither a stored member nor a name may start a search, because FindOrder
    // resets the form and would discard the entries. In the other case the number just goes into
    // the field and is checked there.
    const bool emptyPanel = m_order.member.id == 0 && m_order.member.fields.name.trimmed().isEmpty();
    if (emptyPanel) {
        // The card brings its member (and order) as a search by card number would.
        m_cardForNewMember = number;
        // The remembered card survives the reset inside FindOrder, so if nobody holds the number,
        // applyFound enters it for the new member.
        FindOrder(QStringLiteral(" AND U_Member.VIPNO = ") + sql::quote(number));
        return;
    }
    edtVIPNO->setText(number);
    edtVIPNO->setFocus();
    vipNumberLeft();
}

// Writes the number as it stands in the field, trimmed; it neither saves the member nor checks
// whether the number is taken.
void TfrmWorkEdit::writeCardExecute()
{
    const QString number = edtVIPNO->text().trimmed();
    if (number.isEmpty()) {
        edtVIPNO->setFocus();
        ShowInformation(this, Str(QStringLiteral("Cards/Require")).arg(CleanCaption(fieldCaption("U_Member", "VIPNO", "VIPNOCaption"))));
        return;
    }
    ShowInformation(this, cardWriteMessage(writeCardFromField(SettingsFile::current(), number)));
}

} // namespace tyke
