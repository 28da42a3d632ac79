// The rights page and its two editors: what operation and query groups store,
// the people chooser, and the built-in groups that stay as they are.
#include "admin/AdminFixture.h"
#include "admin/RightGroupStore.h"
#include "admin/TframeSelectPersonnel.h"
#include "admin/TfrmQueryRightEdit.h"
#include "admin/TfrmRight.h"
#include "admin/TfrmWorkRightEdit.h"
#include "framework/GridListModel.h"
#include "framework/TframeGrid.h"
#include "rights/OperationCatalogue.h"
#include "rights/RightGroupText.h"

#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>

using namespace tyke;

namespace {
// A failed EXPECT_EQ on std::string prints the text itself, and the value compares with the narrow
// literals as UTF-8 bytes.
std::string s(const QString &q) { return q.toStdString(); }

// The index into the catalogue doubles as the row number in the editor's table grid, which is how
// the tests address a table by its caption. The caption must match exactly; -1 means no row has
// it.
int tableRow(const char *caption)
{
    const auto &rows = OperationCatalogue::tableRows();
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i].caption == QString::fromUtf8(caption))
            return i;
    return -1;
}

// Names are sorted here, so the order in which the query returns people does not matter. The sort
// goes by character code, which puts 小张 before 小王; expected lists have to be written in that
// order.
QStringList listedNames(TfrmRight &page)
{
    GridListModel *m = page.master()->model();
    // This wait comes before rowCount() is read, so the loop bound is that of the finished list;
    // each row is then waited for before its value is taken.
    m->waitUntilComplete();
    QStringList names;
    for (int r = 0; r < m->rowCount(); ++r) {
        m->waitForRows(r, r);
        names << m->value(r, QStringLiteral("Name")).toString();
    }
    names.sort();
    return names;
}

// Ok pressed on a modal editor: true when it accepted.
bool pressOK(QDialog &d)
{
    // The cast is not checked at run time, so only editors derived from TfrmModal may be passed
    // in. The action runs synchronously without exec(), and result() keeps its last value: a
    // refused Ok has to be tested before the accepted one on the same editor.
    static_cast<TfrmModal &>(d).actOK->trigger();
    return d.result() == QDialog::Accepted;
}
} // namespace

TEST(WorkRightEdit, StoresCheckedModulesAndTableRightsWithReadForced)
{
    test::AdminStudio st;
    // Id 0 opens the editor on a new group, which load() gives a default name; a real id opens a
    // stored one, as further down.
    TfrmWorkRightEdit editor(st.t.db(), 0);
    ASSERT_TRUE(editor.load());
    EXPECT_EQ(s(editor.edtName->text()), "新操作权限组");
    editor.edtName->setText(QStringLiteral("前台"));
    editor.setOperationChecked(1, true);
    editor.setOperationChecked(7, true);
    // Only "编辑" on the family table; the orders come from the reservation module.
    editor.setTableCheck(tableRow("家庭成员"), 3, true);
    ASSERT_TRUE(pressOK(editor)) << s(st.msgs.all());
    // After a successful save group() carries the key of the inserted row. It must lie above 1,
    // the built-in group.
    const qint64 id = editor.group().id;
    ASSERT_GT(id, 1);

    const ResultSet rs = st.t.select(QStringLiteral("SELECT * FROM S_WorkGroup WHERE ID = %1").arg(id));
    ASSERT_EQ(rs.rowCount(), 1);
    // Only 1 and 7 were checked; 0 and 50 are added by saving. With a comma on both sides of each
    // id, a search for ",1," cannot hit an id such as 11.
    EXPECT_EQ(s(rs.text(0, QStringLiteral("WorkGroup"))), ",0,1,7,50,");
    // Members and orders readable for the checked modules, the family table edit + read = 5.
    EXPECT_EQ(s(rs.text(0, QStringLiteral("Tables"))), ",7,13,14,17,18,6,");
    // This list runs parallel to Tables, position by position. The sixth entry belongs to table 6:
    // column 3 was ticked and counts 4, column 1 is forced and counts 1, so 5 is stored. The five
    // tables before it have read alone, 1 each.
    EXPECT_EQ(s(rs.text(0, QStringLiteral("TableWorks"))), ",1,1,1,1,1,5,");
    // The relations whose detail begins with a permitted table's name, nothing else.
    const QList<qint64> relations = RightGroupText::ParseIdList(rs.text(0, QStringLiteral("TableRelations")));
    // An empty list would let the loop below pass without checking anything.
    EXPECT_FALSE(relations.isEmpty());
    for (qint64 rel : relations) {
        const QString detail = st.text(QStringLiteral("SELECT Detail FROM S_TableRelationInfo WHERE ID = %1").arg(rel));
        EXPECT_TRUE(detail.startsWith(QLatin1String("U_Sale")) || detail.startsWith(QLatin1String("U_Member"))
                    || detail.startsWith(QLatin1String("U_Photo")) || detail.startsWith(QLatin1String("U_Family")))
            << s(detail);
    }
    // The loop only proves that no foreign relation slipped in. This proves that an expected one
    // is there, looked up by its table names so that the test does not depend on its id.
    EXPECT_TRUE(relations.contains(st.t.scalar(QStringLiteral("SELECT ID FROM S_TableRelationInfo WHERE Master = 'U_Member' AND Detail = 'U_Family'")).toLongLong()));

    // Opened again, it shows what was stored.
    TfrmWorkRightEdit again(st.t.db(), id);
    // The second editor gets only the id, so what it shows has come from the database and not from
    // the first editor's widgets.
    ASSERT_TRUE(again.load());
    EXPECT_EQ(s(again.edtName->text()), "前台");
    EXPECT_TRUE(again.operationChecked(1));
    EXPECT_TRUE(again.operationChecked(7));
    EXPECT_FALSE(again.operationChecked(2));
    EXPECT_TRUE(again.tableCheck(tableRow("家庭成员"), 3));
    // Column 2 was never ticked and is not implied by column 3: the stored 5 is 4 + 1, with no 2
    // in it. The read tick checked next was not set by hand either; it came with the modules.
    EXPECT_FALSE(again.tableCheck(tableRow("家庭成员"), 2));
    EXPECT_TRUE(again.tableCheck(tableRow("消费管理"), 1));
}

TEST(WorkRightEdit, RefusesWithoutNameOrModuleAndInvertsColumns)
{
    test::AdminStudio st;
    TfrmWorkRightEdit editor(st.t.db(), 0);
    ASSERT_TRUE(editor.load());
    editor.edtName->clear();
    // Neither a name nor a module is given here, yet the message is about the name: it is checked
    // first. Each refusal adds one message, so the second attempt is read at index 1.
    EXPECT_FALSE(pressOK(editor));
    EXPECT_EQ(s(st.msgs.shown.value(0)), "请录入 权限组名 。");
    editor.edtName->setText(QStringLiteral("空组"));
    EXPECT_FALSE(pressOK(editor));
    EXPECT_EQ(s(st.msgs.shown.value(1)), "请录入 模块项 。");
    EXPECT_EQ(editor.pages->currentWidget(), editor.tblOperations);
    // The one row is the built-in group; neither refused Ok inserted anything.
    EXPECT_EQ(st.count(QStringLiteral("S_WorkGroup")), 1);

    // A click on a check column's header inverts it in every row.
    editor.setTableCheck(0, 5, true);
    // The signal is emitted by hand in place of a mouse click. Row 0 was the only one ticked in
    // column 5, so inverting clears it and ticks the others; setting the whole column to one value
    // would fail one of the two checks.
    emit editor.tblTables->horizontalHeader()->sectionClicked(5);
    EXPECT_FALSE(editor.tableCheck(0, 5));
    for (int r = 1; r < editor.tblTables->rowCount(); ++r)
        EXPECT_TRUE(editor.tableCheck(r, 5)) << r;

    // Entering the detail page gives the checked modules' tables read access.
    editor.setOperationChecked(23, true);
    // Changing the page is what fills in the read ticks, in column 1, so the module has to be
    // checked before this line. Only the tables of module 23 gain them; the member table belongs
    // to other modules and stays clear.
    editor.pages->setCurrentWidget(editor.tblTables);
    EXPECT_TRUE(editor.tableCheck(tableRow("部门"), 1));
    EXPECT_TRUE(editor.tableCheck(tableRow("人员"), 1));
    EXPECT_FALSE(editor.tableCheck(tableRow("会员信息"), 1));
}

// These calls go straight to the store, with no page or editor in between, so the refusal does not
// rest on disabled buttons.
TEST(RightGroups, BuiltInGroupsStayAsTheyAre)
{
    test::AdminStudio st;
    const QString before = st.text(QStringLiteral("SELECT WorkGroup FROM S_WorkGroup WHERE ID = 1"));
    WorkGroupData data;
    // Loading fills in the id and the other fields, so the save below is a complete, well-formed
    // change of group 1 that is turned down for being built-in and nothing else.
    ASSERT_TRUE(RightGroupStore::loadWorkGroup(st.t.db(), 1, &data));
    data.operations = {1};
    EXPECT_EQ(RightGroupStore::saveWorkGroup(st.t.db(), data), RightGroupStore::Result::BuiltIn);
    EXPECT_EQ(RightGroupStore::deleteGroup(st.t.db(), RightGroupKind::Work, 1), RightGroupStore::Result::BuiltIn);
    QueryGroupData q;
    q.id = 1;
    q.name = QStringLiteral("x");
    q.people = QStringLiteral(",1,");
    EXPECT_EQ(RightGroupStore::saveQueryGroup(st.t.db(), q), RightGroupStore::Result::BuiltIn);
    // For query groups the protection is not confined to id 1: group 4 is refused as well.
    EXPECT_EQ(RightGroupStore::deleteGroup(st.t.db(), RightGroupKind::Query, 4), RightGroupStore::Result::BuiltIn);
    // A result code does not prove that nothing was written, so the rows are read back. Query
    // group 1 must still hold "0" and not the ",1," offered above.
    EXPECT_EQ(st.text(QStringLiteral("SELECT WorkGroup FROM S_WorkGroup WHERE ID = 1")), before);
    EXPECT_EQ(st.text(QStringLiteral("SELECT QueryGroup FROM S_QueryGroup WHERE ID = 1")), QStringLiteral("0"));
    EXPECT_EQ(st.count(QStringLiteral("S_QueryGroup")), 4);
}

TEST(RightsPage, ListsTheGroupsPeopleAndLocksBuiltInGroups)
{
    test::AdminStudio st;
    // The rows go in before the page is built, because its tree is counted right after the
    // constructor with no refresh between. The two people share work group 5 but differ in query
    // group, 4 against 1, so the two kinds of list can be told apart.
    st.t.exec(QStringLiteral("INSERT INTO S_WorkGroup (ID, Name, WorkGroup, System, Closed) VALUES (5, '前台', ',0,7,50,', 0, 0)"));
    st.t.exec(QStringLiteral("INSERT INTO U_Personnel (ID, Name, DepartmentID, WorkID, QueryID, ViewID, Closed) VALUES (20, '小张', 1, 5, 4, 1, 0)"));
    st.t.exec(QStringLiteral("INSERT INTO U_Personnel (ID, Name, DepartmentID, WorkID, QueryID, ViewID, Closed) VALUES (21, '小王', 1, 5, 1, 1, 0)"));
    TfrmRight page(st.ctx);
    ASSERT_EQ(page.workRoot()->childCount(), 2);
    ASSERT_EQ(page.queryRoot()->childCount(), 4);

    // A root lists nobody and offers only "new".
    page.tvGroups->setCurrentItem(page.workRoot());
    EXPECT_TRUE(listedNames(page).isEmpty());
    EXPECT_TRUE(page.actNewGroup->isEnabled());
    EXPECT_FALSE(page.actEditGroup->isEnabled());

    // The built-in administrators: their people show, the group cannot be changed.
    page.tvGroups->setCurrentItem(page.findGroup(RightGroupKind::Work, 1));
    EXPECT_EQ(listedNames(page), QStringList{QStringLiteral("admin")});
    EXPECT_FALSE(page.actEditGroup->isEnabled());
    EXPECT_FALSE(page.actDeleteGroup->isEnabled());
    // The method is called directly, past the disabled action, so it has to refuse on its own.
    page.deleteGroup();
    EXPECT_EQ(st.count(QStringLiteral("S_WorkGroup WHERE ID = 1")), 1);

    page.tvGroups->setCurrentItem(page.findGroup(RightGroupKind::Work, 5));
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments;
    // a list of one name does without them.
    EXPECT_EQ(listedNames(page), (QStringList{QStringLiteral("小张"), QStringLiteral("小王")}));
    EXPECT_TRUE(page.actEditGroup->isEnabled());
    page.tvGroups->setCurrentItem(page.findGroup(RightGroupKind::Query, 4));
    EXPECT_EQ(listedNames(page), QStringList{QStringLiteral("小张")});

    // Editing a group goes through its editor; the tree shows the new name.
    page.tvGroups->setCurrentItem(page.findGroup(RightGroupKind::Work, 5));
    // The hook takes the place of running the editor modally, which would block the test. It
    // receives the editor for the current group and returns whether it was accepted, and it must
    // be set before editGroup() is called.
    page.workEditorRun = [](TfrmWorkRightEdit &e) {
        e.edtName->setText(QStringLiteral("前台接待"));
        return pressOK(e);
    };
    page.editGroup();
    // The item is looked up afresh after the edit instead of keeping a pointer across it, and the
    // test stops here if it is gone, since the next line dereferences it.
    ASSERT_NE(page.findGroup(RightGroupKind::Work, 5), nullptr);
    EXPECT_EQ(s(page.findGroup(RightGroupKind::Work, 5)->text(0)), "前台接待");

    // Deleting asks, and removes the row only; its people keep their (now empty) reference.
    st.msgs.answer = true;
    // Nothing is selected again after the edit, so the edit must have left group 5 as the current
    // item for this to delete it.
    page.deleteGroup();
    EXPECT_EQ(st.count(QStringLiteral("S_WorkGroup WHERE ID = 5")), 0);
    EXPECT_EQ(page.findGroup(RightGroupKind::Work, 5), nullptr);
    EXPECT_EQ(st.count(QStringLiteral("U_Personnel WHERE WorkID = 5")), 2);
}

TEST(SelectPersonnel, MovesPeopleAndEditsTheListExactly)
{
    test::AdminStudio st;
    st.t.exec(QStringLiteral("INSERT INTO U_Department (ID, Name, ParentID, Pedigree, Closed) VALUES (2, '摄影部', 0, ',2,', 0)"));
    st.t.exec(QStringLiteral("INSERT INTO U_Personnel (ID, Name, DepartmentID, Department, Closed) VALUES (11, '小张', 2, '摄影部', 0)"));
    st.t.exec(QStringLiteral("INSERT INTO U_Personnel (ID, Name, DepartmentID, Department, Closed) VALUES (12, '小王', 2, '摄影部', 0)"));
    TframeSelectPersonnel chooser(st.t.db());
    // Three people exist: admin with id 1, 小张 with 11 and 小王 with 12. Naming two of them as chosen
    // leaves one on the available side.
    chooser.setChosenList(QStringLiteral(",11,1,"));
    EXPECT_EQ(chooser.lvChosen->topLevelItemCount(), 2);
    EXPECT_EQ(chooser.tvAvailable->topLevelItemCount(), 1) << "only 小王 is still available";
    EXPECT_EQ(s(chooser.tvAvailable->topLevelItem(0)->text(0)), "小王(摄影部)");

    // Moving person 1 back must not touch 11.
    for (int i = 0; i < chooser.lvChosen->topLevelItemCount(); ++i)
        chooser.lvChosen->topLevelItem(i)->setSelected(chooser.lvChosen->topLevelItem(i)->text(0).startsWith(QLatin1String("admin")));
    chooser.removeExecute();
    // The list loses a whole entry: ",11,1," without person 1 is ",11,". Taking out the bare digit
    // 1 would have damaged 11 as well.
    EXPECT_EQ(s(chooser.chosenList()), ",11,");

    // The tree view offers departments and their people; only people move.
    chooser.setTreeView(true);
    QTreeWidgetItem *dept = nullptr;
    for (int i = 0; i < chooser.tvAvailable->topLevelItemCount(); ++i)
        if (chooser.tvAvailable->topLevelItem(i)->text(0) == QStringLiteral("摄影部"))
            dept = chooser.tvAvailable->topLevelItem(i);
    ASSERT_NE(dept, nullptr);
    dept->setSelected(true);
    chooser.selectExecute();
    EXPECT_EQ(s(chooser.chosenList()), ",11,") << "a department is not a person";
    // The department is opened before its children are counted. It has one and not two, since 小张
    // is already chosen and is not offered again.
    chooser.tvAvailable->expandItem(dept);
    ASSERT_EQ(dept->childCount(), 1);
    EXPECT_EQ(s(dept->child(0)->text(0)), "小王");
    // A double click moves a single person without any selection, and the id joins the end of the
    // list. The child item is not used after this line, as the move may remove it.
    emit chooser.tvAvailable->itemDoubleClicked(dept->child(0), 0);
    EXPECT_EQ(s(chooser.chosenList()), ",11,12,");
    chooser.removeAllExecute();
    // An empty choice is written as a single comma, not as an empty string.
    EXPECT_EQ(s(chooser.chosenList()), ",");
}

TEST(QueryRightEdit, NeedsPeopleAndStoresTheirList)
{
    test::AdminStudio st;
    st.t.exec(QStringLiteral("INSERT INTO U_Personnel (ID, Name, DepartmentID, Department, Closed) VALUES (11, '小张', 1, '总店', 0)"));
    TfrmQueryRightEdit editor(st.t.db(), 0);
    ASSERT_TRUE(editor.load());
    editor.edtName->setText(QStringLiteral("看小张的"));
    // The name is filled in, so the missing people are the only reason for this refusal, and the
    // editor must then stand on page 1, where they are chosen.
    EXPECT_FALSE(pressOK(editor));
    EXPECT_EQ(s(st.msgs.shown.value(0)), "请录入 已用人员列表 。");
    EXPECT_EQ(editor.pages->currentIndex(), 1);
    editor.chooser->setChosenList(QStringLiteral(",11,"));
    ASSERT_TRUE(pressOK(editor)) << s(st.msgs.all());
    EXPECT_EQ(st.text(QStringLiteral("SELECT QueryGroup FROM S_QueryGroup WHERE Name = '看小张的'")), QStringLiteral(",11,"));

    // Opened again, the list is what was stored.
    TfrmQueryRightEdit again(st.t.db(), editor.group().id);
    // A fresh editor loaded by id shows that the list makes the round trip through the database
    // unchanged.
    ASSERT_TRUE(again.load());
    EXPECT_EQ(s(again.chooser->chosenList()), ",11,");
}
