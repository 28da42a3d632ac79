// The texts the right-group editors store, id lists edited exactly, and who may
// assign groups.
#include "catalogue/TCatalogue.h"
#include "rights/RightGroupEdit.h"
#include "rights/TRightControl.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace tyke;

namespace {
std::string s(const QString &q) { return q.toStdString(); }

// The delivered catalogue's ids by table name.
QHash<QString, qint64> deliveredIds()
{
    test::TestDatabase t;
    QHash<QString, qint64> ids;
    const ResultSet rs = t.select(QStringLiteral("SELECT ID, TableName FROM S_TableInfo"));
    // Table names go in lower-case, so U_Member and u_member would be one key; tableTexts and
    // rowChecks get the hash in this form.
    for (int r = 0; r < rs.rowCount(); ++r)
        ids.insert(rs.text(r, QStringLiteral("TableName")).toLower(), rs.integer(r, QStringLiteral("ID")));
    return ids;
}

// Looking a row up by caption keeps the tests free of the row order. They index with the result
// directly, so a caption used here has to match tableRows() exactly; -1 means it does not.
int rowOf(const char *caption)
{
    const auto &rows = OperationCatalogue::tableRows();
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i].caption == QString::fromUtf8(caption))
            return i;
    return -1;
}
} // namespace

// The text is rebuilt from the checks: sorted, repeats dropped, 0 in front and 50 at the end, so
// {24, 3, 24, 9} becomes ",0,3,9,24,50,". The closing 50 matters because ParseOperations gives up
// the last item of a list; without it operation 24 would be lost.
TEST(RightGroupEdit, WorkGroupTextAlwaysHoldsZeroAndEndsWithFifty)
{
    struct Case {
        const char *name;
        QList<int> checked;
        const char *text;
    } cases[] = {
        {"operations 1 and 7", {1, 7}, ",0,1,7,50,"},
        {"unsorted with a repeat", {24, 3, 24, 9}, ",0,3,9,24,50,"},
        {"nothing checked", {}, ",0,50,"},
        {"0 and 50 are never operations of their own", {0, 50, 12}, ",0,12,50,"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(s(RightGroupEdit::workGroupText(c.checked)), c.text) << c.name;
    // Reading back leaves out 0 and 50, which are not operations to be checked.
    EXPECT_EQ(RightGroupEdit::checkedOperations(QStringLiteral(",0,1,7,50,")), (QSet<int>{1, 7}));
}

TEST(RightGroupEdit, TableValuesForceReadAndKeepTheListsParallel)
{
    const QHash<QString, qint64> ids = deliveredIds();
    QList<TableRightChecks> rows(OperationCatalogue::tableRows().size());
    TableRightChecks editOnly;
    editOnly.edit = true;
    // 5 is 4 for edit plus 1 for read; 31 is all five bits, 1 + 2 + 4 + 8 + 16.
    EXPECT_EQ(editOnly.value(), 5) << "edit and the forced read";
    TableRightChecks everything{true, true, true, true, true};
    EXPECT_EQ(everything.value(), 31);

    rows[rowOf("会员信息")] = editOnly;
    rows[rowOf("消费管理")] = everything;
    const TableRightTexts texts = RightGroupEdit::tableTexts(rows, ids);
    // The order row grants its detail tables alike, one value per id.
    EXPECT_EQ(s(texts.tables), ",7,13,14,17,18,");
    // The lists pair by position: 7 has 5, while 13, 14, 17 and 18 have 31. Dropping an id from
    // one list alone would shift the rights of the tables after it.
    EXPECT_EQ(s(texts.tableWorks), ",5,31,31,31,31,");
    // Read is forced just where another right is checked, so unchecked rows write no id and the
    // text stays empty.
    EXPECT_TRUE(RightGroupEdit::tableTexts(QList<TableRightChecks>(rows.size()), ids).tables.isEmpty());

    // Read back, each row gets its checks again.
    const QList<TableRightChecks> back = RightGroupEdit::rowChecks(texts.tables, texts.tableWorks, ids);
    EXPECT_EQ(back[rowOf("会员信息")].value(), 5);
    EXPECT_TRUE(back[rowOf("会员信息")].edit);
    EXPECT_FALSE(back[rowOf("会员信息")].add);
    EXPECT_EQ(back[rowOf("消费管理")].value(), 31);
    EXPECT_EQ(back[rowOf("人员")].value(), 0);
}

TEST(RightGroupEdit, CheckedOperationsMakeTheirTablesReadable)
{
    const QList<int> rows = RightGroupEdit::rowsReadByOperations({1, 23, 12});
    // Reservation reads orders; departments and staff read both of theirs; SMS has no table.
    EXPECT_EQ(rows, (QList<int>{rowOf("消费管理"), rowOf("部门"), rowOf("人员")}));
}

// An id matches as a whole item between commas, so 1 is not found in ",11," nor 2 in ",21,12,".
// Adding an id already there changes nothing, a new one goes to the end, and removing the last one
// leaves a single comma, not an empty text.
TEST(RightGroupEdit, IdListsAreEditedExactly)
{
    struct Case {
        const char *name;
        const char *list;
        qint64 id;
        const char *added;
        const char *removed;
    } cases[] = {
        {"a neighbour holding the digits stays", ",11,1,", 1, ",11,1,", ",11,"},
        {"the other way round", ",1,11,", 11, ",1,11,", ",1,"},
        {"digits inside a longer id", ",21,12,", 2, ",21,12,2,", ",21,12,"},
        {"the chooser's empty list", ",", 5, ",5,", ","},
        {"the last one", ",5,", 5, ",5,", ","},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(s(RightGroupEdit::addId(QString::fromLatin1(c.list), c.id)), c.added) << c.name;
        EXPECT_EQ(s(RightGroupEdit::removeId(QString::fromLatin1(c.list), c.id)), c.removed) << c.name;
    }
    EXPECT_TRUE(RightGroupEdit::containsId(QStringLiteral(",11,1,"), 1));
    EXPECT_FALSE(RightGroupEdit::containsId(QStringLiteral(",11,"), 1));
}

TEST(RightGroupEdit, OnlyTheRightGroupsOperationAssignsGroups)
{
    test::TestDatabase t;
    TCatalogue catalogue(t.db());
    TRightControl rights(t.db(), catalogue);
    // The two groups differ in operation 24 alone, so the different answers of mayAssignGroups
    // rest on it.
    t.exec(QStringLiteral("INSERT INTO S_WorkGroup (ID, Name, WorkGroup, System, Closed) VALUES (7, '人事', ',0,23,50,', 0, 0)"));
    t.exec(QStringLiteral("INSERT INTO S_WorkGroup (ID, Name, WorkGroup, System, Closed) VALUES (8, '安全', ',0,23,24,50,', 0, 0)"));
    t.exec(QStringLiteral("INSERT INTO U_Personnel (ID, Name, DepartmentID, WorkID, QueryID, ViewID) VALUES (20, '人事', 1, 7, 1, 1)"));
    t.exec(QStringLiteral("INSERT INTO U_Personnel (ID, Name, DepartmentID, WorkID, QueryID, ViewID) VALUES (21, '安全', 1, 8, 1, 1)"));

    ASSERT_TRUE(rights.LoadRights(20, true));
    EXPECT_TRUE(rights.HasOperation(23));
    EXPECT_FALSE(RightGroupEdit::mayAssignGroups(&rights, true)) << "staff editing alone does not assign rights";
    ASSERT_TRUE(rights.LoadRights(21, true));
    EXPECT_TRUE(RightGroupEdit::mayAssignGroups(&rights, true));
    // Without a rights object the answer is no.
    EXPECT_FALSE(RightGroupEdit::mayAssignGroups(nullptr, true));
}
