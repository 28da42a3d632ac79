// Selections in the lazily loaded type trees: a node whose ancestor is also
// chosen goes with that ancestor, so it must not be handled (freed) twice.
#pragma once
#include <QList>

class QTreeWidgetItem;

namespace tyke {

// The items of the list that have no ancestor in the list, in list order.
QList<QTreeWidgetItem *> outermostItems(const QList<QTreeWidgetItem *> &items);
// A "-" child that only marks a node as expandable: shown, never selectable or editable.
QTreeWidgetItem *addExpandPlaceholder(QTreeWidgetItem *node, int placeholderRole);

} // namespace tyke
