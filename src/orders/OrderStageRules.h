// What each stage of the order editor offers: the fields its search looks in, the
// tabs it shows and the one it starts on, whether it works with photos; and what a
// choice in the package pick list does to the shoots and items already there.
#pragma once
#include "orders/OrderModel.h"

#include <QList>
#include <QString>

namespace tyke {

// The editor's tabs, in the order they stand.
enum class WorkTab { Shoots = 0, Items = 1, RawPhotos = 2, Selection = 3 };

struct OrderStageRules {
    OrderStage stage = OrderStage::List;

    static OrderStageRules of(OrderStage stage) { return OrderStageRules{stage}; }

    // The query bar's three comma-separated lists: captions, fields, type codes.
    QString searchCaptions() const;
    QString searchFields() const;
    QString searchTypes() const;

    bool tabShown(WorkTab tab) const;
    WorkTab firstTab() const;
    // The reservation neither loads nor saves photos; every other stage does both.
    bool withPhotos() const { return stage != OrderStage::Reserve; }
    // The reservation finds members and starts a new order for them.
    bool loadsOrders() const { return stage != OrderStage::Reserve; }
    // The selection tab is rebuilt from the ticked photos where it is shown.
    bool selectionShown() const { return tabShown(WorkTab::Selection); }
};

// What closing the package pick list does.
enum class PackageChoiceEffect {
    Keep,   // nothing chosen, or the package the order already has: the schedule stays
    Apply,  // nothing the person entered would go: replace shoots and items at once
    Ask,    // shoots or items with content would go: ask first
};

// Whether a shoot row carries anything the person entered (staff, a date, a remark).
bool shootHasContent(const OrderShoot &shoot);
// chosenId: the package picked (0 for "自选"); picked: false when the list was
// merely closed without a choice.
PackageChoiceEffect packageChoiceEffect(const OrderModel &order, qint64 chosenId, bool picked);

} // namespace tyke
