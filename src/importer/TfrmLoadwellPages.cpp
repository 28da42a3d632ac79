// The wizard's five pages as widgets; what they do is in TfrmLoadwell.cpp.
#include "importer/TfrmLoadwell.h"

#include "resources/StringTable.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tyke::importer {

namespace {
// Prefixes the page's key, so L("Advice") looks up "Loadwell/Advice" in the string table.
QString L(const char *key) { return Str(QStringLiteral("Loadwell/") + QLatin1String(key)); }

// Stacks the buttons from the top; the stretch at the end takes the spare height so they don't
// spread apart. The layout has no parent here, so the caller must add it to a page's grid, which
// then takes over the layout and its buttons.
QVBoxLayout *buttonColumn(std::initializer_list<QPushButton *> buttons)
{
    auto *v = new QVBoxLayout;
    for (QPushButton *b : buttons)
        v->addWidget(b);
    v->addStretch();
    return v;
}
} // namespace

// The widgets are created without a parent and pass to w when its layout takes them in, so they
// live as long as the page. The page itself is returned without a parent, and the caller must
// place it. The same holds for the other four builders.
QWidget *TfrmLoadwell::buildStartPage()
{
    auto *w = new QWidget;
    auto *v = new QVBoxLayout(w);
    auto *welcome = new QLabel(L("Welcome"));
    welcome->setWordWrap(true);
    v->addWidget(welcome);
    v->addStretch();
    auto *advice = new QLabel(L("Advice"));
    advice->setWordWrap(true);
    advice->setStyleSheet(QStringLiteral("color: #a33;"));
    v->addWidget(advice);
    m_dontShow = new QCheckBox(L("DontShow"));
    m_dontShow->setChecked(readFlag(QStringLiteral("StartPage")));
    // Connected after setChecked, so loading the stored flag does not write it straight back. Each
    // toggle is saved at once, whether or not the wizard is finished.
    connect(m_dontShow, &QCheckBox::toggled, this, [](bool on) { writeFlag(QStringLiteral("StartPage"), on); });
    v->addWidget(m_dontShow);
    return w;
}

// Reads m_products and m_noneFound, so both must be set before this runs. The member pointers
// filled here are null until then, and so are productCombo(), addressEdit() and productList().
QWidget *TfrmLoadwell::buildProductPage()
{
    auto *w = new QWidget;
    auto *grid = new QGridLayout(w);
    grid->addWidget(new QLabel(L("ProductName")), 0, 0);
    m_productCombo = new QComboBox;
    // Items go in the order of m_products, so a combo index is also an index into that vector.
    for (const InstalledProduct &p : m_products)
        m_productCombo->addItem(p.name);
    // Adding the first item to an empty combo box makes it current. Going back to -1 leaves the
    // choice to the user, and connecting only afterwards keeps onProductChosen from running while
    // the box is filled.
    m_productCombo->setCurrentIndex(-1);
    connect(m_productCombo, &QComboBox::currentIndexChanged, this, &TfrmLoadwell::onProductChosen);
    grid->addWidget(m_productCombo, 0, 1, 1, 2);
    grid->addWidget(new QLabel(L("Address")), 1, 0);
    m_address = new QLineEdit;
    // textChanged also fires when code sets the text, so the buttons follow an address filled in
    // by the program as well as a typed one.
    connect(m_address, &QLineEdit::textChanged, this, &TfrmLoadwell::updateButtons);
    grid->addWidget(m_address, 1, 1);
    m_browse = new QPushButton(L("Browse"));
    m_browse->setVisible(false);
    connect(m_browse, &QPushButton::clicked, this, &TfrmLoadwell::browseDatabase);
    grid->addWidget(m_browse, 1, 2);
    // The note has grid row 2 to itself, so the list stays in row 3, the row that stretches, with
    // or without it.
    if (m_noneFound) {
        auto *none = new QLabel(L("NoProducts"));
        none->setWordWrap(true);
        grid->addWidget(none, 2, 0, 1, 3);
    }
    m_productList = new QTreeWidget;
    m_productList->setRootIsDecorated(false);
    m_productList->setHeaderLabels({L("ProductColumn"), L("AddressColumn")});
    m_productList->header()->resizeSection(0, 220);
    grid->addWidget(m_productList, 3, 0, 1, 3);
    m_addProduct = new QPushButton(L("AddProduct"));
    auto *remove = new QPushButton(L("RemoveProduct"));
    auto *up = new QPushButton(L("Up"));
    auto *down = new QPushButton(L("Down"));
    auto *test = new QPushButton(L("TestConnection"));
    // The signal's checked argument and the slot's bool result are both dropped by the connection.
    connect(m_addProduct, &QPushButton::clicked, this, &TfrmLoadwell::addProduct);
    connect(remove, &QPushButton::clicked, this, [this] {
        // A row of the list is used as an index into m_targets, so the two must keep the same
        // order. With nothing selected the index is -1 and the click does nothing.
        const int row = m_productList->indexOfTopLevelItem(m_productList->currentItem());
        if (row >= 0) {
            // Erasing the entry also destroys the TargetDatabase it owns. The list is refreshed
            // afterwards so that its rows match the vector again.
            m_targets.erase(m_targets.begin() + row);
            refreshProductList();
        }
    });
    connect(up, &QPushButton::clicked, this, [this] { moveProduct(-1); });
    connect(down, &QPushButton::clicked, this, [this] { moveProduct(1); });
    connect(test, &QPushButton::clicked, this, &TfrmLoadwell::testConnection);
    grid->addLayout(buttonColumn({m_addProduct, remove, up, down, test}), 3, 3);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(3, 1);
    return w;
}

QWidget *TfrmLoadwell::buildSourcePage()
{
    auto *w = new QWidget;
    auto *grid = new QGridLayout(w);
    auto *box = new QGroupBox(L("SourceKind"));
    // Three to a line: five captions with their patterns crowd one line.
    auto *kinds = new QGridLayout(box);
    // A button group is no widget and no layout adopts it, so the dialog is made its parent. It
    // keeps the radio buttons exclusive and maps each one to an id.
    m_kinds = new QButtonGroup(this);
    int position = 0;
    for (const SourceKindInfo &k : sourceKinds()) {
        auto *r = new QRadioButton(k.caption + QStringLiteral(" (") + k.pattern + QLatin1Char(')'));
        // The id is the enum value itself, which lets the click handler cast it straight back to a
        // SourceKind.
        m_kinds->addButton(r, int(k.kind));
        // Fills the grid line by line: position 2 ends the first line, position 3 starts the
        // second at column 0, and position 4 lands at row 1, column 1.
        kinds->addWidget(r, position / 3, position % 3);
        ++position;
    }
    // sourceKinds() must contain Excel, or button() returns null here. Checking a button from code
    // does not emit idClicked, so m_sourceKind keeps its own initial value from the header, and
    // the two defaults have to agree.
    m_kinds->button(int(SourceKind::Excel))->setChecked(true);
    connect(m_kinds, &QButtonGroup::idClicked, this, [this](int id) { m_sourceKind = SourceKind(id); });
    grid->addWidget(box, 0, 0, 1, 2);
    m_sources = new QTreeWidget;
    m_sources->setRootIsDecorated(false);
    m_sources->setHeaderLabels({L("SourceColumn"), L("TargetColumn"), L("SourceTableColumn")});
    m_sources->header()->resizeSection(0, 300);
    m_sources->header()->resizeSection(1, 230);
    grid->addWidget(m_sources, 1, 0);
    auto *add = new QPushButton(L("AddSource"));
    auto *remove = new QPushButton(L("RemoveSource"));
    auto *up = new QPushButton(L("Up"));
    auto *down = new QPushButton(L("Down"));
    connect(add, &QPushButton::clicked, this, &TfrmLoadwell::chooseSourceFile);
    connect(remove, &QPushButton::clicked, this, [this] {
        // Rows of this list index m_sourceRows in the same way, and -1 again means nothing is
        // selected.
        const int row = m_sources->indexOfTopLevelItem(m_sources->currentItem());
        if (row >= 0) {
            m_sourceRows.erase(m_sourceRows.begin() + row);
            refreshSourceList();
        }
    });
    connect(up, &QPushButton::clicked, this, [this] { moveSource(-1); });
    connect(down, &QPushButton::clicked, this, [this] { moveSource(1); });
    grid->addLayout(buttonColumn({add, remove, up, down}), 1, 1);
    grid->setColumnStretch(0, 1);
    return w;
}

// One mapping table and one pair of combo boxes serve all the files; choosing another file in the
// list swaps their contents.
QWidget *TfrmLoadwell::buildMappingPage()
{
    auto *w = new QWidget;
    auto *grid = new QGridLayout(w);
    auto *filesLabel = new QLabel(L("FileList"));
    grid->addWidget(filesLabel, 0, 0);
    m_files = new QListWidget;
    m_files->setMaximumWidth(260);
    // The order matters: the edits must be stored while the table still shows the file being left,
    // because showing the next one replaces them. The row can be -1 when the list loses its
    // current item.
    connect(m_files, &QListWidget::currentRowChanged, this, [this](int row) {
        storeMapping();
        showFileMapping(row);
    });
    // Spans rows 1 to 3, so the file list stands beside the table and both combo boxes.
    grid->addWidget(m_files, 1, 0, 3, 1);
    m_fieldsNote = new QLabel;
    grid->addWidget(m_fieldsNote, 0, 1, 1, 3);
    m_mapping = new QTableWidget(0, 2);
    m_mapping->setHorizontalHeaderLabels({L("SourceField"), L("TargetField")});
    m_mapping->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_mapping->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_mapping->verticalHeader()->setVisible(false);
    grid->addWidget(m_mapping, 1, 1, 1, 3);
    grid->addWidget(new QLabel(L("RelatedType")), 2, 1);
    m_typeCombo = new QComboBox;
    m_typeCombo->setMinimumWidth(160);
    grid->addWidget(m_typeCombo, 2, 2);
    m_personLabel = new QLabel(L("RelatedPerson"));
    grid->addWidget(m_personLabel, 3, 1);
    m_personCombo = new QComboBox;
    grid->addWidget(m_personCombo, 3, 2);
    // activated fires only when the user picks an entry, so filling or presetting the combo boxes
    // from code does not store a mapping.
    connect(m_typeCombo, &QComboBox::activated, this, &TfrmLoadwell::storeMapping);
    connect(m_personCombo, &QComboBox::activated, this, &TfrmLoadwell::storeMapping);
    m_clear = new QCheckBox(L("ClearTarget"));
    grid->addWidget(m_clear, 4, 1, 1, 2);
    auto *autoMap = new QPushButton(L("AutoMap"));
    auto *clearMap = new QPushButton(L("ClearMap"));
    connect(autoMap, &QPushButton::clicked, this, &TfrmLoadwell::autoMapCurrent);
    connect(clearMap, &QPushButton::clicked, this, &TfrmLoadwell::clearMapCurrent);
    grid->addLayout(buttonColumn({autoMap, clearMap}), 1, 4);
    // Column 3 lies under the table but right of the combo boxes, so it takes the spare width and
    // the boxes stay narrow.
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(1, 1);
    return w;
}

QWidget *TfrmLoadwell::buildImportPage()
{
    auto *w = new QWidget;
    auto *v = new QVBoxLayout(w);
    m_autoClose = new QCheckBox(L("AutoClose"));
    m_autoClose->setChecked(readFlag(QStringLiteral("AutoClose")));
    connect(m_autoClose, &QCheckBox::toggled, this, [](bool on) { writeFlag(QStringLiteral("AutoClose"), on); });
    v->addWidget(m_autoClose);
    m_progress = new QProgressBar;
    // A thousand steps instead of a hundred let the bar move by tenths of a percent.
    m_progress->setRange(0, 1000);
    m_progress->setValue(0);
    v->addWidget(m_progress);
    m_log = new QPlainTextEdit;
    m_log->setReadOnly(true);
    // The stretch factor gives the log all the height the check box and bar leave over.
    v->addWidget(m_log, 1);
    return w;
}

} // namespace tyke::importer
