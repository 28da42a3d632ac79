/*
 * Checks the member, referral and card-type rules, the simple ones by direct calls and the SQL
 * ones by running it on a test database and reading the tables back. The award tests share
 * AwardFixture, which seeds two possible introducers and the member they introduce. Most then set
 * their own options and tracker, call grantReferralAward and look at the link rows in R_Point, the
 * vouchers in U_Point and the introducer's IntroPoint. A test that needs a database makes a new
 * one, so no test relies on rows left by another.
 */
#include "members/MemberRules.h"
#include "members/VIPTypeRules.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace tyke;

TEST(MemberRules, IntroducerChain)
{
    // The id goes on the end of the given chain and a comma stays on both sides of every id, so
    // ",7," can be searched for without matching 17.
    EXPECT_EQ(introducerChainFor(QStringLiteral(",3,"), 7), QStringLiteral(",3,7,"));
    // An empty chain and a lone comma both mean that nobody stands above; the result must still
    // open with one comma, not two.
    EXPECT_EQ(introducerChainFor(QString(), 7), QStringLiteral(",7,"));
    EXPECT_EQ(introducerChainFor(QStringLiteral(","), 12), QStringLiteral(",12,"));
}

TEST(MemberRules, SecondaryCards)
{
    // 1002 is also the tail of 11002, so cutting the plain text "1002," out of "11002," would
    // leave "1". Rows two and three put the longer number before and after the right one, and the
    // last row shows that a list without the card comes back unchanged.
    struct Case {
        const char *intro;
        const char *card;
        const char *left;
    } cases[] = {
        {"1001,1002,", "1002", "1001,"},
        {"11002,1002,", "1002", "11002,"},
        {"1002,11002,", "1002", "11002,"},
        {"1002,", "1002", ""},
        {"1001,", "1002", "1001,"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(introWithoutCard(QString::fromLatin1(c.intro), QString::fromLatin1(c.card)), QString::fromLatin1(c.left)) << c.intro;
    // The closing comma is added when missing and not doubled when present. An empty list stays
    // empty instead of becoming a lone comma.
    EXPECT_EQ(normalizedIntro(QStringLiteral("55,66")), QStringLiteral("55,66,"));
    EXPECT_EQ(normalizedIntro(QStringLiteral("55,66,")), QStringLiteral("55,66,"));
    EXPECT_EQ(normalizedIntro(QString()), QString());
}

TEST(MemberRules, AgeAndCardNumber)
{
    // A year counts only when the birthday is reached: 2026-02-28 is one day short of the sixth
    // birthday, so the age is still 5. A missing birthday gives 0.
    EXPECT_EQ(memberAge(QDate(2020, 3, 1), QDate(2026, 2, 28)), 5);
    EXPECT_EQ(memberAge(QDate(2020, 3, 1), QDate(2026, 3, 2)), 6);
    EXPECT_EQ(memberAge(QDate(), QDate(2026, 3, 2)), 0);
    // Leading zeros are accepted, so a card number has to be kept as text; as a number 001234
    // would turn into 1234.
    EXPECT_TRUE(isValidCardNumber(QStringLiteral("001234")));
    EXPECT_FALSE(isValidCardNumber(QStringLiteral("12a4")));
}

TEST(MemberRules, InitialPointsDue)
{
    MemberOptions o;
    o.useRecommend = true;
    // The amount of 0 is enough here because the starting threshold is not switched on. The next
    // two lines each spoil one condition, the flag and then the points, and either one alone
    // refuses the award.
    EXPECT_TRUE(initialPointsDue(o, true, 10, 0));
    EXPECT_FALSE(initialPointsDue(o, false, 10, 0));
    EXPECT_FALSE(initialPointsDue(o, true, 0, 0));
    o.usePointStart = true;
    o.pointStart = 1000;
    // The threshold is inclusive: 999.99 is refused and exactly 1000 passes.
    EXPECT_FALSE(initialPointsDue(o, true, 10, 999.99));
    EXPECT_TRUE(initialPointsDue(o, true, 10, 1000));
    o.useRecommend = false;
    // With the recommend option off, even 5000, well past the threshold, earns nothing.
    EXPECT_FALSE(initialPointsDue(o, true, 10, 5000));
}

namespace {
// Member 3 has paid exactly 1000 and already owns 5 points, while member 4 is one cent short and
// owns none. The opening 5 lets a test tell points taken back (25 - 20 = 5) from a balance simply
// set to 0. Member 9 is the one being introduced.
struct AwardFixture {
    test::TestDatabase t;
    MemberVoucherContext member;
    AwardFixture()
    {
        t.exec(QStringLiteral("INSERT INTO U_Member (ID, Name, AllPayment, IntroPoint) VALUES (3, '李雷', 1000, 5)"));
        t.exec(QStringLiteral("INSERT INTO U_Member (ID, Name, AllPayment, IntroPoint) VALUES (4, '韩梅梅', 999.99, 0)"));
        t.exec(QStringLiteral("INSERT INTO U_Member (ID, Name) VALUES (9, '王小明')"));
        // Filled by position, so a change in the field order of MemberVoucherContext has to be
        // followed here.
        member = {9, QStringLiteral("王小明"), 2, QStringLiteral("小周"), 1, QStringLiteral("admin"), QStringLiteral("2026-12-14")};
    }
    // IntroducerID in R_Point is matched against 9, the introduced member, not the one who
    // receives the points. The count therefore covers the awards member 9 has brought to any
    // introducer.
    int awards() { return t.scalar(QStringLiteral("SELECT COUNT(*) FROM R_Point WHERE IntroducerID = 9")).toInt(); }
    double introPoint(int id) { return t.scalar(QStringLiteral("SELECT IntroPoint FROM U_Member WHERE ID = %1").arg(id)).toDouble(); }
};
} // namespace

TEST(ReferralAward, OffGrantsNothing)
{
    AwardFixture f;
    MemberOptions o;
    // The points are set, so the refusal below can come only from the option that is left off.
    o.recommendPoint = QStringLiteral("20");
    ReferralAwardTracker tracker;
    EXPECT_FALSE(grantReferralAward(f.t.db(), o, tracker, f.member, 3, QStringLiteral("李雷")));
    EXPECT_EQ(f.awards(), 0);
}

TEST(ReferralAward, GrantedOncePerIntroducerChange)
{
    AwardFixture f;
    MemberOptions o;
    o.useRecommend = true;
    o.recommendPoint = QStringLiteral("20");
    // One tracker is kept for all three calls, so the second and third meet the state that the
    // first one left behind.
    ReferralAwardTracker tracker;
    ASSERT_TRUE(grantReferralAward(f.t.db(), o, tracker, f.member, 3, QStringLiteral("李雷")));
    EXPECT_EQ(f.awards(), 1);
    EXPECT_DOUBLE_EQ(f.introPoint(3), 25);
    // leaving the card field again with the same introducer
    EXPECT_FALSE(grantReferralAward(f.t.db(), o, tracker, f.member, 3, QStringLiteral("李雷")));
    EXPECT_EQ(f.awards(), 1);
    EXPECT_DOUBLE_EQ(f.introPoint(3), 25);
    // a new introducer replaces the award: the first one's points are taken back
    o.usePointStart = false;
    ASSERT_TRUE(grantReferralAward(f.t.db(), o, tracker, f.member, 4, QStringLiteral("韩梅梅")));
    // Still one link row: the first was replaced, not joined by a second. Member 3 goes from 25
    // back to 5, and member 4 goes from 0 to 20.
    EXPECT_EQ(f.awards(), 1);
    EXPECT_DOUBLE_EQ(f.introPoint(3), 5);
    EXPECT_DOUBLE_EQ(f.introPoint(4), 20);
    // The voucher belongs to the introducer, but its name carries the introduced member.
    EXPECT_EQ(f.t.scalar(QStringLiteral("SELECT Name FROM U_Point WHERE MemberID = 4")).toString(),
              QStringLiteral("转介绍会员 王小明 奖励积分"));
}

TEST(ReferralAward, UnchangedOpeningIntroducerGrantsNothing)
{
    AwardFixture f;
    MemberOptions o;
    o.useRecommend = true;
    o.recommendPoint = QStringLiteral("20");
    // The tracker starts with introducer 3 already known, as for a member opened with that
    // introducer, so passing 3 again is no change even though no award row exists.
    ReferralAwardTracker tracker(3);
    EXPECT_FALSE(grantReferralAward(f.t.db(), o, tracker, f.member, 3, QStringLiteral("李雷")));
    EXPECT_EQ(f.awards(), 0);
}

TEST(ReferralAward, PointStartThreshold)
{
    AwardFixture f;
    MemberOptions o;
    o.useRecommend = true;
    o.recommendPoint = QStringLiteral("20");
    o.usePointStart = true;
    o.pointStart = 1000;
    // The refusal of member 4 must not use the tracker up: the second call gets the same one and
    // is still granted.
    ReferralAwardTracker tracker;
    EXPECT_FALSE(grantReferralAward(f.t.db(), o, tracker, f.member, 4, QStringLiteral("韩梅梅"))); // 999.99
    EXPECT_TRUE(grantReferralAward(f.t.db(), o, tracker, f.member, 3, QStringLiteral("李雷")));    // 1000
}

TEST(ReferralAward, PendingApprovalLeavesIntroPoint)
{
    AwardFixture f;
    MemberOptions o;
    o.useRecommend = true;
    o.recommendPoint = QStringLiteral("20");
    o.inspectPoint = true;
    ReferralAwardTracker tracker;
    // With approval on, true means that the award was recorded, not that it was paid: the voucher
    // waits and the balance stays at 5.
    ASSERT_TRUE(grantReferralAward(f.t.db(), o, tracker, f.member, 3, QStringLiteral("李雷")));
    EXPECT_DOUBLE_EQ(f.introPoint(3), 5);
    EXPECT_EQ(f.t.scalar(QStringLiteral("SELECT InspectingState FROM U_Point WHERE MemberID = 3")).toString(),
              QStringLiteral("提交审核"));
}

TEST(ReferralAward, FailingBatchLeavesNoHalfAward)
{
    AwardFixture f;
    MemberOptions o;
    o.useRecommend = true;
    o.recommendPoint = QStringLiteral("20");
    ReferralAwardTracker tracker;
    // the last statement of the batch (the IntroPoint update) fails
    f.t.conn().executeNative(QStringLiteral(
        "CREATE TRIGGER fail_intro BEFORE UPDATE OF IntroPoint ON U_Member BEGIN SELECT RAISE(ABORT, 'injected'); END"));
    EXPECT_FALSE(grantReferralAward(f.t.db(), o, tracker, f.member, 3, QStringLiteral("李雷")));
    // The voucher and the link row have to disappear together with the failed update, so both
    // tables are empty and the balance is still 5.
    EXPECT_EQ(f.awards(), 0);
    EXPECT_EQ(f.t.scalar(QStringLiteral("SELECT COUNT(*) FROM U_Point")).toInt(), 0);
    EXPECT_DOUBLE_EQ(f.introPoint(3), 5);
}

TEST(ReferralAward, TwoAwardsToOneIntroducerFromTwoPagesBothCount)
{
    AwardFixture f;
    f.t.exec(QStringLiteral("INSERT INTO U_Member (ID, Name) VALUES (10, '李小红')"));
    f.t.exec(QStringLiteral("UPDATE U_Member SET IntroPoint = NULL WHERE ID = 3"));
    // Two desks prepare their awards for the same introducer before either is written.
    ReferralAwardInput a;
    a.member = f.member;
    a.introducerId = 3;
    a.introducerName = QStringLiteral("李雷");
    a.points = QStringLiteral("20.5");
    // Ids and GUIDs are given by hand and differ between the two inputs, so the rows of the two
    // batches do not collide.
    a.newPointId = 101;
    a.newGuid = QStringLiteral("{A}");
    ReferralAwardInput b = a;
    b.member.memberId = 10;
    b.member.memberName = QStringLiteral("李小红");
    b.newPointId = 102;
    b.newGuid = QStringLiteral("{B}");
    // Both batches are built before either runs, so each has to add to the balance found at the
    // moment of writing, with NULL taken as 0: 0 + 20.5 = 20.5, then 20.5 + 20.5 = 41. A balance
    // worked out while building would end at 20.5.
    const QString first = referralAwardBatch(a), second = referralAwardBatch(b);
    ASSERT_TRUE(f.t.db().ExecuteSql(first));
    ASSERT_TRUE(f.t.db().ExecuteSql(second));
    EXPECT_DOUBLE_EQ(f.introPoint(3), 41);
}

TEST(ReferralAward, NonNumericAwardRefused)
{
    AwardFixture f;
    MemberOptions o;
    o.useRecommend = true;
    o.recommendPoint = QStringLiteral("1); DELETE FROM U_Member; --");
    ReferralAwardTracker tracker;
    EXPECT_FALSE(grantReferralAward(f.t.db(), o, tracker, f.member, 3, QStringLiteral("李雷")));
    // The award option is free text that ends up in SQL, so a value that is not a number must
    // grant nothing. The fixture's three members still being there shows that no part of it was
    // run.
    EXPECT_EQ(f.t.scalar(QStringLiteral("SELECT COUNT(*) FROM U_Member")).toInt(), 3);
}

TEST(VIPTypeRules, Pedigrees)
{
    // A pedigree is the path of ids from the top down to the type itself. A child goes under the
    // whole path, a sibling under the path without its last id: beside ",5,9," the parent path is
    // ",5,", and type 13 gets ",5,13,".
    VIPTypeValues top;
    top.id = 5;
    top.parentId = 0;
    top.pedigree = QStringLiteral(",5,");
    VIPTypeValues child;
    child.id = 9;
    child.parentId = 5;
    child.pedigree = QStringLiteral(",5,9,");
    // sibling of a top-level type
    auto p = siblingPlacement(top);
    EXPECT_EQ(p.parentId, 0);
    EXPECT_EQ(childPedigree(p.parentPedigree, 6), QStringLiteral(",6,"));
    // child 12 of type 9
    p = childPlacement(child);
    EXPECT_EQ(p.parentId, 9);
    EXPECT_EQ(childPedigree(p.parentPedigree, 12), QStringLiteral(",5,9,12,"));
    // sibling of 9
    p = siblingPlacement(child);
    EXPECT_EQ(p.parentId, 5);
    EXPECT_EQ(childPedigree(p.parentPedigree, 13), QStringLiteral(",5,13,"));
    // empty tree
    p = siblingPlacement(std::nullopt);
    // With no type to stand beside, the new one goes to the top level, the same place as a sibling
    // of type 5.
    EXPECT_EQ(p.parentId, 0);
    EXPECT_EQ(childPedigree(p.parentPedigree, 1), QStringLiteral(",1,"));
}

TEST(VIPTypeRules, StatementsRunAndKeepNulls)
{
    test::TestDatabase t;
    t.exec(QStringLiteral("DELETE FROM U_VIPType"));
    VIPTypeValues v;
    v.id = 1;
    v.pedigree = QStringLiteral(",1,");
    // The quotes in the name check that the generated statements escape them.
    v.name = QStringLiteral("金卡 '尊享'");
    v.discount = 88.5;
    v.exchange = 300;
    ASSERT_TRUE(t.db().ExecuteSql(vipTypeInsertSql(v)));
    auto rs = t.select(QStringLiteral("SELECT * FROM U_VIPType WHERE ID = 1"));
    ASSERT_EQ(rs.rowCount(), 1);
    EXPECT_EQ(rs.text(0, QStringLiteral("Name")), v.name);
    EXPECT_DOUBLE_EQ(rs.number(0, QStringLiteral("Discount")), 88.5);
    // Values never set must arrive as NULL and not as 0, which would read as a real setting.
    EXPECT_TRUE(rs.value(0, QStringLiteral("Times")).isNull());
    EXPECT_TRUE(rs.value(0, QStringLiteral("Account")).isNull());
    EXPECT_TRUE(rs.value(0, QStringLiteral("Credited")).isNull());
    // The update writes unset values too: Discount has to go from 88.5 to NULL instead of keeping
    // its old value.
    v.discount.reset();
    v.account = 500;
    ASSERT_TRUE(t.db().ExecuteSql(vipTypeUpdateSql(v)));
    rs = t.select(QStringLiteral("SELECT * FROM U_VIPType WHERE ID = 1"));
    EXPECT_TRUE(rs.value(0, QStringLiteral("Discount")).isNull());
    EXPECT_DOUBLE_EQ(rs.number(0, QStringLiteral("Account")), 500);
    ASSERT_TRUE(t.db().ExecuteSql(vipTypeDeleteSql(1)));
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT COUNT(*) FROM U_VIPType")).toInt(), 0);
}

TEST(VIPTypeRules, MemberFilterSelectsDescendantsNotSiblings)
{
    test::TestDatabase t;
    t.exec(QStringLiteral("DELETE FROM U_VIPType"));
    t.exec(QStringLiteral("DELETE FROM U_Member"));
    // The ids share the digit 5 on purpose, so a filter that matched the path without its commas
    // would also catch 15 and 55.
    t.exec(QStringLiteral("INSERT INTO U_VIPType (ID, ParentID, Pedigree, Name) VALUES (5, 0, ',5,', 'A')"));
    t.exec(QStringLiteral("INSERT INTO U_VIPType (ID, ParentID, Pedigree, Name) VALUES (9, 5, ',5,9,', 'A1')"));
    t.exec(QStringLiteral("INSERT INTO U_VIPType (ID, ParentID, Pedigree, Name) VALUES (15, 0, ',15,', 'B')"));
    t.exec(QStringLiteral("INSERT INTO U_VIPType (ID, ParentID, Pedigree, Name) VALUES (55, 0, ',55,', 'C')"));
    // Members 1 to 4 get types 5, 9, 15 and 55, one each, so a count of members equals the number
    // of types matched.
    for (int i = 0; i < 4; ++i)
        t.exec(QStringLiteral("INSERT INTO U_Member (ID, Name, VIPTypeID) VALUES (%1, 'm', %2)").arg(i + 1).arg(QList<int>{5, 9, 15, 55}[i]));
    // The filter is a fragment placed behind (1 = 1), so the statement stays valid when there is
    // nothing to filter by.
    auto count = [&](const QList<qint64> &ids) {
        return t.scalar(QStringLiteral("SELECT COUNT(*) FROM U_Member WHERE (1 = 1) ") + memberTypeFilter(ids)).toInt();
    };
    EXPECT_EQ(count({5}), 2);   // 5 and its child 9
    EXPECT_EQ(count({9}), 1);
    EXPECT_EQ(count({15}), 1);  // not 55 though ",55," contains "5,"
    EXPECT_EQ(count({0}), 4);   // the root
    // An empty list means no restriction, not that no member matches.
    EXPECT_EQ(count({}), 4);
}
