/*
 * Builds the product page with a tree of product types beside the lists and turns the tree's
 * selection into their filter. A selection change runs treeSelectionChanged, which refreshes the
 * lists; PageCondition and AddContext read the selection afresh whenever they are called. The tree
 * commands open the type editor or delete types, then reload or trim the tree. Code that changes
 * the tree blocks its signals meanwhile and calls treeSelectionChanged once at the end, so the
 * lists are not refreshed for each intermediate selection.
 */
#include "orders/TfrmProductList.h"

#include "catalogue/TCatalogue.h"
#include "engine/Database.h"
#include "foundation/MessageBoxes.h"
#include "framework/FrameworkContext.h"
#include "framework/TframeGrid.h"
#include "orders/DetailActions.h"
#include "orders/ProductTypeRules.h"
#include "orders/ProductTypeTree.h"
#include "orders/TfrmProductEdit.h"
#include "orders/TfrmProductTypeEdit.h"
#include "resources/StringTable.h"

#include <QAction>
#include <QSplitter>
#include <QTabBar>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tyke {

namespace {
QString s(const char *key) { return Str(QStringLiteral("Products/") + QLatin1String(key)); }
const QString kTypes = QStringLiteral("U_ProductType");

// The product editor is known before the lists ask whether they may add and edit.
QString productTable()
{
    TfrmProductEdit::Register();
    return QStringLiteral("U_Product");
}
} // namespace

// productTable() is evaluated as a base class argument, so the product editor is registered before
// any base constructor code runs.
TfrmProductList::TfrmProductList(FrameworkContext &context, QWidget *parent)
    : TfrmPageGridTab(context, productTable(), parent)
{
    // The type tree goes to the left of the lists.
    m_layout->removeWidget(m_splitter);
    // The base class's splitter has left the layout and becomes the right half of this outer
    // splitter, which takes its place there.
    auto *outer = new QSplitter(Qt::Horizontal, this);
    m_treePane = new QWidget(outer);
    auto *tl = new QVBoxLayout(m_treePane);
    tl->setContentsMargins(0, 0, 0, 0);
    tl->setSpacing(0);
    auto *tools = new QToolBar(m_treePane);
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    tlTree = new QTreeWidget(m_treePane);
    tlTree->setHeaderHidden(true);
    tlTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tlTree->setContextMenuPolicy(Qt::ActionsContextMenu);
    tl->addWidget(tools);
    tl->addWidget(tlTree, 1);
    outer->addWidget(m_treePane);
    outer->addWidget(m_splitter);
    // Extra width goes to the lists; the tree keeps its width and cannot be dragged shut.
    outer->setStretchFactor(0, 0);
    outer->setStretchFactor(1, 1);
    m_treePane->setMinimumWidth(300);
    outer->setCollapsible(0, false);
    outer->setSizes({m_treePane->minimumWidth(), 900});
    m_layout->addWidget(outer, 1);

    auto act = [this](const char *text, const char *hint) {
        auto *a = new QAction(s(text), this);
        if (hint)
            a->setToolTip(s(hint));
        return a;
    };
    actNewHom = act("ListNewSibling", "ListNewSiblingHint");
    actNewSub = act("ListNewChild", "ListNewChildHint");
    actEditType = act("ListEdit", nullptr);
    actDelType = act("ListDelete", nullptr);
    actRefreshTree = new QAction(Str(QStringLiteral("Grid/GridRefresh")), this);
    actRefreshTree->setToolTip(Str(QStringLiteral("Grid/GridRefreshHint")));
    for (QAction *a : {actNewHom, actNewSub, actEditType, actDelType, actRefreshTree}) {
        tlTree->addAction(a);
        // Refresh stays on the context menu: the four type commands fill the bar.
        if (a != actRefreshTree)
            tools->addAction(a);
    }
    // The type editor's rights decide which type commands exist.
    actNewHom->setVisible(m_ctx.hasTableRight(kTypes, 0));
    // Right 0 governs both new commands, 1 editing and 2 deleting. An invisible action disappears
    // from the bar and the context menu alike.
    actNewSub->setVisible(m_ctx.hasTableRight(kTypes, 0));
    actEditType->setVisible(m_ctx.hasTableRight(kTypes, 1));
    actDelType->setVisible(m_ctx.hasTableRight(kTypes, 2));
    connect(actNewHom, &QAction::triggered, this, [this] { openTypeEditor(TfrmProductTypeEdit::NewSibling); });
    connect(actNewSub, &QAction::triggered, this, [this] { openTypeEditor(TfrmProductTypeEdit::NewChild); });
    connect(actEditType, &QAction::triggered, this, [this] { openTypeEditor(TfrmProductTypeEdit::Edit); });
    connect(actDelType, &QAction::triggered, this, &TfrmProductList::DeleteTypes);
    // Moving the focus to the root first makes reloadBelowFocused reload the whole tree.
    connect(actRefreshTree, &QAction::triggered, this, [this] {
        tlTree->setCurrentItem(rootNode());
        reloadBelowFocused();
    });

    // Created after the actions, because the signals connected next run updateTreeActions, which
    // uses them.
    m_types = new ProductTypeTree(*m_ctx.db, tlTree, false);
    connect(tlTree, &QTreeWidget::itemSelectionChanged, this, &TfrmProductList::treeSelectionChanged);
    connect(m_types, &ProductTypeTree::levelLoaded, this, &TfrmProductList::updateTreeActions);

    // Package lines are written by the product editor only.
    connect(tbDetail, &QTabBar::currentChanged, this, [this] { hideRecordActions(m_detail); });
    // The hiding is repeated here, on tab changes and in Refresh, not done just once.
    connect(m_master, &TframeGrid::selectionChanged, this, [this] { hideRecordActions(m_detail); });

    // The root is captioned by the tree filter row of the types; without one there is no tree.
    ResultSet rs;
    // A failed read counts as no filter row. The hidden pane then also tells selectedTypeIds and
    // AddContext to ignore the tree.
    const bool read = m_ctx.db->OpenQuery(s("TreeRootSql"), rs);
    if (!read || rs.isEmpty()) {
        m_treePane->hide();
    } else {
        QTreeWidgetItem *root = m_types->addRoot(rs.text(0, QStringLiteral("Name")), true);
        m_types->expandNode(root);
        root->setExpanded(root->childCount() > 0);
        {
            // Selecting the root must not start a refresh yet: the constructor ends with its own
            // updateTreeActions and a full Refresh(true).
            QSignalBlocker block(tlTree);
            tlTree->setCurrentItem(root);
            root->setSelected(true);
        }
    }
    updateTreeActions();
    Refresh(true);
}

// Null when no root was added, so callers test the result before using it.
QTreeWidgetItem *TfrmProductList::rootNode() const { return m_types->root(); }

QList<qint64> TfrmProductList::selectedTypeIds() const
{
    QList<qint64> ids;
    // isHidden reports an explicit hide. isVisible would not do, since it is also false for a pane
    // whose page has not been shown yet, as during the constructor's refresh.
    if (m_treePane->isHidden())
        return ids;
    for (QTreeWidgetItem *i : m_types->selectedNodes())
        ids << ProductTypeTree::idOf(i);
    return ids;
}

void TfrmProductList::treeSelectionChanged()
{
    updateTreeActions();
    // While a level is loading only the commands follow the selection; the lists wait.
    if (m_types->loading())
        return;
    treeCondition.clear();
    Refresh(false);
}

// With the root alone, both new commands are enabled but not edit or delete. With the root and two
// types, only delete is enabled, because at least one real type is selected.
void TfrmProductList::updateTreeActions()
{
    const QList<QTreeWidgetItem *> sel = m_types->selectedNodes();
    const bool one = sel.size() == 1;
    const bool onRoot = one && sel.first() == rootNode();
    actNewHom->setEnabled(one);
    actNewSub->setEnabled(one);
    actEditType->setEnabled(one && !onRoot);
    bool anyType = false;
    for (QTreeWidgetItem *i : sel)
        anyType = anyType || i != rootNode();
    actDelType->setEnabled(anyType);
}

QString TfrmProductList::PageCondition() const
{
    // The two conditions are joined as plain text with no separator, so the type filter must end
    // in a way the base condition can follow directly.
    return productTypeListFilter(selectedTypeIds()) + TfrmPageGrid::PageCondition();
}

void TfrmProductList::AddContext(const QString &table, QStringList &context) const
{
    TfrmPageGrid::AddContext(table, context);
    if (table.compare(QStringLiteral("U_Product"), Qt::CaseInsensitive) != 0)
        return;
    // A new product takes the type chosen in the tree.
    const QList<QTreeWidgetItem *> sel = m_types->selectedNodes();
    // With several nodes selected, the first one supplies the type. Both branches below append two
    // entries, an ID and a name, so that the product editor finds them at fixed positions; 0 and
    // an empty name mean no type.
    QTreeWidgetItem *node = sel.isEmpty() ? nullptr : sel.first();
    if (node && node != rootNode() && !m_treePane->isHidden())
        context << QString::number(ProductTypeTree::idOf(node)) << node->text(0);
    else
        context << QStringLiteral("0") << QString();
}

void TfrmProductList::Refresh(bool rebuild)
{
    TfrmPageGridTab::Refresh(rebuild);
    hideRecordActions(m_detail);
}

void TfrmProductList::reloadBelowFocused()
{
    QTreeWidgetItem *node = tlTree->currentItem();
    // A placeholder is no real type, so the reload falls back to the root; without a root there is
    // nothing to reload.
    if (!node || ProductTypeTree::isPlaceholder(node))
        node = rootNode();
    if (!node)
        return;
    {
        QSignalBlocker block(tlTree);
        m_types->resetNode(node);
        m_types->expandNode(node);
        node->setExpanded(node->childCount() > 0);
        tlTree->clearSelection();
        tlTree->setCurrentItem(node);
        node->setSelected(true);
    }
    treeSelectionChanged();
}

void TfrmProductList::openTypeEditor(int mode)
{
    const QList<QTreeWidgetItem *> sel = m_types->selectedNodes();
    QTreeWidgetItem *node = sel.size() == 1 ? sel.first() : nullptr;
    qint64 id = ProductTypeTree::idOf(node);
    // On the root a new type is a top-level one.
    if (id == 0)
        mode = TfrmProductTypeEdit::NewSibling;
    TfrmProductTypeEdit editor(m_ctx, this);
    editor.start(TfrmProductTypeEdit::Mode(mode), id);
    if (typeEditorRun)
        typeEditorRun(editor);
    else
        editor.exec();
    // The editor saves while it is open and its close command rejects the dialog, so changed()
    // decides here, not the dialog's result.
    if (!editor.changed())
        return;
    // Reload the level that holds what changed: below the type for a new child, below
    // its parent for a new sibling or an edit (the root when it is a top-level type).
    QTreeWidgetItem *at = node;
    // For type B below A, a new child reloads B, while a sibling or an edit reloads A. The root
    // has no parent item and so stands for itself.
    if (mode != TfrmProductTypeEdit::NewChild && node)
        at = node->parent() ? node->parent() : rootNode();
    {
        QSignalBlocker block(tlTree);
        tlTree->setCurrentItem(at ? at : rootNode());
    }
    reloadBelowFocused();
}

void TfrmProductList::DeleteTypes()
{
    if (!AskYesNo(this, s("DeleteQuestion")))
        return;
    bool rootSelected = false;
    QList<qint64> ids;
    QStringList names;
    QList<QTreeWidgetItem *> gone;
    for (QTreeWidgetItem *i : m_types->selectedNodes()) {
        if (i == rootNode()) {
            rootSelected = true;
            continue;
        }
        ids << ProductTypeTree::idOf(i);
        names << i->text(0);
        gone << i;
    }
    // The root is never deleted; if it was the only node selected, nothing is left to do.
    if (ids.isEmpty())
        return;
    const TypeDeleteResult r = deleteProductTypes(*m_ctx.db, ids, names);
    // The tree is touched only after the database reports the deletion. Any other outcome leaves
    // it as it was and shows the message, if there is one.
    if (r.outcome != TypeDeleteResult::Deleted) {
        if (!r.message.isEmpty())
            ShowInformation(this, r.message);
        return;
    }
    if (rootSelected) {
        tlTree->setCurrentItem(rootNode());
        reloadBelowFocused();
        return;
    }
    {
        QSignalBlocker block(tlTree);
        // Removing selected nodes changes the selection, so signals stay blocked until the root is
        // selected; the lists are then refreshed once for it.
        m_types->removeNodes(gone);
        tlTree->clearSelection();
        if (rootNode()) {
            tlTree->setCurrentItem(rootNode());
            rootNode()->setSelected(true);
        }
    }
    treeSelectionChanged();
}

} // namespace tyke
