/*
 * Checks which ribbon actions, groups and tabs a signed-in person sees, and which actions can be
 * triggered. The rule itself is asked through RibbonLayout::visibleActions, which takes a set of
 * rights and a set of flags and returns action names. TfrmMain then applies it through
 * applySignIn, and the tests read the result from its ribbon and its actions. Enabling is a
 * separate matter: it depends on whether an action has something to run.
 */
#include "foundation/MainWindowSettings.h"
#include "foundation/RibbonLayout.h"
#include "foundation/TRibbonBar.h"
#include "foundation/TfrmMain.h"

#include <QAction>
#include <QSet>
#include <gtest/gtest.h>

using namespace tyke;

namespace {
// Builds rights that grant just the given operation numbers. The lambdas capture by value, so they
// stay valid after this function has returned.
RibbonRights rightsWith(QSet<int> operations, bool memberNew = true)
{
    RibbonRights r;
    r.useRight = true;
    r.hasOperation = [operations](int op) { return operations.contains(op); };
    r.hasTableRight = [memberNew](const QString &table, int kind) {
        // Grants each table right except kind 0 on U_Member, which depends on memberNew.
        return !(table == QLatin1String("U_Member") && kind == 0) || memberNew;
    };
    return r;
}
} // namespace

TEST(RibbonLayout, EveryActionHasItsCaptionGroupAndTab)
{
    TfrmMain main;
    struct Case {
        const char *action;
        const char *caption;
    } cases[] = {{"actPrior", "返回上页"},      {"actReserve", "预约开单"}, {"actNewMember", "会员注册"},
                 {"actCashInList", "收款管理"}, {"actRemindToday", "今日事项"}, {"actCheckList", "审核中心"},
                 {"actRight", "权限安全"},      {"actOption", "系统选项"}, {"actUpdate", "获取更新"},
                 {"actSetCard", "设置读写卡器"}, {"actTouch", "联系记录"},
                 {"actCalendar", "预约日历"}};
    for (const Case &c : cases) {
        // Names the action in a failure message, as the checks inside the loop all share the same
        // lines.
        SCOPED_TRACE(c.action);
        // Fatal, since the next line uses the pointer.
        ASSERT_NE(main.action(QLatin1String(c.action)), nullptr);
        EXPECT_EQ(main.action(QLatin1String(c.action))->text().toStdString(), c.caption);
    }
    // Fixed totals, so an action, group or quick-access entry added or lost by accident is
    // noticed; a wanted change has to update them.
    EXPECT_EQ(RibbonLayout::actions().size(), 51);
    EXPECT_EQ(RibbonLayout::groups(QStringLiteral("TabCommon")).size(), 7);
    EXPECT_EQ(RibbonLayout::quickAccess().size(), 6);
}

// With rights off, operation numbers are not consulted. Four of the actions hidden by default can
// be brought back by flags; the rights editor and the analysis actions named here cannot.
TEST(RibbonLayout, RightsOffShowsDefaultsAndHidesActRight)
{
    RibbonRights off; // useRight false
    RibbonFlags none;
    const QSet<QString> v = RibbonLayout::visibleActions(off, none);
    EXPECT_TRUE(v.contains(QStringLiteral("actReserve")));
    EXPECT_TRUE(v.contains(QStringLiteral("actNewMember")));
    EXPECT_TRUE(v.contains(QStringLiteral("actOption")));
    for (const char *hidden : {"actRight", "actCheckList", "actRecycleList", "actGridView", "actCode",
                               "actPointAnalysis", "actCashInAnalysis", "actPersonnelAnalysis"})
        EXPECT_FALSE(v.contains(QLatin1String(hidden))) << hidden;

    // All four flags on, the counterpart of the default set above.
    RibbonFlags all{true, true, true, true};
    const QSet<QString> w = RibbonLayout::visibleActions(off, all);
    for (const char *shown : {"actCheckList", "actRecycleList", "actGridView", "actCode"})
        EXPECT_TRUE(w.contains(QLatin1String(shown))) << shown;
    EXPECT_FALSE(w.contains(QStringLiteral("actRight")));
    EXPECT_FALSE(w.contains(QStringLiteral("actPointAnalysis")));
}

// Covers three kinds of action: those that need an operation number, those that have none and
// stay, and those that need a table right in addition.
TEST(RibbonLayout, RightsOnShowOnlyGrantedActions)
{
    const QSet<QString> v = RibbonLayout::visibleActions(rightsWith({0, 1, 7, 24}), RibbonFlags{});
    EXPECT_TRUE(v.contains(QStringLiteral("actReserve")));
    EXPECT_FALSE(v.contains(QStringLiteral("actTakePic")));
    EXPECT_TRUE(v.contains(QStringLiteral("actMemberList")));
    EXPECT_TRUE(v.contains(QStringLiteral("actNewMember")));
    EXPECT_TRUE(v.contains(QStringLiteral("actRight")));
    EXPECT_FALSE(v.contains(QStringLiteral("actOption")));
    // Actions without a right number stay.
    EXPECT_TRUE(v.contains(QStringLiteral("actRemindToday")));
    EXPECT_TRUE(v.contains(QStringLiteral("actLogin")));

    // Registering members also needs the new right on U_Member.
    const QSet<QString> w = RibbonLayout::visibleActions(rightsWith({0, 7}, false), RibbonFlags{});
    // The list stays while registration goes: the same operations are granted, and the denied
    // table right touches one of the two.
    EXPECT_TRUE(w.contains(QStringLiteral("actMemberList")));
    EXPECT_FALSE(w.contains(QStringLiteral("actNewMember")));

    // Recording a contact likewise needs the new right on U_Touch.
    RibbonRights noTouch = rightsWith({7});
    // Replaces the table rule and keeps operation 7, so the table right alone is what hides the
    // action.
    noTouch.hasTableRight = [](const QString &table, int kind) { return !(table == QLatin1String("U_Touch") && kind == 0); };
    EXPECT_FALSE(RibbonLayout::visibleActions(noTouch, RibbonFlags{}).contains(QStringLiteral("actTouch")));
    // The same operation with the table right granted shows the action; the next line has the
    // table right without operation 7 and hides it. Both conditions are needed.
    EXPECT_TRUE(RibbonLayout::visibleActions(rightsWith({7}), RibbonFlags{}).contains(QStringLiteral("actTouch")));
    EXPECT_FALSE(RibbonLayout::visibleActions(rightsWith({1}), RibbonFlags{}).contains(QStringLiteral("actTouch")));
}

// One window is signed in three times with different rights, so each step also shows that nothing
// is left over from the one before.
TEST(RibbonLayout, GroupsAndTabsWithoutVisibleActionsAreHidden)
{
    TfrmMain main;
    MainWindowSettings settings;
    settings.UseRight = true;
    // Only the card issue of the member centre: it does not keep the group.
    main.applySignIn(settings, rightsWith({0, 8, 13}));
    // Fetched once and used after each later sign-in, as the same bar is updated in place.
    TRibbonBar *r = main.ribbon();
    EXPECT_FALSE(r->groupShown(QStringLiteral("GroupBusiness")));
    EXPECT_FALSE(r->groupShown(QStringLiteral("GroupMember")));
    EXPECT_FALSE(r->groupShown(QStringLiteral("GroupAccount")));
    EXPECT_TRUE(r->groupShown(QStringLiteral("GroupRemind")));
    EXPECT_TRUE(r->groupShown(QStringLiteral("GroupStatistics")));
    EXPECT_TRUE(r->tabShown(QStringLiteral("TabAnalysis")));
    EXPECT_FALSE(r->groupShown(QStringLiteral("GroupGoods")));
    EXPECT_TRUE(r->groupShown(QStringLiteral("GroupBasic"))); // 读写卡器 has no right number
    EXPECT_FALSE(r->buttonShown(QStringLiteral("actReserve")));
    EXPECT_TRUE(r->buttonShown(QStringLiteral("actListAnalysis")));
    // The action itself is hidden along with its button.
    EXPECT_FALSE(main.action(QStringLiteral("actReserve"))->isVisible());

    // Nothing of the analysis tab granted: the tab goes.
    main.applySignIn(settings, rightsWith({0}));
    // A tab goes when none of its groups is left, while the two tabs below still have something to
    // show with the same rights.
    EXPECT_FALSE(r->tabShown(QStringLiteral("TabAnalysis")));
    EXPECT_TRUE(r->tabShown(QStringLiteral("TabCommon")));
    EXPECT_TRUE(r->tabShown(QStringLiteral("TabHelp")));

    // Rights off again: everything back, except the rights editor.
    main.applySignIn(MainWindowSettings{}, RibbonRights{});
    // Visibility is worked out anew at each sign-in; it can bring things back as well as take them
    // away.
    EXPECT_TRUE(r->tabShown(QStringLiteral("TabAnalysis")));
    EXPECT_TRUE(r->groupShown(QStringLiteral("GroupMember")));
    EXPECT_TRUE(r->buttonShown(QStringLiteral("actReserve")));
    EXPECT_FALSE(r->buttonShown(QStringLiteral("actRight")));
    EXPECT_TRUE(main.action(QStringLiteral("actReserve"))->isVisible());
}

// An action without anything to run starts out disabled, and setActionHandler is what enables it.
TEST(RibbonLayout, ScreensOfLaterSubsystemsAreDisabledUntilPluggedIn)
{
    TfrmMain main;
    QAction *list = main.action(QStringLiteral("actMemberList"));
    EXPECT_FALSE(list->isEnabled());
    int opened = 0;
    main.setActionHandler(QStringLiteral("actMemberList"), [&] { ++opened; });
    EXPECT_TRUE(list->isEnabled());
    // trigger() does nothing on a disabled action, so the count of one also proves that the
    // handler was connected.
    list->trigger();
    EXPECT_EQ(opened, 1);
    // The inert data-centre actions never take a handler.
    main.setActionHandler(QStringLiteral("actRecycleList"), [&] { ++opened; });
    // The handler was accepted without an error, yet the action remains disabled.
    EXPECT_FALSE(main.action(QStringLiteral("actRecycleList"))->isEnabled());
    // Built-in: the options dialog, the calculator, change of user.
    EXPECT_TRUE(main.action(QStringLiteral("actOption"))->isEnabled());
    EXPECT_TRUE(main.action(QStringLiteral("actCalc"))->isEnabled());
    EXPECT_TRUE(main.action(QStringLiteral("actLogin"))->isEnabled());
}

TEST(RibbonLayout, CatalogueCaptionsReplaceTheDefaults)
{
    TfrmMain main;
    main.setActionCaption(QStringLiteral("actVIPType"), QStringLiteral("会员等级"));
    EXPECT_EQ(main.action(QStringLiteral("actVIPType"))->text().toStdString(), "会员等级");
    main.setActionCaption(QStringLiteral("actVIPType"), QString()); // no display name: keep
    // An empty caption is ignored, and what stays is the caption set last, not the built-in
    // default.
    EXPECT_EQ(main.action(QStringLiteral("actVIPType"))->text().toStdString(), "会员等级");
}
