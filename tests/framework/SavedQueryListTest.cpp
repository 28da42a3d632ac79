// The saved-query picker: rows of one module under node 2, loaded once, chosen condition.
#include "framework/SavedQueryList.h"
#include "engine/SqlText.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

namespace tyke {
namespace {

// Five rows, each telling one part of the filter apart. 9001 and 9002 match parent 2 and module
// QueryBarTest, 9003 fails on the parent, 9004 on the module, and 9005 has a module text with an
// apostrophe in it.
class SavedQueries : public ::testing::Test {
protected:
    void SetUp() override
    {
        add(9001, 2, "本月新会员", "AND (U_Member.Age > 3) ", "QueryBarTest");
        add(9002, 2, "老会员", "AND (U_Member.Age > 9) ", "QueryBarTest");
        add(9003, 1, "不是保存的查询", "AND (1 = 1) ", "QueryBarTest");
        add(9004, 2, "别的模块", "AND (2 = 2) ", "Other");
        add(9005, 2, "带引号", "AND (3 = 3) ", "O'Module");
    }
    void add(int id, int parent, const char *name, const char *sql, const char *module)
    {
        // The three texts go in through one arg() call, which replaces its placeholders in a
        // single pass, so a percent sign inside a stored condition is not taken for another
        // placeholder.
        t.exec(QStringLiteral("INSERT INTO S_TreeView (ID, ParentID, Name, QuerySql, [Module]) VALUES (%1, %2, %3, %4, %5)")
                   .arg(id)
                   .arg(parent)
                   .arg(sql::quote(QString::fromUtf8(name)), sql::quote(QString::fromUtf8(sql)),
                        sql::quote(QString::fromUtf8(module))));
    }
    test::TestDatabase t;
};

TEST_F(SavedQueries, ModuleResetOffersNotChosenOnly)
{
    SavedQueryList list(&t.db());
    // Setting the module reads nothing. Until load() the list holds the not-chosen entry alone, at
    // index 0, with an empty string as its ID so that names and ids stay in step.
    list.SetSavedQueryModule(QStringLiteral("QueryBarTest"));
    EXPECT_EQ(list.names(), QStringList{QStringLiteral("<未选用>")});
    EXPECT_EQ(list.ids(), QStringList{QString()});
    EXPECT_EQ(list.chosen(), 0);
    EXPECT_TRUE(list.SavedCondition().isEmpty());
}

TEST_F(SavedQueries, LoadsTheModuleOnceAndChooses)
{
    SavedQueryList list(&t.db());
    list.SetSavedQueryModule(QStringLiteral("QueryBarTest"));
    ASSERT_TRUE(list.load());
    EXPECT_EQ(list.names(), (QStringList{QStringLiteral("<未选用>"), QStringLiteral("本月新会员"), QStringLiteral("老会员")}));
    EXPECT_EQ(list.ids(), (QStringList{QString(), QStringLiteral("9001"), QStringLiteral("9002")}));

    // The index counts the not-chosen entry: 0 is that entry, 1 is 9001 and 2 is 9002, whose
    // stored condition comes back unchanged, trailing space included.
    list.choose(2);
    EXPECT_EQ(list.SavedCondition(), QStringLiteral("AND (U_Member.Age > 9) "));
    list.choose(0);
    EXPECT_TRUE(list.SavedCondition().isEmpty()) << "<未选用> clears the condition";

    // The row is added behind the list's back. The next load() still succeeds but keeps 3 names.
    // Setting the module again, even to the same text, drops the loaded state, and the list then
    // has 1 + 3 = 4.
    add(9006, 2, "新加的", "AND (4 = 4) ", "QueryBarTest");
    ASSERT_TRUE(list.load());
    EXPECT_EQ(list.names().size(), 3) << "a loaded list is not read again";
    list.SetSavedQueryModule(QStringLiteral("QueryBarTest"));
    ASSERT_TRUE(list.load());
    EXPECT_EQ(list.names().size(), 4) << "a new module setting reads again";
}

TEST_F(SavedQueries, ModuleTextIsALiteral)
{
    SavedQueryList list(&t.db());
    list.SetSavedQueryModule(QStringLiteral("O'Module"));
    EXPECT_EQ(list.loadStatement(),
              QStringLiteral("SELECT ID, Name, QuerySql FROM S_TreeView WHERE (ParentID = 2) AND ([Module] = 'O''Module') "));
    ASSERT_TRUE(list.load());
    EXPECT_EQ(list.names(), (QStringList{QStringLiteral("<未选用>"), QStringLiteral("带引号")}));

    // Pasted in as it stands, this text would close the literal and let every row through. With
    // its quotes doubled it is one odd module name that matches no row, and the statement still
    // runs without a message.
    list.SetSavedQueryModule(QStringLiteral("x') OR (1 = 1) OR ([Module] = 'y"));
    ASSERT_TRUE(list.load());
    EXPECT_EQ(list.names().size(), 1) << "a module text cannot widen the statement";
    EXPECT_TRUE(t.messages().isEmpty()) << t.messages().join(QLatin1Char('|')).toStdString();
}

TEST_F(SavedQueries, ScopeFilterOfTheModuleIsAppended)
{
    QString askedTable;
    int askedMode = -1;
    // The callback gets the module text as its table name. What it returns goes behind the WHERE
    // condition, so it has to begin with AND. The captured locals are declared before the list and
    // so outlive it.
    SavedQueryList list(&t.db(), [&](const QString &table, int mode) {
        askedTable = table;
        askedMode = mode;
        return QStringLiteral(" AND (ID = 9002) ");
    });
    list.SetSavedQueryModule(QStringLiteral("QueryBarTest"));
    ASSERT_TRUE(list.load());
    EXPECT_EQ(askedTable, QStringLiteral("QueryBarTest"));
    EXPECT_EQ(askedMode, 0);
    EXPECT_EQ(list.names(), (QStringList{QStringLiteral("<未选用>"), QStringLiteral("老会员")}));
}

TEST_F(SavedQueries, FailedReadLeavesTheList)
{
    // The unknown column makes the database refuse the statement. The not-chosen entry must
    // survive that, and loaded() must stay false.
    SavedQueryList list(&t.db(), [](const QString &, int) { return QStringLiteral(" AND (NoSuchColumn = 1) "); });
    list.SetSavedQueryModule(QStringLiteral("QueryBarTest"));
    EXPECT_FALSE(list.load());
    EXPECT_EQ(list.names().size(), 1);
    EXPECT_FALSE(list.loaded());
    EXPECT_EQ(t.messages(), QStringList{QStringLiteral("获取数据失败。请关闭系统稍候再试。")});
}

} // namespace
} // namespace tyke
