// The product, package and point lists: the type tree filters with sub-types, new
// products take the tree's type (or start as packages), type commands and deleting.
#include "framework/GridListModel.h"
#include "framework/TframeGrid.h"
#include "framework/TframeFastQuery.h"
#include "orders/ProductTypeTree.h"
#include "orders/TfrmPackageList.h"
#include "orders/TfrmPointList.h"
#include "orders/TfrmProductList.h"
#include "orders/TfrmProductTypeEdit.h"

#include "ProductStudio.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QTabBar>
#include <QTreeWidget>

using namespace tyke;
using namespace tyke::test;

namespace {
// Waits for the model to finish loading before reading a key, since a grid read too early could
// still hold the rows of the previous filter. The keys come back sorted, so the tests compare
// which rows are listed and say nothing about their order in the grid.
QList<qint64> listed(TframeGrid *frame)
{
    GridListModel *m = frame->model();
    m->waitUntilComplete();
    QList<qint64> ids;
    for (int r = 0; r < m->rowCount(); ++r)
        ids << m->keyAt(r);
    std::sort(ids.begin(), ids.end());
    return ids;
}

// The types form three trees: 3 > 17 > 25, 5 > 51, and 6 alone. Of the eight products, 1, 10 and
// 11 sit on type 3, 2 on 17, 3 on 25, 4 on 51, 5 on 5 and 6 on 6, so each type has a product of
// its own. The counts and key lists in the tests depend on this layout.
struct Lists : ::testing::Test {
    ProductStudio s;
    void SetUp() override
    {
        s.addProductType(3, QStringLiteral("相册"), 0);
        s.addProductType(17, QStringLiteral("水晶相册"), 3);
        s.addProductType(25, QStringLiteral("大号"), 17);
        s.addProductType(5, QStringLiteral("冲印"), 0);
        s.addProductType(51, QStringLiteral("放大"), 5);
        s.addProductType(6, QStringLiteral("服务"), 0);
        s.addProduct(1, QStringLiteral("皮质相册"), 3);
        s.addProduct(2, QStringLiteral("水晶相册10寸"), 17);
        s.addProduct(3, QStringLiteral("水晶相册16寸"), 25);
        s.addProduct(4, QStringLiteral("放大照片"), 51);
        s.addProduct(5, QStringLiteral("冲印"), 5);
        s.addProduct(6, QStringLiteral("化妆"), 6);
        s.addProduct(10, QStringLiteral("百天套系"), 3);
        s.addProduct(11, QStringLiteral("空套系"), 3);
        // Products 10 and 11 become packages, but only 10 is given a line below. That makes 11 the
        // empty package which the package list has to leave out.
        s.t.exec(QStringLiteral("UPDATE U_Product SET Package = -1 WHERE ID IN (10, 11)"));
        s.t.exec(QStringLiteral("INSERT INTO U_ProductD (MasterID, NameID, Name, Price, [Number], Closed) VALUES (10, 2, '水晶相册10寸', 100, 1, 0)"));
    }
    // Replaces the whole selection; id 0 stands for the root node. A type is fetched through
    // reveal(), so it need not be visible in the tree beforehand. A failed assertion leaves this
    // helper only, and the calling test carries on with what was selected so far.
    static void select(TfrmProductList &page, const QList<qint64> &ids)
    {
        page.tlTree->clearSelection();
        for (qint64 id : ids) {
            QTreeWidgetItem *node = id ? page.types()->reveal(id) : page.rootNode();
            ASSERT_NE(node, nullptr) << id;
            node->setSelected(true);
        }
    }
};
} // namespace

TEST_F(Lists, SelectedTypesListTheirProductsWithAllSubTypes)
{
    TfrmProductList page(s.ctx);
    page.resize(1100, 700);
    page.show();
    ASSERT_FALSE(page.tlTree->isHidden());
    EXPECT_EQ(page.rootNode()->text(0), QStringLiteral("全部商品类型"));
    EXPECT_TRUE(page.rootNode()->isExpanded());
    EXPECT_EQ(page.rootNode()->childCount(), 3);
    EXPECT_EQ(listed(page.master()).size(), 8);

    // Type 17 brings in 25, giving products 2 and 3; type 5 brings in 51, giving 5 and 4. Several
    // selected types add up rather than narrow each other.
    select(page, {17, 5});
    EXPECT_EQ(listed(page.master()), (QList<qint64>{2, 3, 4, 5}));
    select(page, {25});
    EXPECT_EQ(listed(page.master()), (QList<qint64>{3}));
    // The root puts no limit on the type, so all eight products return, packages included.
    select(page, {0});
    EXPECT_EQ(listed(page.master()).size(), 8);
    // The query bar narrows what the tree chose.
    select(page, {3});
    // Type 3 alone would list 1, 2, 3, 10 and 11. Of these, only 2 and 3 have the typed text in
    // their names, so the result shows that both conditions apply together.
    page.fastQuery->cmbField->setCurrentIndex(page.fastQuery->cmbField->findData(QStringLiteral("Name")));
    page.fastQuery->edtValue->setText(QStringLiteral("水晶"));
    page.fastQuery->cmbOperator->setCurrentIndex(page.fastQuery->cmbOperator->findText(QStringLiteral("包含")));
    page.fastQuery->actQuery->trigger();
    EXPECT_EQ(listed(page.master()), (QList<qint64>{2, 3}));
}

TEST_F(Lists, ANewProductTakesTheTreesTypeAndLinesHaveNoCommandsOfTheirOwn)
{
    TfrmProductList page(s.ctx);
    page.show();
    select(page, {17});
    QStringList ctx = page.editorContext(page.master(), 1);
    // Stops the test before ctx[4] and ctx[5] are read from a list that is too short. Those two
    // places carry the type's id and name, where contextProductType looks for them.
    ASSERT_GE(ctx.size(), 6);
    EXPECT_EQ(ctx[4], QStringLiteral("17"));
    EXPECT_EQ(ctx[5], QStringLiteral("水晶相册"));
    select(page, {0});
    // The root passes "0", which contextProductType takes as no type. value() gives an empty
    // string for a missing entry, so a short list fails the comparison instead of reading out of
    // range.
    EXPECT_EQ(page.editorContext(page.master(), 1).value(4), QStringLiteral("0"));

    ASSERT_TRUE(page.hasDetailTabs());
    EXPECT_EQ(page.detailKey(), QStringLiteral("U_ProductD"));
    // The line commands are hidden, not merely disabled, while the command for a new product stays
    // usable.
    EXPECT_FALSE(page.actNewDetail->isVisible());
    EXPECT_FALSE(page.actEditDetail->isVisible());
    EXPECT_FALSE(page.actDelDetail->isVisible());
    EXPECT_TRUE(page.actNewMaster->isEnabled());
}

TEST_F(Lists, TypeCommandsOpenTheTypeEditorAndReloadTheTree)
{
    TfrmProductList page(s.ctx);
    page.show();
    select(page, {17});
    int runs = 0;
    // This callback stands in for the user in the type editor: it enters a name and saves. The run
    // count matters because the expectations inside would go unchecked if the callback were never
    // called.
    page.typeEditorRun = [&runs](TfrmProductTypeEdit &editor) {
        ++runs;
        EXPECT_EQ(editor.mode(), TfrmProductTypeEdit::NewChild);
        editor.nameEdit()->setText(QStringLiteral("迷你"));
        EXPECT_TRUE(editor.SaveType());
    };
    page.actNewSub->trigger();
    EXPECT_EQ(runs, 1);
    const qint64 id = s.t.scalar(QStringLiteral("SELECT ID FROM U_ProductType WHERE Name = '迷你'")).toLongLong();
    // Pedigree holds the path from the top-level type down to the type itself, with a comma at
    // both ends. The new type under 17 therefore gets 3, 17 and its own id, which is looked up by
    // name because the database assigned it.
    EXPECT_EQ(s.t.scalar(QStringLiteral("SELECT Pedigree FROM U_ProductType WHERE ID = %1").arg(id)).toString(),
              QStringLiteral(",3,17,%1,").arg(id));
    QTreeWidgetItem *node = page.types()->findLoaded(id);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(ProductTypeTree::idOf(node->parent()), 17);

    // On the root, a new child is a new top-level type.
    select(page, {0});
    page.typeEditorRun = [](TfrmProductTypeEdit &editor) {
        EXPECT_EQ(editor.mode(), TfrmProductTypeEdit::NewSibling);
        editor.nameEdit()->setText(QStringLiteral("相框"));
        EXPECT_TRUE(editor.SaveType());
    };
    page.actNewSub->trigger();
    EXPECT_EQ(s.t.scalar(QStringLiteral("SELECT ParentID FROM U_ProductType WHERE Name = '相框'")).toLongLong(), 0);
    // Three top-level types come from the fixture and the fourth is the new one, so the count
    // shows that the type was saved and that the tree was reloaded.
    EXPECT_EQ(page.rootNode()->childCount(), 4);
}

TEST_F(Lists, DeletingTypesRefusesWhatStillHoldsProducts)
{
    TfrmProductList page(s.ctx);
    page.show();
    // Any question the page asks is answered with yes, so the refusal that follows must come from
    // product 6 still using the type and not from a declined confirmation.
    s.msgs.answer = true;
    select(page, {6});
    page.actDelType->trigger();
    EXPECT_EQ(s.t.scalar(QStringLiteral("SELECT COUNT(*) FROM U_ProductType WHERE ID = 6")).toInt(), 1);
    EXPECT_TRUE(s.msgs.shown.last().contains(QStringLiteral("服务"))) << s.msgs.all().toStdString();
    EXPECT_NE(page.types()->findLoaded(6), nullptr);

    // Product 6 is the sole product of type 6. With it gone, the same command on the same type has
    // to succeed.
    s.t.exec(QStringLiteral("DELETE FROM U_Product WHERE ID = 6"));
    select(page, {6});
    page.actDelType->trigger();
    EXPECT_EQ(s.t.scalar(QStringLiteral("SELECT COUNT(*) FROM U_ProductType WHERE ID = 6")).toInt(), 0);
    EXPECT_EQ(page.types()->findLoaded(6), nullptr);
    // Seven are the fixture's eight products less the one deleted by SQL. The list shows them all,
    // so it no longer filters by the deleted type.
    EXPECT_EQ(listed(page.master()).size(), 7);
}

TEST_F(Lists, ThePackageListShowsPackagesWithLinesAndOpensNewOnesAsPackages)
{
    TfrmPackageList page(s.ctx);
    page.show();
    EXPECT_EQ(listed(page.master()), (QList<qint64>{10}));
    // The query bar keeps the page's own condition.
    page.fastQuery->actClear->trigger();
    EXPECT_EQ(listed(page.master()), (QList<qint64>{10}));
    // The marker takes the place where the product list passes a type id; contextStartsPackage
    // recognises it there.
    EXPECT_EQ(page.editorContext(page.master(), 1).value(4), QStringLiteral("IsPackage"));
    EXPECT_FALSE(page.actNewDetail->isVisible());
    // The detail list shows the line of package 10. The insert gave no ID, so key 1 is the one the
    // database assigned to the first line.
    EXPECT_EQ(listed(page.detail()), (QList<qint64>{1}));
}

TEST_F(Lists, ThePointListIsAPlainListQueriedByDate)
{
    s.t.exec(QStringLiteral("INSERT INTO U_Point (ID, Closed, MemberID, Point, CreateDate) VALUES (1, 0, 1, 10, #2026-06-15#)"));
    TfrmPointList page(s.ctx);
    page.show();
    EXPECT_EQ(page.fastQuery->cmbField->currentData().toString(), QStringLiteral("CreateDate"));
    EXPECT_EQ(listed(page.master()), (QList<qint64>{1}));
    // Its rows open the point voucher editor.
    EXPECT_TRUE(page.actNewMaster->isEnabled());
}
