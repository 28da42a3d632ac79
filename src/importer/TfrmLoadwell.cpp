/*
 * Runs the import wizard: five pages that collect target databases, source files and field
 * mappings, then start the import. showPage() does the work a page needs on entry, while goNext()
 * and goBack() first save the mapping on screen through storeMapping(). Field names are read and
 * the import is run on worker threads, and their results come back to the window's thread before a
 * widget or a source row is touched. m_importing and m_imported lock the navigation during a run
 * and after data was saved.
 */
#include "importer/TfrmLoadwell.h"

#include "foundation/MessageBoxes.h"
#include "foundation/ProductRegistry.h"
#include "importer/SourceReader.h"
#include "resources/StringTable.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace tyke::importer {

namespace {
// Looks a text up under the wizard's own section: L("Title") asks for "Loadwell/Title".
QString L(const char *key) { return Str(QStringLiteral("Loadwell/") + QLatin1String(key)); }
const QStringList kLoadwellKey{QStringLiteral("Loadwell")};
} // namespace

bool TfrmLoadwell::readFlag(const QString &name)
{
    // Only 1 counts as on; another stored number reads as off.
    return ProductRegistry::readValue(kLoadwellKey, name, 0).toInt() == 1;
}

void TfrmLoadwell::writeFlag(const QString &name, bool on)
{
    ProductRegistry::writeValue(kLoadwellKey, name, on ? 1 : 0);
}

// Builds the pages and buttons, connects both watchers before a task can start, and then picks the
// first page. A lone product is tried at once, so a user who skips the start page can land
// directly on the source files.
TfrmLoadwell::TfrmLoadwell(QVector<InstalledProduct> products, QWidget *parent)
    : QDialog(parent), m_products(std::move(products))
{
    // Nothing registered (Tykeshot never ran on this machine): the studio's database
    // file can still be typed or browsed for.
    m_noneFound = m_products.isEmpty();
    if (m_noneFound)
        m_products.push_back({QStringLiteral("Tykeshot"), QStringLiteral("Tykeshot"), DatabaseKind::StudioFile, QString()});
    setWindowTitle(L("Title"));
    resize(860, 560);
    auto *v = new QVBoxLayout(this);
    m_step = new QLabel;
    QFont f = m_step->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 2);
    m_step->setFont(f);
    v->addWidget(m_step);
    m_pages = new QStackedWidget;
    m_pages->addWidget(buildStartPage());
    m_pages->addWidget(buildProductPage());
    m_pages->addWidget(buildSourcePage());
    m_pages->addWidget(buildMappingPage());
    m_pages->addWidget(buildImportPage());
    v->addWidget(m_pages, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_back = new QPushButton(L("Back"));
    m_next = new QPushButton(L("Next"));
    m_finish = new QPushButton(L("Finish"));
    m_cancelButton = new QPushButton(L("Cancel"));
    for (QPushButton *b : {m_back, m_next, m_finish, m_cancelButton}) {
        // Without this, Enter in a text field of the dialog could press one of these buttons.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    v->addLayout(buttons);
    connect(m_back, &QPushButton::clicked, this, &TfrmLoadwell::goBack);
    connect(m_next, &QPushButton::clicked, this, &TfrmLoadwell::goNext);
    connect(m_finish, &QPushButton::clicked, this, &TfrmLoadwell::finish);
    connect(m_cancelButton, &QPushButton::clicked, this, [this] {
        // While a run is active the button only raises the flag; the wizard stays locked until
        // importFinished() arrives. If the run ends while the question is open, the flag has no
        // effect, and finish() resets it before the next run.
        if (m_importing) {
            if (AskYesNo(this, L("AskStop")))
                m_cancel = true;
        } else {
            close();
        }
    });
    connect(&m_importWatch, &QFutureWatcher<ImportResult>::finished, this, &TfrmLoadwell::importFinished);
    // Fires after the read fields were stored in the source rows, so the selected file can now
    // show its mapping.
    connect(&m_fieldsWatch, &QFutureWatcher<void>::finished, this, [this] { showFileMapping(m_files->currentRow()); });

    const bool skipStart = readFlag(QStringLiteral("StartPage"));
    // The flag leaves out page 1 and starts on the choice of database.
    showPage(skipStart ? 2 : 1);
    if (m_products.size() == 1) {
        m_productCombo->setCurrentIndex(0);
        // addProduct() returns false without a message when the address is empty, so an entry with
        // no known path simply leaves the wizard on the current page.
        if (addProduct() && skipStart)
            showPage(3);
    }
}

TfrmLoadwell::~TfrmLoadwell()
{
    // The import run uses this object and holds a pointer to m_cancel, so it has to end before the
    // members are destroyed. The flag is raised first to ask it to stop early.
    m_cancel = true;
    m_importWatch.waitForFinished();
    m_fieldsWatch.waitForFinished();
}

// Pages count from 1 and the stack from 0: stack index 3 is page 4, the mapping.
int TfrmLoadwell::currentPage() const { return m_pages->currentIndex() + 1; }

// page must be 1 to 5, as it indexes both the stack and the names below without a check.
void TfrmLoadwell::showPage(int page)
{
    m_pages->setCurrentIndex(page - 1);
    static const char *names[] = {"Page1", "Page2", "Page3", "Page4", "Page5"};
    // Each arg() fills the lowest-numbered mark left, so the text's marks receive the page title,
    // then the total of 5, then the page number.
    m_step->setText(L("StepFormat").arg(L(names[page - 1])).arg(5).arg(page));
    // The source list and the mapping are rebuilt on each entry, since the targets or files may
    // have changed on an earlier page.
    if (page == 3)
        refreshSourceList();
    if (page == 4)
        enterMappingPage();
    updateButtons();
}

void TfrmLoadwell::updateButtons()
{
    const int page = currentPage();
    // After a run that saved something the three navigation buttons stay hidden and only Close is
    // left; after one that saved nothing both flags are false and they return.
    const bool busy = m_importing || m_imported;
    m_back->setVisible(!busy);
    m_next->setVisible(!busy);
    m_finish->setVisible(!busy);
    m_back->setEnabled(page > 1);
    m_next->setEnabled(page < 5);
    m_finish->setEnabled(page == 5);
    m_cancelButton->setText(m_importing ? L("StopImport") : busy ? L("Close") : L("Cancel"));
    if (m_addProduct)
        m_addProduct->setEnabled(m_productCombo->currentIndex() >= 0 && !m_address->text().trimmed().isEmpty());
}

bool TfrmLoadwell::goBack()
{
    if (m_importing || m_imported || currentPage() <= 1)
        return false;
    storeMapping();
    showPage(currentPage() - 1);
    return true;
}

// Leaves a page only when the next one has what it needs: a target after page 2, and after page 3
// at least one file, each with a table and a target. Page 4 is not checked here; finish() refuses
// a run in which nothing is mapped.
bool TfrmLoadwell::goNext()
{
    const int page = currentPage();
    if (m_importing || m_imported || page >= 5)
        return false;
    if (page == 2 && m_targets.empty()) {
        ShowInformation(this, L("NoTarget"));
        return false;
    }
    if (page == 3) {
        if (m_sourceRows.empty()) {
            ShowInformation(this, L("NoSource"));
            return false;
        }
        for (const Source &s : m_sourceRows) {
            if (s.table.isEmpty()) {
                ShowInformation(this, L("NoSourceTable"));
                return false;
            }
            if (s.target < 0) {
                ShowInformation(this, L("NoTargetTable"));
                return false;
            }
        }
    }
    storeMapping();
    showPage(page + 1);
    return true;
}

void TfrmLoadwell::onProductChosen(int index)
{
    if (index < 0 || index >= m_products.size())
        return;
    m_address->setText(QDir::toNativeSeparators(m_products[index].address));
    m_browse->setVisible(m_products[index].kind == DatabaseKind::StudioFile);
    updateButtons();
}

// Adds the chosen product with the typed address, which may differ from the registered one. Name
// and address together identify a target. On success the open database, and with it the file lock,
// stays in m_targets.
bool TfrmLoadwell::addProduct()
{
    const int index = m_productCombo->currentIndex();
    const QString address = QDir::fromNativeSeparators(m_address->text().trimmed());
    if (index < 0 || index >= m_products.size() || address.isEmpty())
        return false;
    InstalledProduct p = m_products[index];
    p.address = address;
    for (const Target &t : m_targets) {
        if (t.product.name == p.name && t.product.address == p.address) {
            ShowInformation(this, L("AlreadyChosen").arg(p.name));
            return false;
        }
    }
    // Only a studio file can be opened here; the other kinds end with the "no driver" message
    // before an open is attempted.
    if (p.kind != DatabaseKind::StudioFile) {
        ShowInformation(this, L("ConnectFailed") + QStringLiteral("\n") + L("NoDriver"));
        return false;
    }
    QString error;
    auto db = TargetDatabase::open(address, &error);
    if (!db) {
        // A mistyped path is refused with its reason, never created.
        ShowInformation(this, L("ConnectFailed") + QStringLiteral("\n") + error);
        return false;
    }
    m_targets.push_back({p, std::move(db)});
    refreshProductList();
    return true;
}

void TfrmLoadwell::testConnection()
{
    const int index = m_productCombo->currentIndex();
    const QString address = QDir::fromNativeSeparators(m_address->text().trimmed());
    if (index < 0 || index >= m_products.size())
        return;
    if (m_products[index].kind != DatabaseKind::StudioFile) {
        ShowInformation(this, L("ConnectFailed") + QStringLiteral("\n") + L("NoDriver"));
        return;
    }
    // A database already chosen is open and locked by this wizard: it is connected.
    for (const Target &t : m_targets) {
        // Opening it a second time would meet the lock this wizard already holds and report a
        // failure.
        if (QFileInfo(t.db->file()) == QFileInfo(address)) {
            ShowInformation(this, L("Connected"));
            return;
        }
    }
    QString error;
    // The condition is evaluated first, so error is filled before it is read. The temporary
    // database lasts until ShowInformation() returns, then its connection and lock are given up.
    ShowInformation(this, TargetDatabase::open(address, &error) ? L("Connected") : L("ConnectFailed") + QStringLiteral("\n") + error);
}

void TfrmLoadwell::browseDatabase()
{
    const QString file = QFileDialog::getOpenFileName(this, L("BrowseTitle"), QFileInfo(m_address->text()).absolutePath(),
                                                      L("BrowseFilter"));
    if (!file.isEmpty())
        m_address->setText(QDir::toNativeSeparators(file));
}

void TfrmLoadwell::refreshProductList()
{
    m_productList->clear();
    for (const Target &t : m_targets)
        m_productList->addTopLevelItem(new QTreeWidgetItem({t.product.name, QDir::toNativeSeparators(t.product.address)}));
    updateButtons();
}

void TfrmLoadwell::moveProduct(int delta)
{
    const int row = m_productList->indexOfTopLevelItem(m_productList->currentItem());
    const int to = row + delta;
    // With nothing selected row is -1, so the call does nothing; the same goes for moving past
    // either end.
    if (row < 0 || to < 0 || to >= int(m_targets.size()))
        return;
    std::swap(m_targets[size_t(row)], m_targets[size_t(to)]);
    refreshProductList();
    // Rebuilding the list loses the selection, so the moved entry is selected again and can be
    // moved further.
    m_productList->setCurrentItem(m_productList->topLevelItem(to));
}

void TfrmLoadwell::setSourceKind(SourceKind kind)
{
    m_sourceKind = kind;
    // The button group has to register its buttons under the enum's integer values, since the
    // pointer is used without a check.
    m_kinds->button(int(kind))->setChecked(true);
}

void TfrmLoadwell::chooseSourceFile()
{
    const SourceKindInfo &k = sourceKindInfo(m_sourceKind);
    const QString file = QFileDialog::getOpenFileName(this, L("OpenTitle").arg(k.caption), QString(), sourceFilter(m_sourceKind));
    if (!file.isEmpty())
        addSource(file);
}

// Opens the file once just to list its tables; the reader is dropped on return and
// startReadingFields() opens the file again for the fields. The kind comes from the chosen button,
// not from the file's extension. A file that cannot be opened is not added.
bool TfrmLoadwell::addSource(const QString &path)
{
    const QString full = QFileInfo(path).absoluteFilePath();
    for (const Source &s : m_sourceRows) {
        if (s.path == full) {
            ShowInformation(this, L("AlreadyChosen").arg(QDir::toNativeSeparators(full)));
            return false;
        }
    }
    QString error;
    auto reader = openSource(m_sourceKind, full, &error);
    if (!reader) {
        ShowInformation(this, L("SourceFailed").arg(error));
        return false;
    }
    Source s;
    s.path = full;
    s.kind = m_sourceKind;
    s.tables = reader->tables();
    // A single table needs no choice by the user; with several, the table stays blank and goNext()
    // insists on one.
    if (s.tables.size() == 1)
        s.table = s.tables.front();
    m_sourceRows.push_back(s);
    refreshSourceList();
    return true;
}

// Lists two tables per target, members before products, and this order gives Source::target its
// meaning: target t belongs to m_targets[t / 2]. Index 3, for instance, is the product table of
// the second target.
QVector<TfrmLoadwell::TargetTable> TfrmLoadwell::targetTables() const
{
    QVector<TargetTable> out;
    for (size_t i = 0; i < m_targets.size(); ++i) {
        out.push_back({int(i), QStringLiteral("U_Member"), m_targets[i].product.name + QLatin1Char(' ') + L("MemberTable")});
        out.push_back({int(i), QStringLiteral("U_Product"), m_targets[i].product.name + QLatin1Char(' ') + L("ProductTable")});
    }
    return out;
}

void TfrmLoadwell::refreshSourceList()
{
    const QVector<TargetTable> targets = targetTables();
    m_sources->clear();
    for (size_t i = 0; i < m_sourceRows.size(); ++i) {
        Source &s = m_sourceRows[i];
        // An index past the end of the current target list is reset to "none chosen".
        if (s.target >= targets.size())
            s.target = -1;
        auto *item = new QTreeWidgetItem({QDir::toNativeSeparators(s.path)});
        m_sources->addTopLevelItem(item);
        auto *target = new QComboBox;
        target->addItem(QString());
        for (const TargetTable &t : targets)
            target->addItem(t.caption);
        // Entry 0 is the blank one, so target -1 shows as 0 and target 3 as 4; the handler below
        // subtracts the 1 again. The signal is connected after this call, so setting the start
        // value does not write back.
        target->setCurrentIndex(s.target + 1);
        // The captured row number stays right because addSource() and moveSource() rebuild these
        // combos after changing the rows.
        connect(target, &QComboBox::currentIndexChanged, this, [this, i](int at) { m_sourceRows[i].target = at - 1; });
        m_sources->setItemWidget(item, 1, target);
        auto *table = new QComboBox;
        table->addItem(QString());
        table->addItems(s.tables);
        // A table name that is not found gives -1 + 1 = 0, the blank entry.
        table->setCurrentIndex(int(s.tables.indexOf(s.table)) + 1);
        connect(table, &QComboBox::currentIndexChanged, this, [this, i, table](int at) {
            m_sourceRows[i].table = at > 0 ? table->itemText(at) : QString();
        });
        m_sources->setItemWidget(item, 2, table);
    }
}

void TfrmLoadwell::moveSource(int delta)
{
    const int row = m_sources->indexOfTopLevelItem(m_sources->currentItem());
    const int to = row + delta;
    if (row < 0 || to < 0 || to >= int(m_sourceRows.size()))
        return;
    std::swap(m_sourceRows[size_t(row)], m_sourceRows[size_t(to)]);
    refreshSourceList();
    m_sources->setCurrentItem(m_sources->topLevelItem(to));
}

void TfrmLoadwell::enterMappingPage()
{
    const QVector<TargetTable> targets = targetTables();
    m_shownFile = -1;
    // Blocked so that no row change is signalled while the list is only partly filled.
    m_files->blockSignals(true);
    m_files->clear();
    for (Source &s : m_sourceRows) {
        // A mapping stays while its file, table and target stay; otherwise it starts over.
        const QString key = s.table + QLatin1Char('|') + targets.value(s.target).caption;
        if (s.mappedFor != key) {
            s.mappedFor = key;
            s.fieldsRead = false;
            s.mapping = ImportMapping();
        }
        m_files->addItem(QFileInfo(s.path).fileName());
        m_files->item(m_files->count() - 1)->setToolTip(QDir::toNativeSeparators(s.path));
    }
    m_files->blockSignals(false);
    // Started before a row is selected; a file whose fields are still missing shows the reading
    // note until the watcher reports the end.
    startReadingFields();
    if (m_files->count() > 0)
        m_files->setCurrentRow(0);
    m_mapping->setFocus();
}

// Reads the field names of the rows that lack them. The worker sees only copies in jobs, which
// both lambdas share, and never touches m_sourceRows; the second lambda runs on the window's
// thread and carries the results over.
void TfrmLoadwell::startReadingFields()
{
    struct Job {
        size_t row;
        QString path;
        SourceKind kind;
        QString table;
        QStringList fields;
        QString error;
    };
    auto jobs = std::make_shared<std::vector<Job>>();
    for (size_t i = 0; i < m_sourceRows.size(); ++i)
        if (!m_sourceRows[i].fieldsRead)
            jobs->push_back({i, m_sourceRows[i].path, m_sourceRows[i].kind, m_sourceRows[i].table, {}, {}});
    if (jobs->empty())
        return;
    m_fieldsWatch.waitForFinished();
    m_fieldsNote->setText(L("ReadingFields"));
    // Opening a large workbook takes a while: off the window's thread.
    QFuture<void> f = QtConcurrent::run([jobs] {
        for (Job &j : *jobs) {
            auto reader = openSource(j.kind, j.path, &j.error);
            // A failed open has already filled j.error; a table that cannot be opened takes its
            // reason from the reader. In both cases the field list stays empty.
            if (reader && reader->openTable(j.table))
                j.fields = reader->fields();
            else if (reader)
                j.error = reader->errorText();
        }
    }).then(this, [this, jobs] {
        for (const Job &j : *jobs) {
            // The list may have changed while the file was being read, so a result is stored only
            // if its row still holds the same path.
            if (j.row >= m_sourceRows.size() || m_sourceRows[j.row].path != j.path)
                continue;
            Source &s = m_sourceRows[j.row];
            // Set even after an error, so a broken file shows its reason and is not read again
            // until its table or target changes.
            s.fieldsRead = true;
            s.fields = j.fields;
            s.fieldError = j.error;
            s.mapping = ImportMapping::forFields(j.fields);
        }
        m_fieldsNote->clear();
    });
    // f is the future of the second step, so finished comes only after the rows have been updated.
    m_fieldsWatch.setFuture(f);
}

void TfrmLoadwell::waitForFields()
{
    // The second step needs this thread's event loop, so the wait keeps processing events instead
    // of blocking. The last call afterwards delivers signals still queued.
    while (m_fieldsWatch.isRunning() || !m_fieldsWatch.isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QCoreApplication::processEvents();
}

// Rebuilds the mapping page from the stored mapping of one file. m_shownFile is set first because
// storeMapping() uses it to find the row it writes to; row -1 empties the page.
void TfrmLoadwell::showFileMapping(int row)
{
    m_shownFile = row;
    m_mapping->setRowCount(0);
    m_typeCombo->clear();
    m_personCombo->clear();
    if (row < 0 || size_t(row) >= m_sourceRows.size())
        return;
    const Source &s = m_sourceRows[size_t(row)];
    if (!s.fieldsRead) {
        m_fieldsNote->setText(L("ReadingFields"));
        return;
    }
    m_fieldsNote->setText(s.fieldError.isEmpty() ? QString() : L("SourceFailed").arg(s.fieldError));
    const QVector<TargetTable> targets = targetTables();
    if (s.target < 0 || s.target >= targets.size())
        return;
    const TargetTable &tt = targets[s.target];
    TargetDatabase &db = *m_targets[size_t(tt.product)].db;
    const QVector<TargetChoice> choices = db.targetChoices(tt.table);
    m_mapping->setRowCount(int(s.mapping.entries.size()));
    for (int r = 0; r < s.mapping.entries.size(); ++r) {
        const MappingEntry &e = s.mapping.entries[r];
        auto *source = new QTableWidgetItem(e.sourceField);
        source->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        m_mapping->setItem(r, 0, source);
        auto *combo = new QComboBox;
        for (const TargetChoice &c : choices)
            combo->addItem(c.caption, c.field);
        // A target field that is not among the choices makes findData() return -1, which max()
        // turns into the blank entry.
        combo->setCurrentIndex(std::max(0, combo->findData(e.targetField)));
        // activated is sent for a user's choice only, so filling the combos here does not call
        // storeMapping() on a half-built table.
        connect(combo, &QComboBox::activated, this, &TfrmLoadwell::storeMapping);
        m_mapping->setCellWidget(r, 1, combo);
    }
    for (const RelatedItem &i : db.typeChoices(tt.table))
        m_typeCombo->addItem(i.name, i.id);
    m_typeCombo->setCurrentIndex(std::max(0, m_typeCombo->findData(s.mapping.type.id)));
    const bool members = tt.table == QLatin1String("U_Member");
    if (members)
        for (const RelatedItem &i : db.personChoices())
            m_personCombo->addItem(i.name, i.id);
    m_personCombo->setCurrentIndex(std::max(0, m_personCombo->findData(s.mapping.person.id)));
    m_personCombo->setVisible(members);
    m_personLabel->setVisible(members);
}

void TfrmLoadwell::storeMapping()
{
    if (m_shownFile < 0 || size_t(m_shownFile) >= m_sourceRows.size())
        return;
    Source &s = m_sourceRows[size_t(m_shownFile)];
    // Without read fields, or with a row count that differs from the stored entries, the table
    // does not show this mapping and nothing is copied.
    if (!s.fieldsRead || m_mapping->rowCount() != s.mapping.entries.size())
        return;
    for (int r = 0; r < m_mapping->rowCount(); ++r) {
        auto *combo = qobject_cast<QComboBox *>(m_mapping->cellWidget(r, 1));
        if (!combo)
            continue;
        // Entry 0 is the blank choice, stored with an empty caption.
        s.mapping.entries[r].targetCaption = combo->currentIndex() > 0 ? combo->currentText() : QString();
        s.mapping.entries[r].targetField = combo->currentData().toString();
    }
    s.mapping.type = {m_typeCombo->currentIndex() > 0 ? m_typeCombo->currentText() : QString(), m_typeCombo->currentData().toString()};
    s.mapping.person = m_personCombo->isVisible() || m_personCombo->isVisibleTo(this)
                           ? RelatedChoice{m_personCombo->currentIndex() > 0 ? m_personCombo->currentText() : QString(),
                                           m_personCombo->currentData().toString()}
                           : RelatedChoice{};
}

void TfrmLoadwell::autoMapCurrent()
{
    // Automatic mapping works on the stored entries, so the combos are saved first and redrawn
    // afterwards from the result.
    storeMapping();
    if (m_shownFile < 0 || size_t(m_shownFile) >= m_sourceRows.size())
        return;
    Source &s = m_sourceRows[size_t(m_shownFile)];
    const QVector<TargetTable> targets = targetTables();
    if (s.target < 0 || s.target >= targets.size())
        return;
    const TargetTable &tt = targets[s.target];
    autoMap(s.mapping, m_targets[size_t(tt.product)].db->targetChoices(tt.table));
    showFileMapping(m_shownFile);
}

void TfrmLoadwell::clearMapCurrent()
{
    storeMapping();
    if (m_shownFile < 0 || size_t(m_shownFile) >= m_sourceRows.size())
        return;
    m_sourceRows[size_t(m_shownFile)].mapping.clearTargets();
    showFileMapping(m_shownFile);
}

void TfrmLoadwell::setClearTargets(bool on) { m_clear->setChecked(on); }

// Turns the rows into jobs and starts the run. Each job is a copy and shares its target's lock, so
// the worker depends neither on the widgets nor on the source rows.
bool TfrmLoadwell::finish()
{
    if (currentPage() != 5 || m_importing || m_imported)
        return false;
    storeMapping();
    const QVector<TargetTable> targets = targetTables();
    QVector<ImportFileJob> jobs;
    bool anyMapped = false;
    for (const Source &s : m_sourceRows) {
        if (s.target < 0 || s.target >= targets.size())
            continue;
        const TargetTable &tt = targets[s.target];
        ImportFileJob job;
        job.sourcePath = s.path;
        job.kind = s.kind;
        job.sourceTable = s.table;
        job.targetFile = m_targets[size_t(tt.product)].db->file();
        job.targetLock = m_targets[size_t(tt.product)].db->lock();
        job.targetTable = tt.table;
        job.targetCaption = tt.caption;
        job.mapping = s.mapping;
        // One mapped file is enough to start; files without a mapped field are still passed on as
        // jobs.
        anyMapped = anyMapped || job.mapping.hasTargets();
        jobs.push_back(job);
    }
    if (!anyMapped) {
        ShowInformation(this, L("NothingMapped"));
        return false;
    }
    ImportOptions options;
    options.clearTargets = m_clear->isChecked();
    // Clearing needs two confirmations; a No to the first skips the second, and either one cancels
    // the start.
    if (options.clearTargets && !(AskYesNo(this, L("AskClear1")) && AskYesNo(this, L("AskClear2"))))
        return false;
    m_importing = true;
    // Reset before the worker starts, or a stop requested in an earlier run would end this one
    // too.
    m_cancel = false;
    m_log->clear();
    m_progress->setValue(0);
    updateButtons();
    // The posted calls go to qApp and may arrive after the dialog is gone; the guarded pointer is
    // tested on the main thread just before use, and such a call then does nothing.
    QPointer<TfrmLoadwell> self(this);
    auto post = [self](std::function<void(TfrmLoadwell *)> fn) {
        QMetaObject::invokeMethod(qApp, [self, fn] { if (self) fn(self); }, Qt::QueuedConnection);
    };
    m_importWatch.setFuture(QtConcurrent::run([this, jobs, options, post] {
        ImportRunner runner(jobs, options);
        return runner.run(
            &m_cancel, [post](const ImportProgress &p) { post([p](TfrmLoadwell *w) { w->onProgress(p); }); },
            [post](const QString &line) { post([line](TfrmLoadwell *w) { w->appendLog(line); }); });
    }));
    return true;
}

// The bar counts in thousandths: a fraction of 0.25 sets it to 250.
void TfrmLoadwell::onProgress(const ImportProgress &p) { m_progress->setValue(int(p.fraction * 1000)); }

void TfrmLoadwell::appendLog(const QString &line) { m_log->appendPlainText(line); }

QString TfrmLoadwell::logText() const { return m_log->toPlainText(); }

// Takes the result on the window's thread and decides whether the wizard is over. m_importing is
// cleared before updateButtons() and close(), as both look at it.
void TfrmLoadwell::importFinished()
{
    // The lines the run posted come first.
    QCoreApplication::processEvents();
    m_result = m_importWatch.result();
    m_importing = false;
    // A run that failed or was stopped changed nothing: the person may go back, mend
    // the mapping or the files, and try again. Only what was saved ends the wizard.
    m_imported = m_result.outcome == ImportResult::Done || m_result.partlySaved;
    appendLog(m_result.summary());
    // Only a completed run fills the bar; a stopped or failed one leaves it where it was.
    if (m_result.outcome == ImportResult::Done)
        m_progress->setValue(1000);
    updateButtons();
    if (m_result.outcome == ImportResult::Done && m_autoClose->isChecked())
        close();
}

void TfrmLoadwell::waitForImport()
{
    // importFinished() clears the flag from the event loop, so events have to be processed here;
    // on return the result and the log are complete.
    while (m_importing)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

void TfrmLoadwell::closeEvent(QCloseEvent *event)
{
    // During a run the close is refused without a question; the running import has to be stopped
    // by the button first.
    if (m_importing || !AskYesNo(this, L("AskExit"))) {
        event->ignore();
        return;
    }
    event->accept();
}

// Esc reaches a dialog as reject(), which would hide it directly; going through close() makes
// closeEvent() decide. That handler does not call QDialog's own, which would call reject() again.
void TfrmLoadwell::reject() { close(); }

} // namespace tyke::importer
