/*
 * Checks LoadRightsAndCatalogue, which reads a person's rights and then the tables, relations and
 * fields those rights leave visible. run() collects the hints passed to the callback, and they
 * show how far loading got: four when it completes, two and a closing message when no table is
 * visible, one when reading the rights fails. The groups are read from the database, so a test
 * writes them before run(). The last test uses the starting database itself, without the fixture's
 * studio.
 */
#include "rights/RightsFixture.h"
#include "rights/SignInRights.h"

#include <gtest/gtest.h>

namespace tyke::test {
namespace {

const QString kRights = QStringLiteral("正在初始登录人员信息...");
const QString kTables = QStringLiteral("正在读取表信息...");
const QString kRelations = QStringLiteral("正在读取表间关系信息...");
const QString kFields = QStringLiteral("正在读取字段信息...");

class SignInRightsTest : public ::testing::Test {
protected:
    SignInLoadResult run(qint64 person, bool useRight)
    {
        // run() is called more than once in a test; without this the hints of the earlier load
        // would be compared too.
        hints.clear();
        return LoadRightsAndCatalogue(f.rights, f.catalogue, person, QStringLiteral("王小明"), useRight,
                                      [this](const QString &h) { hints << h; });
    }
    RightsFixture f;
    QStringList hints;
};

TEST_F(SignInRightsTest, LoadsInOrderWithTheRightsRestriction)
{
    f.addField({1, "U_Member", "Name", QStringLiteral("会员姓名")});
    f.addRelation({1, "U_Sale", "U_SaleP", QStringLiteral("消费明细")});
    f.addRelation({2, "U_Sale", "U_SaleD", QStringLiteral("拍摄明细")});
    // The group names table 7 and relation 2. Relations follow their own id list, so relation 2
    // stays although U_Sale is not visible.
    f.workGroup(1, QStringLiteral(",0,7,50,"), QStringLiteral(",7,"), QStringLiteral(",31,"), QStringLiteral(",2,"));
    f.queryGroup(1, QStringLiteral("0"));
    EXPECT_EQ(run(100, true), SignInLoadResult::Loaded);
    EXPECT_EQ(hints, (QStringList{kRights, kTables, kRelations, kFields}));
    EXPECT_EQ(f.catalogue.TableDisplayName(QStringLiteral("U_Member")).toStdString(), "会员");
    EXPECT_TRUE(f.catalogue.TableDisplayName(QStringLiteral("U_Sale")).isEmpty());
    ASSERT_EQ(f.catalogue.relations().size(), 1u);
    EXPECT_EQ(f.catalogue.relations().front().id, 2);
    EXPECT_EQ(f.catalogue.FieldDisplayName(QStringLiteral("U_Member"), QStringLiteral("Name")).toStdString(), "会员姓名");

    // Rights off: the whole catalogue.
    EXPECT_EQ(run(100, false), SignInLoadResult::Loaded);
    EXPECT_EQ(f.catalogue.tables().size(), 4u);
    EXPECT_EQ(f.catalogue.relations().size(), 2u);
}

TEST_F(SignInRightsTest, NoVisibleTableEndsWithThePersonsMessage)
{
    struct Case { const char *name; QString tables; };
    // The three texts end alike: no catalogue table remains, so loading stops after the table step
    // and the message comes last, with neither relations nor fields announced.
    const Case cases[] = {
        {"empty table list", QString()},
        {"ids that name no table", QStringLiteral(",99,")},
        {"a table list that is not ids", QStringLiteral(",7) OR (1=1,")},
    };
    for (const Case &c : cases) {
        f.workGroup(1, QStringLiteral(",0,7,50,"), c.tables, QStringLiteral(",31,"), QString());
        f.queryGroup(1, QStringLiteral("0"));
        EXPECT_EQ(run(100, true), SignInLoadResult::NoVisibleTable) << c.name;
        EXPECT_EQ(hints, (QStringList{kRights, kTables, QStringLiteral("登录用户 王小明 不能查看系统任何数据。\r系统即将退出。")}))
            << c.name;
        EXPECT_TRUE(f.catalogue.tables().empty()) << c.name;
        EXPECT_TRUE(f.catalogue.TableDisplayName(QStringLiteral("U_Member")).isEmpty()) << c.name;
    }
}

TEST_F(SignInRightsTest, ReadFailureStopsAtItsStep)
{
    // Reading the rights needs S_QueryGroup, so the first step fails and its hint is the only one.
    ASSERT_TRUE(f.conn().executeNative(QStringLiteral("DROP TABLE S_QueryGroup")));
    f.conn().schemaChanged();
    EXPECT_EQ(run(100, true), SignInLoadResult::Failed);
    EXPECT_EQ(hints, QStringList{kRights});
    EXPECT_TRUE(f.messages().contains(QStringLiteral("获取数据失败。请关闭系统稍候再试。")));
}

// The starting database's administrator sees every catalogued table and relation.
TEST(StartingRights, AdministratorSeesTheWholeCatalogue)
{
    TestDatabase db;
    TCatalogue catalogue(db.db());
    TRightControl rights(db.db(), catalogue);
    // MIN over no rows gives NULL, which the next line turns into a clear failure.
    const QVariant admin = db.scalar(QStringLiteral("SELECT MIN(ID) FROM U_Personnel"));
    ASSERT_FALSE(admin.isNull()) << "the starting database has no login";
    ASSERT_EQ(LoadRightsAndCatalogue(rights, catalogue, admin.toLongLong(), QStringLiteral("admin"), true, {}),
              SignInLoadResult::Loaded);
    // Equal counts show that the administrator's restriction leaves nothing out.
    EXPECT_EQ(qint64(catalogue.tables().size()), db.scalar(QStringLiteral("SELECT COUNT(*) FROM S_TableInfo")).toLongLong());
    EXPECT_EQ(qint64(catalogue.relations().size()),
              db.scalar(QStringLiteral("SELECT COUNT(*) FROM S_TableRelationInfo")).toLongLong());
    EXPECT_TRUE(rights.HasOperation(24));
    EXPECT_TRUE(rights.HasTableRight(QStringLiteral("U_Member"), TableRight::Delete));
}

} // namespace
} // namespace tyke::test
