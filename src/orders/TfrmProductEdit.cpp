/*
 * Edits one product, either a plain one or a package made of other products. open hands a record
 * set to the base editor, RecordStarted copies the record into the widgets, and ValidateAndSave
 * checks the widgets, copies them back through storeFields and calls SaveRecord. BeforePost adds
 * the SQL for cleared stock and package lines to that save, and AfterPost can still refuse it over
 * the code. The package check box decides which group is visible and where prices come from: the
 * sum of the lines for a package, the print cost factors otherwise.
 */
#include "orders/TfrmProductEdit.h"

#include "catalogue/TCatalogue.h"
#include "engine/Database.h"
#include "engine/SqlText.h"
#include "foundation/MessageBoxes.h"
#include "framework/CaptionText.h"
#include "framework/CollapsibleGroup.h"
#include "framework/DataListEditing.h"
#include "framework/EditorRegistry.h"
#include "framework/FrameworkContext.h"
#include "members/LedgerSql.h"
#include "members/LedgerText.h"
#include "foundation/PinyinInitials.h"
#include "orders/PackageLineGrid.h"
#include "orders/PackageLineStore.h"
#include "orders/PrintInPrice.h"
#include "orders/ProductRules.h"
#include "orders/TfrmProductTypePopup.h"
#include "orders/TfrmSelectProduct.h"
#include "resources/StringTable.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace tyke {

namespace {
QString s(const char *key) { return Str(QStringLiteral("Products/") + QLatin1String(key)); }
const QString kTable = QStringLiteral("U_Product");

// Builds a right-aligned number field. The whole form takes up to six digits and no sign; the
// other takes an optional minus, up to eleven digits and up to four decimals, so 12.3456 can be
// typed and 12.34567 cannot. Empty text and a lone minus also pass the pattern, so readers must
// cope with both.
QLineEdit *numberEdit(QWidget *parent, bool whole)
{
    auto *e = new QLineEdit(parent);
    const QString re = whole ? QStringLiteral("[0-9]{0,6}") : QStringLiteral("-?[0-9]{0,11}(\\.[0-9]{0,4})?");
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(re), e));
    e->setAlignment(Qt::AlignRight);
    return e;
}

// Money as stored: two places at least, all four when they are used, so a shown
// amount reads back exactly.
QString moneyText(const Money &m) { return linePriceText(m); }
QString moneyText(const QVariant &v) { return moneyText(Money::fromVariant(v)); }

// Text that does not parse as money counts as zero, so callers never see a parse failure.
Money moneyOf(const QLineEdit *e)
{
    Money m;
    return Money::parse(e->text(), &m) ? m : Money();
}

double numberOf(const QLineEdit *e) { return e->text().trimmed().toDouble(); }

// A null value is shown as zero: with two places both null and 0 give 0.00, and 3 gives 3.00.
QString numberText(const QVariant &v, int places)
{
    return QString::number(v.isNull() ? 0.0 : v.toDouble(), 'f', places);
}

// The box accepts free text, but typing a new value does not add it to the entries; those are
// maintained through the data list button beside the box.
QComboBox *dataListBox(QWidget *parent)
{
    auto *c = new QComboBox(parent);
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}
} // namespace

TfrmProductEdit::TfrmProductEdit(FrameworkContext &context, QWidget *parent) : TfrmEdit(context, parent)
{
    buildForm();
}

TfrmProductEdit::~TfrmProductEdit() = default;

// Ties the product table to a factory for this editor. TfrmPackageList calls it before its base
// class is constructed with the same table name.
void TfrmProductEdit::Register()
{
    EditorRegistry::add(kTable, [](FrameworkContext &context, QWidget *parent) -> TfrmEdit * {
        return new TfrmProductEdit(context, parent);
    });
}

// Gives 0 while no session exists. On a new product the session already supplies the ID, which
// ValidateAndSave writes into the record and BeforePost uses for the package lines.
qint64 TfrmProductEdit::recordId() const { return session() ? session()->RecordID.toLongLong() : 0; }

void TfrmProductEdit::inform(const QString &text) { ShowInformation(this, text); }

// Falls back to the raw field name when there is no catalogue or it has no display name, so a
// label is not left blank.
QString TfrmProductEdit::caption(const QString &field) const
{
    const QString c = m_ctx.catalogue ? m_ctx.catalogue->FieldDisplayName(kTable, field) : QString();
    return c.isEmpty() ? field : c;
}

// Also remembers the label by field name, because showKind later has to hide the Growing label
// together with its editor.
QLabel *TfrmProductEdit::label(const QString &field, QWidget *buddy, QWidget *parent)
{
    auto *l = new QLabel(caption(field) + QStringLiteral(":"), parent);
    l->setBuddy(buddy);
    m_labelOf.insert(field, l);
    return l;
}

// Creates the widgets first, then binds them to fields, then connects the signals. The handlers
// read several widgets at once, so a new connection belongs after the creation of everything its
// handler touches.
void TfrmProductEdit::buildForm()
{
    // Basic data in two columns: a front desk screen shows it without scrolling.
    QWidget *in = basicGroup->content();
    auto *grid = new QWidget(in);
    auto *g = new QGridLayout(grid);
    g->setContentsMargins(0, 0, 0, 0);
    g->setHorizontalSpacing(10);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    basicGroup->form()->addRow(grid);

    edtName = new QLineEdit(grid);
    edtCode = new QLineEdit(grid);
    edtType = new QLineEdit(grid);
    edtType->setReadOnly(true);
    btnType = new QToolButton(grid);
    btnType->setText(QStringLiteral("▼"));
    btnType->setToolTip(s("TypeButtonHint"));
    edtSpec = dataListBox(grid);
    edtUnit = dataListBox(grid);
    btnSpecList = new QPushButton(QStringLiteral("…"), grid);
    btnUnitList = new QPushButton(QStringLiteral("…"), grid);
    for (QPushButton *b : {btnSpecList, btnUnitList}) {
        b->setFixedWidth(28);
        b->setToolTip(s("DataListHint"));
    }
    edtBarCode = new QLineEdit(grid);
    edtColor = new QLineEdit(grid);
    edtItemSize = new QLineEdit(grid);
    edtPrice = numberEdit(grid, false);
    edtInPrice = numberEdit(grid, false);
    edtPriceFixing = numberEdit(grid, false);
    edtDrawOut = numberEdit(grid, false);
    edtNumber = numberEdit(grid, false);
    edtPoint = numberEdit(grid, false);
    chkStocks = new QCheckBox(CleanCaption(caption(QStringLiteral("Stocks"))), grid);
    chkExchange = new QCheckBox(CleanCaption(caption(QStringLiteral("Exchange"))), grid);
    chkCanAgio = new QCheckBox(CleanCaption(caption(QStringLiteral("CanAgio"))), grid);
    chkPackage = new QCheckBox(CleanCaption(caption(QStringLiteral("Package"))), grid);
    edtGrowing = new QSpinBox(grid);
    edtGrowing->setRange(kMinGrowing, 99);
    // Tab and click give the spin box focus; the mouse wheel does not.
    edtGrowing->setFocusPolicy(Qt::StrongFocus);
    mmRemark = new QPlainTextEdit(grid);
    mmRemark->setFixedHeight(54);

    // Puts an editor and its button into one widget, so that the pair fills a single grid cell.
    // The editor takes the spare width.
    auto withButton = [grid](QWidget *edit, QWidget *button) {
        auto *w = new QWidget(grid);
        auto *l = new QHBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(2);
        l->addWidget(edit, 1);
        l->addWidget(button);
        return w;
    };
    // Each logical column spans two grid columns, label then editor: col 1 puts the label in grid
    // column 2 and the editor in 3. With a wrapper as the shown widget, the label's buddy is still
    // the editor itself, so its shortcut does not land on the wrapper.
    auto row = [&](int r, int col, const QString &field, QWidget *editor, QWidget *shown = nullptr) {
        g->addWidget(label(field, editor, grid), r, col * 2);
        g->addWidget(shown ? shown : editor, r, col * 2 + 1);
    };
    row(0, 0, QStringLiteral("Name"), edtName);
    row(0, 1, QStringLiteral("Code"), edtCode);
    row(1, 0, QStringLiteral("Type"), edtType, withButton(edtType, btnType));
    row(1, 1, QStringLiteral("BarCode"), edtBarCode);
    row(2, 0, QStringLiteral("Spec"), edtSpec, withButton(edtSpec, btnSpecList));
    row(2, 1, QStringLiteral("Unit"), edtUnit, withButton(edtUnit, btnUnitList));
    row(3, 0, QStringLiteral("Color"), edtColor);
    row(3, 1, QStringLiteral("ItemSize"), edtItemSize);
    row(4, 0, QStringLiteral("Price"), edtPrice);
    row(4, 1, QStringLiteral("InPrice"), edtInPrice);
    row(5, 0, QStringLiteral("PriceFixing"), edtPriceFixing);
    row(5, 1, QStringLiteral("DrawOut"), edtDrawOut);
    row(6, 0, QStringLiteral("Number"), edtNumber);
    row(6, 1, QStringLiteral("Point"), edtPoint);
    auto *checks = new QWidget(grid);
    auto *cl = new QHBoxLayout(checks);
    cl->setContentsMargins(0, 0, 0, 0);
    for (QCheckBox *c : {chkStocks, chkExchange, chkCanAgio, chkPackage})
        cl->addWidget(c);
    cl->addStretch(1);
    g->addWidget(checks, 7, 1, 1, 1);
    row(7, 1, QStringLiteral("Growing"), edtGrowing);
    row(8, 0, QStringLiteral("Remark"), mmRemark);
    // The row helper placed the remark in one cell. It is taken out and added again over three
    // columns, which keeps the label and its registration from the helper.
    g->removeWidget(mmRemark);
    g->addWidget(mmRemark, 8, 1, 1, 3);

    // Purchase price of a print from its size and cost factors.
    grpCost = addGroup(s("GroupCost"));
    auto *cost = new QWidget(grpCost->content());
    auto *cg = new QGridLayout(cost);
    cg->setContentsMargins(0, 0, 0, 0);
    cg->setHorizontalSpacing(10);
    cg->setColumnStretch(1, 1);
    cg->setColumnStretch(3, 1);
    grpCost->form()->addRow(cost);
    edtPages = numberEdit(cost, true);
    edtPublished = numberEdit(cost, false);
    edtProduction = numberEdit(cost, false);
    edtDesign = numberEdit(cost, false);
    cg->addWidget(label(QStringLiteral("Pages"), edtPages, cost), 0, 0);
    cg->addWidget(edtPages, 0, 1);
    cg->addWidget(label(QStringLiteral("Published"), edtPublished, cost), 0, 2);
    cg->addWidget(edtPublished, 0, 3);
    cg->addWidget(label(QStringLiteral("Production"), edtProduction, cost), 1, 0);
    cg->addWidget(edtProduction, 1, 1);
    cg->addWidget(label(QStringLiteral("Design"), edtDesign, cost), 1, 2);
    cg->addWidget(edtDesign, 1, 3);
    lblInPriceHine = new QLabel(s("InPriceHint"), cost);
    lblInPriceHine->setWordWrap(true);
    lblInPriceHine->setStyleSheet(QStringLiteral("color: #555;"));
    cg->addWidget(lblInPriceHine, 2, 0, 1, 4);

    // Package lines, captioned as the table of lines.
    const QString linesCaption = m_ctx.catalogue ? m_ctx.catalogue->TableDisplayName(QStringLiteral("U_ProductD")) : QString();
    grpPackage = addGroup(linesCaption.isEmpty() ? s("GroupLines") : linesCaption);
    auto *lines = new QWidget(grpPackage->content());
    auto *ll = new QVBoxLayout(lines);
    ll->setContentsMargins(0, 0, 0, 0);
    grpPackage->form()->addRow(lines);
    actSelect = new QAction(s("LineSelect"), this);
    actSelect->setToolTip(s("LineSelectHint"));
    actDel = new QAction(s("LineDelete"), this);
    actDel->setToolTip(s("LineDeleteHint"));
    auto *bar = new QToolBar(lines);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addAction(actSelect);
    bar->addAction(actDel);
    tvPackage = new PackageLineGrid(lines);
    tvPackage->setMinimumHeight(160);
    // The captions are positional and must follow the grid's column order: ID, the six line
    // fields, then the purchase price. The six take their names from U_SaleP, the last from the
    // product table.
    QStringList captions{QStringLiteral("ID")};
    for (const char *f : {"Code", "Name", "Spec", "Unit", "Price", "Number"}) {
        const QString c = m_ctx.catalogue ? m_ctx.catalogue->FieldDisplayName(QStringLiteral("U_SaleP"), QLatin1String(f)) : QString();
        captions << (c.isEmpty() ? QLatin1String(f) : CleanCaption(c));
    }
    captions << caption(QStringLiteral("InPrice"));
    tvPackage->setCaptions(captions);
    tvPackage->refuse = [this](const QString &text) { inform(text); };
    ll->addWidget(bar);
    ll->addWidget(tvPackage, 1);

    // The first editor is the name; only what the person changes is written.
    bindEditor(edtName, QStringLiteral("Name"), BoundEditorKind::Text);
    const QList<std::pair<QWidget *, const char *>> bound{
        {edtCode, "Code"},       {edtBarCode, "BarCode"},   {edtColor, "Color"},         {edtItemSize, "ItemSize"},
        {edtSpec, "Spec"},       {edtUnit, "Unit"},         {edtPrice, "Price"},         {edtInPrice, "InPrice"},
        {edtPriceFixing, "PriceFixing"}, {edtDrawOut, "DrawOut"}, {edtNumber, "Number"}, {edtPoint, "Point"},
        {edtPages, "Pages"},     {edtPublished, "Published"}, {edtProduction, "Production"}, {edtDesign, "Design"},
        {mmRemark, "Remark"},
    };
    // AfterPost asks editorChanged about Code, so that field has to stay among the bound ones.
    for (const auto &[w, f] : bound)
        bindEditor(w, QLatin1String(f));

    // Down opens a data list, Right at the end of the text edits it (instead of stepping
    // through the entries, which would change the text unseen).
    for (QComboBox *c : {edtSpec, edtUnit}) {
        c->installEventFilter(this);
        c->lineEdit()->installEventFilter(this);
    }
    connect(btnType, &QToolButton::clicked, this, &TfrmProductEdit::chooseType);
    connect(btnSpecList, &QPushButton::clicked, this, [this] {
        // The list key is the one RecordStarted fills the box with; the two must stay equal, or
        // the button would edit a different list from the one shown.
        RefreshDataList(m_ctx, edtSpec, CleanCaption(caption(QStringLiteral("Spec"))), DataListKind::EntriesOnly,
                        QStringLiteral("U_Product.Spec"));
    });
    connect(btnUnitList, &QPushButton::clicked, this, [this] {
        RefreshDataList(m_ctx, edtUnit, CleanCaption(caption(QStringLiteral("Unit"))), DataListKind::EntriesOnly,
                        QStringLiteral("U_Product.Unit"));
    });
    // Leaving a size or cost factor prices the print again.
    connect(edtSpec->lineEdit(), &QLineEdit::editingFinished, this, &TfrmProductEdit::ComputePrintInPrice);
    // Picking an entry from the drop-down does not count as finished editing in the line edit, so
    // it needs its own connection.
    connect(edtSpec, &QComboBox::activated, this, &TfrmProductEdit::ComputePrintInPrice);
    for (QLineEdit *e : {edtPages, edtPublished, edtProduction, edtDesign})
        connect(e, &QLineEdit::editingFinished, this, &TfrmProductEdit::ComputePrintInPrice);
    connect(chkPackage, &QCheckBox::toggled, this, &TfrmProductEdit::showKind);
    // Unticking stock shows 0.00 and locks the count. The typed number is gone after that; ticking
    // again only unlocks the field.
    connect(chkStocks, &QCheckBox::toggled, this, [this](bool on) {
        if (!on)
            edtNumber->setText(numberText(0, 2));
        edtNumber->setEnabled(on);
    });
    // Points follow the same pattern: they mean something only while the product can be exchanged,
    // and storeFields writes 0 otherwise.
    connect(chkExchange, &QCheckBox::toggled, this, [this](bool on) {
        if (!on)
            edtPoint->setText(numberText(0, 2));
        edtPoint->setEnabled(on);
    });
    connect(actSelect, &QAction::triggered, this, &TfrmProductEdit::selectExecute);
    connect(actDel, &QAction::triggered, this, &TfrmProductEdit::delExecute);
    connect(tvPackage, &PackageLineGrid::linesChanged, this, &TfrmProductEdit::SumPackage);
}

// Watches both the combo boxes and their inner line edits, since a key press can reach either.
// Returning true swallows the key, so the box does not also act on it.
bool TfrmProductEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        for (auto [box, button] : {std::pair<QComboBox *, QPushButton *>{edtSpec, btnSpecList}, {edtUnit, btnUnitList}}) {
            if (watched != box && watched != box->lineEdit())
                continue;
            if (key->key() == Qt::Key_Down && key->modifiers() == Qt::NoModifier) {
                box->showPopup();
                return true;
            }
            // Right acts as the button only with the cursor at the end of the text. In a text of
            // two characters, position 2 opens the list editor while position 1 just moves the
            // cursor. A hidden or disabled button leaves the key to the box.
            if (key->key() == Qt::Key_Right && key->modifiers() == Qt::NoModifier && button->isVisible()
                && button->isEnabled() && box->lineEdit()->cursorPosition() == box->lineEdit()->text().size()) {
                button->click();
                return true;
            }
        }
    }
    return TfrmEdit::eventFilter(watched, event);
}

// Loads exactly one row for an existing product and none for a new one, where id is ignored. The
// record set is moved into the base editor, so set must not be used after that call; data() gives
// access to it later.
bool TfrmProductEdit::open(EditMode mode, qint64 id, const QStringList &context)
{
    auto set = std::make_unique<EditRecordSet>(*m_ctx.db, kTable);
    if (mode != EditMode::Add)
        set->setRows({id}, 0);
    TfrmEdit::open(std::move(set), kTable + QLatin1Char('.') + kTable, mode, context);
    return startEditing();
}

// The package lines and the print cost factors exclude each other, and the shoot count belongs to
// packages. This changes visibility only: hidden fields keep their values, and storeFields still
// writes the cost factors.
void TfrmProductEdit::showKind()
{
    const bool package = chkPackage->isChecked();
    grpPackage->setVisible(package);
    grpCost->setVisible(!package);
    edtGrowing->setVisible(package);
    m_labelOf.value(QStringLiteral("Growing"))->setVisible(package);
}

// Prepares the form for the record just started, and the order matters. Defaults and the preset
// type go into the record before loadFields, which shows them; the code and the package tick are
// set after it, since it would overwrite them; setReadOnly comes near the end because it reads the
// check boxes.
void TfrmProductEdit::RecordStarted()
{
    const bool add = mode() == EditMode::Add;
    const QStringList context = this->context();
    // The lists are filled only while empty, and before loadFields, so that filling cannot disturb
    // the text loaded for the record.
    if (edtSpec->count() == 0)
        FillDataList(m_ctx, edtSpec, QStringLiteral("U_Product.Spec"), DataListKind::EntriesOnly);
    if (edtUnit->count() == 0)
        FillDataList(m_ctx, edtUnit, QStringLiteral("U_Product.Unit"), DataListKind::EntriesOnly);
    if (add) {
        EditRecordSet &r = *data();
        for (const auto &[field, value] : newProductDefaults())
            r.setValue(field, value);
        if (const auto type = contextProductType(context)) {
            r.setValue(QStringLiteral("TypeID"), type->id);
            r.setValue(QStringLiteral("Type"), type->name);
        }
    }
    // Stock moves by difference through the ledger's statement on an existing product.
    data()->setBalance(QStringLiteral("Number"), BalanceWrite::Difference, [](qint64 id, const QVariant &d) {
        // d is the change, not the new count. Suppose the form opened with 10 and 12 was typed: d
        // is 2, and if sales have meanwhile brought the stock to 7, it becomes 9 rather than 12.
        return ledger::stockChangeSql(id, d.toDouble());
    });
    loadFields();
    QList<PackageLine> lines;
    if (!add && !readPackageLines(*m_ctx.db, recordId(), &lines))
        lines.clear();
    tvPackage->setLines(lines);
    {
        // Signals are blocked because showKind is called once below. On a new product the opening
        // context decides the tick. On an existing one, stored lines force it on: a product with
        // two lines opens as a package even if its Package field says 0. Without lines the stored
        // field stands.
        QSignalBlocker block(chkPackage);
        if (add)
            chkPackage->setChecked(contextStartsPackage(context));
        else if (!lines.isEmpty())
            chkPackage->setChecked(true);
    }
    // The new code comes from the session, not from the defaults, so it is put in after loadFields
    // has filled the field from the record.
    if (add)
        edtCode->setText(session()->RecordCode);
    // A package entitles to at least one shoot, whatever was stored.
    showKind();
    setReadOnly(mode() == EditMode::View);
    edtName->setFocus();
}

// Text fields become read-only, so their content can still be selected and copied, while boxes and
// buttons are disabled. The type text is absent here because it is read-only in every mode and
// changes only through its button.
void TfrmProductEdit::setReadOnly(bool readOnly)
{
    for (QLineEdit *e : {edtName, edtCode, edtBarCode, edtColor, edtItemSize, edtInPrice, edtPrice, edtPriceFixing,
                         edtDrawOut, edtPages, edtPublished, edtProduction, edtDesign})
        e->setReadOnly(readOnly);
    edtNumber->setReadOnly(readOnly);
    edtPoint->setReadOnly(readOnly);
    mmRemark->setReadOnly(readOnly);
    for (QWidget *w : std::initializer_list<QWidget *>{edtSpec, edtUnit, btnSpecList, btnUnitList, btnType, edtGrowing,
                                                       chkCanAgio, chkPackage, chkStocks, chkExchange})
        w->setEnabled(!readOnly);
    actSelect->setEnabled(!readOnly);
    actDel->setEnabled(!readOnly);
    tvPackage->setEditable(!readOnly);
    // loadFields blocks the check box signals, so the handlers that lock the count and the points
    // have not run. Their state is brought in line here.
    if (!readOnly) {
        edtNumber->setEnabled(chkStocks->isChecked());
        edtPoint->setEnabled(chkExchange->isChecked());
    }
}

// Copies the record into the widgets without marking anything as a decision of the person: the
// check boxes are set with their signals blocked.
void TfrmProductEdit::loadFields()
{
    const EditRecordSet &r = *data();
    auto t = [&](const char *f) { return r.value(QLatin1String(f)).toString(); };
    // A null flag takes the given default: stock keeping and CanAgio count as on, Exchange and
    // Package as off. Any stored number other than 0 means on.
    auto flag = [&](const char *f, bool dflt) {
        const QVariant v = r.value(QLatin1String(f));
        return v.isNull() ? dflt : v.toLongLong() != 0;
    };
    edtName->setText(t("Name"));
    edtCode->setText(t("Code"));
    // A null type reads as 0, and storeFields turns 0 back into null.
    m_typeId = r.value(QStringLiteral("TypeID")).toLongLong();
    edtType->setText(t("Type"));
    edtSpec->setCurrentText(t("Spec"));
    edtUnit->setCurrentText(t("Unit"));
    edtBarCode->setText(t("BarCode"));
    edtColor->setText(t("Color"));
    edtItemSize->setText(t("ItemSize"));
    edtPrice->setText(moneyText(r.value(QStringLiteral("Price"))));
    edtInPrice->setText(moneyText(r.value(QStringLiteral("InPrice"))));
    edtPriceFixing->setText(moneyText(r.value(QStringLiteral("PriceFixing"))));
    edtDrawOut->setText(moneyText(r.value(QStringLiteral("DrawOut"))));
    edtPages->setText(QString::number(r.value(QStringLiteral("Pages")).toLongLong()));
    edtPublished->setText(moneyText(r.value(QStringLiteral("Published"))));
    edtProduction->setText(moneyText(r.value(QStringLiteral("Production"))));
    edtDesign->setText(moneyText(r.value(QStringLiteral("Design"))));
    mmRemark->setPlainText(t("Remark"));
    const QVariant growing = r.value(QStringLiteral("Growing"));
    // Raises a null or too small stored count to the minimum, so the form shows a value that may
    // be saved.
    edtGrowing->setValue(std::max<int>(kMinGrowing, int(growing.toLongLong())));
    // Blocked signals leave the locking of fields to setReadOnly and the visible groups to
    // showKind; RecordStarted calls both afterwards.
    QSignalBlocker b1(chkStocks), b2(chkExchange), b3(chkCanAgio), b4(chkPackage);
    chkStocks->setChecked(flag("Stocks", true));
    chkExchange->setChecked(flag("Exchange", false));
    chkCanAgio->setChecked(flag("CanAgio", true));
    chkPackage->setChecked(flag("Package", false));
    // Keeps the state at loading, so BeforePost can tell a product that stops keeping stock from
    // one that never did.
    m_stocksLoaded = chkStocks->isChecked();
    edtNumber->setText(numberText(r.value(QStringLiteral("Number")), 2));
    edtPoint->setText(numberText(r.value(QStringLiteral("Point")), 2));
}

// Copies the widgets into the record; it checks nothing, so ValidateAndSave must have passed its
// checks first. Empty texts are stored as null, and money that does not parse as zero.
void TfrmProductEdit::storeFields()
{
    EditRecordSet &r = *data();
    const bool add = mode() == EditMode::Add;
    auto text = [&](const char *f, const QString &v) { r.setValue(QLatin1String(f), v.isEmpty() ? QVariant() : QVariant(v)); };
    auto money = [&](const char *f, const QLineEdit *e) { r.setValue(QLatin1String(f), moneyOf(e).toDouble()); };
    text("Name", edtName->text().trimmed());
    text("Code", edtCode->text().trimmed());
    text("Type", edtType->text().trimmed());
    r.setValue(QStringLiteral("TypeID"), m_typeId ? QVariant(m_typeId) : QVariant());
    text("Spec", edtSpec->currentText().trimmed());
    text("Unit", edtUnit->currentText().trimmed());
    text("BarCode", edtBarCode->text().trimmed());
    text("Color", edtColor->text().trimmed());
    text("ItemSize", edtItemSize->text().trimmed());
    money("Price", edtPrice);
    money("InPrice", edtInPrice);
    money("PriceFixing", edtPriceFixing);
    money("DrawOut", edtDrawOut);
    r.setValue(QStringLiteral("Pages"), edtPages->text().trimmed().toLongLong());
    money("Published", edtPublished);
    money("Production", edtProduction);
    money("Design", edtDesign);
    text("Remark", mmRemark->toPlainText());
    r.setValue(QStringLiteral("Stocks"), chkStocks->isChecked());
    r.setValue(QStringLiteral("Exchange"), chkExchange->isChecked());
    r.setValue(QStringLiteral("CanAgio"), chkCanAgio->isChecked());
    r.setValue(QStringLiteral("Package"), chkPackage->isChecked());
    // Points are written as 0 for a product that cannot be exchanged, whatever the field last
    // held.
    r.setValue(QStringLiteral("Point"), chkExchange->isChecked() ? numberOf(edtPoint) : 0.0);
    // Only a package has shoots; it has at least one.
    if (chkPackage->isChecked())
        r.setValue(QStringLiteral("Growing"), std::max(kMinGrowing, edtGrowing->value()));
    // Stock is a balance: a new product opens with what was typed; an existing one
    // moves by the difference, so stock taken meanwhile is kept. One that stops
    // keeping stock has its count cleared (BeforePost).
    if (add)
        r.setValue(QStringLiteral("Number"), chkStocks->isChecked() ? numberOf(edtNumber) : 0.0);
    else if (chkStocks->isChecked())
        r.setValue(QStringLiteral("Number"), numberOf(edtNumber));
    // Derived from the name at every save, so it follows a renamed product.
    r.setValue(QStringLiteral("PYCode"), PinyinInitials(edtName->text().trimmed()));
}

// Lets the person pick a type below the field, starting at the current one. The ID and the text
// are changed together, and only for a chosen type with an ID above 0; cancelling or any other
// choice leaves both as they were.
void TfrmProductEdit::chooseType()
{
    TfrmProductTypePopup popup(*m_ctx.db, false, this);
    popup.focusType(m_typeId);
    // typePopupRun, when set, takes the place of showing the popup.
    const bool ok = typePopupRun ? typePopupRun(popup) : popup.runUnder(edtType);
    if (!ok)
        return;
    if (const auto t = popup.chosen(); t && t->id > 0) {
        m_typeId = t->id;
        edtType->setText(t->name);
    }
}

// Replaces the purchase price when the cost factors yield one; otherwise the typed price stays.
// Packages are left out because SumPackage supplies theirs, and a viewed record must not change on
// screen.
void TfrmProductEdit::ComputePrintInPrice()
{
    if (chkPackage->isChecked() || mode() == EditMode::View)
        return;
    PrintCostFactors f;
    f.spec = edtSpec->currentText();
    f.pages = edtPages->text().trimmed().toDouble();
    f.published = moneyOf(edtPublished);
    f.production = moneyOf(edtProduction);
    f.design = moneyOf(edtDesign);
    // The namespace is spelled out because this method hides the free function of the same name;
    // without it the call would not reach the calculation.
    if (const auto in = tyke::ComputePrintInPrice(f))
        edtInPrice->setText(moneyText(*in));
}

// Runs on each change of the lines. While a line is faulty, such as one still being typed, both
// prices stay as they are instead of jumping to a partial sum.
void TfrmProductEdit::SumPackage()
{
    const QList<PackageLine> lines = tvPackage->lines();
    if (firstLineFault(lines))
        return;
    const PackageSums sums = tyke::SumPackage(lines);
    edtPrice->setText(moneyText(sums.price));
    // A line whose purchase price is not known leaves the product's as it is.
    if (sums.inPrice)
        edtInPrice->setText(moneyText(*sums.inPrice));
}

// Adds one chosen product as a package line with quantity 1. Its code, name, price and purchase
// price are taken from the selection at this moment; nothing here reads them again later.
void TfrmProductEdit::selectExecute()
{
    TfrmSelectProduct dlg(m_ctx, this);
    // All columns are requested because the fields read below, purchase price included, come
    // straight from the selected row.
    dlg.setColumns(QStringLiteral("*"));
    // Packages, and the product itself, cannot be lines of a package.
    dlg.setExtraCondition(QStringLiteral(" AND Package = 0 AND ID <> ") + QString::number(recordId()));
    dlg.setMultiSelect(false);
    const bool ok = selectRun ? selectRun(dlg) : dlg.exec() == QDialog::Accepted;
    // An accepted dialog without a selection adds nothing either.
    if (!ok || !dlg.hasSelection())
        return;
    PackageLine l;
    l.id = dlg.selectedId();
    l.productId = l.id;
    l.code = dlg.value(QStringLiteral("Code")).toString();
    l.name = dlg.value(QStringLiteral("Name")).toString();
    l.spec = dlg.value(QStringLiteral("Spec")).toString();
    l.unit = dlg.value(QStringLiteral("Unit")).toString();
    l.price = linePriceText(Money::fromVariant(dlg.value(QStringLiteral("Price"))));
    l.number = QStringLiteral("1");
    l.inPrice = Money::fromVariant(dlg.value(QStringLiteral("InPrice")));
    tvPackage->appendLine(l);
}

void TfrmProductEdit::delExecute()
{
    tvPackage->removeFocused();
}

// Returns true when the save must not go on: the code is taken, or the query failed and so nothing
// is known about it. A message is shown here only for a taken code. The record's own ID goes into
// the query along with the code.
bool TfrmProductEdit::refuseUsedCode(const QString &code)
{
    ResultSet rs;
    if (!m_ctx.db->OpenQuery(s("CodeUsedSql").arg(sql::quote(code), QString::number(recordId())), rs))
        return true;
    if (!rs.isEmpty() && rs.integer(0, QStringLiteral("CountID")) > 0) {
        edtCode->setFocus();
        inform(s("CodeUsed").arg(CleanCaption(caption(QStringLiteral("Code"))), code));
        return true;
    }
    return false;
}

// Stops at the first problem, puts the focus there and names the field; the record is still
// untouched at that point. Only then are the widgets copied and the record saved, and the return
// value is that of SaveRecord.
bool TfrmProductEdit::ValidateAndSave()
{
    auto refuse = [this](QWidget *w, const QString &what) {
        w->setFocus();
        inform(s("Required").arg(what));
        return false;
    };
    if (edtName->text().trimmed().isEmpty())
        return refuse(edtName, CleanCaption(caption(QStringLiteral("Name"))));
    if (edtType->text().trimmed().isEmpty())
        return refuse(btnType, CleanCaption(caption(QStringLiteral("Type"))));
    if (chkPackage->isChecked()) {
        // Lines are checked only for a package. The faulty cell becomes the current one and its
        // column caption is used in the message, so the person sees which line and which value is
        // meant.
        if (const auto fault = firstLineFault(tvPackage->lines())) {
            const int col = fault->column == LineFault::Price ? PackageLineGrid::clPrice : PackageLineGrid::clNumber;
            tvPackage->setCurrentCell(fault->row, col);
            return refuse(tvPackage, tvPackage->caption(col));
        }
        if (edtGrowing->value() < kMinGrowing)
            return refuse(edtGrowing, CleanCaption(caption(QStringLiteral("Growing"))));
    }
    storeFields();
    EditRecordSet &r = *data();
    // Identity, creation time and operator are set only once, when the product is added. The time
    // is the server's, so workstation clocks do not matter.
    if (mode() == EditMode::Add) {
        r.setValue(QStringLiteral("ID"), recordId());
        r.setValue(QStringLiteral("GUID"), session()->RecordGuid);
        r.setValue(QStringLiteral("Closed"), 0);
        r.setValue(QStringLiteral("CreateDate"), m_ctx.db->ServerTime());
        r.setValue(QStringLiteral("OperatorID"), m_ctx.personnelId);
        ResultSet who;
        // The operator's name is an extra: if it cannot be read, the product is saved with the
        // operator's ID alone.
        if (m_ctx.db->OpenQuery(s("PersonnelNameSql").arg(m_ctx.personnelId), who) && !who.isEmpty())
            r.setValue(QStringLiteral("Operator"), who.text(0, QStringLiteral("Name")));
    }
    // The product, its stock move and its package lines are written together.
    return SaveRecord();
}

// Adds statements to the save of the record. Stock is cleared only on an existing product that
// kept stock when loaded and no longer does; a new one gets its 0 from storeFields.
void TfrmProductEdit::BeforePost(QString &extraSql)
{
    const bool existing = mode() == EditMode::Change;
    // No longer kept in stock: the count means nothing any more.
    if (existing && m_stocksLoaded && !chkStocks->isChecked())
        extraSql += QLatin1Char(' ') + s("StockClearSql").arg(recordId()) + QStringLiteral(" GO ");
    // The package tick is passed beside the lines because the grid may still hold lines after the
    // box was unticked.
    extraSql += packageLinesSaveSql(recordId(), existing, chkPackage->isChecked(), tvPackage->lines(),
                                    [] { return Database::NewGuid(); });
}

bool TfrmProductEdit::AfterPost()
{
    // A code names one product; checked inside the save, against what is stored now.
    const QString code = edtCode->text().trimmed();
    // An empty code is not checked, so several products may have none. On an existing product an
    // unchanged code is not checked either, so a duplicate already stored does not block other
    // changes; a new product's code is checked even if the person left the proposed one.
    if (code.isEmpty() || (mode() == EditMode::Change && !editorChanged(QStringLiteral("Code"))))
        return true;
    return !refuseUsedCode(code);
}

} // namespace tyke
