/*
 * Shows the work and query groups in a tree on the left and the staff belonging to the chosen
 * group in the grid beside it. Selecting an item is what drives the page: it sets which actions
 * are enabled and reads the list again through PageCondition. The kind, id and built-in mark
 * stored in each item steer that condition as well as editing and deleting. The tree is rebuilt
 * after a group is added or changed, so item pointers must not be kept across reloadGroups.
 */
#include "admin/TfrmRight.h"

#include "admin/TfrmPersonnelEdit.h"
#include "admin/TfrmQueryRightEdit.h"
#include "admin/TfrmWorkRightEdit.h"
#include "engine/Database.h"
#include "foundation/MessageBoxes.h"
#include "framework/FrameworkContext.h"
#include "framework/TframeGrid.h"
#include "resources/StringTable.h"

#include <QAction>
#include <QSplitter>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tyke {

namespace {
QString r(const char *key) { return Str(QStringLiteral("RightEdit/") + QLatin1String(key)); }
enum Role { RoleId = Qt::UserRole + 1, RoleKind, RoleSystem, RoleRightGroup, RoleRemark };

// Called while the base class's argument is worked out, so the staff editor is registered before
// the grid page is constructed.
QString personnelTable()
{
    TfrmPersonnelEdit::Register();
    return QStringLiteral("U_Personnel");
}
} // namespace

TfrmRight::TfrmRight(FrameworkContext &context, QWidget *parent) : TfrmPageGrid(context, personnelTable(), parent)
{
    // The grid built by the base class is taken out of the page layout and put into the splitter,
    // to the right of the group tree.
    m_layout->removeWidget(m_master);
    auto *outer = new QSplitter(Qt::Horizontal, this);
    auto *pane = new QWidget(outer);
    auto *pl = new QVBoxLayout(pane);
    pl->setContentsMargins(0, 0, 0, 0);
    pl->setSpacing(0);
    auto *tools = new QToolBar(pane);
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    tvGroups = new QTreeWidget(pane);
    tvGroups->setHeaderHidden(true);
    tvGroups->setContextMenuPolicy(Qt::ActionsContextMenu);
    pl->addWidget(tools);
    pl->addWidget(tvGroups, 1);
    outer->addWidget(pane);
    outer->addWidget(m_master);
    outer->setStretchFactor(1, 1);
    pane->setMinimumWidth(310);
    outer->setCollapsible(0, false);
    outer->setSizes({310, 900});
    m_layout->addWidget(outer, 1);

    actNewGroup = new QAction(r("New"), this);
    actNewGroup->setToolTip(r("NewHint"));
    actEditGroup = new QAction(r("Edit"), this);
    actEditGroup->setToolTip(r("EditHint"));
    actDeleteGroup = new QAction(r("Delete"), this);
    actDeleteGroup->setToolTip(r("DeleteHint"));
    actRefreshGroups = new QAction(r("Refresh"), this);
    for (QAction *a : {actNewGroup, actEditGroup, actDeleteGroup, actRefreshGroups}) {
        tvGroups->addAction(a);
        tools->addAction(a);
    }
    connect(actNewGroup, &QAction::triggered, this, &TfrmRight::newGroup);
    connect(actEditGroup, &QAction::triggered, this, &TfrmRight::editGroup);
    connect(actDeleteGroup, &QAction::triggered, this, &TfrmRight::deleteGroup);
    connect(actRefreshGroups, &QAction::triggered, this, &TfrmRight::reloadGroups);
    // The condition left over from the previous group is dropped before the list is read for the
    // new one.
    connect(tvGroups, &QTreeWidget::itemSelectionChanged, this, [this] {
        updateActions();
        treeCondition.clear();
        Refresh(false);
    });
    // A double click goes by the state of the Edit action, so roots and built-in groups do not
    // open.
    connect(tvGroups, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (actEditGroup->isEnabled())
            editGroup();
    });
    reloadGroups();
    Refresh(true);
}

// With no item the answer is Work, so callers for whom that matters must check the item
// themselves.
RightGroupKind TfrmRight::kindOf(const QTreeWidgetItem *item)
{
    return item && item->data(0, RoleKind).toInt() == int(RightGroupKind::Query) ? RightGroupKind::Query
                                                                                : RightGroupKind::Work;
}

QTreeWidgetItem *TfrmRight::selectedItem() const
{
    const QList<QTreeWidgetItem *> sel = tvGroups->selectedItems();
    return sel.size() == 1 ? sel.first() : nullptr;
}

// The kind is copied from the root, so each group can be handled without looking at its parent.
// The built-in mark is kept as data too; the suffix in the text is only for the reader.
void TfrmRight::addGroups(QTreeWidgetItem *root, const QString &sql)
{
    ResultSet rs;
    if (!m_ctx.db->OpenQuery(sql, rs))
        return;
    for (int i = 0; i < rs.rowCount(); ++i) {
        const bool builtIn = rs.integer(i, QStringLiteral("System")) != 0;
        auto *item = new QTreeWidgetItem(root);
        item->setText(0, rs.text(i, QStringLiteral("Name")) + (builtIn ? r("BuiltIn") : QString()));
        item->setData(0, RoleId, rs.integer(i, QStringLiteral("ID")));
        item->setData(0, RoleKind, root->data(0, RoleKind));
        item->setData(0, RoleSystem, builtIn);
        item->setData(0, RoleRightGroup, rs.text(i, QStringLiteral("RightGroup")));
        item->setData(0, RoleRemark, rs.text(i, QStringLiteral("Remark")));
        item->setToolTip(0, rs.text(i, QStringLiteral("Remark")));
    }
}

// Rebuilds both branches and returns to the group chosen before, or to the work root if that group
// is gone or a root was chosen. Kind and id are noted beforehand because clear deletes the items.
void TfrmRight::reloadGroups()
{
    const QTreeWidgetItem *was = selectedItem();
    const RightGroupKind wasKind = kindOf(was);
    const qint64 wasId = was ? was->data(0, RoleId).toLongLong() : -1;
    {
        // Without the block, clearing and refilling would report selection changes and read the
        // staff list against a half-built tree.
        QSignalBlocker block(tvGroups);
        tvGroups->clear();
        m_workRoot = new QTreeWidgetItem(tvGroups, {r("RootWork")});
        m_workRoot->setData(0, RoleKind, int(RightGroupKind::Work));
        m_workRoot->setData(0, RoleId, qint64(0));
        m_queryRoot = new QTreeWidgetItem(tvGroups, {r("RootQuery")});
        m_queryRoot->setData(0, RoleKind, int(RightGroupKind::Query));
        m_queryRoot->setData(0, RoleId, qint64(0));
        addGroups(m_workRoot, r("WorkGroupsSql"));
        addGroups(m_queryRoot, r("QueryGroupsSql"));
        tvGroups->expandAll();
    }
    QTreeWidgetItem *again = wasId > 0 ? findGroup(wasKind, wasId) : nullptr;
    tvGroups->setCurrentItem(again ? again : m_workRoot);
    updateActions();
    treeCondition.clear();
    Refresh(false);
}

// Searches one branch only, since an id says which group is meant only together with its kind.
// Groups lie directly below their root, so one level is enough.
QTreeWidgetItem *TfrmRight::findGroup(RightGroupKind kind, qint64 id) const
{
    QTreeWidgetItem *root = kind == RightGroupKind::Work ? m_workRoot : m_queryRoot;
    for (int i = 0; root && i < root->childCount(); ++i)
        if (root->child(i)->data(0, RoleId).toLongLong() == id)
            return root->child(i);
    return nullptr;
}

// A root has id 0 and, like no selection at all, gets the condition for no members. For work group
// 7 the id is filled into the WorkMembers text, and the condition of the base page is appended to
// it.
QString TfrmRight::PageCondition() const
{
    const QTreeWidgetItem *item = selectedItem();
    const qint64 id = item ? item->data(0, RoleId).toLongLong() : 0;
    QString groupCondition;
    if (id <= 0)
        groupCondition = r("NoMembers");
    else
        groupCondition = (kindOf(item) == RightGroupKind::Work ? r("WorkMembers") : r("QueryMembers")).arg(id);
    return groupCondition + TfrmPageGrid::PageCondition();
}

// A new group needs only a selected item, root or group, because the kind is taken from it.
// Editing and deleting need a real group, one with an id above 0.
void TfrmRight::updateActions()
{
    const QTreeWidgetItem *item = selectedItem();
    const bool group = item && item->data(0, RoleId).toLongLong() > 0;
    // Built-in groups can be neither changed nor deleted.
    const bool changeable = group && !item->data(0, RoleSystem).toBool();
    actNewGroup->setEnabled(item != nullptr);
    actEditGroup->setEnabled(changeable);
    actDeleteGroup->setEnabled(changeable);
}

// Returns true only if the editor was accepted. savedId is also written when the person cancels,
// so it means something only together with true; if loading fails, the editor is not shown and
// savedId stays as it was.
bool TfrmRight::openEditor(RightGroupKind kind, qint64 id, qint64 *savedId)
{
    if (kind == RightGroupKind::Work) {
        TfrmWorkRightEdit editor(*m_ctx.db, id, this);
        if (!editor.load())
            return false;
        const bool ok = workEditorRun ? workEditorRun(editor) : editor.exec() == QDialog::Accepted;
        *savedId = editor.group().id;
        return ok;
    }
    TfrmQueryRightEdit editor(*m_ctx.db, id, this);
    if (!editor.load())
        return false;
    const bool ok = queryEditorRun ? queryEditorRun(editor) : editor.exec() == QDialog::Accepted;
    *savedId = editor.group().id;
    return ok;
}

void TfrmRight::newGroup()
{
    const QTreeWidgetItem *item = selectedItem();
    if (!item)
        return;
    // Noted before the editor runs, because reloadGroups deletes the item it came from and the
    // kind is needed again to find the new group.
    const RightGroupKind kind = kindOf(item);
    qint64 saved = 0;
    if (!openEditor(kind, 0, &saved))
        return;
    reloadGroups();
    if (QTreeWidgetItem *it = findGroup(kind, saved))
        tvGroups->setCurrentItem(it);
}

void TfrmRight::editGroup()
{
    const QTreeWidgetItem *item = selectedItem();
    if (!item || item->data(0, RoleSystem).toBool() || item->data(0, RoleId).toLongLong() <= 0)
        return;
    qint64 saved = 0;
    // No selecting is needed afterwards: reloadGroups finds the edited group again by kind and id.
    if (openEditor(kindOf(item), item->data(0, RoleId).toLongLong(), &saved))
        reloadGroups();
}

void TfrmRight::deleteGroup()
{
    QTreeWidgetItem *item = selectedItem();
    if (!item || item->data(0, RoleSystem).toBool() || item->data(0, RoleId).toLongLong() <= 0)
        return;
    if (!AskYesNo(this, r("AskDelete")))
        return;
    switch (RightGroupStore::deleteGroup(*m_ctx.db, kindOf(item), item->data(0, RoleId).toLongLong())) {
    case RightGroupStore::Result::Done: {
        // The root is fetched before the item is deleted. Deleting the item takes it out of the
        // tree, and selecting the root then refreshes actions and list, so the groups need not be
        // read again.
        QTreeWidgetItem *root = item->parent();
        delete item;
        tvGroups->setCurrentItem(root);
        break;
    }
    case RightGroupStore::Result::BuiltIn:
        ShowInformation(this, r("BuiltInLocked"));
        break;
    // The group stays in the tree and stays selected, as it has not been deleted.
    case RightGroupStore::Result::Failed:
        break;
    }
}

} // namespace tyke
