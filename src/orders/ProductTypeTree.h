// A tree of product types on a QTreeWidget, loaded level by level: each node not yet
// opened carries a placeholder "-" child, which is never a type one can act on.
#pragma once
#include "orders/ProductTypeRules.h"

#include <QObject>
#include <QString>
#include <optional>

class QTreeWidget;
class QTreeWidgetItem;

namespace tyke {

class Database;

class ProductTypeTree : public QObject {
    Q_OBJECT
public:
    // withDetails: levels are read with pedigree and remark (the type editor).
    ProductTypeTree(Database &db, QTreeWidget *tree, bool withDetails);

    QTreeWidget *widget() const { return m_tree; }
    // A node that stands for no type (the list's root, the picker's "<全部>"), ID 0.
    QTreeWidgetItem *addRoot(const QString &caption, bool withPlaceholder);
    // Replaces the children of under (the top level for nullptr) by the types below
    // parentId as they are stored now; false when they could not be read.
    bool loadChildren(QTreeWidgetItem *under, qint64 parentId);
    // Loads the children of a node that still has its placeholder.
    void expandNode(QTreeWidgetItem *node);
    // Empties a node and gives it its placeholder again (reloaded when next opened).
    void resetNode(QTreeWidgetItem *node);

    // The node of type id, its ancestors loaded and opened on the way; null when the
    // type does not exist (or cannot be read).
    QTreeWidgetItem *reveal(qint64 id);
    // The node of type id among what is loaded (null when not loaded).
    QTreeWidgetItem *findLoaded(qint64 id) const;
    // Adds a saved type under its parent's node (or the top), loading the parent first
    // when it was never opened, so it appears exactly once.
    QTreeWidgetItem *placeSaved(const ProductTypeNode &node, QTreeWidgetItem *parentNode);
    // Removes nodes, children with their parents (a node inside a removed one is not freed twice).
    void removeNodes(const QList<QTreeWidgetItem *> &nodes);

    // The selected nodes that stand for types or the root, without placeholders.
    QList<QTreeWidgetItem *> selectedNodes() const;
    bool loading() const { return m_loading > 0; }
    QTreeWidgetItem *root() const { return m_root; }

    static bool isPlaceholder(const QTreeWidgetItem *item);
    static qint64 idOf(const QTreeWidgetItem *item);
    static ProductTypeNode nodeOf(const QTreeWidgetItem *item);
    static void store(QTreeWidgetItem *item, const ProductTypeNode &node);

signals:
    // A level has been loaded (the tree's shape changed).
    void levelLoaded(QTreeWidgetItem *under);

private:
    QTreeWidgetItem *newItem(QTreeWidgetItem *under);
    void addPlaceholder(QTreeWidgetItem *node);

    Database &m_db;
    QTreeWidget *m_tree;
    bool m_withDetails;
    QTreeWidgetItem *m_root = nullptr;
    int m_loading = 0;
};

} // namespace tyke
