/*
 * Shows product types in a QTreeWidget and reads a level from the database when its node is first
 * opened. An unread node carries one marked placeholder; expandNode takes it as the sign to call
 * loadChildren, which swaps it for the stored types, and these get placeholders of their own.
 * reveal walks down a pedigree along the same path, and placeSaved uses it so that a new type is
 * not shown twice. m_loading is above zero while items are built or removed, which loading()
 * reports to outside handlers.
 */
#include "orders/ProductTypeTree.h"

#include "engine/Database.h"
#include "resources/StringTable.h"

#include <QSet>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace tyke {

namespace {
// Data kept beside the visible name, from Qt::UserRole + 1 up to stay clear of Qt's own roles.
// RolePlaceholder, not the text "-", marks a placeholder, so a type really named "-" still counts
// as a type.
enum Role { RoleId = Qt::UserRole + 1, RoleParent, RolePedigree, RoleRemark, RolePlaceholder };
const QString kPlaceholder = QStringLiteral("-");

// A count rather than a flag, so guarded calls may nest. The destructor lowers it on early returns
// too, such as after a failed read.
struct LoadGuard {
    int &depth;
    explicit LoadGuard(int &d) : depth(d) { ++depth; }
    ~LoadGuard() { --depth; }
};
} // namespace

// The tree widget becomes the QObject parent and deletes this object with itself; db is held by
// reference and must outlive it.
ProductTypeTree::ProductTypeTree(Database &db, QTreeWidget *tree, bool withDetails)
    : QObject(tree), m_db(db), m_tree(tree), m_withDetails(withDetails)
{
    connect(m_tree, &QTreeWidget::itemExpanded, this, &ProductTypeTree::expandNode);
}

bool ProductTypeTree::isPlaceholder(const QTreeWidgetItem *item)
{
    return item && item->data(0, RolePlaceholder).toBool();
}

qint64 ProductTypeTree::idOf(const QTreeWidgetItem *item)
{
    return item ? item->data(0, RoleId).toLongLong() : 0;
}

// In a tree built without details the pedigree and remark come back empty, because loadChildren
// does not read them.
ProductTypeNode ProductTypeTree::nodeOf(const QTreeWidgetItem *item)
{
    ProductTypeNode n;
    if (!item)
        return n;
    n.id = item->data(0, RoleId).toLongLong();
    n.parentId = item->data(0, RoleParent).toLongLong();
    n.pedigree = item->data(0, RolePedigree).toString();
    n.name = item->text(0);
    n.remark = item->data(0, RoleRemark).toString();
    return n;
}

void ProductTypeTree::store(QTreeWidgetItem *item, const ProductTypeNode &node)
{
    item->setText(0, node.name);
    item->setData(0, RoleId, node.id);
    item->setData(0, RoleParent, node.parentId);
    item->setData(0, RolePedigree, node.pedigree);
    item->setData(0, RoleRemark, node.remark);
}

QTreeWidgetItem *ProductTypeTree::newItem(QTreeWidgetItem *under)
{
    return under ? new QTreeWidgetItem(under) : new QTreeWidgetItem(m_tree);
}

void ProductTypeTree::addPlaceholder(QTreeWidgetItem *node)
{
    auto *p = new QTreeWidgetItem(node, QStringList{kPlaceholder});
    p->setData(0, RolePlaceholder, true);
    // A placeholder can be seen while a level loads, never chosen.
    p->setFlags(Qt::ItemIsEnabled);
}

QTreeWidgetItem *ProductTypeTree::addRoot(const QString &caption, bool withPlaceholder)
{
    LoadGuard g(m_loading);
    m_root = new QTreeWidgetItem(m_tree, QStringList{caption});
    // With ID 0, opening the root loads the types whose parent is 0.
    m_root->setData(0, RoleId, qint64(0));
    if (withPlaceholder)
        addPlaceholder(m_root);
    return m_root;
}

bool ProductTypeTree::loadChildren(QTreeWidgetItem *under, qint64 parentId)
{
    LoadGuard g(m_loading);
    if (under) {
        qDeleteAll(under->takeChildren());
    } else {
        // The top level, keeping a root node that stands for no type.
        for (int i = m_tree->topLevelItemCount() - 1; i >= 0; --i)
            if (m_tree->topLevelItem(i) != m_root)
                delete m_tree->takeTopLevelItem(i);
    }
    ResultSet rs;
    const QString sql = m_withDetails ? productTypeEditLevelSql(parentId) : productTypeLevelSql(parentId);
    if (!m_db.OpenQuery(sql, rs))
        return false;
    for (int r = 0; r < rs.rowCount(); ++r) {
        ProductTypeNode n;
        n.id = rs.integer(r, QStringLiteral("ID"));
        n.parentId = rs.integer(r, QStringLiteral("ParentID"));
        n.name = rs.text(r, QStringLiteral("Name"));
        if (m_withDetails) {
            n.pedigree = rs.text(r, QStringLiteral("Pedigree"));
            n.remark = rs.text(r, QStringLiteral("Remark"));
        }
        QTreeWidgetItem *item = newItem(under);
        store(item, n);
        // Whether the type has sub-types is not known yet, so a leaf can be opened too until its
        // level turns out empty.
        addPlaceholder(item);
    }
    // Sent while the guard is held: loading() is still true in directly connected handlers.
    emit levelLoaded(under);
    return true;
}

void ProductTypeTree::expandNode(QTreeWidgetItem *node)
{
    // Makes repeated calls harmless: once loaded, a lone child is a real type. reveal depends on
    // this, since it calls expandNode and then expands the item, which comes here again through
    // itemExpanded.
    if (!node || node->childCount() != 1 || !isPlaceholder(node->child(0)))
        return;
    const QString text = node->text(0);
    node->setText(0, text + Str(QStringLiteral("Products/Expanding")));
    loadChildren(node, idOf(node));
    node->setText(0, text);
}

void ProductTypeTree::resetNode(QTreeWidgetItem *node)
{
    if (!node)
        return;
    LoadGuard g(m_loading);
    // Collapsed first, so that the next opening fires itemExpanded and reads the level again.
    node->setExpanded(false);
    qDeleteAll(node->takeChildren());
    addPlaceholder(node);
}

QTreeWidgetItem *ProductTypeTree::findLoaded(qint64 id) const
{
    if (id <= 0)
        return nullptr;
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
        if (!isPlaceholder(*it) && *it != m_root && idOf(*it) == id)
            return *it;
    return nullptr;
}

QTreeWidgetItem *ProductTypeTree::reveal(qint64 id)
{
    if (id <= 0)
        return nullptr;
    ResultSet rs;
    if (!m_db.OpenQuery(productTypeByIdSql(id), rs) || rs.isEmpty())
        return nullptr;
    // Open each ancestor, from the top, so that the type's own level is loaded.
    QTreeWidgetItem *at = m_root;
    if (at) {
        expandNode(at);
        m_tree->expandItem(at);
    }
    // For ",3,17," and ID 17, node 3 is found and opened, which loads 17, and the next step
    // returns it.
    for (qint64 step : pedigreeIds(rs.text(0, QStringLiteral("Pedigree")))) {
        QTreeWidgetItem *node = findLoaded(step);
        if (!node)
            break;
        if (step == id)
            return node;
        expandNode(node);
        m_tree->expandItem(node);
    }
    // A pedigree that does not lead to the type: look among what is loaded.
    return findLoaded(id);
}

QTreeWidgetItem *ProductTypeTree::placeSaved(const ProductTypeNode &node, QTreeWidgetItem *parentNode)
{
    if (parentNode && parentNode->childCount() == 1 && isPlaceholder(parentNode->child(0))) {
        // Never opened: its level as stored now holds the new type.
        expandNode(parentNode);
        if (QTreeWidgetItem *found = findLoaded(node.id))
            return found;
    }
    // The parent was opened before, or its level did not bring the type, so the node is appended
    // here.
    LoadGuard g(m_loading);
    QTreeWidgetItem *item = newItem(parentNode);
    store(item, node);
    addPlaceholder(item);
    return item;
}

void ProductTypeTree::removeNodes(const QList<QTreeWidgetItem *> &nodes)
{
    LoadGuard g(m_loading);
    // Deleting an item deletes its children too. If type 3 and its sub-type 17 are both given,
    // just 3 goes to qDeleteAll and takes 17 along.
    const QSet<QTreeWidgetItem *> going(nodes.cbegin(), nodes.cend());
    auto insideAnother = [&going](QTreeWidgetItem *item) {
        for (QTreeWidgetItem *p = item->parent(); p; p = p->parent())
            if (going.contains(p))
                return true;
        return false;
    };
    QList<QTreeWidgetItem *> outer;
    for (QTreeWidgetItem *n : nodes)
        if (n && n != m_root && !insideAnother(n))
            outer << n;
    qDeleteAll(outer);
}

QList<QTreeWidgetItem *> ProductTypeTree::selectedNodes() const
{
    QList<QTreeWidgetItem *> out;
    for (QTreeWidgetItem *i : m_tree->selectedItems())
        if (!isPlaceholder(i))
            out << i;
    return out;
}

} // namespace tyke
