// The product type editor as a person drives it: new siblings and children with
// their pedigrees, a type below the top given by the product list, deleting.
#include "orders/ProductTypeTree.h"
#include "orders/TfrmProductTypeEdit.h"

#include "ProductStudio.h"

#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTreeWidget>

using namespace tyke;
using namespace tyke::test;

namespace {
// Drives the type editor against a real database and checks both sides of each step: the row in
// U_ProductType and the node in the tree. Each test builds its own dialog over the four types of
// SetUp, puts it in a mode with start() or an action, fills in the fields and calls SaveType() or
// DeleteTypes(). The highest ID here is 24, so the first type saved gets 25 and the next 26,
// numbers the tests rely on. Tree levels load only when needed, with a placeholder child standing
// for a level not read yet, so several checks look for leftover placeholders and doubled nodes.
struct TypeEdit : ::testing::Test {
    ProductStudio s;
    void SetUp() override
    {
        // Parents go in before their children, because addProductType reads the parent's pedigree
        // from the table: 17 becomes ",3,17," only if 3 is already there.
        s.addProductType(3, QStringLiteral("套系"), 0);
        s.addProductType(17, QStringLiteral("相册"), 3);
        s.addProductType(18, QStringLiteral("摆台"), 3);
        s.addProductType(24, QStringLiteral("空类型"), 0);
    }
    // Looks a type up by name, so the name must be unique among the types. It goes into the SQL as
    // it stands and must hold no apostrophe.
    QString pedigree(const QString &name)
    {
        return s.t.scalar(QStringLiteral("SELECT Pedigree FROM U_ProductType WHERE Name = '%1'").arg(name)).toString();
    }
    // The iterator walks every node of the tree, those below collapsed parents too, so a second
    // copy is found wherever it was added. Only levels already loaded can be counted.
    static int countNamed(QTreeWidget *tree, const QString &text)
    {
        int n = 0;
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            n += (*it)->text(0) == text;
        return n;
    }
    // Looks at direct children only, as a placeholder stands right below the type whose level it
    // replaces. The node must not be null.
    static int placeholdersUnder(QTreeWidgetItem *node)
    {
        int n = 0;
        for (int i = 0; i < node->childCount(); ++i)
            n += ProductTypeTree::isPlaceholder(node->child(i));
        return n;
    }
};
} // namespace

TEST_F(TypeEdit, NewChildAndSiblingTakeThePedigreeOfWhereTheyGo)
{
    TfrmProductTypeEdit dlg(s.ctx);
    // As the product list opens it: a new child of type 17, which lies below the top.
    dlg.start(TfrmProductTypeEdit::NewChild, 17);
    // 17 is not a top-level node, so the editor has to open the level of 3 to reach it. A start
    // that failed would leave the mode at Browse.
    ASSERT_EQ(dlg.mode(), TfrmProductTypeEdit::NewChild);
    // The blanks around the name are there to be trimmed: the look-up below finds the type by the
    // bare name.
    dlg.nameEdit()->setText(QStringLiteral("  水晶相册 "));
    dlg.remarkEdit()->setPlainText(QStringLiteral("进口"));
    ASSERT_TRUE(dlg.SaveType()) << s.msgs.all().toStdString();
    EXPECT_EQ(dlg.mode(), TfrmProductTypeEdit::Browse);
    // The new pedigree is that of the parent with the new ID added: ",3,17," and "25,".
    EXPECT_EQ(pedigree(QStringLiteral("水晶相册")), QStringLiteral(",3,17,25,"));
    EXPECT_EQ(s.t.scalar(QStringLiteral("SELECT Remark FROM U_ProductType WHERE ID = 25")).toString(), QStringLiteral("进口"));
    EXPECT_TRUE(dlg.changed());
    // The new node appears once, selected, under its opened parent; no stray placeholder.
    EXPECT_EQ(countNamed(dlg.tree(), QStringLiteral("水晶相册")), 1);
    QTreeWidgetItem *saved = dlg.tree()->currentItem();
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(ProductTypeTree::idOf(saved), 25);
    EXPECT_EQ(ProductTypeTree::idOf(saved->parent()), 17);
    EXPECT_EQ(placeholdersUnder(saved->parent()), 0);

    // A new sibling of 17 lives under 3.
    dlg.tree()->clearSelection();
    // Selecting a node this way does not move the current item, which is still the new type 25.
    // The sibling must follow the selection: beside 17 it gets ",3,26,", beside 25 it would get
    // ",3,17,26,".
    dlg.types()->findLoaded(17)->setSelected(true);
    dlg.actNewHom->trigger();
    dlg.nameEdit()->setText(QStringLiteral("框画"));
    ASSERT_TRUE(dlg.SaveType());
    EXPECT_EQ(pedigree(QStringLiteral("框画")), QStringLiteral(",3,26,"));
    EXPECT_EQ(countNamed(dlg.tree(), QStringLiteral("框画")), 1);
}

TEST_F(TypeEdit, AChildOfACollapsedTypeAppearsOnceWhenItsLevelIsLoaded)
{
    TfrmProductTypeEdit dlg(s.ctx);
    // With ID 0 no type is asked for, so the tree shows its top level and 24 stays closed.
    dlg.start(TfrmProductTypeEdit::Browse, 0);
    QTreeWidgetItem *t24 = dlg.types()->findLoaded(24);
    ASSERT_NE(t24, nullptr);
    ASSERT_EQ(placeholdersUnder(t24), 1); // never opened
    dlg.tree()->clearSelection();
    t24->setSelected(true);
    dlg.actNewSub->trigger();
    dlg.nameEdit()->setText(QStringLiteral("新下级"));
    ASSERT_TRUE(dlg.SaveType());
    // Saving both loads the level of 24, which already contains the new row, and has to show the
    // new node. Exactly one child means that it was not added a second time and that the
    // placeholder is gone.
    EXPECT_EQ(t24->childCount(), 1);
    EXPECT_EQ(placeholdersUnder(t24), 0);
    EXPECT_EQ(countNamed(dlg.tree(), QStringLiteral("新下级")), 1);
    // A placeholder is never a type one can act on.
    QTreeWidgetItem *child = t24->child(0);
    // The new type gets a placeholder of its own, although it has no sub-types yet.
    ASSERT_EQ(child->childCount(), 1);
    EXPECT_FALSE(child->child(0)->flags() & Qt::ItemIsSelectable);
}

TEST_F(TypeEdit, EditChangesNameAndRemarkOnly)
{
    TfrmProductTypeEdit dlg(s.ctx);
    dlg.start(TfrmProductTypeEdit::Edit, 18);
    ASSERT_EQ(dlg.mode(), TfrmProductTypeEdit::Edit);
    EXPECT_EQ(dlg.nameEdit()->text(), QStringLiteral("摆台"));
    dlg.nameEdit()->setText(QStringLiteral("水晶摆台"));
    ASSERT_TRUE(dlg.SaveType());
    const ResultSet rs = s.t.select(QStringLiteral("SELECT Name, ParentID, Pedigree FROM U_ProductType WHERE ID = 18"));
    EXPECT_EQ(rs.text(0, QStringLiteral("Name")), QStringLiteral("水晶摆台"));
    EXPECT_EQ(rs.integer(0, QStringLiteral("ParentID")), 3);
    // A pedigree is made of IDs, so a new name leaves it as it was, and the pedigrees of sub-types
    // need no change either.
    EXPECT_EQ(rs.text(0, QStringLiteral("Pedigree")), QStringLiteral(",3,18,"));
    EXPECT_EQ(dlg.types()->findLoaded(18)->text(0), QStringLiteral("水晶摆台"));
}

TEST_F(TypeEdit, WithoutATypeNoChildOrEditStarts)
{
    TfrmProductTypeEdit dlg(s.ctx);
    // No type has the ID 999, so there is no parent to take a pedigree from and the editor stays
    // in Browse.
    dlg.start(TfrmProductTypeEdit::NewChild, 999);
    EXPECT_EQ(dlg.mode(), TfrmProductTypeEdit::Browse);
    dlg.start(TfrmProductTypeEdit::Edit, 0);
    EXPECT_EQ(dlg.mode(), TfrmProductTypeEdit::Browse);
    // From the list's root: a new top-level type.
    dlg.start(TfrmProductTypeEdit::NewSibling, 0);
    ASSERT_EQ(dlg.mode(), TfrmProductTypeEdit::NewSibling);
    dlg.nameEdit()->setText(QStringLiteral("顶级"));
    ASSERT_TRUE(dlg.SaveType());
    // Without a parent the pedigree starts from a single comma, which gives ",25,".
    EXPECT_EQ(pedigree(QStringLiteral("顶级")), QStringLiteral(",25,"));
}

TEST_F(TypeEdit, EmptyNameIsRefusedAndUnsavedWorkIsAskedAbout)
{
    TfrmProductTypeEdit dlg(s.ctx);
    dlg.start(TfrmProductTypeEdit::NewChild, 3);
    // A name of blanks alone counts as empty.
    dlg.nameEdit()->setText(QStringLiteral("   "));
    EXPECT_FALSE(dlg.SaveType());
    EXPECT_EQ(s.msgs.shown.value(0), QStringLiteral("请录入 类型名称 。"));
    // The refusal keeps the mode, so the person can correct the name and save again. The count
    // below is still that of the four types from SetUp.
    EXPECT_EQ(dlg.mode(), TfrmProductTypeEdit::NewChild);
    EXPECT_EQ(s.t.scalar(QStringLiteral("SELECT COUNT(*) FROM U_ProductType")).toInt(), 4);
    s.msgs.answer = false;
    // The dialog must be on screen first: one that was never shown is not visible anyway, and the
    // checks after reject() would prove nothing.
    dlg.show();
    dlg.reject();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(s.msgs.asked.value(0), QStringLiteral("您未保存修改。要放弃保存吗？"));
    s.msgs.answer = true;
    dlg.reject();
    EXPECT_FALSE(dlg.isVisible());
}

TEST_F(TypeEdit, DeletingRefusesATypeThatHoldsSomethingAndTakesAParentWithItsChild)
{
    s.addProduct(1, QStringLiteral("水晶相册"), 17);
    s.addProductType(40, QStringLiteral("空父"), 0);
    s.addProductType(41, QStringLiteral("空子"), 40);
    TfrmProductTypeEdit dlg(s.ctx);
    dlg.start(TfrmProductTypeEdit::Edit, 17);
    // Undo leaves the edit mode but keeps 17 selected, so DeleteTypes() has a type to work on.
    dlg.actUndo->trigger();
    // The question is answered with yes, so what keeps the type is the product in it and not the
    // answer.
    s.msgs.answer = true;
    dlg.DeleteTypes();
    EXPECT_TRUE(s.msgs.shown.last().contains(QStringLiteral("1 个商品"))) << s.msgs.all().toStdString();
    EXPECT_NE(dlg.types()->findLoaded(17), nullptr);
    EXPECT_FALSE(dlg.changed());

    // Parent and child selected together: both go, the tree frees each node once.
    QTreeWidgetItem *parent = dlg.types()->reveal(41)->parent();
    // Anything still selected, such as 17 from the attempt above, would join the deletion and have
    // it refused because of its product.
    dlg.tree()->clearSelection();
    parent->setSelected(true);
    // Deleting a tree item also deletes its children. Once the node of 40 is gone, a pointer kept
    // to 41 would be dangling, so this selection tests how the tree removes the two.
    dlg.types()->findLoaded(41)->setSelected(true);
    dlg.DeleteTypes();
    EXPECT_EQ(s.t.scalar(QStringLiteral("SELECT COUNT(*) FROM U_ProductType WHERE ID IN (40, 41)")).toInt(), 0);
    EXPECT_EQ(dlg.types()->findLoaded(40), nullptr);
    EXPECT_EQ(dlg.types()->findLoaded(41), nullptr);
    EXPECT_TRUE(dlg.changed());
}
