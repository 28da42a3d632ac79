/*
 * Exercises the member list page: the tree of card types, the member grid it filters, the detail
 * tabs and the editors opened from it. The shared fixture builds a three-level branch of types and
 * one sibling, with one member per type and one without, so the expected names follow directly
 * from the tree. Tests select nodes or rows, trigger the page's actions and then read the grid,
 * the tree or the database. Tree nodes are loaded when their parent is expanded, so a nested type
 * must be made reachable before it can be selected. Editors for members open as pages in s.pages,
 * while the type editor is answered by a callback.
 */
#include "framework/GridListModel.h"
#include "framework/TframeGrid.h"
#include "members/MemberScreensFixture.h"
#include "members/TfrmMemberEdit.h"
#include "members/TfrmMemberList.h"
#include "members/TfrmVIPTypeEdit.h"

#include <QAction>
#include <QCoreApplication>
#include <QPointer>
#include <QTableView>
#include <QLineEdit>
#include <QTabBar>
#include <QTreeWidget>

using namespace tyke;

namespace {
// Returns the names in sorted order, independent of the grid's own. QString sorts by character
// code, so expected lists must be sorted the same way and not by pronunciation.
QStringList listedNames(TfrmMemberList &page)
{
    GridListModel *m = page.master()->model();
    m->waitUntilComplete();
    QStringList names;
    for (int r = 0; r < m->rowCount(); ++r) {
        // Rows may still be on their way after the count is known, so each one is waited for
        // before it is read.
        m->waitForRows(r, r);
        names << m->value(r, QStringLiteral("Name")).toString();
    }
    names.sort();
    return names;
}
// A failed ASSERT here leaves only this helper, not the calling test, which then goes on with the
// former selection. The type's parents must have been expanded, otherwise findType returns null.
void selectType(TfrmMemberList &page, qint64 id)
{
    QTreeWidgetItem *node = page.findType(id);
    ASSERT_NE(node, nullptr) << id;
    // The tree allows several selected nodes, so selecting one more would widen the filter instead
    // of replacing it.
    page.tlTree->clearSelection();
    node->setSelected(true);
}
} // namespace

struct MemberListTest : ::testing::Test {
    test::MemberStudio s;
    qint64 gold = 0, goldA = 0, goldA1 = 0, silver = 0;
    void SetUp() override
    {
        s.t.exec(QStringLiteral("DELETE FROM U_VIPType"));
        s.t.exec(QStringLiteral("DELETE FROM U_Member"));
        // Parents come first because each child needs the id its parent was given.
        gold = s.addType(QStringLiteral("金卡"), 0);
        goldA = s.addType(QStringLiteral("金卡A"), gold);
        goldA1 = s.addType(QStringLiteral("金卡A1"), goldA);
        silver = s.addType(QStringLiteral("银卡"), 0);
        s.addMember(QStringLiteral("甲"), gold);
        s.addMember(QStringLiteral("乙"), goldA);
        s.addMember(QStringLiteral("丙"), goldA1);
        s.addMember(QStringLiteral("丁"), silver);
        // This member has no type. It is listed under the root alone, which tells "no filter"
        // apart from "all types selected".
        s.addMember(QStringLiteral("戊"));
    }
};

TEST_F(MemberListTest, TypeTreeSelectsDescendantsButNotSiblings)
{
    TfrmMemberList page(s.ctx);
    page.resize(1000, 700);
    page.show();
    ASSERT_FALSE(page.tlTree->isHidden());
    // The root's caption comes from the catalogue and is not fixed text in the page.
    EXPECT_EQ(page.rootNode()->text(0), s.catalogue.TableDisplayName(QStringLiteral("U_VIPType")));
    // The root is open and selected: every member is listed.
    EXPECT_EQ(page.rootNode()->childCount(), 2);
    EXPECT_EQ(listedNames(page).size(), 5);

    struct Case { const char *name; QList<qint64> *ids; QStringList expected; };
    QList<qint64> top{gold}, mid{goldA}, leaf{goldA1}, other{silver};
    // The nested types exist as nodes only after their parents have been opened, and the cases
    // below select them by id.
    page.findType(gold)->setExpanded(true);
    page.findType(goldA)->setExpanded(true);
    const Case cases[] = {
        {"top-level type and its whole subtree", &top, {QStringLiteral("丙"), QStringLiteral("乙"), QStringLiteral("甲")}},
        {"middle type and its child", &mid, {QStringLiteral("丙"), QStringLiteral("乙")}},
        {"leaf type alone", &leaf, {QStringLiteral("丙")}},
        {"sibling type", &other, {QStringLiteral("丁")}},
    };
    for (const Case &c : cases) {
        selectType(page, c.ids->first());
        QStringList expected = c.expected;
        // The cases list the names as they are easiest to read, so they are brought into the order
        // listedNames uses.
        expected.sort();
        EXPECT_EQ(listedNames(page), expected) << c.name;
    }
    // Two types at once, and back to the root.
    page.tlTree->clearSelection();
    page.findType(goldA1)->setSelected(true);
    page.findType(silver)->setSelected(true);
    // Several selected types are combined with OR: the leaf gives one member, the sibling the
    // other, and nothing from the types above the leaf appears.
    EXPECT_EQ(listedNames(page), (QStringList{QStringLiteral("丁"), QStringLiteral("丙")}));
    page.tlTree->clearSelection();
    page.rootNode()->setSelected(true);
    EXPECT_EQ(listedNames(page).size(), 5);
}

TEST_F(MemberListTest, NewMemberGetsTheSelectedTypeAndSaleTabsHideTheirActions)
{
    TfrmMemberList page(s.ctx);
    page.show();
    selectType(page, silver);
    const QStringList ctx = page.editorContext(page.master(), 1);
    // Guards the indexing below, as the type's name sits at position 5.
    ASSERT_GE(ctx.size(), 6);
    EXPECT_EQ(ctx[2], QStringLiteral("0"));
    EXPECT_EQ(ctx[4], QString::number(silver));
    EXPECT_EQ(ctx[5], QStringLiteral("银卡"));
    page.tlTree->clearSelection();
    page.rootNode()->setSelected(true);
    // With the root selected no type is preset, which the context expresses as id 0. value() is
    // used since it tolerates a shorter list.
    EXPECT_EQ(page.editorContext(page.master(), 1).value(4), QStringLiteral("0"));

    ASSERT_TRUE(page.hasDetailTabs());
    for (int i = 0; i < page.tbDetail->count(); ++i) {
        page.tbDetail->setCurrentIndex(i);
        // The dot belongs to the prefix, so a table whose name merely begins with U_Sale is not
        // treated as a sale tab.
        const bool sale = page.detailKey().startsWith(QStringLiteral("U_Sale."), Qt::CaseInsensitive);
        if (sale) {
            EXPECT_FALSE(page.actNewDetail->isVisible()) << page.detailKey().toStdString();
            EXPECT_FALSE(page.actEditDetail->isVisible());
            EXPECT_FALSE(page.actDelDetail->isVisible());
        } else if (page.detailKey() == QLatin1String("U_CashIn")) {
            EXPECT_TRUE(page.actNewDetail->isVisible()) << "cash-in lines keep their actions";
        }
    }
}

TEST_F(MemberListTest, TreeActionsEditTypesAndReloadTheTree)
{
    TfrmMemberList page(s.ctx);
    page.show();
    selectType(page, silver);
    EXPECT_TRUE(page.actEditType->isEnabled());
    EXPECT_TRUE(page.actDeleteType->isEnabled());
    // Runs in place of the modal editor. It must be set before the action is triggered, and saving
    // goes through the editor's own action so that its checks apply.
    page.vipTypeEditorRun = [](TfrmVIPTypeEdit &editor) {
        EXPECT_EQ(editor.mode(), TfrmVIPTypeEdit::NewChild);
        editor.nameEdit()->setText(QStringLiteral("银卡B"));
        editor.actSave()->trigger();
    };
    page.actNewChild->trigger();
    const qint64 child = s.t.scalar(QStringLiteral("SELECT ID FROM U_VIPType WHERE Name = '银卡B'")).toLongLong();
    // A missing row would convert to 0, so this catches a save that was refused and prints the
    // messages that explain it.
    ASSERT_GT(child, 0) << s.msgs.all().toStdString();
    // The pedigree is the parent's path plus the new id: a parent 4 and a child 5 give ",4,5,".
    // Finding a type with its descendants depends on this path.
    EXPECT_EQ(s.t.scalar(QStringLiteral("SELECT Pedigree FROM U_VIPType WHERE ID = %1").arg(child)).toString(),
              QStringLiteral(",%1,%2,").arg(silver).arg(child));
    // reloaded: the new type is found below its parent once that is opened
    page.findType(silver)->setExpanded(true);
    EXPECT_NE(page.findType(child), nullptr);

    // delete asks first; No keeps the type
    selectType(page, child);
    s.msgs.answer = false;
    page.actDeleteType->trigger();
    EXPECT_EQ(s.t.scalar(QStringLiteral("SELECT COUNT(*) FROM U_VIPType WHERE ID = %1").arg(child)).toInt(), 1);
    s.msgs.answer = true;
    page.actDeleteType->trigger();
    EXPECT_EQ(s.t.scalar(QStringLiteral("SELECT COUNT(*) FROM U_VIPType WHERE ID = %1").arg(child)).toInt(), 0);
    EXPECT_EQ(page.findType(child), nullptr);
}

TEST_F(MemberListTest, DeletingATypeWithItsSubTypeAndPlaceholdersStaysWhole)
{
    TfrmMemberList page(s.ctx);
    page.show();
    QTreeWidgetItem *goldNode = page.findType(gold);
    goldNode->setExpanded(true);
    QTreeWidgetItem *child = page.findType(goldA);
    ASSERT_NE(child, nullptr);
    // The "-" under an unopened type is no node to act on.
    QTreeWidgetItem *placeholder = child->child(0);
    ASSERT_EQ(placeholder->text(0), QStringLiteral("-"));
    page.tlTree->clearSelection();
    placeholder->setSelected(true);
    EXPECT_FALSE(page.actEditType->isEnabled());
    EXPECT_FALSE(page.actNewChild->isEnabled());
    EXPECT_FALSE(page.actDeleteType->isEnabled());
    // Parent and child chosen together: both rows go, each item is freed once.
    page.tlTree->clearSelection();
    child->setSelected(true);
    goldNode->setSelected(true);
    s.msgs.answer = true;
    // Deleting the parent's item also deletes the items below it, so goldNode, child and
    // placeholder must not be used after this. The checks look the types up again by id.
    page.actDeleteType->trigger();
    EXPECT_EQ(s.t.scalar(QStringLiteral("SELECT COUNT(*) FROM U_VIPType WHERE ID IN (%1, %2)").arg(gold).arg(goldA)).toInt(), 0);
    EXPECT_EQ(page.findType(gold), nullptr);
    EXPECT_NE(page.findType(silver), nullptr);
}

TEST(MemberListWithoutTypes, TreeHiddenWhenTypesAreNotCatalogued)
{
    test::MemberStudio s;
    // Removing the row is not enough, as the catalogue is held in memory; it has to be loaded
    // again before the page is built.
    s.t.exec(QStringLiteral("DELETE FROM S_TableInfo WHERE TableName = 'U_VIPType'"));
    ASSERT_TRUE(s.catalogue.LoadTableCatalogue());
    TfrmMemberList page(s.ctx);
    page.show();
    EXPECT_FALSE(page.tlTree->isVisible());
    // Without a tree there is no selection to filter by, so the condition starts with a term that
    // is true for every member.
    EXPECT_TRUE(page.PageCondition().startsWith(QStringLiteral("AND (1 = 1) "))) << page.PageCondition().toStdString();
}

TEST_F(MemberListTest, ListOpensTheMemberEditorThroughTheRegistry)
{
    TfrmMemberList page(s.ctx);
    page.resize(1000, 700);
    page.show();
    s.pages.show();
    // Opens the first top-level type so that its child exists as a node and can be selected.
    page.rootNode()->child(0)->setExpanded(true);
    selectType(page, goldA);
    ASSERT_TRUE(page.actNewMaster->isEnabled());

    // New: a page with the member editor, the tree's type preset on every record it starts.
    page.actNewMaster->trigger();
    ASSERT_EQ(s.pages.count(), 1);
    // The page owns the editor and destroys it on closing. A QPointer becomes null at that moment,
    // where a plain pointer would dangle.
    QPointer<TfrmMemberEdit> ed = s.pages.widget(0)->findChild<TfrmMemberEdit *>();
    ASSERT_TRUE(ed);
    EXPECT_EQ(ed->mode(), EditMode::Add);
    EXPECT_EQ(ed->edtVIPType->text(), QStringLiteral("金卡A"));
    ed->edtName->setText(QStringLiteral("己"));
    // Saves the record and starts the next one in the same editor: the name is emptied, while the
    // type preset from the tree is applied again.
    ed->actNext->trigger();
    ASSERT_TRUE(ed);
    ASSERT_FALSE(ed->isClosed()) << s.msgs.all().toStdString();
    EXPECT_TRUE(ed->edtName->text().isEmpty());
    EXPECT_EQ(ed->edtVIPType->text(), QStringLiteral("金卡A"));
    ed->edtName->setText(QStringLiteral("庚"));
    ed->actOK->trigger();
    EXPECT_TRUE(ed->saved()) << s.msgs.all().toStdString();
    // Pending events are handled first, so that the closed editor and its page are really gone
    // when they are checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(ed);
    EXPECT_EQ(s.pages.count(), 0);
    EXPECT_EQ(s.t.scalar(QStringLiteral("SELECT COUNT(*) FROM U_Member WHERE Name IN ('己', '庚') AND VIPTypeID = %1").arg(goldA)).toInt(), 2);
    QStringList expected{QStringLiteral("乙"), QStringLiteral("丙"), QStringLiteral("己"), QStringLiteral("庚")};
    expected.sort();
    // The new members appear without a manual refresh, next to the one of the child type, since
    // the filter on the tree is still in force.
    EXPECT_EQ(listedNames(page), expected);

    // Edit: the focused member, changed in place.
    s.t.exec(QStringLiteral("UPDATE U_Member SET VIPType = '金卡A' WHERE VIPTypeID = %1").arg(goldA));
    GridListModel *m = page.master()->model();
    int row = -1;
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->value(r, QStringLiteral("Name")).toString() == QStringLiteral("乙"))
            row = r;
    // If the name was not found, row is still -1 and the test stops before it builds an index from
    // it.
    ASSERT_GE(row, 0);
    // Editing acts on the focused row, so the current index is set as well as the selection.
    page.master()->view()->setCurrentIndex(m->index(row, 0));
    page.master()->view()->selectRow(row);
    ASSERT_TRUE(page.actEditMaster->isEnabled());
    page.actEditMaster->trigger();
    ASSERT_EQ(s.pages.count(), 1);
    ed = s.pages.widget(0)->findChild<TfrmMemberEdit *>();
    ASSERT_TRUE(ed);
    EXPECT_EQ(ed->mode(), EditMode::Change);
    EXPECT_EQ(ed->edtName->text(), QStringLiteral("乙"));
    ed->edtMobile->setText(QStringLiteral("13700003333"));
    ed->actOK->trigger();
    EXPECT_TRUE(ed->saved()) << s.msgs.all().toStdString();
    EXPECT_EQ(s.t.scalar(QStringLiteral("SELECT Mobile FROM U_Member WHERE Name = '乙'")).toString(), QStringLiteral("13700003333"));
}
