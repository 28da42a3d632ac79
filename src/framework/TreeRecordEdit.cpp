/*
 * Edits a table of hierarchical records through a tree whose items carry the whole record in their
 * data roles. Levels are read one at a time: an unread item holds a marked placeholder child, and
 * expanding it replaces that child with the rows of levelSql. The dialog is either browsing or in
 * one of three editing modes; setMode switches the fields, the tree and the actions together.
 * Starting an edit copies the selected node into m_remembered, and save builds its statement from
 * that copy, writes it, and only then changes the tree. Descendants must hand over their fields
 * through setFieldsWidget before start is called.
 */
#include "framework/TreeRecordEdit.h"

#include "engine/Database.h"
#include "engine/WriteTransaction.h"
#include "foundation/MessageBoxes.h"
#include "resources/StringTable.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QSplitter>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tyke {

namespace {
QString t(const char *key) { return Str(QStringLiteral("TreeEdit/") + QLatin1String(key)); }

enum Role { RoleId = Qt::UserRole + 1, RoleParent, RolePedigree, RoleValues, RolePlaceholder };

// The path of a node without its own id: ",5,9," -> ",5,".
QString parentPathOf(const QString &pedigree)
{
    // A path too short to hold an id counts as the top level, whose path is a single comma.
    if (pedigree.size() < 2)
        return QStringLiteral(",");
    // The search starts before the closing comma. For ",5,9," the size is 5, so it starts at index
    // 3 and finds the comma at index 2; the first three characters give ",5,". A top-level ",5,"
    // gives ",".
    const int cut = pedigree.lastIndexOf(QLatin1Char(','), pedigree.size() - 2);
    return cut < 0 ? QStringLiteral(",") : pedigree.left(cut + 1);
}

bool isPlaceholder(const QTreeWidgetItem *item) { return item && item->data(0, RolePlaceholder).toBool(); }

void addPlaceholder(QTreeWidgetItem *item)
{
    auto *ph = new QTreeWidgetItem(item, {QStringLiteral("-")});
    ph->setData(0, RolePlaceholder, true);
    // A placeholder stands for a level not yet read: it can be neither chosen nor edited.
    ph->setFlags(Qt::NoItemFlags);
}

// Walks up to the root, so a selected grandparent counts as well as a direct parent.
// removeSelected uses it to avoid freeing an item twice.
bool hasSelectedAncestor(const QTreeWidgetItem *item)
{
    for (const QTreeWidgetItem *p = item->parent(); p; p = p->parent())
        if (p->isSelected())
            return true;
    return false;
}
} // namespace

TreeRecordEdit::TreeRecordEdit(Database &db, QString table, QWidget *parent)
    : QDialog(parent), m_db(db), m_table(std::move(table))
{
    resize(720, 460);
    m_actNewSibling = new QAction(t("NewSibling"), this);
    m_actNewChild = new QAction(t("NewChild"), this);
    m_actEdit = new QAction(t("Edit"), this);
    m_actDelete = new QAction(t("Delete"), this);
    m_actSave = new QAction(t("Save"), this);
    m_actCancel = new QAction(t("Undo"), this);
    m_actClose = new QAction(t("Close"), this);

    m_bar = new QToolBar(this);
    m_bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (QAction *a : {m_actNewSibling, m_actNewChild, m_actEdit, m_actDelete})
        m_bar->addAction(a);
    m_bar->addSeparator();
    m_bar->addAction(m_actSave);
    m_bar->addAction(m_actCancel);
    m_bar->addSeparator();
    m_bar->addAction(m_actClose);

    m_tree = new QTreeWidget(this);
    m_tree->setHeaderHidden(true);
    m_tree->setColumnCount(1);
    m_tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    m_fieldsHost = new QWidget(this);
    auto *hostLayout = new QVBoxLayout(m_fieldsHost);
    hostLayout->setContentsMargins(0, 0, 0, 0);

    auto *split = new QSplitter(this);
    split->addWidget(m_tree);
    split->addWidget(m_fieldsHost);
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 3);
    auto *v = new QVBoxLayout(this);
    v->addWidget(m_bar);
    v->addWidget(split, 1);

    connect(m_tree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *it) { expand(it); });
    connect(m_tree, &QTreeWidget::itemSelectionChanged, this, [this] {
        // The fields follow the selection only while browsing and only for a single node. In an
        // editing mode a selection change must not overwrite what has been typed.
        if (m_mode == Browse && selectedNodeCount() == 1) {
            const std::optional<Node> n = nodeOf(selectedNode());
            showFields(n ? &*n : nullptr);
        }
        updateActions();
    });
    connect(m_tree, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        QMenu menu;
        for (QAction *a : {m_actNewSibling, m_actNewChild, m_actEdit, m_actDelete})
            menu.addAction(a);
        menu.addSeparator();
        menu.addAction(m_actSave);
        menu.addAction(m_actCancel);
        menu.exec(m_tree->viewport()->mapToGlobal(p));
    });
    connect(m_actNewSibling, &QAction::triggered, this, [this] {
        // Without exactly one selected node nothing is remembered, and save then creates the
        // record at the top level. This is how the first record of an empty tree comes about.
        m_remembered = selectedNodeCount() == 1 ? nodeOf(selectedNode()) : std::nullopt;
        showFields(nullptr);
        setMode(NewSibling);
    });
    connect(m_actNewChild, &QAction::triggered, this, [this] {
        if (selectedNodeCount() != 1)
            return;
        m_remembered = nodeOf(selectedNode());
        showFields(nullptr);
        setMode(NewChild);
    });
    connect(m_actEdit, &QAction::triggered, this, [this] {
        if (selectedNodeCount() != 1)
            return;
        m_remembered = nodeOf(selectedNode());
        setMode(Edit);
    });
    connect(m_actDelete, &QAction::triggered, this, &TreeRecordEdit::removeSelected);
    connect(m_actSave, &QAction::triggered, this, &TreeRecordEdit::save);
    connect(m_actCancel, &QAction::triggered, this, [this] {
        const std::optional<Node> n = selectedNodeCount() == 1 ? nodeOf(selectedNode()) : std::nullopt;
        // Undoing an edit shows the stored values again, read from the item that is still
        // selected. Undoing a new record passes nullptr instead, as there is nothing stored to go
        // back to.
        showFields(m_mode == Edit && n ? &*n : nullptr);
        setMode(Browse);
    });
    connect(m_actClose, &QAction::triggered, this, &QDialog::reject);
}

// Takes the descendant's widget into the layout made by the constructor, which is why the cast to
// QVBoxLayout holds. It also enters Browse, and setMode calls pure virtual methods, so this has to
// be called from the descendant and not from the constructor of this base.
void TreeRecordEdit::setFieldsWidget(QWidget *fields)
{
    auto *lay = static_cast<QVBoxLayout *>(m_fieldsHost->layout());
    lay->addWidget(fields);
    lay->addStretch(1);
    setMode(Browse);
}

QString TreeRecordEdit::deleteSql(qint64 id) const
{
    return QStringLiteral("DELETE FROM %1 WHERE ID = %2 ").arg(m_table).arg(id);
}

// Rebuilds the tree and chooses the opening mode. A startId of 0 means no particular node; in
// Browse the first top-level node is then taken. When no target is found, any mode falls through
// to a new sibling: start(Edit, 7) with no record 7 begins a new top-level record.
void TreeRecordEdit::start(Mode startMode, qint64 startId)
{
    m_tree->clear();
    loadLevel(nullptr, 0);
    QTreeWidgetItem *target = startId ? findNode(startId) : nullptr;
    if (!target && m_tree->topLevelItemCount() > 0 && startId == 0 && startMode == Browse)
        target = m_tree->topLevelItem(0);
    if (target) {
        m_tree->setCurrentItem(target);
        target->setSelected(true);
        const std::optional<Node> n = nodeOf(target);
        showFields(n ? &*n : nullptr);
    }
    if (startMode == NewChild && target)
        m_actNewChild->trigger();
    else if (startMode == Edit && target)
        m_actEdit->trigger();
    else if (startMode == NewSibling || !target)
        m_actNewSibling->trigger();
    updateActions();
}

void TreeRecordEdit::loadLevel(QTreeWidgetItem *parent, qint64 parentId)
{
    ResultSet rs;
    if (!m_db.OpenQuery(levelSql(parentId), rs))
        return;
    for (int r = 0; r < rs.rowCount(); ++r) {
        Node n;
        for (int c = 0; c < rs.columnCount(); ++c)
            n.values.insert(rs.columns()[c], rs.value(r, c));
        // take() removes these four columns from the map, so values keeps only the remaining
        // columns of the row.
        n.id = n.values.take(QStringLiteral("ID")).toLongLong();
        n.parentId = n.values.take(QStringLiteral("ParentID")).toLongLong();
        n.pedigree = n.values.take(QStringLiteral("Pedigree")).toString();
        n.name = n.values.take(QStringLiteral("Name")).toString();
        // Every row gets a placeholder, since at this point it is not known whether the record has
        // children. For a leaf the placeholder disappears at the first expansion.
        addPlaceholder(addItem(parent, n));
    }
}

QTreeWidgetItem *TreeRecordEdit::addItem(QTreeWidgetItem *parent, const Node &node)
{
    auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_tree);
    storeNode(item, node);
    return item;
}

void TreeRecordEdit::expand(QTreeWidgetItem *item)
{
    // Only an unread level passes. One that has been read, even if it turned out empty, is not
    // queried again.
    if (item->childCount() != 1 || !isPlaceholder(item->child(0)))
        return;
    const QString text = item->text(0);
    item->setText(0, text + t("Expanding"));
    delete item->takeChild(0);
    loadLevel(item, item->data(0, RoleId).toLongLong());
    // nodeOf takes the record's name from the item text, so the busy text must not remain there.
    item->setText(0, text);
}

// Searches the given level first and descends only if the id is not on it. As unread levels are
// loaded on the way, an id that does not exist causes the whole subtree to be read. On success the
// ancestors of the found item stay expanded.
QTreeWidgetItem *TreeRecordEdit::findNode(qint64 id, QTreeWidgetItem *under)
{
    const int n = under ? under->childCount() : m_tree->topLevelItemCount();
    for (int i = 0; i < n; ++i) {
        QTreeWidgetItem *it = under ? under->child(i) : m_tree->topLevelItem(i);
        if (isPlaceholder(it))
            continue;
        if (it->data(0, RoleId).toLongLong() == id)
            return it;
    }
    // Not on this level: look below, opening levels only on the way and closing them again.
    for (int i = 0; i < n; ++i) {
        QTreeWidgetItem *it = under ? under->child(i) : m_tree->topLevelItem(i);
        if (isPlaceholder(it))
            continue;
        const bool wasOpen = it->isExpanded();
        // Expanding emits itemExpanded, whose handler loads the level directly, so the children
        // are in place when the recursive call looks at them.
        m_tree->expandItem(it);
        if (QTreeWidgetItem *found = findNode(id, it))
            return found;
        if (!wasOpen)
            m_tree->collapseItem(it);
    }
    return nullptr;
}

std::optional<TreeRecordEdit::Node> TreeRecordEdit::nodeOf(const QTreeWidgetItem *item) const
{
    // Callers get no node for a placeholder, which has no record data and would otherwise look
    // like a record with id 0.
    if (!item || isPlaceholder(item))
        return std::nullopt;
    Node n;
    n.id = item->data(0, RoleId).toLongLong();
    n.parentId = item->data(0, RoleParent).toLongLong();
    n.pedigree = item->data(0, RolePedigree).toString();
    n.name = item->text(0);
    n.values = item->data(0, RoleValues).toMap();
    return n;
}

void TreeRecordEdit::storeNode(QTreeWidgetItem *item, const Node &node) const
{
    item->setText(0, node.name);
    item->setData(0, RoleId, node.id);
    item->setData(0, RoleParent, node.parentId);
    item->setData(0, RolePedigree, node.pedigree);
    item->setData(0, RoleValues, node.values);
}

// Returns the first real item of the selection. Callers check selectedNodeCount first, because
// with several items selected the result is just one of them.
QTreeWidgetItem *TreeRecordEdit::selectedNode() const
{
    for (QTreeWidgetItem *it : m_tree->selectedItems())
        if (!isPlaceholder(it))
            return it;
    return nullptr;
}

int TreeRecordEdit::selectedNodeCount() const
{
    int n = 0;
    for (QTreeWidgetItem *it : m_tree->selectedItems())
        n += isPlaceholder(it) ? 0 : 1;
    return n;
}

void TreeRecordEdit::setMode(Mode m)
{
    m_mode = m;
    const bool editing = m != Browse;
    setFieldsEditable(editing);
    // The tree is locked while editing, so the user cannot move the selection away from the node
    // the edit started on.
    m_tree->setEnabled(!editing);
    if (editing)
        if (QWidget *name = nameEditor())
            name->setFocus();
    updateActions();
}

void TreeRecordEdit::updateActions()
{
    const bool browse = m_mode == Browse;
    const int selected = selectedNodeCount();
    const bool empty = m_tree->topLevelItemCount() == 0;
    // With nothing selected a sibling is offered only for an empty tree, where it becomes the
    // first record.
    m_actNewSibling->setEnabled(browse && (selected == 1 || empty));
    m_actNewChild->setEnabled(browse && selected == 1);
    m_actEdit->setEnabled(browse && selected == 1);
    m_actDelete->setEnabled(browse && selected >= 1);
    m_actSave->setEnabled(!browse);
    m_actCancel->setEnabled(!browse);
}

// Validates, writes and then updates the tree. Each failure returns false before the mode changes,
// so the typed values stay in the fields and the user can try again or undo.
bool TreeRecordEdit::save()
{
    Node v = fieldValues();
    if (v.name.isEmpty()) {
        if (QWidget *name = nameEditor())
            name->setFocus();
        ShowInformation(this, t("Required").arg(nameCaption()));
        return false;
    }
    // An edit needs the remembered node for its id and path. A new sibling does not, as it can be
    // created at the top level.
    if (m_mode != NewSibling && m_mode != NewChild && !(m_mode == Edit && m_remembered))
        return false;
    QTreeWidgetItem *parentItem = nullptr;
    // The id, the statement and the write are one transaction.
    Transaction tx(m_db.connection(), writeKind(m_db.connection()));
    if (!tx.isActive()) {
        ShowInformation(this, messages::kWriteFailed);
        return false;
    }
    QString sql;
    if (m_mode == Edit) {
        // Identity and place come from the remembered node, not from the fields: an edit changes
        // the name and the other columns but never moves the record.
        v.id = m_remembered->id;
        v.parentId = m_remembered->parentId;
        v.pedigree = m_remembered->pedigree;
        sql = updateSql(*m_remembered, v);
    } else {
        QString parentPath = QStringLiteral(",");
        // A sibling shares the parent of the remembered node. If that node has path ",5,9," and
        // the new id is 12, the new path is ",5,12,"; as a child of the same node it would be
        // ",5,9,12,".
        if (m_mode == NewSibling && m_remembered) {
            v.parentId = m_remembered->parentId;
            parentPath = parentPathOf(m_remembered->pedigree);
            if (QTreeWidgetItem *node = findNode(m_remembered->id))
                parentItem = node->parent();
        } else if (m_mode == NewChild && m_remembered) {
            v.parentId = m_remembered->id;
            parentPath = m_remembered->pedigree;
            parentItem = findNode(m_remembered->id);
        }
        // NextID shows its own message when it cannot allocate.
        const int id = m_db.NextID(m_table);
        if (id <= 0)
            return false;
        v.id = id;
        v.pedigree = parentPath + QString::number(id) + QLatin1Char(',');
        sql = insertSql(v);
    }
    // An empty statement means the edit changed nothing. It is skipped and the save still counts
    // as successful.
    if (!sql.trimmed().isEmpty() && !m_db.ExecuteSql(sql))
        return false;
    if (!tx.commit()) {
        ShowInformation(this, messages::kWriteFailed);
        return false;
    }
    m_changed = true;
    QTreeWidgetItem *item = nullptr;
    if (m_mode == Edit) {
        item = findNode(v.id);
        if (item)
            storeNode(item, v);
    } else if (parentItem) {
        // Opening the parent reads the new node with the rest of its level.
        const bool unread = parentItem->childCount() == 1 && isPlaceholder(parentItem->child(0));
        m_tree->expandItem(parentItem);
        item = unread ? findNode(v.id, parentItem) : nullptr;
        if (!item) {
            item = addItem(parentItem, v);
            addPlaceholder(item);
        }
    } else {
        item = addItem(nullptr, v);
        addPlaceholder(item);
    }
    // Browse comes first because the selection handler refreshes the fields only in that mode.
    setMode(Browse);
    if (item) {
        m_tree->clearSelection();
        m_tree->setCurrentItem(item);
        item->setSelected(true);
        const std::optional<Node> n = nodeOf(item);
        showFields(n ? &*n : nullptr);
    }
    return true;
}

void TreeRecordEdit::removeSelected()
{
    QList<QTreeWidgetItem *> chosen;
    for (QTreeWidgetItem *it : m_tree->selectedItems())
        if (!isPlaceholder(it))
            chosen << it;
    if (chosen.isEmpty() || !AskYesNo(this, t("AskDelete")))
        return;
    // One statement per record, all or none.
    QStringList statements;
    for (QTreeWidgetItem *it : chosen)
        statements << deleteSql(it->data(0, RoleId).toLongLong());
    // The statements go out as one batch joined by GO, and the items are removed only after it
    // succeeds, so a failed delete leaves the tree as it was.
    if (!m_db.ExecuteSql(statements.join(QStringLiteral(" GO "))))
        return;
    // An item goes with its parent: free only those whose ancestors stay.
    QList<QTreeWidgetItem *> tops;
    // All tops are collected before anything is deleted, as the check reads parent items. With
    // node 5 and its child 9 both chosen, only 5 is kept here; deleting it frees 9 too, and a
    // second delete of 9 would hit freed memory.
    for (QTreeWidgetItem *it : chosen)
        if (!hasSelectedAncestor(it))
            tops << it;
    for (QTreeWidgetItem *it : tops)
        delete it;
    m_changed = true;
    if (m_tree->topLevelItemCount() == 0)
        showFields(nullptr);
    updateActions();
}

bool TreeRecordEdit::confirmDiscard()
{
    // Save is enabled exactly in the editing modes, so its state tells whether an edit is open.
    // The question therefore appears even if nothing has been typed yet.
    if (!m_actSave->isEnabled())
        return true;
    return AskYesNo(this, t("AskDiscard"));
}

void TreeRecordEdit::reject()
{
    if (confirmDiscard())
        QDialog::reject();
}

} // namespace tyke
