// A list page with a tree on the left that filters the master list; tree nodes
// are filled when first expanded.
#pragma once
#include "framework/TfrmPageGridTab.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace tyke {

class TfrmPageGridTabTree : public TfrmPageGridTab {
    Q_OBJECT
public:
    TfrmPageGridTabTree(FrameworkContext &context, const QString &key, QWidget *parent = nullptr);

    QTreeWidget *tlTree = nullptr;
    QAction *actTreeRefresh = nullptr;

    // A node that will be filled when expanded (it carries the "-" placeholder).
    QTreeWidgetItem *addLazyNode(QTreeWidgetItem *parent, const QString &text, const QVariant &value);
    // Empties and refills every top-level node.
    void refreshTree();

protected:
    // Loads the children of a node; the page decides what a node means.
    virtual void FillTreeNode(QTreeWidgetItem *node) = 0;
    // Fills the top level of the tree.
    virtual void FillTopNodes() = 0;
    // The condition of the selected node (becomes the tree condition).
    virtual QString NodeCondition(QTreeWidgetItem *node) const = 0;

private:
    void expandNode(QTreeWidgetItem *node);
};

} // namespace tyke
