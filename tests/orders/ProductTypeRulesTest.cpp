// Product types: pedigrees of new types, the list and picker conditions over
// sub-types, and deleting a type that still holds something.
#include "orders/ProductTypeRules.h"

#include "ProductStudio.h"

using namespace tyke;
using namespace tyke::test;

// Tests the product type rules without any window: plain functions that work out where a new type
// goes, build SQL text, or delete types. A placement holds the parent's ID and pedigree, and
// newTypePedigree() adds the new ID to it. The filter functions return a piece of a WHERE clause,
// which the fixture below runs on real rows, so the tests judge the products found and not the
// wording of the SQL. Deleting is checked as all or nothing over the whole set of IDs passed in.
TEST(ProductTypePlacement, NewTypesTakeTheirPedigreeFromWhereTheyGo)
{
    const ProductTypeNode t17{17, 3, QStringLiteral(",3,17,"), QStringLiteral("相册"), QString()};
    EXPECT_EQ(newTypePedigree(childTypePlacement(t17), 25), QStringLiteral(",3,17,25,"));
    EXPECT_EQ(childTypePlacement(t17).parentId, 17);
    // A sibling shares the parent, so the type's own ID is dropped from the pedigree: ",3,17,"
    // becomes ",3,", and 26 makes it ",3,26,".
    const ProductTypePlacement sibling = siblingTypePlacement(t17);
    EXPECT_EQ(sibling.parentId, 3);
    EXPECT_EQ(newTypePedigree(sibling, 26), QStringLiteral(",3,26,"));
    // In an empty tree a new type is a top-level one.
    const ProductTypePlacement top = siblingTypePlacement(std::nullopt);
    EXPECT_EQ(top.parentId, 0);
    EXPECT_EQ(newTypePedigree(top, 1), QStringLiteral(",1,"));
    // A sibling of a top-level type is top-level too.
    const ProductTypeNode t3{3, 0, QStringLiteral(",3,"), QStringLiteral("套系"), QString()};
    EXPECT_EQ(newTypePedigree(siblingTypePlacement(t3), 4), QStringLiteral(",4,"));
    // The commas at both ends must not yield empty parts, which would turn up as extra IDs.
    EXPECT_EQ(pedigreeIds(QStringLiteral(",3,17,25,")), (QList<qint64>{3, 17, 25}));
}

namespace {
// A tree three levels deep with exactly one product on each of its seven types, so a list of
// product IDs tells which types a condition matched. Parents are added first, as each child's
// pedigree is built from the parent's row.
struct TypeTree : ::testing::Test {
    ProductStudio s;
    void SetUp() override
    {
        // 3 套系 > 17 相册 > 25 水晶相册; 3 > 26 摆台; 4 服务; 5 冲印 > 51 放大
        s.addProductType(3, QStringLiteral("套系"), 0);
        s.addProductType(17, QStringLiteral("相册"), 3);
        s.addProductType(25, QStringLiteral("水晶相册"), 17);
        s.addProductType(26, QStringLiteral("摆台"), 3);
        s.addProductType(4, QStringLiteral("服务"), 0);
        s.addProductType(5, QStringLiteral("冲印"), 0);
        s.addProductType(51, QStringLiteral("放大"), 5);
        s.addProduct(100, QStringLiteral("A"), 3);
        s.addProduct(101, QStringLiteral("B"), 17);
        s.addProduct(102, QStringLiteral("C"), 25);
        s.addProduct(103, QStringLiteral("D"), 26);
        s.addProduct(104, QStringLiteral("E"), 4);
        s.addProduct(105, QStringLiteral("F"), 51);
        s.addProduct(106, QStringLiteral("G"), 5);
    }
    // The condition must be empty or begin with AND, since it is put behind (1 = 1), which keeps
    // the statement valid in both cases. The sorting gives the lists a fixed order to compare.
    QList<qint64> listed(const QString &condition)
    {
        return s.ids(QStringLiteral("SELECT ID FROM U_Product WHERE (1 = 1) ") + condition + QStringLiteral(" ORDER BY ID"));
    }
};
} // namespace

TEST_F(TypeTree, SelectedTypesListTheirProductsAndAllSubTypes)
{
    struct Case {
        const char *name;
        QList<qint64> selected;
        QList<qint64> expected;
    } cases[] = {
        {"nothing selected", {}, {100, 101, 102, 103, 104, 105, 106}},
        {"root selected", {0, 17}, {100, 101, 102, 103, 104, 105, 106}},
        {"a middle type", {17}, {101, 102}},
        {"a leaf", {25}, {102}},
        {"two types with sub-types", {17, 5}, {101, 102, 105, 106}},
        {"a top type", {3}, {100, 101, 102, 103}},
    };
    // For {17} the pedigrees ",3,17," and ",3,17,25," both contain ",17,", which gives products
    // 101 and 102. The root, ID 0, lifts the condition even when another type is selected with it.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(listed(productTypeListFilter(c.selected)), c.expected);
    }
    // 1 and 17 share digits with 17 and 170: a pedigree part matches whole IDs only.
    s.addProductType(1, QStringLiteral("一"), 0);
    s.addProductType(170, QStringLiteral("一百七"), 0);
    // The pedigree of 170 is ",170,", which contains the digits 17 but not ",17,", so product 107
    // must stay out of the list for 17.
    s.addProduct(107, QStringLiteral("H"), 170);
    EXPECT_EQ(listed(productTypeListFilter({17})), (QList<qint64>{101, 102}));
    // Type 1 holds no product and has no sub-types. A match on bare digits would list the products
    // of 17, 51 and 170 here.
    EXPECT_EQ(listed(productTypeListFilter({1})), QList<qint64>{});
}

TEST_F(TypeTree, ThePickersTypeIncludesItsSubTypes)
{
    // Zero means no type is chosen and gives no condition at all.
    EXPECT_EQ(productTypePickerFilter(0), QString());
    EXPECT_EQ(listed(productTypePickerFilter(3)), (QList<qint64>{100, 101, 102, 103}));
    EXPECT_EQ(listed(productTypePickerFilter(51)), (QList<qint64>{105}));
}

TEST_F(TypeTree, StatementsWriteWhatTheEditorHolds)
{
    // The apostrophe has to be escaped in the SQL text and come back as a single one when the row
    // is read.
    ProductTypeNode n{60, 17, QStringLiteral(",3,17,60,"), QStringLiteral("O'相册"), QStringLiteral("备注")};
    ASSERT_TRUE(s.t.db().ExecuteSql(productTypeInsertSql(n, QStringLiteral("{GUID-60}"))));
    ResultSet rs = s.t.select(productTypeByIdSql(60));
    ASSERT_EQ(rs.rowCount(), 1);
    EXPECT_EQ(rs.text(0, QStringLiteral("Pedigree")), QStringLiteral(",3,17,60,"));
    EXPECT_EQ(rs.integer(0, QStringLiteral("ParentID")), 17);
    EXPECT_EQ(rs.text(0, QStringLiteral("Name")), QStringLiteral("O'相册"));
    n.name = QStringLiteral("新名");
    // An empty remark has to work in the update too, not only a filled one.
    n.remark.clear();
    ASSERT_TRUE(s.t.db().ExecuteSql(productTypeUpdateSql(n)));
    rs = s.t.select(productTypeEditLevelSql(17));
    // The level below 17 now holds 25, from SetUp, and 60.
    ASSERT_EQ(rs.rowCount(), 2);
    EXPECT_EQ(s.t.scalar(QStringLiteral("SELECT Name FROM U_ProductType WHERE ID = 60")).toString(), QStringLiteral("新名"));
    // The GUID is passed to the insert alone; the update is given none and must leave the stored
    // one in place.
    EXPECT_EQ(s.t.scalar(QStringLiteral("SELECT [GUID] FROM U_ProductType WHERE ID = 60")).toString(), QStringLiteral("{GUID-60}"));
}

TEST_F(TypeTree, ATypeThatStillHoldsSomethingIsNotDeleted)
{
    // Type 17 has both a sub-type and a product, and the message is expected to speak of the
    // sub-type. With 5 and 51 passed together the sub-type is no obstacle any more, but each of
    // them still holds a product.
    struct Case {
        const char *name;
        QList<qint64> ids;
        TypeDeleteResult::Outcome outcome;
        const char *says; // part of the message
    } cases[] = {
        {"a type with sub-types", {17}, TypeDeleteResult::Refused, "下级类型"},
        {"a type with products", {25}, TypeDeleteResult::Refused, "1 个商品"},
        {"a parent and child, the child holding a product", {5, 51}, TypeDeleteResult::Refused, "商品"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Counted before and after, so that a refusal which had already removed part of the set
        // would show.
        const int before = s.t.scalar(QStringLiteral("SELECT COUNT(*) FROM U_ProductType")).toInt();
        QStringList names;
        // The names are collected in the order of the IDs, so both lists match by position.
        for (qint64 id : c.ids)
            names << s.t.scalar(QStringLiteral("SELECT Name FROM U_ProductType WHERE ID = %1").arg(id)).toString();
        const TypeDeleteResult r = deleteProductTypes(s.t.db(), c.ids, names);
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_TRUE(r.message.contains(QString::fromUtf8(c.says))) << r.message.toStdString();
        // For 5 and 51 either type may be the one named, as both hold a product.
        EXPECT_TRUE(r.message.contains(names.first()) || r.message.contains(names.last()));
        EXPECT_EQ(s.t.scalar(QStringLiteral("SELECT COUNT(*) FROM U_ProductType")).toInt(), before);
    }
}

TEST_F(TypeTree, EmptyTypesAreDeletedTogetherWithTheirEmptySubTypes)
{
    s.addProductType(70, QStringLiteral("空"), 0);
    s.addProductType(71, QStringLiteral("空下级"), 70);
    s.addProductType(72, QStringLiteral("空下下级"), 71);
    // The parent alone would orphan its child; with the whole branch nothing is left behind.
    EXPECT_EQ(deleteProductTypes(s.t.db(), {70}, {QStringLiteral("空")}).outcome, TypeDeleteResult::Refused);
    // The IDs come neither from the top down nor from the bottom up: 71 follows its own child 72.
    // The result must depend on the set as a whole, not on its order. No names are needed when
    // nothing is refused.
    const TypeDeleteResult r = deleteProductTypes(s.t.db(), {70, 72, 71}, {});
    EXPECT_EQ(r.outcome, TypeDeleteResult::Deleted) << r.message.toStdString();
    EXPECT_EQ(s.t.scalar(QStringLiteral("SELECT COUNT(*) FROM U_ProductType WHERE ID IN (70, 71, 72)")).toInt(), 0);
    // The seven types of SetUp are untouched.
    EXPECT_EQ(s.t.scalar(QStringLiteral("SELECT COUNT(*) FROM U_ProductType")).toInt(), 7);
}
