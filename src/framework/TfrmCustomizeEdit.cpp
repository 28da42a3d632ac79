/*
 * Lets the user rename the customisable fields of one table at a time. Choosing a table makes
 * selectTable load the grid, with the shipped name on the left and the user's own name on the
 * right. The right-hand cell also stores the name as loaded and the field's id, and these drive
 * everything else: undoChanges restores from the first, and save compares with it to build one
 * batch of updates. Editing, restoring and undoing touch only the grid; only save writes to the
 * database.
 */
#include "framework/TfrmCustomizeEdit.h"

#include "engine/Database.h"
#include "engine/SqlText.h"
#include "foundation/MessageBoxes.h"
#include "framework/FrameworkContext.h"
#include "catalogue/TCatalogue.h"
#include "resources/StringTable.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace tyke {

namespace {
QString g(const char *key) { return Str(QStringLiteral("Grid/") + QLatin1String(key)); }
// Extra data on the cell of the user's own name: RoleLoaded keeps the name as loaded, to detect
// changes, and RoleId the id that the update needs.
enum { RoleLoaded = Qt::UserRole + 1, RoleId };
}

TfrmCustomizeEdit::TfrmCustomizeEdit(FrameworkContext &context, QWidget *parent) : TfrmModal(parent), m_ctx(context)
{
    setWindowTitle(g("CustomizeEditCaption"));
    // Both buttons only close. ValidateAndSave accepts without writing, so names not stored
    // through actSave are lost.
    for (QPushButton *b : {btnOK, btnCancel}) {
        b->setText(g("Close"));
        b->setToolTip(g("CloseHint"));
    }
    auto *bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    actSave = bar->addAction(g("Save"));
    actSave->setToolTip(g("SaveHint"));
    actDefault = bar->addAction(g("RestoreDefault"));
    actDefault->setToolTip(g("RestoreDefaultHint"));
    actUndo = bar->addAction(g("Undo"));
    actUndo->setToolTip(g("UndoHint"));
    connect(actSave, &QAction::triggered, this, &TfrmCustomizeEdit::save);
    connect(actDefault, &QAction::triggered, this, &TfrmCustomizeEdit::restoreDefaults);
    connect(actUndo, &QAction::triggered, this, &TfrmCustomizeEdit::undoChanges);

    lstTables = new QListWidget(this);
    lstTables->setMaximumWidth(200);
    grdFields = new QTableWidget(0, 2, this);
    grdFields->setHorizontalHeaderLabels({g("DefaultShown"), g("OwnShown")});
    grdFields->horizontalHeader()->setStretchLastSection(true);
    grdFields->setColumnWidth(0, 180);
    grdFields->verticalHeader()->hide();
    grdFields->setSelectionMode(QAbstractItemView::SingleSelection);
    // CurrentChanged opens the editor as soon as a cell becomes current, so an edit is often still
    // open when a command is triggered.
    grdFields->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked
                               | QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    auto *split = new QSplitter(this);
    split->addWidget(lstTables);
    split->addWidget(grdFields);
    split->setStretchFactor(1, 1);
    body()->addWidget(bar);
    body()->addWidget(split, 1);
    resize(640, 460);

    // Tables with at least one customisable field, in catalogue order.
    if (m_ctx.catalogue) {
        for (const TableInfoRow &t : m_ctx.catalogue->tables()) {
            if (m_ctx.catalogue->CustomisableFields(t.tableName).isEmpty())
                continue;
            // m_tables and the list grow together, so a list row is also the index of its table
            // name. Adding to or sorting just one of them would load the wrong fields.
            m_tables << t.tableName;
            lstTables->addItem(t.name);
        }
    }
    // Connected before the first row is selected, because that selection is what fills the grid
    // when the dialog opens.
    connect(lstTables, &QListWidget::currentRowChanged, this, &TfrmCustomizeEdit::selectTable);
    if (lstTables->count() > 0)
        lstTables->setCurrentRow(0);
}

// Reloads the grid from the catalogue. A row outside the list, such as -1 for no selection, leaves
// it empty.
void TfrmCustomizeEdit::selectTable(int row)
{
    grdFields->setRowCount(0);
    if (row < 0 || row >= m_tables.size() || !m_ctx.catalogue)
        return;
    // Unsaved changes of the table left behind are dropped.
    const QList<FieldInfoRow> fields = m_ctx.catalogue->CustomisableFields(m_tables[row]);
    grdFields->setRowCount(int(fields.size()));
    for (int i = 0; i < fields.size(); ++i) {
        auto *def = new QTableWidgetItem(fields[i].defaultName);
        // Enabled alone, without the selectable and editable flags, makes the shipped name
        // read-only.
        def->setFlags(Qt::ItemIsEnabled);
        def->setForeground(grdFields->palette().brush(QPalette::Disabled, QPalette::Text)); // read-only column
        auto *own = new QTableWidgetItem(fields[i].setName);
        own->setData(RoleLoaded, fields[i].setName);
        own->setData(RoleId, fields[i].id);
        own->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
        grdFields->setItem(i, 0, def);
        grdFields->setItem(i, 1, own);
    }
}

// Takes a snapshot of the grid as plain rows, so that saveBatch can work without any widget. It
// relies on selectTable having put an item into both columns of each row.
QList<DisplayNameRow> TfrmCustomizeEdit::rows() const
{
    QList<DisplayNameRow> out;
    for (int i = 0; i < grdFields->rowCount(); ++i) {
        const QTableWidgetItem *own = grdFields->item(i, 1);
        out.push_back({own->data(RoleId).toLongLong(), grdFields->item(i, 0)->text(), own->data(RoleLoaded).toString(),
                       own->text()});
    }
    return out;
}

// Compares with the loaded name, not the shipped one. With loaded "Colour" and shipped "Tint",
// restoring to "Tint" yields an update, while a field loaded as "Tint" yields none. No differences
// give an empty string, which save takes as nothing to do.
QString TfrmCustomizeEdit::saveBatch(const QList<DisplayNameRow> &rows)
{
    QString batch;
    for (const DisplayNameRow &r : rows)
        if (r.name != r.loadedName)
            batch += Str(QStringLiteral("FrameworkSql/DisplayNameUpdate")).arg(sql::quote(r.name)).arg(r.id);
    return batch;
}

// The open cell must be left before rows() is called, or the text still in the editor would be
// missing from the batch. Returns true only when the database accepted the batch; m_changed is set
// then and not before.
bool TfrmCustomizeEdit::save()
{
    grdFields->setCurrentItem(nullptr); // moving off the cell ends an edit in place, keeping its text
    const QString batch = saveBatch(rows());
    if (batch.isEmpty()) {
        ShowInformation(this, g("NothingChanged"));
        return false;
    }
    if (!m_ctx.db || !m_ctx.db->ExecuteSql(batch)) {
        ShowWarning(this, g("SaveFailed"));
        return false;
    }
    m_changed = true;
    ShowInformation(this, g("SaveSucceeded"));
    return true;
}

// Copies the shipped names into the editable column. They take effect only through save, which
// then writes just those that differ from the loaded names.
void TfrmCustomizeEdit::restoreDefaults()
{
    for (int i = 0; i < grdFields->rowCount(); ++i)
        grdFields->item(i, 1)->setText(grdFields->item(i, 0)->text());
}

// Puts back the names that selectTable stored under RoleLoaded, for all rows of the table shown.
void TfrmCustomizeEdit::undoChanges()
{
    for (int i = 0; i < grdFields->rowCount(); ++i)
        grdFields->item(i, 1)->setText(grdFields->item(i, 1)->data(RoleLoaded).toString());
}

} // namespace tyke
