/*
 * Holds the choices that depend on the order's stage (search texts, visible tabs, opening tab) and
 * decides what picking a package may do to an order. The package decision uses shootHasContent to
 * tell filled shoots from blank ones.
 */
#include "orders/OrderStageRules.h"

#include "resources/StringTable.h"

namespace tyke {

namespace {
QString s(const char *key) { return Str(QStringLiteral("WorkEdit/") + QLatin1String(key)); }
} // namespace

QString OrderStageRules::searchCaptions() const
{
    return s(stage == OrderStage::Reserve ? "MemberSearchCaptions" : "OrderSearchCaptions");
}

QString OrderStageRules::searchFields() const
{
    return s(stage == OrderStage::Reserve ? "MemberSearchFields" : "OrderSearchFields");
}

QString OrderStageRules::searchTypes() const
{
    return s(stage == OrderStage::Reserve ? "MemberSearchTypes" : "OrderSearchTypes");
}

bool OrderStageRules::tabShown(WorkTab tab) const
{
    switch (stage) {
    case OrderStage::Reserve:
        return tab == WorkTab::Shoots || tab == WorkTab::Items;
    case OrderStage::TakePhotos:
        return tab != WorkTab::Selection;
    case OrderStage::List:
    case OrderStage::SelectPhotos:
    case OrderStage::PickUp:
        return true;
    }
    return true;
}

// The tab returned must be one that tabShown allows for the same stage; Shoots, the default, is
// shown in every stage.
WorkTab OrderStageRules::firstTab() const
{
    switch (stage) {
    case OrderStage::TakePhotos:
        return WorkTab::RawPhotos;
    case OrderStage::SelectPhotos:
        return WorkTab::Selection;
    default:
        return WorkTab::Shoots;
    }
}

// Only names, dates and the remark count. A staff ID without a name does not, nor does text made
// of blanks.
bool shootHasContent(const OrderShoot &sh)
{
    const bool staff = !sh.operatorName.trimmed().isEmpty() || !sh.selection.trimmed().isEmpty()
        || !sh.designer.trimmed().isEmpty() || !sh.getter.trimmed().isEmpty() || !sh.camerist.trimmed().isEmpty();
    const bool dates = sh.reserveDate.isValid() || sh.takeDate.isValid() || sh.selectDate.isValid()
        || sh.designDate.isValid() || sh.publishedDate.isValid() || sh.getDate.isValid();
    return staff || dates || !sh.remark.trimmed().isEmpty();
}

// The tests run from no change, through entered content, to stored rows. With package 3 on the
// order, picking 3 again gives Keep; picking 5 on a new order with only blank shoots and package
// lines gives Apply.
PackageChoiceEffect packageChoiceEffect(const OrderModel &order, qint64 chosenId, bool picked)
{
    if (!picked || chosenId == order.header.packageId)
        return PackageChoiceEffect::Keep;
    for (const OrderShoot &sh : order.shoots)
        if (shootHasContent(sh))
            return PackageChoiceEffect::Ask;
    // Lines that came with a package do not lead to a question here; other lines do so only if
    // they count.
    for (const OrderLine &l : order.lines)
        if (!l.isPackage && l.counts())
            return PackageChoiceEffect::Ask;
    // A stored order's rows are the order's record even when they are plain.
    if (!order.isNew() && (!order.shoots.isEmpty() || !order.lines.isEmpty()))
        return PackageChoiceEffect::Ask;
    return PackageChoiceEffect::Apply;
}

} // namespace tyke
