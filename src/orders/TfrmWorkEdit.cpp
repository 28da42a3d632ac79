/*
 * Builds the order editor's window in code and joins it to one order, m_order, on which the shoot,
 * item and two photo models are all built. The constructor works in a fixed order: settings and
 * staff, then the models, then the query bar, panels and tabs that show them, then the save and
 * print actions and the background reader, and last the captions and the empty order. Grid edits
 * go through the models, while the plain fields are read by collectFields. Captions come from the
 * catalogue when it has them and from the string table otherwise, and a field that the catalogue
 * leaves uncaptioned is hidden.
 */
#include "orders/TfrmWorkEdit.h"

#include "catalogue/TCatalogue.h"
#include "engine/Database.h"
#include "framework/CaptionText.h"
#include "framework/CollapsibleGroup.h"
#include "framework/FrameworkContext.h"
#include "engine/BackgroundReader.h"
#include "framework/TframeFastQuery.h"
#include "members/CardNumberButtons.h"
#include "members/VoucherForm.h"
#include "orders/OrderLineModel.h"
#include "orders/OrderPhotoModel.h"
#include "orders/OrderShootModel.h"
#include "orders/PhotoThumbnails.h"
#include "resources/StringTable.h"
#include "rights/TRightControl.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace tyke {

namespace {

// Looks a text up under the editor's own prefix, so s("Save") asks for "WorkEdit/Save". Keys of
// other sections, such as "Cards/ReadCard", have to go through Str directly.
QString s(const char *key) { return Str(QStringLiteral("WorkEdit/") + QLatin1String(key)); }

// Staff cells pick from the staff list; date cells take a date and a time.
class ShootDelegate : public QStyledItemDelegate {
public:
    ShootDelegate(const OrderShootModel &model, QObject *parent) : QStyledItemDelegate(parent), m_model(model) {}

    // The column decides the editor, and the two functions below recognise it again by its widget
    // type. A new kind of cell therefore needs a branch in all three.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (OrderShootModel::isStaff(index.column())) {
            auto *box = new QComboBox(parent);
            // The names are read from the model when the cell is opened, so a staff list set later
            // is picked up without a new delegate. The box carries names alone, no ids.
            for (const ChoiceItem &p : m_model.personnel())
                box->addItem(p.name);
            return box;
        }
        if (OrderShootModel::isDate(index.column())) {
            auto *e = new QDateTimeEdit(parent);
            e->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm"));
            e->setCalendarPopup(true);
            return e;
        }
        return QStyledItemDelegate::createEditor(parent, option, index);
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        if (auto *box = qobject_cast<QComboBox *>(editor)) {
            // findText gives -1 for a name that is not in the list, and max lifts that to 0, the
            // first entry. Committing the cell then writes that first entry, not the old name.
            box->setCurrentIndex(std::max(0, box->findText(index.data(Qt::EditRole).toString())));
            return;
        }
        if (auto *e = qobject_cast<QDateTimeEdit *>(editor)) {
            const QDateTime t = index.data(Qt::EditRole).toDateTime();
            // An empty cell starts on today at the next full hour.
            e->setDateTime(t.isValid() ? t : QDateTime(QDate::currentDate(), QTime(QTime::currentTime().hour(), 0)));
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        if (auto *box = qobject_cast<QComboBox *>(editor)) {
            // The text is written back, not the index, to match the lookup by name in
            // setEditorData.
            model->setData(index, box->currentText(), Qt::EditRole);
            return;
        }
        if (auto *e = qobject_cast<QDateTimeEdit *>(editor)) {
            model->setData(index, e->dateTime(), Qt::EditRole);
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

private:
    // A reference, not a copy: the model has to live as long as cells can be opened for editing.
    const OrderShootModel &m_model;
};

// Delete empties a cell of the schedule (a date or a staff member not yet known).
class ClearCellFilter : public QObject {
public:
    using QObject::QObject;
    // The filter sits on the view itself, so Delete pressed inside an open cell editor goes to
    // that editor and removes text there.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *view = qobject_cast<QTableView *>(watched);
        if (event->type() == QEvent::KeyPress && view && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
            const QModelIndex i = view->currentIndex();
            if (i.isValid() && (view->model()->flags(i) & Qt::ItemIsEditable)) {
                // A null value stands for "not yet known". The current cell alone is emptied,
                // although the view highlights the whole row.
                view->model()->setData(i, QVariant(), Qt::EditRole);
                // Swallowing the key keeps it from the view, where the AnyKeyPressed trigger could
                // open an editor on the cell just emptied.
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

// The common look of the four grids: clicking selects a whole row, while editing still works on a
// single cell. The view does not own the model. The photo grids replace the row height afterwards.
QTableView *gridView(QWidget *parent, QAbstractItemModel *model)
{
    auto *v = new QTableView(parent);
    v->setModel(model);
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                       | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    v->verticalHeader()->setDefaultSectionSize(24);
    v->verticalHeader()->setVisible(false);
    v->horizontalHeader()->setStretchLastSection(true);
    v->setAlternatingRowColors(true);
    return v;
}

QLineEdit *readOnlyEdit(QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setReadOnly(true);
    // The Tab key passes over the field, but a click still gives it focus so that its text can be
    // marked and copied.
    e->setFocusPolicy(Qt::ClickFocus);
    e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return e;
}

} // namespace

// The steps below depend on one another: the panels read m_settings and m_personnel, the grids
// need the models, and the calls at the end need the finished widgets.
TfrmWorkEdit::TfrmWorkEdit(FrameworkContext &context, OrderStage stage, QWidget *parent)
    : TfrmPage(context, parent), m_rules(OrderStageRules::of(stage))
{
    m_order.stage = stage;
    // Read before the panels are built, because creditShown and accountShown decide there which
    // amounts are hidden, and captions.items later names a tab.
    m_settings = OrderSaveSettings::fromContext(m_ctx, stage);
    // Without a rights object the list stays empty, and so do the sales box and the staff cells.
    if (m_ctx.rights)
        m_personnel = m_ctx.rights->FillPersonnel(ChoiceStyle::EmptyFirst);
    m_thumbs = new PhotoThumbnails(QSize(96, 72), this);
    m_shoots = new OrderShootModel(m_order, this);
    m_shoots->setPersonnel(m_personnel);
    m_lines = new OrderLineModel(m_order, this);
    m_raw = new OrderPhotoModel(m_order, OrderPhotoModel::Kind::Raw, m_thumbs, this);
    m_selection = new OrderPhotoModel(m_order, OrderPhotoModel::Kind::Selection, m_thumbs, this);
    // Both models show the same photos, so a change in one reloads the other.
    // OrderPhotoModel::reload must not emit photosChanged itself, or the two would call each other
    // without end.
    connect(m_raw, &OrderPhotoModel::photosChanged, m_selection, &OrderPhotoModel::reload);
    connect(m_selection, &OrderPhotoModel::photosChanged, m_raw, &OrderPhotoModel::reload);
    connect(m_lines, &OrderLineModel::totalsChanged, this, &TfrmWorkEdit::showTotals);

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 4, 4, 4);
    lay->setSpacing(4);
    // The bar puts itself into the page's layout, so the layout has to exist by now, and the call
    // has to come before the splitter is added for the bar to stand on top.
    buildQueryBar(this);

    auto *split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(buildMemberPanel(split));
    auto *right = new QWidget(split);
    auto *rl = new QVBoxLayout(right);
    rl->setContentsMargins(0, 0, 0, 0);
    rl->addWidget(buildOrderPanel(right));
    rl->addWidget(buildTabs(right), 1);
    split->addWidget(right);
    // Extra width goes to the order side alone. The member side starts at 300, which is also its
    // minimum width.
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    split->setSizes({300, 900});
    lay->addWidget(split, 1);
    // One widget that holds all the panels, so they can be switched as a whole. The query bar and
    // the two buttons at the bottom lie outside it and are not affected.
    m_panels = split;

    // The buttons under the tabs.
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    actSave = new QAction(CleanCaption(s("Save")), this);
    actSave->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
    actPrint = new QAction(s("Print"), this);
    // A push button takes just the action's text at this moment. Later changes to the action's
    // text or enabled state do not reach the button and have to be made on both.
    btnSave = new QPushButton(actSave->text(), this);
    btnSave->setMinimumWidth(96);
    btnPrint = new QPushButton(actPrint->text(), this);
    btnPrint->setMinimumWidth(96);
    connect(btnSave, &QPushButton::clicked, actSave, &QAction::trigger);
    connect(btnPrint, &QPushButton::clicked, actPrint, &QAction::trigger);
    connect(actSave, &QAction::triggered, this, [this] { SaveOrder(); });
    connect(actPrint, &QAction::triggered, this, [this] { PrintOrder(); });
    // An action's shortcut works only once the action belongs to a widget. The button does not
    // count, so without this line Ctrl+S would do nothing.
    addAction(actSave);
    // Saving and printing the order sheet in one step, beside the save.
    actPrint->setToolTip(s("PrintHint"));
    btnPrint->setToolTip(actPrint->toolTip());
    buttons->addWidget(btnPrint);
    buttons->addWidget(btnSave);
    lay->addLayout(buttons);

    // Searches read on a connection of their own; the window stays free meanwhile.
    if (m_ctx.db) {
        // Without a database m_reads stays null, so code that uses it has to test for that.
        m_reads = std::make_unique<BackgroundReader>(m_ctx.db->connection());
    }
    m_busyDelay = new QTimer(this);
    m_busyDelay->setSingleShot(true);
    m_busyDelay->setInterval(200);
    // Asks again when the 200 ms are over: a read that took 150 ms has ended by then and the text
    // stays hidden, which avoids a flicker on quick searches.
    connect(m_busyDelay, &QTimer::timeout, this, [this] { lblBusy->setVisible(isLoading()); });

    // The package list fills a box of the order panel, the captions go to the models and a tab,
    // and the reset shows an empty order in the fields, so none of these can move above the
    // building of the panels.
    fillPackageList();
    applyCaptions();
    ResetOrderEditor();
    pgWork->setCurrentIndex(int(m_rules.firstTab()));
}

// Defined here because unique_ptr needs the full type of BackgroundReader to delete it, and the
// header merely declares the name. Members such as m_order are destroyed before Qt deletes the
// child models, so the models' destructors must not touch the order.
TfrmWorkEdit::~TfrmWorkEdit() = default;

// The catalogue's name wins. The string table's text is used when there is no catalogue or when it
// has an empty name for the field.
QString TfrmWorkEdit::fieldCaption(const char *table, const char *field, const char *fallbackKey) const
{
    const QString c = m_ctx.catalogue ? m_ctx.catalogue->FieldDisplayName(QLatin1String(table), QLatin1String(field)) : QString();
    return c.isEmpty() ? s(fallbackKey) : c;
}

void TfrmWorkEdit::buildQueryBar(QWidget *host)
{
    auto *bar = new QWidget(host);
    auto *bl = new QHBoxLayout(bar);
    bl->setContentsMargins(2, 0, 2, 0);
    const QString saleName = m_ctx.catalogue ? m_ctx.catalogue->TableDisplayName(QStringLiteral("U_Sale")) : QString();
    bl->addWidget(new QLabel(s("QueryCaption").arg(saleName.isEmpty() ? s("SaleTable") : saleName), bar));
    fastQuery = new TframeFastQuery(bar);
    fastQuery->setDatabase(m_ctx.db);
    // The stage's rules choose what can be searched, so the same bar offers different fields in
    // different stages.
    fastQuery->SetFields(m_rules.searchCaptions(), m_rules.searchFields(), m_rules.searchTypes());
    bl->addWidget(fastQuery, 1);
    lblBusy = new QLabel(s("Loading"), bar);
    lblBusy->setStyleSheet(QStringLiteral("QLabel { color: palette(highlight); padding: 0 6px; }"));
    lblBusy->hide();
    bl->addWidget(lblBusy);
    // The condition is asked for when the signal arrives, so it reflects what the bar holds at
    // that moment.
    connect(fastQuery, &TframeFastQuery::queryRequested, this, [this] { FindOrder(fastQuery->condition()); });
    // The cast is unchecked and relies on the constructor having given the page a QVBoxLayout.
    static_cast<QVBoxLayout *>(layout())->addWidget(bar);
}

// The widgets are created first and placed afterwards by the calls to add, so the order of those
// calls is the order on the screen. The scroll area lets a low window still reach the lower
// fields.
QWidget *TfrmWorkEdit::buildMemberPanel(QWidget *host)
{
    auto *scroll = new QScrollArea(host);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *inner = new QWidget(scroll);
    auto *il = new QVBoxLayout(inner);
    il->setContentsMargins(0, 0, 4, 0);
    const QString memberName = m_ctx.catalogue ? m_ctx.catalogue->TableDisplayName(QStringLiteral("U_Member")) : QString();
    grpMember = new CollapsibleGroup(memberName.isEmpty() ? s("MemberTable") : memberName, inner);
    // Hidden fields are still created, so the rest of the editor can use their pointers without a
    // test. Without a catalogue nothing is hidden and the fallback captions are shown.
    auto add = [this](const char *field, const char *fallback, QWidget *w, bool wide = false) {
        const QString c = fieldCaption("U_Member", field, fallback);
        auto *label = new QLabel(c, grpMember);
        grpMember->addField(label, w, wide);
        // A field the catalogue does not caption is not shown.
        if (m_ctx.catalogue && m_ctx.catalogue->FieldDisplayName(QStringLiteral("U_Member"), QLatin1String(field)).isEmpty()) {
            w->hide();
            label->hide();
        }
    };
    edtName = new QLineEdit(grpMember);
    edtChildName = new QLineEdit(grpMember);
    edtPetName = new QLineEdit(grpMember);
    cmbSex = new QComboBox(grpMember);
    cmbSex->addItems(s("SexList").split(QLatin1Char(',')));
    edtBirthday = voucher::dateEdit(grpMember, true);
    cmbHoroscope = new QComboBox(grpMember);
    // An empty entry for a member without a sign. It shifts the list by one: the first word of
    // ZodiacList stands at index 1.
    cmbHoroscope->addItem(QString());
    cmbHoroscope->addItems(s("ZodiacList").split(QLatin1Char(',')));
    edtLunarBirthday = new QLineEdit(grpMember);
    edtLunarBirthday->setReadOnly(true);
    edtMobile = new QLineEdit(grpMember);
    edtTel = new QLineEdit(grpMember);
    edtAddress = new QLineEdit(grpMember);
    edtMemberCreateDate = voucher::dateEdit(grpMember, true);
    edtVIPType = new QLineEdit(grpMember);
    edtVIPType->setReadOnly(true);
    // The field is read-only, yet an action placed inside it can still be clicked, so the value is
    // picked instead of typed. The introducer field below works the same way.
    auto *vipPick = edtVIPType->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
    connect(vipPick, &QAction::triggered, this, &TfrmWorkEdit::chooseVIPType);
    edtVIPNO = new QLineEdit(grpMember);
    // The number is kept as text, so leading zeros survive. The pattern also accepts an empty
    // field, which lets a number be removed.
    edtVIPNO->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edtVIPNO));
    // The card reader's two buttons beside the number.
    auto *cardRow = new QWidget(grpMember);
    auto *cardLay = new QHBoxLayout(cardRow);
    cardLay->setContentsMargins(0, 0, 0, 0);
    cardLay->setSpacing(2);
    // Small buttons: the number keeps the room of the panel's other fields.
    btnReadCard = new QToolButton(cardRow);
    btnReadCard->setText(Str(QStringLiteral("Cards/ReadCard")));
    btnWriteCard = new QToolButton(cardRow);
    btnWriteCard->setText(Str(QStringLiteral("Cards/WriteCard")));
    btnReadCard->setToolTip(s("ReadCardHint"));
    btnWriteCard->setToolTip(s("WriteCardHint"));
    cardLay->addWidget(edtVIPNO, 1);
    cardLay->addWidget(btnReadCard);
    cardLay->addWidget(btnWriteCard);
    // Where cards are not used just the two buttons go; the number field stays and can be filled
    // by hand.
    const bool cards = cardButtonsShown(m_ctx);
    btnReadCard->setVisible(cards);
    btnWriteCard->setVisible(cards);
    connect(btnReadCard, &QToolButton::clicked, this, &TfrmWorkEdit::readCardExecute);
    connect(btnWriteCard, &QToolButton::clicked, this, &TfrmWorkEdit::writeCardExecute);
    edtIntro = new QLineEdit(grpMember);
    // Digits and commas without spaces: "12,15" can be typed, while the space in "12, 15" is
    // refused.
    edtIntro->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9,]*")), edtIntro));
    edtIntro->setPlaceholderText(s("IntroHint"));
    edtIntro->setToolTip(s("IntroHint"));
    edtVIPDate = voucher::dateEdit(grpMember, true);
    chkVIPUse = new QCheckBox(grpMember);
    edtAccount = voucher::amountEdit(grpMember, false);
    edtTimes = voucher::digitsEdit(grpMember);
    edtDiscount = voucher::amountEdit(grpMember, false);
    edtCredited = voucher::amountEdit(grpMember, false);
    edtAvailableCredited = voucher::amountEdit(grpMember, false);
    edtIntroducer = new QLineEdit(grpMember);
    edtIntroducer->setReadOnly(true);
    auto *introPick = edtIntroducer->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
    connect(introPick, &QAction::triggered, this, &TfrmWorkEdit::pickIntroducer);

    add("Name", "NameCaption", edtName);
    add("ChildName", "ChildNameCaption", edtChildName);
    add("PetName", "PetNameCaption", edtPetName);
    add("Sex", "SexCaption", cmbSex);
    add("Birthday", "BirthdayCaption", edtBirthday);
    add("Horoscope", "HoroscopeCaption", cmbHoroscope);
    add("LunarBirthday", "LunarBirthdayCaption", edtLunarBirthday);
    add("Mobile", "MobileCaption", edtMobile);
    add("Tel", "TelCaption", edtTel);
    add("Address", "AddressCaption", edtAddress);
    add("CreateDate", "MemberCreateDateCaption", edtMemberCreateDate);
    add("VIPType", "VIPTypeCaption", edtVIPType);
    // The whole row is handed over, so when the catalogue has no caption for the number the two
    // card buttons disappear with it.
    add("VIPNO", "VIPNOCaption", cardRow);
    add("Intro", "IntroCaption", edtIntro);
    add("VIPDate", "VIPDateCaption", edtVIPDate);
    add("VIPUse", "VIPUseCaption", chkVIPUse);
    add("Account", "AccountCaption", edtAccount);
    add("Times", "TimesCaption", edtTimes);
    add("Discount", "DiscountCaption", edtDiscount);
    add("Credited", "CreditedCaption", edtCredited);
    add("AvailableCredited", "AvailableCreditedCaption", edtAvailableCredited);
    add("Introducer", "IntroducerCaption", edtIntroducer);
    // The consumption password, when the studio uses one.
    actPassword = new QAction(Str(QStringLiteral("Members/PasswordAction")), this);
    connect(actPassword, &QAction::triggered, this, &TfrmWorkEdit::passwordExecute);
    auto *passwordRow = new QWidget(grpMember);
    auto *pwl = new QHBoxLayout(passwordRow);
    pwl->setContentsMargins(0, 0, 0, 0);
    lblPassword = new QLabel(passwordRow);
    btnPassword = new QToolButton(passwordRow);
    connect(btnPassword, &QToolButton::clicked, actPassword, &QAction::trigger);
    pwl->addWidget(lblPassword, 1);
    pwl->addWidget(btnPassword);
    auto *passwordLabel = new QLabel(actPassword->text(), grpMember);
    grpMember->addField(passwordLabel, passwordRow);
    // The comparison is exact: "true", "1" or a missing option all count as off. The caption label
    // is not inside the row, so it has to be hidden separately.
    const bool password = m_ctx.option(QStringLiteral("UseSalePassword")) == QLatin1String("True");
    actPassword->setVisible(password);
    passwordRow->setVisible(password);
    passwordLabel->setVisible(password);
    // Comes after the calls to add and can only hide, so a field that the catalogue already hid
    // stays hidden.
    if (!m_settings.creditShown) {
        for (QWidget *w : {static_cast<QWidget *>(edtCredited), static_cast<QWidget *>(edtAvailableCredited)})
            w->hide();
    }

    // The portrait with its commands.
    lblPhoto = new QLabel(grpMember);
    // A fixed size keeps a large picture from stretching the panel.
    lblPhoto->setFixedSize(120, 150);
    lblPhoto->setFrameShape(QFrame::StyledPanel);
    lblPhoto->setAlignment(Qt::AlignCenter);
    actOpen = new QAction(s("PhotoOpen"), this);
    actClear = new QAction(s("PhotoClear"), this);
    connect(actOpen, &QAction::triggered, this, &TfrmWorkEdit::loadMemberPhoto);
    connect(actClear, &QAction::triggered, this, &TfrmWorkEdit::clearMemberPhoto);
    actCapture = new QAction(s("PhotoCapture"), this);
    connect(actCapture, &QAction::triggered, this, &TfrmWorkEdit::captureMemberPhoto);
    auto *photoBox = new QWidget(grpMember);
    auto *pl = new QHBoxLayout(photoBox);
    pl->setContentsMargins(0, 0, 0, 0);
    pl->addWidget(lblPhoto);
    auto *pb = new QVBoxLayout;
    for (QAction *a : {actOpen, actCapture, actClear}) {
        auto *b = new QToolButton(photoBox);
        // With a default action the button follows the action's text and enabled state, so
        // switching the action is enough here.
        b->setDefaultAction(a);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        pb->addWidget(b);
    }
    pb->addStretch(1);
    pl->addLayout(pb);
    pl->addStretch(1);
    // Placed without add, so the portrait stays visible even when the catalogue has no caption for
    // it; the fallback text is shown then.
    grpMember->addField(new QLabel(fieldCaption("U_Member", "Photo", "PhotoCaption"), grpMember), photoBox, true);

    // dateChanged is also emitted when code sets the date, so birthdayChanged can run without
    // anyone having touched the field.
    connect(edtBirthday, &QDateEdit::dateChanged, this, &TfrmWorkEdit::birthdayChanged);
    // Runs on Enter or on leaving the field, not when code sets the text. A number put in by the
    // card reader therefore needs its check called separately.
    connect(edtVIPNO, &QLineEdit::editingFinished, this, &TfrmWorkEdit::vipNumberLeft);
    il->addWidget(grpMember);
    il->addStretch(1);
    scroll->setWidget(inner);
    scroll->setMinimumWidth(300);
    return scroll;
}

QWidget *TfrmWorkEdit::buildOrderPanel(QWidget *host)
{
    const QString saleName = m_ctx.catalogue ? m_ctx.catalogue->TableDisplayName(QStringLiteral("U_Sale")) : QString();
    grpOrder = new CollapsibleGroup(saleName.isEmpty() ? s("SaleTable") : saleName, host);
    // The same rule as in the member panel, with the captions of the sale table.
    auto add = [this](const char *field, const char *fallback, QWidget *w, bool wide = false) {
        auto *label = new QLabel(fieldCaption("U_Sale", field, fallback), grpOrder);
        grpOrder->addField(label, w, wide);
        if (m_ctx.catalogue && m_ctx.catalogue->FieldDisplayName(QStringLiteral("U_Sale"), QLatin1String(field)).isEmpty()) {
            w->hide();
            label->hide();
        }
    };
    edtCode = new QLineEdit(grpOrder);
    edtPackage = new QComboBox(grpOrder);
    cmbSales = new QComboBox(grpOrder);
    // Names are added in the order of m_personnel and without ids, so an index in the box is an
    // index into that list. Sorting the box would break this.
    for (const ChoiceItem &p : m_personnel)
        cmbSales->addItem(p.name);
    edtCreateDate = voucher::dateEdit(grpOrder, true);
    edtStandardMoney = readOnlyEdit(grpOrder);
    edtAccountPayable = voucher::amountEdit(grpOrder, false);
    edtAccountPaid = readOnlyEdit(grpOrder);
    edtNonPayment = readOnlyEdit(grpOrder);
    edtCashin = voucher::amountEdit(grpOrder, true);
    edtSaleAccount = voucher::amountEdit(grpOrder, true);
    edtSaleCredited = voucher::amountEdit(grpOrder, true);
    edtPoint = new QLineEdit(grpOrder);
    // Points may be negative, so "-20" passes as well as "20". An empty field and a lone minus
    // pass too, so code reading the field must cope with text that is not a number.
    edtPoint->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]*")), edtPoint));
    edtPoint->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    chkGot = new QCheckBox(grpOrder);
    mmRemark = new QPlainTextEdit(grpOrder);
    mmRemark->setFixedHeight(44);

    add("Code", "CodeCaption", edtCode);
    add("Package", "PackageCaption", edtPackage);
    add("Sales", "SalesCaption", cmbSales);
    add("CreateDate", "SaleDateCaption", edtCreateDate);
    add("StandardMoney", "StandardMoneyCaption", edtStandardMoney);
    add("AccountPayable", "AccountPayableCaption", edtAccountPayable);
    add("AccountPaid", "AccountPaidCaption", edtAccountPaid);
    add("NonPayment", "NonPaymentCaption", edtNonPayment);
    add("CashIn", "CashinCaption", edtCashin);
    add("Account", "SaleAccountCaption", edtSaleAccount);
    add("Credited", "SaleCreditedCaption", edtSaleCredited);
    add("Point", "PointCaption", edtPoint);
    add("Got", "GotCaption", chkGot);
    add("Remark", "RemarkCaption", mmRemark, true);
    if (!m_settings.accountShown)
        edtSaleAccount->hide();
    if (!m_settings.creditShown)
        edtSaleCredited->hide();

    // Package pick list: a choice (even of the same entry) is "activated"; closing it is not.
    connect(edtPackage, qOverload<int>(&QComboBox::activated), this, [this](int i) { packageChosen(i, true); });
    // Calculated when a field is left, not at each key, so half-typed amounts do not move the
    // totals.
    for (QLineEdit *e : {edtCashin, edtSaleAccount, edtSaleCredited})
        connect(e, &QLineEdit::editingFinished, this, &TfrmWorkEdit::recalcPayments);
    // textEdited is emitted for typing but not for setText, so points that the editor calculates
    // and shows itself do not count as typed.
    connect(edtPoint, &QLineEdit::textEdited, this, [this] { m_pointsTyped = true; });
    connect(edtAccountPayable, &QLineEdit::editingFinished, this, [this] {
        // m_showing is set while the model is being written into the fields; collecting them then
        // would read a half-filled form back into the order.
        if (!m_showing) {
            // The calculation works on m_order, not on the widgets, so the typed amount has to be
            // collected first, and showTotals then brings the result back to the fields.
            // RecalcPayments is the free function, not this class's recalcPayments.
            collectFields();
            RecalcPayments(m_order, m_settings.points);
            showTotals();
        }
    });
    return grpOrder;
}

QWidget *TfrmWorkEdit::buildTabs(QWidget *host)
{
    pgWork = new QTabWidget(host);
    // Stores the new grid in the member whose address is passed and returns the page around it.
    // The page's QVBoxLayout is relied on by commandBar further down.
    auto page = [this](QTableView **view, QAbstractItemModel *model) {
        auto *w = new QWidget(pgWork);
        auto *l = new QVBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        *view = gridView(w, model);
        l->addWidget(*view);
        return w;
    };
    shtSaleD = page(&tvSaleD, m_shoots);
    shtProduct = page(&tvProduct, m_lines);
    shtTakePic = page(&tvPic, m_raw);
    shtSelectPic = page(&tvSelect, m_selection);
    // The tabs have to be added in the order of WorkTab's values, because int(WorkTab) serves as
    // the tab index for visibility, for the first tab shown and for the caption of the item tab.
    pgWork->addTab(shtSaleD, s("ShootsTab"));
    pgWork->addTab(shtProduct, s("ItemsTab"));
    pgWork->addTab(shtTakePic, s("RawPhotosTab"));
    pgWork->addTab(shtSelectPic, s("SelectionTab"));
    // A hidden tab keeps its page and its index, so the numbers of the others do not shift from
    // stage to stage.
    for (WorkTab t : {WorkTab::Shoots, WorkTab::Items, WorkTab::RawPhotos, WorkTab::Selection})
        pgWork->setTabVisible(int(t), m_rules.tabShown(t));

    // The view does not take ownership of a delegate; being its child is what gets the delegate
    // deleted with it.
    tvSaleD->setItemDelegate(new ShootDelegate(*m_shoots, tvSaleD));
    tvSaleD->installEventFilter(new ClearCellFilter(tvSaleD));
    tvSaleD->setColumnWidth(OrderShootModel::Caption, 90);
    // Relies on the date columns lying side by side in the model's column list. A column inserted
    // between ReserveDate and GetDate gets this width too.
    for (int c = OrderShootModel::ReserveDate; c <= OrderShootModel::GetDate; ++c)
        tvSaleD->setColumnWidth(c, 124);
    tvProduct->setColumnWidth(OrderLineModel::Name, 150);
    for (QTableView *v : {tvPic, tvSelect}) {
        // The thumbnails are made for a box 72 high, so a row of 76 leaves 4 pixels of space; the
        // grids' usual 24 would cut them off.
        v->verticalHeader()->setDefaultSectionSize(76);
        v->setIconSize(m_thumbs->box());
    }
    tvPic->setColumnWidth(OrderPhotoModel::RawSelected, 56);
    tvPic->setColumnWidth(OrderPhotoModel::RawName, 320);
    tvPic->setColumnWidth(OrderPhotoModel::RawRemark, 200);
    tvSelect->setColumnWidth(OrderPhotoModel::SelName, 320);
    tvSelect->setColumnWidth(OrderPhotoModel::SelRemark, 200);
    // The flag tells the common handler which grid, and so which model, the index belongs to.
    connect(tvPic, &QTableView::doubleClicked, this, [this](const QModelIndex &i) { photoDoubleClicked(i, false); });
    connect(tvSelect, &QTableView::doubleClicked, this, [this](const QModelIndex &i) { photoDoubleClicked(i, true); });

    // The context menu shared by the items and the two photo grids.
    actSelect = new QAction(s("Select"), this);
    actDel = new QAction(s("Delete"), this);
    actSelected = new QAction(s("MarkSelected"), this);
    connect(actSelect, &QAction::triggered, this, &TfrmWorkEdit::selectForTab);
    connect(actDel, &QAction::triggered, this, &TfrmWorkEdit::deleteForTab);
    connect(actSelected, &QAction::triggered, this, &TfrmWorkEdit::markSelected);
    for (QTableView *v : {tvProduct, tvPic, tvSelect}) {
        v->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(v, &QWidget::customContextMenuRequested, this, [this, v](const QPoint &pos) {
            // The menu lives just for this call, as exec waits for the choice. The actions belong
            // to the editor and outlast it.
            QMenu menu(v);
            menu.addAction(actSelect);
            menu.addAction(actDel);
            if (v == tvPic)
                menu.addAction(actSelected);
            // The position is given in the viewport's coordinates. Mapping it through the view
            // itself would place the menu too high by the height of the column header.
            menu.exec(v->viewport()->mapToGlobal(pos));
        });
    }
    tvPic->setSelectionMode(QAbstractItemView::ExtendedSelection);

    // The same commands as buttons above each grid, so that nobody has to know
    // about the context menu; the photo tabs say how many there are.
    auto commandBar = [this](QWidget *sheet, const QList<QAction *> &actions, QLabel **count) {
        auto *bar = new QHBoxLayout;
        bar->setContentsMargins(2, 2, 2, 0);
        bar->setSpacing(4);
        for (QAction *a : actions) {
            auto *b = new QToolButton(sheet);
            b->setDefaultAction(a);
            b->setToolButtonStyle(Qt::ToolButtonTextOnly);
            bar->addWidget(b);
        }
        bar->addStretch(1);
        // A null pointer means that the sheet has no counter. Otherwise the new label is stored in
        // the member passed in, which showPhotoCounts later fills.
        if (count) {
            *count = new QLabel(sheet);
            bar->addWidget(*count);
        }
        // Index 0 puts the bar above the grid, which is already in the layout.
        static_cast<QVBoxLayout *>(sheet->layout())->insertLayout(0, bar);
    };
    commandBar(shtProduct, {actSelect, actDel}, nullptr);
    commandBar(shtTakePic, {actSelect, actDel, actSelected}, &lblRawCount);
    commandBar(shtSelectPic, {actSelect, actDel}, &lblSelectionCount);
    actSelect->setToolTip(s("SelectHint"));
    actSelected->setToolTip(s("MarkSelectedHint"));
    // Connected after both labels exist, since showPhotoCounts writes to them without a test.
    for (OrderPhotoModel *m : {m_raw, m_selection})
        connect(m, &OrderPhotoModel::photosChanged, this, &TfrmWorkEdit::showPhotoCounts);
    return pgWork;
}

// Counts in the order itself and not in the two models, so it does not matter whether the other
// model has reloaded yet. Both tabs get the same text: with 40 photos of which 12 are selected, 40
// goes into the first place of the text and 12 into the second.
void TfrmWorkEdit::showPhotoCounts()
{
    qsizetype chosen = 0;
    for (const OrderPhoto &p : m_order.photos)
        chosen += p.selected ? 1 : 0;
    const QString text = s("PhotoCount").arg(m_order.photos.size()).arg(chosen);
    lblRawCount->setText(text);
    lblSelectionCount->setText(text);
}

void TfrmWorkEdit::applyCaptions()
{
    // Returns one caption per field, in column order. An empty field name means a column without a
    // catalogue entry, which takes the fallback word at the same position. value(i) gives an empty
    // caption when the fallback list is too short, where plain indexing would be out of range.
    auto captions = [this](const char *table, const QStringList &fields, const QStringList &fallback) {
        QStringList out;
        for (int i = 0; i < fields.size(); ++i) {
            const QString c = fields[i].isEmpty() || !m_ctx.catalogue
                ? QString()
                : m_ctx.catalogue->FieldDisplayName(QLatin1String(table), fields[i]);
            out << (c.isEmpty() ? fallback.value(i) : c);
        }
        return out;
    };
    QStringList shootFields;
    // The names are collected by column number, so the captions line up with the columns, and the
    // words of ShootColumns have to stand in that same order.
    for (int c = 0; c < OrderShootModel::ColumnCount; ++c)
        shootFields << OrderShootModel::fieldOf(c);
    QStringList shootFallback = s("ShootColumns").split(QLatin1Char(','));
    m_shoots->setCaptions(captions("U_SaleD", shootFields, shootFallback));
    QStringList lineFields;
    for (int c = 0; c < OrderLineModel::ColumnCount; ++c)
        lineFields << OrderLineModel::fieldOf(c);
    m_lines->setCaptions(captions("U_SaleP", lineFields, s("LineColumns").split(QLatin1Char(','))));
    // The fourth column has no field name, so its caption is the fourth word of PhotoColumns with
    // or without a catalogue.
    const QStringList photo = captions("U_Photo", {QStringLiteral("Selected"), QStringLiteral("Name"), QStringLiteral("Remark"), QString()},
                                       s("PhotoColumns").split(QLatin1Char(',')));
    m_raw->setCaptions(photo);
    // The selection grid has no Selected column, so the first of the four captions is dropped and
    // Name becomes its first.
    m_selection->setCaptions(photo.mid(1));
    // The item tab takes the catalogue's name of the item table.
    pgWork->setTabText(int(WorkTab::Items), m_settings.captions.items);
}

} // namespace tyke
