/*
 * Drives a small page subclass through a real test database to show that tree nodes load their
 * children on demand and narrow the list beside the tree. The subclass answers three questions:
 * which nodes stand at the top, which stand below a node, and which SQL condition a node adds.
 * Each node carries its type's ID under Qt::UserRole, and that ID feeds both the child query and
 * the condition. The test records every fill, so it can tell a first expansion from a repeated one
 * and from a forced refresh.
 */
#include "framework/FrameworkContext.h"
#include "framework/GridListModel.h"
#include "framework/TframeGrid.h"
#include "framework/TfrmPageGridTabTree.h"
#include "catalogue/TCatalogue.h"
#include "support/TestDatabase.h"

#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace tyke;

namespace {

// Products by type: a node is a product type, its children the types below it.
class ProductPage : public TfrmPageGridTabTree {
public:
    ProductPage(FrameworkContext &c) : TfrmPageGridTabTree(c, QStringLiteral("U_Product"))
    {
        // A virtual call inside the base constructor would not reach this class, so the override
        // is called here, where it already applies.
        FillTopNodes();
    }
    QStringList filled;

protected:
    void FillTopNodes() override
    {
        const ResultSet rs = select(0);
        for (int i = 0; i < rs.rowCount(); ++i)
            addLazyNode(nullptr, rs.text(i, QStringLiteral("Name")), rs.integer(i, QStringLiteral("ID")));
    }
    void FillTreeNode(QTreeWidgetItem *node) override
    {
        // Recorded before the children are read, so the entry holds the text the node shows during
        // the fill.
        filled << node->text(0);
        const ResultSet rs = select(node->data(0, Qt::UserRole).toLongLong());
        for (int i = 0; i < rs.rowCount(); ++i)
            addLazyNode(node, rs.text(i, QStringLiteral("Name")), rs.integer(i, QStringLiteral("ID")));
    }
    QString NodeCondition(QTreeWidgetItem *node) const override
    {
        // Matches the node's own type only: for type 1 the list leaves out products of type 2,
        // although that type lies below it.
        return QStringLiteral(" AND (TypeID = %1) ").arg(node->data(0, Qt::UserRole).toLongLong());
    }

private:
    ResultSet select(qint64 parent) const
    {
        ResultSet rs;
        m_ctx.db->OpenQuery(QStringLiteral("SELECT ID, Name FROM U_ProductType WHERE ParentID = %1 ORDER BY ID").arg(parent), rs);
        return rs;
    }
};

} // namespace

TEST(TfrmPageGridTabTree, NodesFillWhenExpandedAndFilterTheList)
{
    test::TestDatabase t;
    TCatalogue catalogue(t.db());
    catalogue.LoadTableCatalogue();
    catalogue.LoadRelationCatalogue();
    catalogue.LoadFieldCatalogue();
    QTemporaryDir dir;
    FrameworkContext ctx;
    ctx.db = &t.db();
    ctx.catalogue = &catalogue;
    ctx.userDataDir = dir.path() + QLatin1Char('/');
    t.exec(QStringLiteral("DELETE FROM U_ProductType"));
    t.exec(QStringLiteral("DELETE FROM U_Product"));
    t.exec(QStringLiteral("INSERT INTO U_ProductType (ID, ParentID, Name) VALUES (1, 0, '相册')"));
    t.exec(QStringLiteral("INSERT INTO U_ProductType (ID, ParentID, Name) VALUES (2, 1, '水晶相册')"));
    t.exec(QStringLiteral("INSERT INTO U_Product (ID, TypeID, Name) VALUES (10, 1, '普通册')"));
    t.exec(QStringLiteral("INSERT INTO U_Product (ID, TypeID, Name) VALUES (11, 2, '水晶册')"));
    t.exec(QStringLiteral("INSERT INTO U_Product (ID, TypeID, Name) VALUES (12, 2, '水晶册二')"));

    ProductPage page(ctx);
    page.Refresh(true);
    ASSERT_EQ(page.tlTree->topLevelItemCount(), 1);
    QTreeWidgetItem *top = page.tlTree->topLevelItem(0);
    // Before it is expanded, the node holds a single "-" child, which makes it expandable; no
    // query for its children has run yet.
    ASSERT_EQ(top->childCount(), 1);
    EXPECT_EQ(top->child(0)->text(0), QStringLiteral("-"));
    EXPECT_TRUE(page.filled.isEmpty());

    top->setExpanded(true);
    // While it fills, the node tells so; afterwards its own text is back.
    EXPECT_EQ(page.filled, QStringList{QStringLiteral("相册 (正在展开...)")});
    ASSERT_EQ(top->childCount(), 1);
    EXPECT_EQ(top->child(0)->text(0), QStringLiteral("水晶相册"));
    EXPECT_EQ(top->text(0), QStringLiteral("相册"));
    top->setExpanded(false);
    top->setExpanded(true);
    EXPECT_EQ(page.filled.size(), 1); // filled once

    // The child has ID 2, so products 11 and 12 match and 10, of type 1, does not.
    page.tlTree->setCurrentItem(top->child(0));
    page.master()->model()->waitUntilComplete();
    EXPECT_EQ(page.master()->model()->rowCount(), 2);

    // A refresh fills the expanded node again, taking the count from 1 to 2, and replaces its
    // child instead of adding a second one.
    page.refreshTree();
    EXPECT_EQ(page.filled.size(), 2);
    EXPECT_EQ(top->childCount(), 1);
}
