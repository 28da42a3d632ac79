/*
 * Puts a lazily loaded tree of VIP types beside the member lists and turns the tree's selection
 * into part of the page's condition. A selection change refreshes the page, and PageCondition puts
 * the filter for the selected type ids in front of the base page's own condition. Tree items carry
 * their type id, 0 for the root, and an unopened node holds a placeholder child until its first
 * expansion loads the real ones. m_loadingTree is raised while code rebuilds or prunes the tree,
 * so the selection changes this causes do not each refresh the lists. Editing or deleting types
 * ends in a tree update followed by one refresh.
 */
#include "members/TfrmMemberList.h"

#include "engine/Database.h"
#include "foundation/MessageBoxes.h"
#include "framework/FrameworkContext.h"
#include "framework/PageHost.h"
#include "framework/TframeFastQuery.h"
#include "framework/TframeGrid.h"
#include "catalogue/TCatalogue.h"
#include "members/TfrmMemberEdit.h"
#include "members/TfrmVIPTypeEdit.h"
#include "members/TreeSelection.h"
#include "members/VIPTypeRules.h"
#include "resources/StringTable.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTabBar>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tyke {

namespace {
QString s(const char *key) { return Str(QStringLiteral("Members/") + QLatin1String(key)); }
const QString kVIPType = QStringLiteral("U_VIPType");
constexpr int kIdRole = Qt::UserRole;
// True only on the dummy child that gives an unopened node its expand arrow. Such a child has no
// id of its own, so code walking the tree must test this role before trusting nodeId.
constexpr int kPlaceholderRole = Qt::UserRole + 1;

// The member editor is known before the lists ask whether they may add and edit.
QString memberTable()
{
    // Runs while the base constructor's argument is evaluated, which is the only point in this
    // class ahead of the base constructor.
    TfrmMemberEdit::Register();
    return QStringLiteral("U_Member");
}
} // namespace

TfrmMemberList::TfrmMemberList(FrameworkContext &context, QWidget *parent)
    : TfrmPageGridTab(context, memberTable(), parent)
{
    // The type tree goes to the left of the lists.
    m_layout->removeWidget(m_splitter);
    // The base class's splitter is moved, not rebuilt: it leaves the page layout above and becomes
    // the right-hand pane of this outer one.
    auto *outer = new QSplitter(Qt::Horizontal, this);
    m_treePane = new QWidget(outer);
    auto *tl = new QVBoxLayout(m_treePane);
    tl->setContentsMargins(0, 0, 0, 0);
    tl->setSpacing(0);
    auto *tools = new QToolBar(m_treePane);
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    tools->setIconSize(QSize(16, 16));
    tlTree = new QTreeWidget(m_treePane);
    tlTree->setHeaderHidden(true);
    tlTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tlTree->setContextMenuPolicy(Qt::ActionsContextMenu);
    tl->addWidget(tools);
    tl->addWidget(tlTree, 1);
    outer->addWidget(m_treePane);
    outer->addWidget(m_splitter);
    // Extra width goes to the lists; the tree pane keeps its size when the window grows.
    outer->setStretchFactor(0, 0);
    outer->setStretchFactor(1, 1);
    m_treePane->setMinimumWidth(330);
    outer->setCollapsible(0, false);
    outer->setSizes({m_treePane->minimumWidth(), 900});
    m_layout->addWidget(outer, 1);

    actNewSibling = new QAction(s("TreeNewSibling"), this);
    actNewChild = new QAction(s("TreeNewChild"), this);
    actEditType = new QAction(s("TreeEdit"), this);
    actDeleteType = new QAction(s("TreeDelete"), this);
    actRefreshTree = new QAction(Str(QStringLiteral("Grid/GridRefresh")), this);
    for (QAction *a : {actNewSibling, actNewChild, actEditType, actDeleteType, actRefreshTree}) {
        // With the ActionsContextMenu policy, the actions added to the tree are its context menu;
        // no menu is built by hand.
        tlTree->addAction(a);
        // Refresh stays on the context menu: the four type actions fill the bar.
        if (a != actRefreshTree)
            tools->addAction(a);
    }
    connect(actNewSibling, &QAction::triggered, this, [this] { openTypeEditor(TfrmVIPTypeEdit::NewSibling); });
    connect(actNewChild, &QAction::triggered, this, [this] { openTypeEditor(TfrmVIPTypeEdit::NewChild); });
    connect(actEditType, &QAction::triggered, this, [this] { openTypeEditor(TfrmVIPTypeEdit::Edit); });
    connect(actDeleteType, &QAction::triggered, this, &TfrmMemberList::deleteTypes);
    connect(actRefreshTree, &QAction::triggered, this, &TfrmMemberList::reloadTree);
    // Rights on the types decide which tree actions exist.
    actNewSibling->setVisible(m_ctx.hasTableRight(kVIPType, 0));
    // The last argument picks the right: 0 gates both ways of adding, 1 editing and 2 deleting.
    actNewChild->setVisible(m_ctx.hasTableRight(kVIPType, 0));
    actEditType->setVisible(m_ctx.hasTableRight(kVIPType, 1));
    actDeleteType->setVisible(m_ctx.hasTableRight(kVIPType, 2));

    connect(tlTree, &QTreeWidget::itemExpanded, this, &TfrmMemberList::expandNode);
    connect(tlTree, &QTreeWidget::itemSelectionChanged, this, &TfrmMemberList::treeSelectionChanged);

    // Sales lines are written by the order editors only.
    connect(tbDetail, &QTabBar::currentChanged, this, &TfrmMemberList::hideSaleDetailActions);
    connect(m_master, &TframeGrid::selectionChanged, this, &TfrmMemberList::hideSaleDetailActions);


    // A missing catalogue and an uncaptioned table end alike: m_root stays null and the pane
    // hidden, a state that reloadTree, selectedTypeIds and updateTreeActions each check for.
    const QString rootCaption = m_ctx.catalogue ? m_ctx.catalogue->TableDisplayName(kVIPType) : QString();
    if (rootCaption.isEmpty()) {
        // Without the types in the catalogue there is nothing to filter by.
        m_treePane->hide();
    } else {
        // The signals are already connected, so expanding the root loads the first level through
        // expandNode, while the flag keeps the selection from refreshing lists that are first
        // built at the end of the constructor. The placeholder must be added before the expansion,
        // since expandNode does nothing without it.
        m_loadingTree = true;
        m_root = new QTreeWidgetItem(tlTree, QStringList{rootCaption});
        m_root->setData(0, kIdRole, qint64(0));
        addPlaceholder(m_root);
        m_root->setExpanded(true);
        m_root->setSelected(true);
        tlTree->setCurrentItem(m_root);
        m_loadingTree = false;
    }
    // New registrations first: the bar starts on the registration date.
    const int created = fastQuery->cmbField->findData(QStringLiteral("CreateDate"));
    // findData gives -1 when the bar does not offer this field; its current choice then stays.
    if (created >= 0)
        fastQuery->cmbField->setCurrentIndex(created);
    updateTreeActions();
    Refresh(true);
}

void TfrmMemberList::addPlaceholder(QTreeWidgetItem *node)
{
    addExpandPlaceholder(node, kPlaceholderRole);
}

QList<QTreeWidgetItem *> TfrmMemberList::selectedNodes() const
{
    QList<QTreeWidgetItem *> out;
    for (QTreeWidgetItem *i : tlTree->selectedItems())
        if (!i->data(0, kPlaceholderRole).toBool())
            out << i;
    return out;
}

qint64 TfrmMemberList::nodeId(const QTreeWidgetItem *node)
{
    // Null gives 0, the same value as the root, so callers that must tell the two apart compare
    // with m_root.
    return node ? node->data(0, kIdRole).toLongLong() : 0;
}

void TfrmMemberList::expandNode(QTreeWidgetItem *node)
{
    // Only a node still holding its placeholder is loaded, so collapsing and reopening a node does
    // not query again.
    if (!node || node->childCount() == 0 || !node->child(0)->data(0, kPlaceholderRole).toBool())
        return;
    const QString text = node->text(0);
    node->setText(0, text + s("Expanding"));
    delete node->takeChild(0);
    FillTreeNode(node);
    node->setText(0, text);
}

void TfrmMemberList::FillTreeNode(QTreeWidgetItem *node)
{
    ResultSet rs;
    // When the query fails the node stays without children; as its placeholder is already gone,
    // only reloadTree loads it anew.
    if (!m_ctx.db->OpenQuery(s("TypeLevelSql").arg(nodeId(node)), rs))
        return;
    for (int r = 0; r < rs.rowCount(); ++r) {
        auto *item = new QTreeWidgetItem(node, QStringList{rs.text(r, QStringLiteral("Name"))});
        item->setData(0, kIdRole, rs.integer(r, QStringLiteral("ID")));
        // Each type gets a placeholder without asking whether it has sub-types; for a leaf the
        // arrow goes at the first expansion.
        addPlaceholder(item);
    }
}

QTreeWidgetItem *TfrmMemberList::findType(qint64 id) const
{
    // Searches loaded items only: a type below a node not yet expanded gives null. An id of 0
    // finds the root.
    for (QTreeWidgetItemIterator it(tlTree); *it; ++it)
        if (!(*it)->data(0, kPlaceholderRole).toBool() && nodeId(*it) == id)
            return *it;
    return nullptr;
}

void TfrmMemberList::reloadTree()
{
    if (!m_root)
        return;
    m_loadingTree = true;
    qDeleteAll(m_root->takeChildren());
    addPlaceholder(m_root);
    // An item that is already expanded emits no itemExpanded, so it is collapsed first to make the
    // next line run expandNode and load the first level.
    m_root->setExpanded(false);
    m_root->setExpanded(true);
    tlTree->clearSelection();
    m_root->setSelected(true);
    tlTree->setCurrentItem(m_root);
    m_loadingTree = false;
    // The one refresh for the whole rebuild, now with the root selected.
    treeSelectionChanged();
}

QList<qint64> TfrmMemberList::selectedTypeIds() const
{
    QList<qint64> ids;
    if (!m_root || m_treePane->isHidden())
        return ids;
    for (QTreeWidgetItem *i : selectedNodes())
        ids << nodeId(i);
    return ids;
}

void TfrmMemberList::treeSelectionChanged()
{
    // Comes before the loading check, so the actions follow the selection even while refreshes are
    // held back.
    updateTreeActions();
    if (m_loadingTree)
        return;
    treeCondition.clear();
    Refresh(false);
}

void TfrmMemberList::updateTreeActions()
{
    const QList<QTreeWidgetItem *> sel = selectedNodes();
    const bool one = sel.size() == 1;
    const bool oneNonRoot = one && sel.first() != m_root;
    // Also true for an expanded root that still holds its placeholder, meaning no types have been
    // loaded.
    const bool empty = !m_root || m_root->childCount() == 0
        || (m_root->childCount() == 1 && m_root->child(0)->data(0, kPlaceholderRole).toBool() && m_root->isExpanded());
    // The root counts too, because openTypeEditor turns a request on id 0 into a new top-level
    // type. With two types selected in a filled tree this action, New Child and Edit are all off.
    actNewSibling->setEnabled(oneNonRoot || empty || (one && sel.first() == m_root));
    actNewChild->setEnabled(one);
    actEditType->setEnabled(oneNonRoot);
    actDeleteType->setEnabled(!sel.isEmpty() && sel.first() != m_root);
}

QString TfrmMemberList::PageCondition() const
{
    return memberTypeFilter(selectedTypeIds()) + TfrmPageGrid::PageCondition();
}

void TfrmMemberList::AddContext(const QString &table, QStringList &context) const
{
    // The base's entries come first and exactly two are appended for a member, type id then name,
    // because the member editor reads its preset by position. With no type chosen, "0" and an
    // empty text fill the places.
    TfrmPageGrid::AddContext(table, context);
    if (table.compare(QStringLiteral("U_Member"), Qt::CaseInsensitive) == 0) {
        // A new member takes the type chosen in the tree.
        const QList<QTreeWidgetItem *> sel = selectedNodes();
        QTreeWidgetItem *node = sel.isEmpty() ? nullptr : sel.first();
        if (node && node != m_root && !m_treePane->isHidden())
            context << QString::number(nodeId(node)) << node->text(0);
        else
            context << QStringLiteral("0") << QString();
    } else if (table.compare(QStringLiteral("U_Sale"), Qt::CaseInsensitive) == 0) {
        // A sale opened from here starts with the personnel of the focused member row; a null id
        // is passed as "0".
        const QVariant pid = m_master->focusedValue(QStringLiteral("PersonnelID"));
        context << (pid.isNull() ? QStringLiteral("0") : QString::number(pid.toLongLong()))
                << m_master->focusedValue(QStringLiteral("Personnel")).toString();
    }
}

void TfrmMemberList::Refresh(bool rebuild)
{
    // The base goes first, so the hiding below judges the detail tab that is current after the
    // refresh.
    TfrmPageGridTab::Refresh(rebuild);
    hideSaleDetailActions();
}

void TfrmMemberList::hideSaleDetailActions()
{
    const QString key = detailKey();
    if (key.compare(QStringLiteral("U_Sale.U_SaleD"), Qt::CaseInsensitive) != 0
        && key.compare(QStringLiteral("U_Sale.U_SaleP"), Qt::CaseInsensitive) != 0)
        return;
    // An action without a tooltip matches no button; otherwise each button with an empty tooltip
    // would compare equal and be hidden too.
    for (QAction *a : {actNewDetail, actEditDetail, actDelDetail}) {
        a->setVisible(false);
        // The frame's buttons mirror its actions; they carry the action's hint.
        for (QPushButton *b : m_detail->findChildren<QPushButton *>())
            if (!a->toolTip().isEmpty() && b->toolTip() == a->toolTip())
                b->hide();
    }
}

void TfrmMemberList::openTypeEditor(int mode)
{
    const QList<QTreeWidgetItem *> sel = selectedNodes();
    QTreeWidgetItem *node = sel.isEmpty() ? nullptr : sel.first();
    // No selection gives 0 just as the root does, so both lead to a new top-level type.
    qint64 id = node ? nodeId(node) : 0;
    // On the root a new type is a top-level one.
    if (id == 0)
        mode = TfrmVIPTypeEdit::NewSibling;
    TfrmVIPTypeEdit editor(*m_ctx.db, m_ctx.option(QStringLiteral("UseCreditedPoint")) == QLatin1String("True"), this);
    editor.start(TfrmVIPTypeEdit::Mode(mode), id);
    if (vipTypeEditorRun)
        vipTypeEditorRun(editor);
    else
        editor.exec();
    // Cancelling leaves the tree alone, with its expanded nodes and selection; a change rebuilds
    // it from the root.
    if (editor.changed())
        reloadTree();
}

void TfrmMemberList::deleteTypes()
{
    if (!AskYesNo(this, s("DeleteQuestion")))
        return;
    bool rootSelected = false;
    QStringList statements;
    QList<QTreeWidgetItem *> gone;
    for (QTreeWidgetItem *i : selectedNodes()) {
        // The root is no stored type, so it gets no statement; it only decides how the tree is
        // updated afterwards.
        if (i == m_root) {
            rootSelected = true;
            continue;
        }
        statements << vipTypeDeleteSql(nodeId(i));
        gone << i;
    }
    if (statements.isEmpty())
        return;
    // One batch: all the chosen types go, or none.
    if (!m_ctx.db->ExecuteSql(statements.join(QStringLiteral(" GO "))))
        return;
    if (rootSelected) {
        reloadTree();
        return;
    }
    // Deleting selected items changes the selection, so refreshes wait until all are gone.
    // Deleting an item also deletes its children: with a type and its sub-type both chosen, only
    // the outer item may be deleted here, or the second delete would hit freed memory.
    m_loadingTree = true;
    // A chosen sub-type goes with its chosen parent's item.
    const QList<QTreeWidgetItem *> outermost = outermostItems(gone);
    for (QTreeWidgetItem *i : outermost)
        delete i;
    m_loadingTree = false;
    treeSelectionChanged();
}

} // namespace tyke
