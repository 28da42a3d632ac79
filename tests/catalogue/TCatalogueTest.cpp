/*
 * Loads a table, field and relation catalogue from known rows and checks what TCatalogue answers
 * from it. SetUp refills the catalogue tables through the fixture and runs the three loads before
 * the body of a CatalogueTest starts. Queries are then answered from the loaded copy, so a row
 * added or changed afterwards shows only once the matching load has run again. Expectations rest
 * on the List number, field type, display name and customise flag of the SetUp rows, so changing
 * one row can move several tests. The last test loads the starting database's own catalogue
 * instead.
 */
#include "catalogue/CatalogueFixture.h"
#include "catalogue/TCatalogue.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>

namespace tyke::test {
namespace {

const QString kMember = QStringLiteral("U_Member");
const QString kSale = QStringLiteral("U_Sale");

// Converts to UTF-8 so that a failed comparison prints readable text and a result can be compared
// with a plain narrow literal.
std::string s(const QString &t) { return t.toStdString(); }

// A small catalogue with every List class and the awkward rows: an emptied display
// name, a duplicated field, a row without DefaultName and a field of an uncatalogued table.
class CatalogueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The exact lists and counts in the tests hold only if no other catalogue rows are
        // present.
        f.clearCatalogue();
        f.addTable(7, kMember, QStringLiteral("会员"));
        f.addTable(13, kSale, QStringLiteral("消费"));
        // The values are id, table, field, display name, field type and List number, then
        // optionally the customise flag and the DefaultName. Name (List 102) goes in before Code
        // (List 101), so a result in List order can be told from one in ID order.
        f.addField({1, "U_Member", "ID", QStringLiteral("编号"), 1, 100});
        f.addField({2, "U_Member", "GUID", QStringLiteral("全局标识"), 2, 1});
        f.addField({3, "U_Member", "Name", QStringLiteral("会员姓名"), 3, 102});
        f.addField({4, "U_Member", "Code", QStringLiteral("会员编号"), 3, 101});
        f.addField({5, "U_Member", "Area", QStringLiteral("区域"), 10, 120});
        f.addField({6, "U_Member", "Likes", QString(), 3, 130});             // display name emptied
        f.addField({7, "U_Member", "Remark", QStringLiteral("备注"), 3, 1000, false});
        f.addField({8, "U_Member", "Photo", QStringLiteral("照片"), 33, 140});
        f.addField({9, "U_Member", "Closed", QStringLiteral("已关闭"), 25, 150, false});
        f.addField({10, "U_Member", "Tel", QStringLiteral("电话"), 6, 110});
        f.addField({11, "U_Member", "Tel", QStringLiteral("电话二"), 6, 111}); // duplicate row
        f.addField({12, "U_Member", "Taboo", QStringLiteral("禁忌"), 3, 160, true, QString()}); // no DefaultName
        f.addField({13, "U_Nowhere", "Name", QStringLiteral("无表"), 3, 101});
        f.addField({14, "U_Sale", "Code", QStringLiteral("单号"), 3, 101});
        f.addField({15, "U_Sale", "Type", QStringLiteral("类型"), 10, 999, false});
        // The number after the caption is the tab position and the optional flag says whether the
        // relation is a tab. U_SaleP goes in first with position 2, so insertion order and tab
        // order differ.
        f.addRelation({1, "U_Sale", "U_SaleP", QStringLiteral("消费明细"), 2});
        f.addRelation({2, "U_Sale", "U_SaleD", QStringLiteral("拍摄明细"), 1});
        f.addRelation({3, "U_Sale", "U_Photo", QStringLiteral("照片"), 3, false});
        f.addRelation({4, "U_Member", "U_CashIn", QStringLiteral("收款记录"), 1});
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs on a
        // half-loaded catalogue.
        ASSERT_TRUE(cat.LoadTableCatalogue());
        ASSERT_TRUE(cat.LoadRelationCatalogue());
        ASSERT_TRUE(cat.LoadFieldCatalogue());
    }

    // Keeps order and duplicates, so one comparison checks both which rows were chosen and how
    // they were sorted.
    static QStringList names(const QList<FieldInfoRow> &rows)
    {
        QStringList out;
        for (const FieldInfoRow &r : rows)
            out << r.fieldName;
        return out;
    }

    // The catalogue is built from the fixture's database, so the fixture has to be declared first:
    // members are constructed in this order and destroyed in reverse.
    CatalogueFixture f;
    TCatalogue cat{f.db()};
};

TEST_F(CatalogueTest, TableDisplayNameNeedsExactlyOneRow)
{
    // Differs from U_Sale only in case. As lookups ignore case, the name now matches two rows and
    // the answer is empty, neither of the two captions being preferred.
    f.addTable(99, QStringLiteral("u_sale"), QStringLiteral("重复"));
    ASSERT_TRUE(cat.LoadTableCatalogue());
    struct Case { const char *name; QString table; QString expected; };
    const Case cases[] = {
        {"known table", kMember, QStringLiteral("会员")},
        {"other case", QStringLiteral("u_member"), QStringLiteral("会员")},
        {"unknown table", QStringLiteral("U_Missing"), QString()},
        {"empty name", QString(), QString()},
        {"two rows, names differ only in case", kSale, QString()},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(s(cat.TableDisplayName(c.table)), s(c.expected)) << c.name;
    }
}

// Runs both lookups over the same cases: the plain one answers with an empty text when there is no
// single usable name, the other one with a marker.
TEST_F(CatalogueTest, FieldDisplayNameAndMarker)
{
    struct Case { const char *name; QString table; QString field; QString expected; };
    const Case cases[] = {
        {"plain field", kMember, QStringLiteral("Name"), QStringLiteral("会员姓名")},
        {"names fold ASCII case", QStringLiteral("u_MEMBER"), QStringLiteral("name"), QStringLiteral("会员姓名")},
        {"emptied display name", kMember, QStringLiteral("Likes"), QString()},
        {"two rows for one field", kMember, QStringLiteral("Tel"), QString()},
        {"row without DefaultName is not loaded", kMember, QStringLiteral("Taboo"), QString()},
        {"table missing from S_TableInfo", QStringLiteral("U_Nowhere"), QStringLiteral("Name"), QString()},
        {"same field name, other table", kSale, QStringLiteral("Code"), QStringLiteral("单号")},
        {"unknown field", kMember, QStringLiteral("Nothing"), QString()},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(s(cat.FieldDisplayName(c.table, c.field)), s(c.expected)) << c.name;
        // The marker repeats table and field as the caller spelled them, with nothing between:
        // U_Member and Likes give [_NULL_U_MemberLikes].
        const QString alias = cat.FieldDisplayNameOrMarker(c.table, c.field);
        if (c.expected.isEmpty())
            EXPECT_EQ(s(alias), s(QStringLiteral("[_NULL_") + c.table + c.field + QLatin1Char(']'))) << c.name;
        else
            EXPECT_EQ(s(alias), s(c.expected)) << c.name;
    }
}

// The name needs exactly one matching row, while the List number is taken from the current row, so
// the two can disagree: Tel has no name but still List 110.
TEST_F(CatalogueTest, DisplayNameAndListTakesListOfTheCurrentRow)
{
    const FieldNameAndList plain = cat.FieldDisplayNameAndList(kMember, QStringLiteral("Code"));
    EXPECT_EQ(s(plain.name), "会员编号");
    EXPECT_EQ(plain.list, 101);
    // Two rows: no name, but the first row in catalogue order is still current.
    const FieldNameAndList dup = cat.FieldDisplayNameAndList(kMember, QStringLiteral("Tel"));
    EXPECT_TRUE(dup.name.isEmpty());
    EXPECT_EQ(dup.list, 110);
    const FieldNameAndList none = cat.FieldDisplayNameAndList(kMember, QStringLiteral("Nothing"));
    EXPECT_TRUE(none.name.isEmpty());
    // With no matching row at all the List number falls back to 0.
    EXPECT_EQ(none.list, 0);
}

// GUID with List 1 is below the column classes and Taboo was not loaded, so neither appears in any
// of these lists. When the result set's columns are passed in, they are matched without regard to
// case, but the answer keeps the catalogue's spelling and order: id and NAME come back as ID and
// Name, and Extra, which has no row, is dropped.
TEST_F(CatalogueTest, SelectionsFollowListClassesAndKinds)
{
    // Catalogue order is by List within the table.
    EXPECT_EQ(names(cat.ListColumns(kMember)),
              (QStringList{"ID", "Code", "Name", "Tel", "Tel", "Area", "Likes", "Photo", "Closed", "Remark"}));
    // Emptied names, List 100, internal kinds 1/2/25 and pictures (33) are never queried; 1000 is.
    EXPECT_EQ(names(cat.QueryableFields(kMember)), (QStringList{"Code", "Name", "Tel", "Tel", "Area", "Remark"}));
    // ID drops out by its List 100, Closed and Remark by their cleared customise flag. Likes
    // stays, since an emptied display name does not stop a field from being customised.
    EXPECT_EQ(names(cat.CustomisableFields(kMember)), (QStringList{"Code", "Name", "Tel", "Tel", "Area", "Likes", "Photo"}));
    // Area and the sale's Type are the rows with field type 10; their List numbers, 120 and 999,
    // play no part in the choice.
    EXPECT_EQ(names(cat.DataListFields(kMember)), QStringList{"Area"});
    EXPECT_EQ(names(cat.DataListFields(QStringLiteral("u_sale"))), QStringList{"Type"});
    EXPECT_TRUE(cat.QueryableFields(QStringLiteral("U_Missing")).isEmpty());
    // Only columns the list's result set really has.
    EXPECT_EQ(names(cat.ListColumns(kMember, {"id", "NAME", "Likes", "Extra"})), (QStringList{"ID", "Name", "Likes"}));
}

// Tries the List number on both sides of its limits, on rows built by hand so that no load is
// involved. A column exists from 100, is visible from 101 to 999, and can be queried or customised
// from 101 up, 1000 included. An emptied name takes away visibility and querying but leaves the
// column and its customisation.
TEST_F(CatalogueTest, ListClassDecidesColumnQueryAndCustomisation)
{
    struct Case { const char *name; int list; QString setName; bool column, visible, queryable, customisable; };
    const Case cases[] = {
        {"internal", 99, QStringLiteral("甲"), false, false, false, false},
        {"hidden column", 100, QStringLiteral("甲"), true, false, false, false},
        {"first shown", 101, QStringLiteral("甲"), true, true, true, true},
        {"last shown", 999, QStringLiteral("甲"), true, true, true, true},
        {"hidden but queried", 1000, QStringLiteral("甲"), true, false, true, true},
        {"shown class, name emptied", 500, QString(), true, false, false, true},
    };
    for (const Case &c : cases) {
        FieldInfoRow r;
        r.list = c.list;
        r.setName = c.setName;
        // Type and customise flag are held at values that allow everything, which leaves List and
        // display name to decide the outcome.
        r.fieldType = 3;
        r.canCustomize = true;
        EXPECT_EQ(r.hasListColumn(), c.column) << c.name;
        EXPECT_EQ(r.isVisibleColumn(), c.visible) << c.name;
        EXPECT_EQ(r.isQueryable(), c.queryable) << c.name;
        EXPECT_EQ(r.isCustomisable(), c.customisable) << c.name;
    }
}

TEST_F(CatalogueTest, EmptiedDisplayNameHidesTheFieldEverywhere)
{
    // Written straight to the table, behind the loaded catalogue's back.
    f.exec(QStringLiteral("UPDATE S_FieldInfo SET SetName = '' WHERE TableName = 'U_Member' AND FieldName = 'Name'"));
    // Nothing changes until the catalogue is reloaded, as after the customisation dialog.
    EXPECT_EQ(s(cat.FieldDisplayName(kMember, QStringLiteral("Name"))), "会员姓名");
    ASSERT_TRUE(cat.LoadFieldCatalogue());
    EXPECT_TRUE(cat.FieldDisplayName(kMember, QStringLiteral("Name")).isEmpty());
    EXPECT_FALSE(names(cat.QueryableFields(kMember)).contains(QStringLiteral("Name")));
    const QList<FieldInfoRow> columns = cat.ListColumns(kMember);
    const auto it = std::find_if(columns.begin(), columns.end(),
                                 [](const FieldInfoRow &r) { return r.fieldName == QLatin1String("Name"); });
    // Has to be fatal, because the iterator is dereferenced on the next line.
    ASSERT_NE(it, columns.end()) << "the column still exists";
    EXPECT_FALSE(it->isVisibleColumn());
    QWidget form;
    auto *label = new QLabel(QStringLiteral("旧"), &form);
    // A child widget counts as visible only while its window is shown. Without this the later
    // check for a hidden label would pass even if nothing had hidden it.
    form.show();
    ASSERT_TRUE(label->isVisible());
    // False means there was no caption to apply; the widget is hidden and its old text no longer
    // shows.
    EXPECT_FALSE(cat.ApplyFieldCaption(label, kMember, QStringLiteral("Name")));
    EXPECT_FALSE(label->isVisible());
}

// The caller passes the widget that belongs to the field, and the caption lands wherever that
// widget shows one: the label of its form row, the title of a group box or the tab of a page.
// Without a name, the whole row or tab is hidden.
TEST_F(CatalogueTest, ApplyFieldCaptionOnLabelsGroupsFormRowsAndTabs)
{
    QWidget form;
    auto *layout = new QFormLayout(&form);
    auto *nameEdit = new QLineEdit;
    auto *likesEdit = new QLineEdit;
    // Given a text, addRow creates the row's label itself, so the test has to fetch it through
    // labelForField. The form takes ownership of both editors.
    layout->addRow(QStringLiteral("x"), nameEdit);
    layout->addRow(QStringLiteral("y"), likesEdit);
    QGroupBox box(QStringLiteral("旧"));
    QTabWidget tabs;
    auto *page = new QWidget;
    auto *hiddenPage = new QWidget;
    // The tab widget becomes the owner of the pages, which is why they are created with new and
    // not deleted here.
    tabs.addTab(page, QStringLiteral("旧"));
    tabs.addTab(hiddenPage, QStringLiteral("旧"));

    EXPECT_TRUE(cat.ApplyFieldCaption(nameEdit, kMember, QStringLiteral("Name")));
    EXPECT_EQ(s(qobject_cast<QLabel *>(layout->labelForField(nameEdit))->text()), "会员姓名");
    EXPECT_FALSE(cat.ApplyFieldCaption(likesEdit, kMember, QStringLiteral("Likes")));
    EXPECT_FALSE(layout->isRowVisible(1));
    EXPECT_TRUE(cat.ApplyFieldCaption(&box, kSale, QStringLiteral("Code")));
    EXPECT_EQ(s(box.title()), "单号");
    EXPECT_TRUE(cat.ApplyFieldCaption(page, kMember, QStringLiteral("Area")));
    EXPECT_EQ(s(tabs.tabText(0)), "区域");
    // Tel has two rows and therefore no name, which hides the tab just as an emptied name would.
    EXPECT_FALSE(cat.ApplyFieldCaption(hiddenPage, kMember, QStringLiteral("Tel")));
    EXPECT_FALSE(tabs.isTabVisible(1));
    // A null widget is accepted and answered with false, even though the field has a name.
    EXPECT_FALSE(cat.ApplyFieldCaption(nullptr, kMember, QStringLiteral("Name")));
}

// U_SaleD with position 1 comes before U_SaleP with position 2. U_Photo is not marked as a tab, so
// it is left out here, yet FindRelation still finds it. A pair without a relation gives a null
// pointer, as for U_Member and U_Photo.
TEST_F(CatalogueTest, DetailTabsInListOrderOnlyMarkedTabs)
{
    EXPECT_EQ(cat.DetailTabs(kSale), (QList<DetailTab>{{QStringLiteral("拍摄明细"), QStringLiteral("U_SaleD")},
                                                      {QStringLiteral("消费明细"), QStringLiteral("U_SaleP")}}));
    EXPECT_EQ(cat.DetailTabs(QStringLiteral("u_member")),
              (QList<DetailTab>{{QStringLiteral("收款记录"), QStringLiteral("U_CashIn")}}));
    EXPECT_TRUE(cat.DetailTabs(QStringLiteral("U_Product")).isEmpty());
    ASSERT_NE(cat.FindRelation(kSale, QStringLiteral("U_Photo")), nullptr);
    EXPECT_EQ(cat.FindRelation(kSale, QStringLiteral("U_Photo"))->id, 3);
    EXPECT_EQ(cat.FindRelation(kMember, QStringLiteral("U_Photo")), nullptr);
}

// Reloads the same catalogue under one restriction after another, so a load also has to replace
// what the previous case left behind.
TEST_F(CatalogueTest, RightsClauseRestrictsTablesAndRelations)
{
    struct Case {
        const char *name;
        // Filled as the on/off switch, the allowed table ids and the allowed relation ids. In the
        // third case id 13 admits U_Sale alone, and relation ids 1 and 4 leave two of the four
        // relations.
        CatalogueRestriction restriction;
        QString memberName, saleName;
        int relations;
    };
    const Case cases[] = {
        {"rights off: everything", {false, {}, {}}, QStringLiteral("会员"), QStringLiteral("消费"), 4},
        {"rights on, nothing allowed", {true, {}, {}}, QString(), QString(), 0},
        {"rights on, one table and two relations", {true, {13}, {1, 4}}, QString(), QStringLiteral("消费"), 2},
        {"ids that name no row", {true, {500}, {500}}, QString(), QString(), 0},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(cat.LoadTableCatalogue(c.restriction)) << c.name;
        ASSERT_TRUE(cat.LoadRelationCatalogue(c.restriction)) << c.name;
        EXPECT_EQ(s(cat.TableDisplayName(kMember)), s(c.memberName)) << c.name;
        EXPECT_EQ(s(cat.TableDisplayName(kSale)), s(c.saleName)) << c.name;
        EXPECT_EQ(int(cat.relations().size()), c.relations) << c.name;
    }
    // Rights switched on with no ids must select nothing, so the clause is a condition that is
    // false for every row. The leading blank lets it be appended directly to a statement.
    EXPECT_EQ(s(TCatalogue::RightsClause(true, {})), " WHERE 1 = 0");
    EXPECT_EQ(s(TCatalogue::RightsClause(true, {7, 13})), " WHERE ID IN (7,13)");
    // With rights off the ids are ignored and no clause is added.
    EXPECT_TRUE(TCatalogue::RightsClause(false, {7}).isEmpty());
}

TEST_F(CatalogueTest, FailedLoadReportsAndLeavesThatPartEmpty)
{
    ASSERT_TRUE(f.conn().executeNative(QStringLiteral("DROP TABLE S_FieldInfo")));
    f.conn().schemaChanged();
    EXPECT_FALSE(cat.LoadFieldCatalogue());
    // SetUp had filled this list, so finding it empty shows that a failed load discards the old
    // rows too.
    EXPECT_TRUE(cat.fields().empty());
    EXPECT_TRUE(cat.FieldDisplayName(kMember, QStringLiteral("Name")).isEmpty());
    EXPECT_TRUE(f.messages().contains(QStringLiteral("获取数据失败。请关闭系统稍候再试。")));
    // The other parts are untouched.
    EXPECT_EQ(s(cat.TableDisplayName(kMember)), "会员");
}

// The values not given in SetUp, such as the width of 80, the default name and the null and repeat
// flags, come from the fixture's own defaults. The table's display name is that of table row 7.
TEST_F(CatalogueTest, LoadedRowCarriesEveryColumn)
{
    const FieldInfoRow *r = cat.FindField(kMember, QStringLiteral("Area"));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->id, 5);
    EXPECT_EQ(s(r->fullFieldName), "U_Member.Area");
    EXPECT_EQ(s(r->tableDisplayName), "会员");
    EXPECT_EQ(s(r->defaultName), "默认");
    EXPECT_EQ(r->fieldType, 10);
    EXPECT_EQ(r->width, 80);
    EXPECT_TRUE(r->canCustomize && r->canNull && r->canRepeat);
    const RelationInfoRow *rel = cat.FindRelation(kSale, QStringLiteral("U_SaleD"));
    ASSERT_NE(rel, nullptr);
    EXPECT_EQ(s(rel->key()), "U_Sale.U_SaleD");
    EXPECT_TRUE(rel->tab);
}

// The starting database's own catalogue: every table it lists loads, and the
// fields the program names by hand have display names.
TEST(StartingCatalogue, LoadsAndDescribesNamedFields)
{
    TestDatabase db;
    TCatalogue cat(db.db());
    ASSERT_TRUE(cat.LoadTableCatalogue());
    ASSERT_TRUE(cat.LoadRelationCatalogue());
    ASSERT_TRUE(cat.LoadFieldCatalogue());
    EXPECT_TRUE(db.messages().isEmpty()) << s(db.messages().join(QLatin1Char('\n')));
    // Stops here on an empty catalogue, since the loop below would then pass without checking
    // anything.
    ASSERT_FALSE(cat.tables().empty());
    for (const TableInfoRow &t : cat.tables())
        EXPECT_FALSE(cat.TableDisplayName(t.tableName).isEmpty()) << s(t.tableName) << " is listed twice";
    // The first element spells out std::pair so that the plain braces after it take the same type.
    for (const auto &[table, field] : {std::pair{"U_Product", "Type"}, {"U_Member", "VIPType"},
                                      {"U_Sale", "Sales"}, {"U_Sale", "CreateDate"}})
        EXPECT_FALSE(cat.FieldDisplayName(QString::fromLatin1(table), QString::fromLatin1(field)).isEmpty())
            << table << "." << field;
}

} // namespace
} // namespace tyke::test
