/*
 * Checks how grid columns are derived from nothing but a result's field names, value kinds and
 * memo flags, and how the connection tells memo columns from short text. The builder tests pass
 * plain lists and need no database; the last test asks a test database about real tables.
 */
#include "framework/GridColumnBuilder.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace tyke;

TEST(GridColumnBuilder, UncataloguedResultsStartAtTheLastKeyAndSizeByKind)
{
    // Nine fields go in and seven columns come out: Total is dropped because it stands before the
    // key ID, and Member_NULL_ is dropped although it follows it.
    const QStringList result{QStringLiteral("Total"), QStringLiteral("ID"), QStringLiteral("Name"),
                             QStringLiteral("Count"), QStringLiteral("Member_NULL_"), QStringLiteral("Paid"),
                             QStringLiteral("Done"), QStringLiteral("Day"), QStringLiteral("Remark")};
    // Kinds and memo flags match the field names by position. Index 8 is Remark, which is Text
    // just like Name, so only its flag gives it the memo width instead of 100.
    const QList<ColumnKind> kinds{ColumnKind::Money, ColumnKind::Integer, ColumnKind::Text,
                                  ColumnKind::Integer, ColumnKind::Text,  ColumnKind::Money,
                                  ColumnKind::Flag,  ColumnKind::Date,    ColumnKind::Text};
    QList<bool> memo(result.size(), false);
    memo[8] = true;
    const GridColumns cols = GridColumnBuilder::fromResult(result, kinds, memo);
    // The key column stays in the list, hidden but with its integer width, so code using column
    // positions must count it.
    const struct {
        const char *field;
        int width;
        bool visible;
    } want[] = {{"ID", 80, false}, {"Name", 100, true}, {"Count", 80, true}, {"Paid", 120, true},
                {"Done", 60, true}, {"Day", 100, true}, {"Remark", GridColumnBuilder::kMemoWidth, true}};
    // Stops here on a wrong count, since the loop indexes the expected array by column number.
    ASSERT_EQ(cols.size(), int(std::size(want)));
    for (int i = 0; i < cols.size(); ++i) {
        EXPECT_EQ(cols[i].field, QString::fromLatin1(want[i].field)) << i;
        EXPECT_EQ(cols[i].width, want[i].width) << want[i].field;
        EXPECT_EQ(cols[i].visible, want[i].visible) << want[i].field;
    }
}

TEST(GridColumnBuilder, SerialNumberIsAKeyAndWithoutAKeyEveryColumnShows)
{
    // The memo list is left out here, which the builder accepts.
    const GridColumns cols = GridColumnBuilder::fromResult({QStringLiteral("序号"), QStringLiteral("金额")},
                                                           {ColumnKind::Integer, ColumnKind::Money});
    ASSERT_EQ(cols.size(), 2);
    EXPECT_FALSE(cols[0].visible); // "序号" is a key too
    // With no key there is no starting point to cut at, so the first column is kept and shown.
    const GridColumns plain = GridColumnBuilder::fromResult({QStringLiteral("类别"), QStringLiteral("金额")},
                                                            {ColumnKind::Text, ColumnKind::Money});
    ASSERT_EQ(plain.size(), 2);
    EXPECT_TRUE(plain[0].visible);
    EXPECT_TRUE(plain[1].visible);
}

TEST(GridColumnBuilder, TheEngineTellsLongTextsFromShortOnes)
{
    test::TestDatabase t;
    EXPECT_TRUE(t.conn().isMemoColumn(QStringLiteral("U_Member"), QStringLiteral("Remark")));
    // Table and column names are matched without regard to case, and below an unknown table simply
    // answers false.
    EXPECT_TRUE(t.conn().isMemoColumn(QStringLiteral("u_member"), QStringLiteral("likes")));
    EXPECT_FALSE(t.conn().isMemoColumn(QStringLiteral("U_Member"), QStringLiteral("Name")));
    EXPECT_FALSE(t.conn().isMemoColumn(QStringLiteral("U_NoSuchTable"), QStringLiteral("Remark")));
    // To statements a memo is still text.
    EXPECT_EQ(t.conn().columnKind(QStringLiteral("U_Member"), QStringLiteral("Remark")), ColumnKind::Text);
}
