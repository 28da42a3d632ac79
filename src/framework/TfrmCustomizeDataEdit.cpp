/*
 * Edits the user entries of one data list at a time, the list being named by m_key. The key comes
 * from setKey or from the field picked in the tree, and loadEntries then fills the grid through
 * DataListStore. At most one row is pending: newEntry and editEntry leave the Idle state and
 * record the row, and saveEntry or undoEntry returns to it. Each saved or deleted entry goes to
 * the database at once, so closing the dialog has only a pending row to deal with. After each
 * change of state or selection, updateActions sets which commands are available.
 */
#include "framework/TfrmCustomizeDataEdit.h"

#include "foundation/MessageBoxes.h"
#include "framework/CaptionText.h"
#include "framework/DataListStore.h"
#include "framework/FrameworkContext.h"
#include "catalogue/TCatalogue.h"
#include "resources/StringTable.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace tyke {

namespace {
QString g(const char *key) { return Str(QStringLiteral("Grid/") + QLatin1String(key)); }
// The hidden ColId cell carries the database id as text, which editing and deleting need to
// address the entry; it is empty in a new row until the insert returns an id.
enum { ColName = 0, ColOrder = 1, ColId = 2 };
// Only field nodes carry this role. A table node returns an empty string for it, which is how the
// two kinds are told apart.
constexpr int RoleKey = Qt::UserRole + 1;
}

TfrmCustomizeDataEdit::TfrmCustomizeDataEdit(FrameworkContext &context, QWidget *parent)
    : TfrmModal(parent), m_ctx(context)
{
    setWindowTitle(g("CustomizeDataCaption"));
    // Entries are stored one by one, so there is nothing to confirm or cancel at the end and a
    // single closing button remains.
    btnOK->setText(g("Close"));
    btnOK->setToolTip(g("CloseHint"));
    btnCancel->hide();

    auto *bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto add = [&](const char *caption, const char *hint) {
        QAction *a = bar->addAction(g(caption));
        a->setToolTip(g(hint));
        return a;
    };
    actNew = add("New", "NewHint");
    actEdit = add("Edit", "EditHint");
    actDel = add("Del", "DelHint");
    bar->addSeparator();
    actSave = add("Save", "SaveHint");
    actUndo = add("Undo", "UndoHint");
    connect(actNew, &QAction::triggered, this, &TfrmCustomizeDataEdit::newEntry);
    connect(actEdit, &QAction::triggered, this, &TfrmCustomizeDataEdit::editEntry);
    connect(actDel, &QAction::triggered, this, &TfrmCustomizeDataEdit::deleteEntry);
    connect(actSave, &QAction::triggered, this, &TfrmCustomizeDataEdit::saveEntry);
    connect(actUndo, &QAction::triggered, this, &TfrmCustomizeDataEdit::undoEntry);

    tvFields = new QTreeWidget(this);
    tvFields->setHeaderLabel(g("CustomizeFields"));
    tvFields->setMinimumWidth(180);
    grdEntries = new QTableWidget(0, 3, this);
    grdEntries->setHorizontalHeaderLabels({g("ChooseField"), g("Order"), QStringLiteral("ID")});
    grdEntries->setColumnHidden(ColId, true);
    grdEntries->setColumnWidth(ColName, 260);
    grdEntries->setColumnWidth(ColOrder, 60);
    grdEntries->horizontalHeader()->setSectionResizeMode(ColName, QHeaderView::Stretch);
    grdEntries->verticalHeader()->hide();
    grdEntries->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdEntries->setSelectionMode(QAbstractItemView::SingleSelection);
    // No click or typing starts an edit. newEntry and editEntry open the editor through editItem,
    // which works regardless of the triggers, so that a row is marked pending when its text is
    // edited.
    grdEntries->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdEntries->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grdEntries, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        QMenu menu(this);
        menu.addActions({actNew, actEdit, actDel});
        menu.addSeparator();
        menu.addActions({actSave, actUndo});
        menu.exec(grdEntries->viewport()->mapToGlobal(pos));
    });
    connect(grdEntries, &QTableWidget::itemSelectionChanged, this, &TfrmCustomizeDataEdit::updateActions);
    connect(tvFields, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *node) { selectFieldNode(node); });

    auto *split = new QSplitter(this);
    split->addWidget(tvFields);
    split->addWidget(grdEntries);
    split->setStretchFactor(1, 1);
    body()->addWidget(bar);
    body()->addWidget(split, 1);
    resize(600, 440);
    updateActions();
}

// A given key switches to that one list without the tree. An empty key only shows the tree; the
// entries are then loaded when a field is picked.
void TfrmCustomizeDataEdit::setKey(const QString &key)
{
    m_key = key;
    tvFields->setVisible(key.isEmpty());
    if (!key.isEmpty())
        loadEntries();
    updateActions();
}

// The tree is filled on the first show, once setKey has had its chance to make it unnecessary. The
// flag keeps later shows from rebuilding it and losing the user's place.
void TfrmCustomizeDataEdit::showEvent(QShowEvent *event)
{
    TfrmModal::showEvent(event);
    if (m_key.isEmpty() && !m_treeFilled)
        fillTree();
}

// Builds one branch per table that has data-list fields and leaves out the others. The first item
// made current is a table node, which has no key, so no list is loaded yet.
void TfrmCustomizeDataEdit::fillTree()
{
    m_treeFilled = true;
    tvFields->clear();
    if (!m_ctx.catalogue)
        return;
    for (const TableInfoRow &t : m_ctx.catalogue->tables()) {
        const QList<FieldInfoRow> fields = m_ctx.catalogue->DataListFields(t.tableName);
        if (fields.isEmpty())
            continue;
        auto *top = new QTreeWidgetItem(tvFields, {t.name});
        for (const FieldInfoRow &f : fields) {
            auto *n = new QTreeWidgetItem(top, {f.setName});
            // The node shows the user's display name but identifies the list by the full field
            // name, which becomes m_key.
            n->setData(0, RoleKey, f.fullFieldName);
        }
        top->setExpanded(true);
    }
    if (tvFields->topLevelItemCount() > 0)
        tvFields->setCurrentItem(tvFields->topLevelItem(0));
}

// Switches the grid to the list of the chosen field. A table node has no key and leaves the
// present list in place, as does picking the current field again. The state is checked before
// saveEntry is called because saveEntry also returns false when nothing is pending.
void TfrmCustomizeDataEdit::selectFieldNode(QTreeWidgetItem *node)
{
    const QString key = node ? node->data(0, RoleKey).toString() : QString();
    if (!key.isEmpty() && key != m_key) {
        // A pending entry is saved under the list it was made for; when that fails
        // the dialog stays on that list with the entry still pending.
        if (m_state != State::Idle && !saveEntry()) {
            // The tree has already moved to the new node, so the node of m_key is looked up and
            // made current again. With signals blocked this does not call back into this method.
            QSignalBlocker block(tvFields);
            for (QTreeWidgetItemIterator it(tvFields); *it; ++it)
                if ((*it)->data(0, RoleKey).toString() == m_key) {
                    tvFields->setCurrentItem(*it);
                    break;
                }
            updateActions();
            return;
        }
        // The key may change only now: saveEntry inserts under m_key, so changing it earlier would
        // file a new entry under the wrong list.
        m_key = key;
        loadEntries();
    }
    updateActions();
}

// Rebuilds the grid for m_key and resets to Idle. A pending row is dropped without a question, so
// a caller that wants to keep it must save first.
void TfrmCustomizeDataEdit::loadEntries()
{
    grdEntries->setRowCount(0);
    m_state = State::Idle;
    m_pendingRow = -1;
    if (!m_ctx.db || m_key.isEmpty())
        return;
    // The key has the form table.field: for "T.F" the dot is at 1, so the left part is "T" and the
    // rest "F". Without a catalogue, or with no text before a dot, the column heading is left
    // empty.
    const int dot = m_key.indexOf(QLatin1Char('.'));
    const QString caption = m_ctx.catalogue && dot > 0
        ? CleanCaption(m_ctx.catalogue->FieldDisplayName(m_key.left(dot), m_key.mid(dot + 1))) : QString();
    grdEntries->horizontalHeaderItem(ColName)->setText(caption);
    const QList<DataListEntry> entries = DataListStore(*m_ctx.db).userEntries(m_key);
    grdEntries->setRowCount(int(entries.size()));
    for (int i = 0; i < entries.size(); ++i) {
        grdEntries->setItem(i, ColName, new QTableWidgetItem(entries[i].name));
        grdEntries->setItem(i, ColOrder, new QTableWidgetItem(QString::number(entries[i].list)));
        grdEntries->setItem(i, ColId, new QTableWidgetItem(QString::number(entries[i].id)));
    }
    updateActions();
}

// Appends a row and opens its name for typing; the database is not touched before saveEntry.
// Refused while another row is pending, because m_pendingRow can hold only one.
bool TfrmCustomizeDataEdit::newEntry()
{
    if (m_state != State::Idle || m_key.isEmpty())
        return false;
    const int row = grdEntries->rowCount();
    grdEntries->insertRow(row);
    grdEntries->setItem(row, ColName, new QTableWidgetItem);
    // The suggested order is the row's position counted from 1: with three entries present, the
    // new row has index 3 and gets order 4.
    grdEntries->setItem(row, ColOrder, new QTableWidgetItem(QString::number(row + 1)));
    grdEntries->setItem(row, ColId, new QTableWidgetItem);
    m_state = State::Adding;
    m_pendingRow = row;
    grdEntries->setCurrentCell(row, ColName);
    grdEntries->editItem(grdEntries->item(row, ColName));
    updateActions();
    return true;
}

// Opens the selected row for editing, provided exactly one row is selected and nothing is pending.
bool TfrmCustomizeDataEdit::editEntry()
{
    const QList<QTableWidgetSelectionRange> sel = grdEntries->selectedRanges();
    if (m_state != State::Idle || sel.size() != 1 || sel.front().rowCount() != 1)
        return false;
    const int row = sel.front().topRow();
    // Both texts are kept before the editor opens, since the cells are overwritten in place and
    // undoEntry has no other source for them.
    m_oldName = grdEntries->item(row, ColName)->text();
    m_oldOrder = grdEntries->item(row, ColOrder)->text();
    m_state = State::Editing;
    m_pendingRow = row;
    grdEntries->editItem(grdEntries->item(row, ColName));
    updateActions();
    return true;
}

void TfrmCustomizeDataEdit::setPendingName(const QString &name)
{
    if (m_pendingRow >= 0)
        grdEntries->item(m_pendingRow, ColName)->setText(name);
}

// Stores the pending row and returns to Idle. On an empty name or a database failure it returns
// false with the state and the row unchanged, so the user can correct, retry or undo.
bool TfrmCustomizeDataEdit::saveEntry()
{
    if (m_state == State::Idle || m_pendingRow < 0 || !m_ctx.db)
        return false;
    const int row = m_pendingRow;
    QTableWidgetItem *nameItem = grdEntries->item(row, ColName);
    // Moving off the cell ends the edit in place and keeps its text.
    grdEntries->setCurrentItem(grdEntries->item(row, ColOrder));
    const QString name = nameItem->text();
    // Trimming is for the test only: a name of blanks is refused, while " abc" is stored with its
    // blank. Afterwards the editor is opened again on the same cell.
    if (name.trimmed().isEmpty()) {
        ShowInformation(this, g("EmptyName"));
        grdEntries->setCurrentItem(nameItem);
        grdEntries->editItem(nameItem);
        return false;
    }
    // Text that is no number becomes order 0.
    const int order = grdEntries->item(row, ColOrder)->text().toInt();
    DataListStore store(*m_ctx.db);
    if (m_state == State::Adding) {
        // Only a positive id counts as stored. It is written to the hidden column so that the row
        // can be edited or deleted without reloading the list.
        const qint64 id = store.insertEntry(m_key, name, order);
        if (id <= 0)
            return false;
        grdEntries->item(row, ColId)->setText(QString::number(id));
    } else if (!store.updateEntry(grdEntries->item(row, ColId)->text().toLongLong(), name, order)) {
        return false;
    }
    m_changed = true;
    m_state = State::Idle;
    m_pendingRow = -1;
    updateActions();
    return true;
}

// Takes back the pending row: an added one is removed, an edited one gets its former texts. The
// database needs no change because nothing was written yet.
void TfrmCustomizeDataEdit::undoEntry()
{
    if (m_state == State::Adding && m_pendingRow >= 0) {
        grdEntries->removeRow(m_pendingRow);
    } else if (m_state == State::Editing && m_pendingRow >= 0) {
        // Ends the edit in place first. That commits the typed text to the cell, so the old name
        // must be written after it or it would be overwritten.
        grdEntries->setCurrentItem(nullptr);
        grdEntries->item(m_pendingRow, ColName)->setText(m_oldName);
        grdEntries->item(m_pendingRow, ColOrder)->setText(m_oldOrder);
    }
    m_state = State::Idle;
    m_pendingRow = -1;
    updateActions();
}

// Asks first, then deletes in the database and only after success in the grid, so a failed delete
// keeps the row visible. It needs the Idle state because removing a row would shift the index in
// m_pendingRow.
bool TfrmCustomizeDataEdit::deleteEntry()
{
    const QList<QTableWidgetSelectionRange> sel = grdEntries->selectedRanges();
    if (m_state != State::Idle || sel.isEmpty() || !m_ctx.db)
        return false;
    if (!AskYesNo(this, g("ConfirmDelete")))
        return false;
    const int row = sel.front().topRow();
    if (!DataListStore(*m_ctx.db).deleteEntry(grdEntries->item(row, ColId)->text().toLongLong()))
        return false;
    grdEntries->removeRow(row);
    m_changed = true;
    updateActions();
    return true;
}

// With nothing pending there is nothing left to save. Otherwise the user is asked whether to
// discard the row; a refusal returns false and leaves it pending.
bool TfrmCustomizeDataEdit::ValidateAndSave()
{
    if (m_state == State::Idle)
        return true;
    if (!AskYesNo(this, g("DiscardPending")))
        return false;
    undoEntry();
    return true;
}

// Derives all five actions from the state and the selection. While a row is pending only save and
// undo are enabled; otherwise it is the reverse, subject to a chosen field or row.
void TfrmCustomizeDataEdit::updateActions()
{
    const bool idle = m_state == State::Idle;
    bool fieldChosen = false;
    // With the tree in use, the current node must be a field, so New is disabled on a table node
    // even though m_key still names the last list. With the tree hidden, the key alone decides.
    if (tvFields->isVisibleTo(this) || m_key.isEmpty()) {
        const QTreeWidgetItem *n = tvFields->currentItem();
        fieldChosen = n && tvFields->selectedItems().size() <= 1 && !n->data(0, RoleKey).toString().isEmpty();
    } else {
        fieldChosen = !m_key.isEmpty();
    }
    const QList<QTableWidgetSelectionRange> sel = grdEntries->selectedRanges();
    const bool one = sel.size() == 1 && sel.front().rowCount() == 1;
    actNew->setEnabled(idle && fieldChosen);
    actEdit->setEnabled(idle && one);
    actDel->setEnabled(idle && !sel.isEmpty());
    actSave->setEnabled(!idle);
    actUndo->setEnabled(!idle);
}

} // namespace tyke
