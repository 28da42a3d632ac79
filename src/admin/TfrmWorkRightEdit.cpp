/*
 * Edits one operation group on three tabs: name and remark, a check list of operations, and a grid
 * with five rights per table. Rows of both grids follow the order of the OperationCatalogue lists,
 * so a row number doubles as a list index wherever checks are read or written. The constructor
 * builds the widgets and keeps the id; load has to follow, to read an existing group and set the
 * checks. Saving validates the input, adds implied read rights and hands an edited copy to
 * RightGroupStore, and m_group takes it over only on Done.
 */
#include "admin/TfrmWorkRightEdit.h"

#include "engine/Database.h"
#include "foundation/MessageBoxes.h"
#include "framework/CaptionText.h"
#include "resources/StringTable.h"
#include "rights/OperationCatalogue.h"

#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tyke {

namespace {
QString r(const char *key) { return Str(QStringLiteral("RightEdit/") + QLatin1String(key)); }

QTableWidgetItem *checkItem(bool checked)
{
    auto *item = new QTableWidgetItem;
    // Setting the flags without Qt::ItemIsEditable keeps the cell from being typed in while its
    // box can still be ticked.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    return item;
}

QTableWidgetItem *textItem(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}
} // namespace

TfrmWorkRightEdit::TfrmWorkRightEdit(Database &db, qint64 id, QWidget *parent) : TfrmModalSet(parent), m_db(db)
{
    m_group.id = id;
    setWindowTitle(r("WorkTitle") + QStringLiteral(" - ") + (id > 0 ? r("TitleEdit") : r("TitleNew")));
    setBanner(QStringLiteral("BITMAP_Right"));
    pages = new QTabWidget(this);
    body()->addWidget(pages, 1);

    auto *basic = new QWidget(pages);
    auto *form = new QFormLayout(basic);
    edtName = new QLineEdit(basic);
    memRemark = new QPlainTextEdit(basic);
    auto *nameLabel = new QLabel(r("GroupName"), basic);
    nameLabel->setBuddy(edtName);
    form->addRow(nameLabel, edtName);
    form->addRow(r("GroupRemark"), memRemark);
    pages->addTab(basic, r("PageBasic"));

    const QList<OperationEntry> &ops = OperationCatalogue::operations();
    tblOperations = new QTableWidget(int(ops.size()), 2, pages);
    tblOperations->setHorizontalHeaderLabels({r("ColUse"), r("ColOperation")});
    tblOperations->verticalHeader()->hide();
    tblOperations->setSelectionMode(QAbstractItemView::SingleSelection);
    tblOperations->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    tblOperations->horizontalHeader()->setStretchLastSection(true);
    // Each row gets its check item here because later loops call item(i, 0) without testing for
    // null.
    for (int i = 0; i < ops.size(); ++i) {
        tblOperations->setItem(i, 0, checkItem(false));
        tblOperations->setItem(i, 1, textItem(ops[i].name));
    }
    tblOperations->verticalHeader()->setDefaultSectionSize(22);
    tblOperations->horizontalHeaderItem(0)->setToolTip(r("HeaderHint"));
    pages->addTab(tblOperations, r("PageOperations"));

    const QList<TableRightRow> &rows = OperationCatalogue::tableRows();
    tblTables = new QTableWidget(int(rows.size()), 6, pages);
    tblTables->setHorizontalHeaderLabels({r("ColTable"), r("ColRead"), r("ColNew"), r("ColEdit"), r("ColDelete"), r("ColExport")});
    tblTables->verticalHeader()->hide();
    tblTables->setSelectionMode(QAbstractItemView::SingleSelection);
    tblTables->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int c = 1; c < 6; ++c) {
        tblTables->horizontalHeader()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
        tblTables->horizontalHeaderItem(c)->setToolTip(r("HeaderHint"));
    }
    for (int i = 0; i < rows.size(); ++i) {
        tblTables->setItem(i, 0, textItem(rows[i].caption));
        for (int c = 1; c < 6; ++c)
            tblTables->setItem(i, c, checkItem(false));
    }
    tblTables->verticalHeader()->setDefaultSectionSize(22);
    pages->addTab(tblTables, r("PageTables"));

    // Each row flips by itself, so a mixed column stays mixed: checked, unchecked, checked becomes
    // unchecked, checked, unchecked.
    connect(tblOperations->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) {
        if (c == 0)
            for (int i = 0; i < tblOperations->rowCount(); ++i) {
                QTableWidgetItem *it = tblOperations->item(i, 0);
                it->setCheckState(it->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
            }
    });
    connect(tblTables->horizontalHeader(), &QHeaderView::sectionClicked, this, &TfrmWorkRightEdit::invertColumn);
    connect(pages, &QTabWidget::currentChanged, this, [this](int index) {
        if (pages->widget(index) == tblTables)
            giveReadToCheckedModules();
    });
    // Stands for a new group only; showGroup replaces it when the group has an id above 0.
    edtName->setText(r("DefaultWorkName"));
    resize(580, 660);
}

bool TfrmWorkRightEdit::load()
{
    // A new group has nothing to read, but its checks are still set from the fresh m_group.
    if (m_group.id <= 0) {
        showGroup();
        return true;
    }
    if (!RightGroupStore::loadWorkGroup(m_db, m_group.id, &m_group))
        return false;
    showGroup();
    return true;
}

void TfrmWorkRightEdit::showGroup()
{
    // Skipped for a new group, whose empty name would otherwise wipe out the default one.
    if (m_group.id > 0) {
        edtName->setText(m_group.name);
        memRemark->setPlainText(m_group.remark);
    }
    const QList<OperationEntry> &ops = OperationCatalogue::operations();
    for (int i = 0; i < ops.size(); ++i)
        tblOperations->item(i, 0)->setCheckState(m_group.operations.contains(ops[i].number) ? Qt::Checked : Qt::Unchecked);
    for (int i = 0; i < tblTables->rowCount(); ++i) {
        // The group may hold fewer rows than the grid. With 3 rows held and 5 shown, rows 3 and 4
        // take a default-constructed TableRightChecks.
        const TableRightChecks c = i < m_group.rows.size() ? m_group.rows[i] : TableRightChecks{};
        // The order has to match columns 1 to 5 and the order in rowChecks. Column 0 is the
        // caption, hence the shift by one: column 4 takes checks[3], the delete right.
        const bool checks[] = {c.read, c.add, c.edit, c.remove, c.exportRows};
        for (int col = 1; col < 6; ++col)
            setTableCheck(i, col, checks[col - 1]);
    }
}

// The number is the catalogue's operation number, not a row; one that is not in the catalogue
// changes nothing.
void TfrmWorkRightEdit::setOperationChecked(int number, bool checked)
{
    const QList<OperationEntry> &ops = OperationCatalogue::operations();
    for (int i = 0; i < ops.size(); ++i)
        if (ops[i].number == number)
            tblOperations->item(i, 0)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

bool TfrmWorkRightEdit::operationChecked(int number) const { return checkedOperations().contains(number); }

void TfrmWorkRightEdit::setTableCheck(int row, int column, bool checked)
{
    // The null test covers cells outside the grid. The caption in column 0 is an item too and
    // would pass, so a caller must keep to columns 1 to 5.
    if (QTableWidgetItem *it = tblTables->item(row, column))
        it->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

bool TfrmWorkRightEdit::tableCheck(int row, int column) const
{
    const QTableWidgetItem *it = tblTables->item(row, column);
    return it && it->checkState() == Qt::Checked;
}

void TfrmWorkRightEdit::invertColumn(int column)
{
    // The header reports clicks on its caption column as well, and that column has no checks to
    // invert.
    if (column < 1 || column > 5)
        return;
    for (int i = 0; i < tblTables->rowCount(); ++i)
        setTableCheck(i, column, !tableCheck(i, column));
}

QList<int> TfrmWorkRightEdit::checkedOperations() const
{
    QList<int> out;
    const QList<OperationEntry> &ops = OperationCatalogue::operations();
    for (int i = 0; i < ops.size(); ++i)
        if (tblOperations->item(i, 0)->checkState() == Qt::Checked)
            out << ops[i].number;
    return out;
}

// Only adds ticks. Unchecking an operation afterwards does not take back the read right it
// brought, and read rights ticked by hand are kept.
void TfrmWorkRightEdit::giveReadToCheckedModules()
{
    const QList<int> ops = checkedOperations();
    for (int row : RightGroupEdit::rowsReadByOperations(QSet<int>(ops.begin(), ops.end())))
        setTableCheck(row, 1, true);
}

QList<TableRightChecks> TfrmWorkRightEdit::rowChecks() const
{
    QList<TableRightChecks> out;
    for (int i = 0; i < tblTables->rowCount(); ++i)
        out << TableRightChecks{tableCheck(i, 1), tableCheck(i, 2), tableCheck(i, 3), tableCheck(i, 4), tableCheck(i, 5)};
    return out;
}

bool TfrmWorkRightEdit::ValidateAndSave()
{
    // Trimmed first, so a name made of blanks counts as empty.
    const QString name = edtName->text().trimmed();
    if (name.isEmpty()) {
        pages->setCurrentIndex(0);
        edtName->setFocus();
        // The message reuses the form label as the field's name, without any asterisk in it.
        ShowInformation(this, r("RequiredFormat").arg(CleanCaption(r("GroupName")).remove(QLatin1Char('*'))));
        return false;
    }
    const QList<int> ops = checkedOperations();
    if (ops.isEmpty()) {
        pages->setCurrentWidget(tblOperations);
        ShowInformation(this, r("RequiredFormat").arg(r("OperationsCaption")));
        return false;
    }
    // Has to come before rowChecks: someone who saves without ever entering the tables page would
    // otherwise store operations whose tables lack the read right. The added ticks stay in the
    // grid even if saving is then refused.
    giveReadToCheckedModules();
    // Starting from m_group carries over the id and whatever the form does not edit. Working on a
    // copy leaves group() unchanged when the store refuses.
    WorkGroupData edited = m_group;
    edited.name = name;
    edited.remark = memRemark->toPlainText().trimmed();
    edited.operations = ops;
    edited.rows = rowChecks();
    switch (RightGroupStore::saveWorkGroup(m_db, edited)) {
    case RightGroupStore::Result::Done:
        m_group = edited;
        return true;
    case RightGroupStore::Result::BuiltIn:
        ShowInformation(this, r("BuiltInLocked"));
        return false;
    case RightGroupStore::Result::Failed:
        return false;
    }
    // Reached only by a result without a case above, which counts as not saved.
    return false;
}

} // namespace tyke
