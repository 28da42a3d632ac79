/*
 * Answers what the ribbon contains and what a person sees of it, from two constant tables. One
 * table describes the actions, the other fixes the order of tabs and groups; they are linked by
 * the group names. Visibility is worked out from the bottom up: visibleActions applies rules and
 * rights to each action, and the set it returns is then handed to groupVisible and tabVisible. No
 * state is kept between calls, so a change of rights or options needs a new set.
 */
#include "foundation/RibbonLayout.h"

namespace tyke {
namespace {
using V = VisibilityRule;

// The order of rows carries meaning. imageIndex returns a row's position (actPrior 0, actNext 1,
// actClose 2), so a row inserted in the middle shifts the image of every row after it.
// groupActions lists a group in this order as well: actCalendar stands last in the table and so
// comes last in GroupBusiness, after actSaleList.
const QList<RibbonActionDef> kActions = {
    {"actPrior", "TabCommon", "GroupWindow", 0, V::Always, "◀", 210, true},
    {"actNext", "TabCommon", "GroupWindow", 0, V::Always, "▶", 210, true},
    {"actClose", "TabCommon", "GroupWindow", 0, V::Always, "✕", 0, true},
    {"actReserve", "TabCommon", "GroupBusiness", 1, V::Always, "约", 25, true},
    {"actTakePic", "TabCommon", "GroupBusiness", 2, V::Always, "拍", 195, true},
    {"actSelectPic", "TabCommon", "GroupBusiness", 3, V::Always, "选", 280, true},
    {"actGetPic", "TabCommon", "GroupBusiness", 4, V::Always, "取", 140, true},
    {"actSaleList", "TabCommon", "GroupBusiness", 6, V::Always, "单", 220, true},
    {"actNewMember", "TabCommon", "GroupMember", 7, V::Always, "注", 345, true},
    {"actMemberList", "TabCommon", "GroupMember", 7, V::Always, "会", 10, true},
    {"actTouch", "TabCommon", "GroupMember", 7, V::Always, "访", 165, false},
    {"actVIPCard", "TabCommon", "GroupMember", 33, V::Always, "卡", 45, true},
    {"actNewCard", "TabCommon", "GroupMember", 8, V::Always, "发", 60, false},
    {"actCashInList", "TabCommon", "GroupAccount", 9, V::Always, "¥", 120, true},
    {"actExchangeList", "TabCommon", "GroupPoint", 10, V::Always, "兑", 300, true},
    {"actPointList", "TabCommon", "GroupPoint", 11, V::Always, "积", 265, true},
    {"actRemindToday", "TabCommon", "GroupRemind", 0, V::Always, "事", 35, true},
    {"actSMS", "TabCommon", "GroupTools", 12, V::Always, "信", 170, true},
    {"actCalc", "TabCommon", "GroupTools", 0, V::Always, "算", 230, true},
    {"actListAnalysis", "TabAnalysis", "GroupStatistics", 13, V::Always, "报", 200, true},
    {"actMemberAnalysis", "TabAnalysis", "GroupStatistics", 14, V::Always, "员", 330, true},
    {"actSaleAnalysis", "TabAnalysis", "GroupStatistics", 15, V::Always, "销", 150, true},
    {"actPointAnalysis", "TabAnalysis", "GroupStatistics", 0, V::Never, "积", 265, true},
    {"actCashInAnalysis", "TabAnalysis", "GroupStatistics", 0, V::Never, "收", 120, true},
    {"actPersonnelAnalysis", "TabAnalysis", "GroupStatistics", 0, V::Never, "人", 30, true},
    {"actCheckList", "TabAnalysis", "GroupData", 0, V::CheckList, "审", 100, true},
    {"actRecycleList", "TabAnalysis", "GroupData", 0, V::RecycleList, "收", 90, true},
    {"actProductList", "TabBasic", "GroupGoods", 19, V::Always, "商", 15, true},
    {"actProductType", "TabBasic", "GroupGoods", 20, V::Always, "类", 50, true},
    {"actPackageList", "TabBasic", "GroupGoods", 21, V::Always, "套", 320, true},
    {"actCompany", "TabBasic", "GroupBasic", 22, V::Always, "司", 215, true},
    {"actDepartmentPersonnel", "TabBasic", "GroupBasic", 23, V::Always, "部", 190, true},
    {"actRight", "TabBasic", "GroupBasic", 24, V::RightsOnly, "权", 0, true},
    {"actTable", "TabBasic", "GroupBasic", 25, V::Always, "表", 240, true},
    {"actGridView", "TabBasic", "GroupBasic", 0, V::GridView, "列", 180, true},
    {"actCode", "TabBasic", "GroupBasic", 0, V::Code, "码", 270, true},
    {"actPointSet", "TabBasic", "GroupBasic", 26, V::Always, "计", 285, true},
    {"actCustomizeData", "TabBasic", "GroupBasic", 27, V::Always, "项", 160, true},
    {"actVIPType", "TabBasic", "GroupBasic", 28, V::Always, "级", 40, true},
    {"actSetCard", "TabBasic", "GroupBasic", 0, V::Always, "读", 205, true},
    {"actLogin", "TabSystem", "GroupSystem", 0, V::Always, "换", 200, true},
    {"actExit", "TabSystem", "GroupSystem", 0, V::Always, "退", 5, true},
    {"actBackup", "TabSystem", "GroupSystem", 29, V::Always, "备", 130, true},
    {"actRestore", "TabSystem", "GroupSystem", 30, V::Always, "恢", 25, true},
    // Checking and compacting the database file; compaction swaps the file like a restore.
    {"actUpkeep", "TabSystem", "GroupSystem", 30, V::Always, "维", 160, true},
    {"actOption", "TabSystem", "GroupSettings", 31, V::Always, "设", 215, true},
    {"actHelp", "TabHelp", "GroupHelp", 0, V::Always, "?", 200, true},
    {"actWeb", "TabHelp", "GroupHelp", 0, V::Always, "网", 180, true},
    {"actEmail", "TabHelp", "GroupHelp", 0, V::Always, "@", 30, true},
    {"actUpdate", "TabHelp", "GroupHelp", 0, V::Always, "新", 110, true},
    // The booking calendar: seen by whoever may see the order list.
    {"actCalendar", "TabCommon", "GroupBusiness", 6, V::Always, "历", 240, true},
};

// Sets the display order of tabs and of the groups inside them. tabVisible reaches groups through
// this list and not through an action's tab field, so a group that is named only in kActions can
// never make its tab visible. The spelling must match the group names used there.
const QList<QPair<QString, QStringList>> kTabs = {
    {QStringLiteral("TabCommon"),
     {QStringLiteral("GroupWindow"), QStringLiteral("GroupBusiness"), QStringLiteral("GroupMember"),
      QStringLiteral("GroupAccount"), QStringLiteral("GroupPoint"), QStringLiteral("GroupRemind"),
      QStringLiteral("GroupTools")}},
    {QStringLiteral("TabAnalysis"), {QStringLiteral("GroupStatistics"), QStringLiteral("GroupData")}},
    {QStringLiteral("TabBasic"), {QStringLiteral("GroupGoods"), QStringLiteral("GroupBasic")}},
    {QStringLiteral("TabSystem"), {QStringLiteral("GroupSystem"), QStringLiteral("GroupSettings")}},
    {QStringLiteral("TabHelp"), {QStringLiteral("GroupHelp")}},
};

// Decides by rule alone; the work rights are tested separately in visibleActions. Apart from the
// fixed answers and RightsOnly, each rule reads one option from the flags.
bool ruleAllows(V rule, bool useRight, const RibbonFlags &flags)
{
    switch (rule) {
    case V::Always: return true;
    case V::Never: return false;
    case V::RightsOnly: return useRight;
    case V::CheckList: return flags.anyReviewFlag;
    case V::RecycleList: return flags.closeData;
    case V::GridView: return flags.modField;
    case V::Code: return flags.useCode;
    }
    // Reached only by a value outside the enumeration, which hides the action.
    return false;
}

} // namespace

const QList<RibbonActionDef> &RibbonLayout::actions() { return kActions; }

// The names are compared with case. The pointer leads into the constant table, so it stays valid
// while the program runs and must not be deleted; an unknown name gives null.
const RibbonActionDef *RibbonLayout::find(const QString &name)
{
    for (const RibbonActionDef &a : kActions)
        if (name == QLatin1String(a.name))
            return &a;
    return nullptr;
}

int RibbonLayout::imageIndex(const QString &name)
{
    for (int i = 0; i < kActions.size(); ++i)
        if (name == QLatin1String(kActions[i].name))
            return i;
    return -1;
}

QStringList RibbonLayout::tabs()
{
    QStringList out;
    for (const auto &t : kTabs)
        out << t.first;
    return out;
}

QStringList RibbonLayout::groups(const QString &tabKey)
{
    // An unknown tab gives an empty list, and tabVisible then answers false for it.
    for (const auto &t : kTabs)
        if (t.first == tabKey)
            return t.second;
    return {};
}

QStringList RibbonLayout::groupActions(const QString &groupKey)
{
    QStringList out;
    // Takes no account of visibility: actions under the Never rule are listed too, so the result
    // has to be matched with visibleActions before display.
    for (const RibbonActionDef &a : kActions)
        if (groupKey == QLatin1String(a.group))
            out << QLatin1String(a.name);
    return out;
}

QStringList RibbonLayout::quickAccess()
{
    // A fixed choice in its own order, independent of the table's order and not filtered by
    // rights.
    return {QStringLiteral("actPrior"), QStringLiteral("actNext"), QStringLiteral("actClose"),
            QStringLiteral("actLogin"), QStringLiteral("actExit"), QStringLiteral("actHelp")};
}

QSet<QString> RibbonLayout::visibleActions(const RibbonRights &rights, const RibbonFlags &flags)
{
    QSet<QString> out;
    for (const RibbonActionDef &a : kActions) {
        // The rule comes first and rights can only take away from it: actPointAnalysis stays
        // hidden whatever rights the person has.
        if (!ruleAllows(a.rule, rights.useRight, flags))
            continue;
        // With rights not enforced, or with right 0, the action is let in here without asking
        // either callback. Under enforced rights actSMS needs right 12, while actCalc with 0 is
        // open to everyone.
        if (rights.useRight && a.right > 0) {
            // Calling an empty std::function throws, so a callback that was not set counts as a
            // refusal.
            if (!rights.hasOperation || !rights.hasOperation(a.right))
                continue;
            // Registering a member or a contact also needs the new right on its table.
            const QString newRecordTable = QLatin1String(a.name) == QLatin1String("actNewMember") ? QStringLiteral("U_Member")
                : QLatin1String(a.name) == QLatin1String("actTouch")                             ? QStringLiteral("U_Touch")
                                                                                                  : QString();
            // Both rights are needed: actNewMember asks for work right 7 and then for the new
            // right on U_Member, while actMemberList in the same group is content with 7. For
            // other actions the table name is empty and this test is passed over.
            if (!newRecordTable.isEmpty() && (!rights.hasTableRight || !rights.hasTableRight(newRecordTable, 0)))
                continue;
        }
        out.insert(QLatin1String(a.name));
    }
    return out;
}

bool RibbonLayout::groupVisible(const QString &groupKey, const QSet<QString> &visible)
{
    // Actions that do not count are skipped even when visible. If actTouch and actNewCard were the
    // only visible actions of GroupMember, the group would still be hidden.
    for (const RibbonActionDef &a : kActions)
        if (a.countsForGroup && groupKey == QLatin1String(a.group) && visible.contains(QLatin1String(a.name)))
            return true;
    return false;
}

bool RibbonLayout::tabVisible(const QString &tabKey, const QSet<QString> &visible)
{
    // One visible group is enough, so a tab disappears only when none of its groups has a visible
    // counting action.
    for (const QString &g : groups(tabKey))
        if (groupVisible(g, visible))
            return true;
    return false;
}

} // namespace tyke
