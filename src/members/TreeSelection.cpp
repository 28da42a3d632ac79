/*
 * Reduces a selection of tree items to those without a chosen ancestor, by walking up each item's
 * parents, and builds the dash child that makes an unloaded node expandable.
 */
#include "members/TreeSelection.h"

#include <QSet>
#include <QTreeWidgetItem>

namespace tyke {

QList<QTreeWidgetItem *> outermostItems(const QList<QTreeWidgetItem *> &items)
{
    const QSet<QTreeWidgetItem *> chosen(items.cbegin(), items.cend());
    QList<QTreeWidgetItem *> out;
    for (QTreeWidgetItem *item : items) {
        bool under = false;
        for (QTreeWidgetItem *p = item->parent(); p && !under; p = p->parent())
            under = chosen.contains(p);
        if (!under)
            out << item;
    }
    return out;
}

QTreeWidgetItem *addExpandPlaceholder(QTreeWidgetItem *node, int placeholderRole)
{
    auto *p = new QTreeWidgetItem(node, QStringList{QStringLiteral("-")});
    // The flag under the caller's role tells this child from loaded ones.
    p->setData(0, placeholderRole, true);
    p->setFlags(Qt::ItemIsEnabled);
    return p;
}

} // namespace tyke
