/*
 * Places a tree to the left of the inherited m_splitter and turns the current tree node into the
 * condition the page reloads with. Levels load on demand: a lazy node starts with a "-" child, its
 * first expansion swaps that for whatever FillTreeNode supplies, and later expansions leave it
 * alone. A refresh empties each top-level node and fills it again through the same FillTreeNode,
 * without waiting for an expansion.
 */
#include "framework/TfrmPageGridTabTree.h"

#include "resources/StringTable.h"

#include <QAction>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tyke {

namespace {
const QString kPlaceholder = QStringLiteral("-");
}

TfrmPageGridTabTree::TfrmPageGridTabTree(FrameworkContext &context, const QString &key, QWidget *parent)
    : TfrmPageGridTab(context, key, parent)
{
    tlTree = new QTreeWidget(this);
    tlTree->setHeaderHidden(true);
    tlTree->setMinimumWidth(160);
    actTreeRefresh = new QAction(Str(QStringLiteral("Grid/GridRefresh")), this);
    actTreeRefresh->setToolTip(Str(QStringLiteral("Grid/GridRefreshHint")));
    tlTree->addAction(actTreeRefresh);
    tlTree->setContextMenuPolicy(Qt::ActionsContextMenu);
    // The tree takes the left of the page, the lists the rest.
    auto *split = new QSplitter(Qt::Horizontal, this);
    m_layout->removeWidget(m_splitter);
    split->addWidget(tlTree);
    split->addWidget(m_splitter);
    split->setStretchFactor(1, 1);
    m_layout->addWidget(split, 1);
    connect(tlTree, &QTreeWidget::itemExpanded, this, &TfrmPageGridTabTree::expandNode);
    connect(tlTree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *node) {
        // With no current node the condition becomes empty, so the reload does not keep the filter
        // of the node that was current before.
        treeCondition = node ? NodeCondition(node) : QString();
        Refresh(false);
    });
    connect(actTreeRefresh, &QAction::triggered, this, &TfrmPageGridTabTree::refreshTree);
}

QTreeWidgetItem *TfrmPageGridTabTree::addLazyNode(QTreeWidgetItem *parent, const QString &text, const QVariant &value)
{
    auto *node = parent ? new QTreeWidgetItem(parent, {text}) : new QTreeWidgetItem(tlTree, {text});
    node->setData(0, Qt::UserRole, value);
    new QTreeWidgetItem(node, {kPlaceholder});
    return node;
}

void TfrmPageGridTabTree::expandNode(QTreeWidgetItem *node)
{
    if (!node || node->childCount() == 0 || node->child(0)->text(0) != kPlaceholder)
        return;
    const QString text = node->text(0);
    node->setText(0, Str(QStringLiteral("Grid/TreeExpanding")).arg(text));
    // The placeholder must go before the fill. Left as the first child, it would make the next
    // expansion load the same level a second time.
    delete node->takeChild(0);
    FillTreeNode(node);
    node->setText(0, text);
}

void TfrmPageGridTabTree::refreshTree()
{
    for (int i = 0; i < tlTree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *top = tlTree->topLevelItem(i);
        const QList<QTreeWidgetItem *> kids = top->takeChildren();
        qDeleteAll(kids);
        top->setExpanded(false);
        FillTreeNode(top);
    }
}

} // namespace tyke
