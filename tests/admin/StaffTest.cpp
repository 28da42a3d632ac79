// Company, departments and staff: the staff editor's passwords, login names and
// right groups, the department tree and the staff page, the company record.
#include "admin/AdminFixture.h"
#include "admin/DepartmentStatements.h"
#include "admin/PersonnelRules.h"
#include "admin/TfrmCompanyEdit.h"
#include "admin/TfrmDepartmentEdit.h"
#include "admin/TfrmDepartmentPersonnel.h"
#include "admin/TfrmDepartmentPicker.h"
#include "admin/TfrmPersonnelEdit.h"
#include "foundation/PasswordHash.h"
#include "foundation/TLoginCheck.h"
#include "framework/GridListModel.h"
#include "framework/TframeGrid.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

using namespace tyke;

namespace {
// The unnamed namespace keeps this helper local to the file, so one of the same name in another
// test file does not clash when both are linked together.
std::string s(const QString &q) { return q.toStdString(); }

// The check runs the program's own login, so it covers the stored login name and the stored
// password together. Any outcome other than Success gives false, which therefore does not tell why
// a login failed.
bool canLogIn(Database &db, const QString &name, const QString &password)
{
    LoginRequest req;
    req.name = name;
    req.password = password;
    return TLoginCheck::run(db, req).outcome == LoginOutcome::Success;
}

// A new person in department 1 through the editor; returns the editor's outcome.
bool addPerson(test::AdminStudio &st, const QString &name, const QString &login, const QString &password,
               qint64 *id = nullptr)
{
    // The context list passed to open() carries the department at positions 4 and 5, id and then
    // name, the same places that the staff page fills in AddContext(). EXPECT is used because
    // ASSERT returns without a value and cannot stand in a function returning bool.
    TfrmPersonnelEdit editor(st.ctx);
    EXPECT_TRUE(editor.open(EditMode::Add, 0, {QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), QString(),
                                                QStringLiteral("1"), QStringLiteral("总店")}));
    editor.edtName->setText(name);
    editor.edtLoginName->setText(login);
    editor.edtPassword->setText(password);
    editor.edtConfirm->setText(password);
    // Messages pile up over a whole test, so the count is taken just before Ok. A save that
    // succeeds but shows a message still counts as a failure here.
    const int before = int(st.msgs.shown.size());
    editor.actOK->trigger();
    if (id)
        *id = editor.recordId();
    return editor.saved() && st.msgs.shown.size() == before;
}

// Sorting makes the result independent of the query's order; by character code 店长 comes before
// 摄影师.
QStringList staffOf(TfrmDepartmentPersonnel &page)
{
    GridListModel *m = page.master()->model();
    m->waitUntilComplete();
    QStringList names;
    for (int r = 0; r < m->rowCount(); ++r) {
        m->waitForRows(r, r);
        names << m->value(r, QStringLiteral("Name")).toString();
    }
    names.sort();
    return names;
}
} // namespace

TEST(PersonnelEdit, PasswordIsHashedAndSurvivesAnEditOfAnotherField)
{
    test::AdminStudio st;
    qint64 id = 0;
    ASSERT_TRUE(addPerson(st, QStringLiteral("小张"), QStringLiteral("xiaozhang"), QStringLiteral("Pic2026"), &id)) << s(st.msgs.all());
    // The raw column value is kept for the comparison after the next edit. A password hashed again
    // would get a new salt and so a different text, which makes equality proof that the column was
    // left alone.
    const QString stored = st.text(QStringLiteral("SELECT [Password] FROM U_Personnel WHERE ID = %1").arg(id));
    EXPECT_TRUE(IsPasswordHash(stored)) << "never kept as typed";
    EXPECT_TRUE(canLogIn(st.t.db(), QStringLiteral("xiaozhang"), QStringLiteral("Pic2026")));
    // Department from the page, rights groups as with rights off.
    EXPECT_EQ(st.text(QStringLiteral("SELECT Department FROM U_Personnel WHERE ID = %1").arg(id)), QStringLiteral("总店"));
    EXPECT_EQ(st.count(QStringLiteral("U_Personnel WHERE ID = %1 AND WorkID = 1 AND QueryID = 1 AND ViewID = 1").arg(id)), 1);

    {
        TfrmPersonnelEdit editor(st.ctx);
        ASSERT_TRUE(editor.open(EditMode::Change, id, {QStringLiteral("0"), QStringLiteral("0")}));
        EXPECT_TRUE(editor.edtPassword->text().isEmpty()) << "the password is never shown";
        // Only the telephone number changes. Both password boxes stay empty, which
        // PersonnelRules::passwordToStore() treats as keeping the stored password.
        editor.edtTel->setText(QStringLiteral("0571-88886666"));
        editor.actOK->trigger();
        ASSERT_TRUE(editor.saved()) << s(st.msgs.all());
    }
    EXPECT_EQ(st.text(QStringLiteral("SELECT [Password] FROM U_Personnel WHERE ID = %1").arg(id)), stored);
    EXPECT_EQ(st.text(QStringLiteral("SELECT Tel FROM U_Personnel WHERE ID = %1").arg(id)), QStringLiteral("0571-88886666"));
    EXPECT_TRUE(canLogIn(st.t.db(), QStringLiteral("xiaozhang"), QStringLiteral("Pic2026")));

    // A new password typed twice replaces it; typed differently it is refused.
    {
        TfrmPersonnelEdit editor(st.ctx);
        ASSERT_TRUE(editor.open(EditMode::Change, id, {}));
        editor.edtPassword->setText(QStringLiteral("New2027"));
        editor.edtConfirm->setText(QStringLiteral("New2028"));
        editor.actOK->trigger();
        // A refusal leaves the window usable: the same editor is corrected and saved below,
        // without being opened again.
        EXPECT_FALSE(editor.saved());
        EXPECT_EQ(s(st.msgs.shown.last()), "二次录入密码不匹配。");
        editor.edtConfirm->setText(QStringLiteral("New2027"));
        editor.actOK->trigger();
        ASSERT_TRUE(editor.saved());
    }
    // Both halves are needed: the old password must stop working and the new one must start.
    EXPECT_FALSE(canLogIn(st.t.db(), QStringLiteral("xiaozhang"), QStringLiteral("Pic2026")));
    EXPECT_TRUE(canLogIn(st.t.db(), QStringLiteral("xiaozhang"), QStringLiteral("New2027")));
}

TEST(PersonnelEdit, RefusalsLeaveNothingWritten)
{
    test::AdminStudio st;
    // An empty password is accepted for a new person. The login name given here is the one that
    // the second case below collides with.
    ASSERT_TRUE(addPerson(st, QStringLiteral("小张"), QStringLiteral("xiaozhang"), QString()));
    // Several people may have no login name.
    ASSERT_TRUE(addPerson(st, QStringLiteral("保洁甲"), QString(), QString()));
    // The second person without a login name is the one that matters: the check for duplicates
    // must not treat two empty names as equal.
    ASSERT_TRUE(addPerson(st, QStringLiteral("保洁乙"), QString(), QString()));
    // The count is taken after the three people are added, so each refused case can be compared
    // with it.
    const qint64 staff = st.count(QStringLiteral("U_Personnel"));

    // Each case has exactly one thing wrong, so the message shows which check refused it. The name
    // without a person, for instance, comes with an unused login and a department.
    struct Case {
        const char *name;
        QString person, login;
        bool department;
        const char *message;
    } cases[] = {
        {"no name", QString(), QStringLiteral("abc"), true, "请录入 姓名 。"},
        {"login taken, in another letter case", QStringLiteral("小李"), QStringLiteral("XiaoZhang"), true,
         "系统中已经存在相同的登录名"},
        {"no department", QStringLiteral("小李"), QStringLiteral("xiaoli"), false, "请录入 部门 。"},
    };
    for (const Case &c : cases) {
        TfrmPersonnelEdit editor(st.ctx);
        // The context is empty, so a department can only come from setDepartment() below, and the
        // third case really has none. A new editor per case keeps input from leaking into the next
        // one.
        ASSERT_TRUE(editor.open(EditMode::Add, 0, {}));
        editor.edtName->setText(c.person);
        editor.edtLoginName->setText(c.login);
        if (c.department)
            editor.setDepartment(1, QStringLiteral("总店"));
        editor.actOK->trigger();
        EXPECT_FALSE(editor.saved()) << c.name;
        // Messages from earlier cases are still in the list, so the last one is compared.
        EXPECT_EQ(s(st.msgs.shown.last()), c.message) << c.name;
        EXPECT_EQ(st.count(QStringLiteral("U_Personnel")), staff) << c.name;
    }
}

TEST(PersonnelEdit, OnlyHoldersOfTheRightGroupsOperationAssignGroups)
{
    test::AdminStudio st;
    // A staff manager (23) and a security officer (23 and 24), rights on.
    st.t.exec(QStringLiteral("INSERT INTO S_WorkGroup (ID, Name, WorkGroup, Tables, TableWorks, System, Closed) "
                             "VALUES (7, '人事', ',0,23,50,', ',3,8,', ',31,31,', 0, 0)"));
    // Group 8 has the same tables and rights as group 7 and differs only in operation 24, so
    // whatever the two users can do differently comes from that operation. The 31 is all five
    // rights of a table together: 1 + 2 + 4 + 8 + 16.
    st.t.exec(QStringLiteral("INSERT INTO S_WorkGroup (ID, Name, WorkGroup, Tables, TableWorks, System, Closed) "
                             "VALUES (8, '安全', ',0,23,24,50,', ',3,8,', ',31,31,', 0, 0)"));
    st.t.exec(QStringLiteral("INSERT INTO U_Personnel (ID, Name, DepartmentID, Department, WorkID, QueryID, ViewID, Closed) "
                             "VALUES (20, '人事小刘', 1, '总店', 7, 4, 1, 0)"));
    st.t.exec(QStringLiteral("INSERT INTO U_Personnel (ID, Name, DepartmentID, Department, WorkID, QueryID, ViewID, Closed) "
                             "VALUES (21, '安全小陈', 1, '总店', 8, 1, 1, 0)"));

    // The sign-in comes before the editor is built, since the editor takes the user's rights from
    // the shared context.
    st.signInAs(20, true);
    {
        // The signed-in person opens their own record, the case in which changing the group would
        // raise their own rights. The groups are shown to them but locked.
        TfrmPersonnelEdit self(st.ctx);
        ASSERT_TRUE(self.open(EditMode::Change, 20, {}));
        EXPECT_TRUE(self.groupsShown());
        EXPECT_FALSE(self.groupsEditable());
        EXPECT_FALSE(self.cmbWorkGroup->isEnabled());
        // Even a combo moved behind the window's back writes nothing.
        self.cmbWorkGroup->setEnabled(true);
        self.cmbWorkGroup->setCurrentIndex(self.cmbWorkGroup->findText(QStringLiteral("系统管理员")));
        self.cmbQueryGroup->setCurrentIndex(self.cmbQueryGroup->findText(QStringLiteral("查看全部数据")));
        // The telephone number gives the save a permitted change. The record is then written with
        // Tel '123' while WorkID stays 7 and QueryID stays 4, which shows that the groups alone
        // were left out and not the whole save.
        self.edtTel->setText(QStringLiteral("123"));
        self.actOK->trigger();
        ASSERT_TRUE(self.saved()) << s(st.msgs.all());
    }
    EXPECT_EQ(st.count(QStringLiteral("U_Personnel WHERE ID = 20 AND WorkID = 7 AND QueryID = 4 AND Tel = '123'")), 1)
        << "no self-promotion";

    // The same record is now edited by the other user, so only the rights of the one signed in
    // have changed.
    st.signInAs(21, true);
    {
        TfrmPersonnelEdit editor(st.ctx);
        ASSERT_TRUE(editor.open(EditMode::Change, 20, {}));
        EXPECT_TRUE(editor.groupsEditable());
        // The editor is never put on screen, so isVisible() would be false whatever its layout;
        // isVisibleTo() asks whether the combo would show if the editor did.
        EXPECT_TRUE(editor.cmbWorkGroup->isVisibleTo(&editor));
        EXPECT_TRUE(editor.cmbWorkGroup->isEnabled());
        EXPECT_EQ(s(editor.cmbWorkGroup->currentText()), "人事");
        editor.cmbWorkGroup->setCurrentIndex(editor.cmbWorkGroup->findText(QStringLiteral("安全")));
        editor.actOK->trigger();
        ASSERT_TRUE(editor.saved()) << s(st.msgs.all());
    }
    // Only the work group moves, from 7 to 8. The query and view groups were not touched in the
    // editor and must keep their values although this user may change them.
    EXPECT_EQ(st.count(QStringLiteral("U_Personnel WHERE ID = 20 AND WorkID = 8 AND QueryID = 4 AND ViewID = 1")), 1);
}

TEST(PersonnelRules, HashingFailureAndUntouchedPassword)
{
    // The starting text is a marker: if Keep wrote to the output parameter, the marker would be
    // gone.
    QString stored = QStringLiteral("unchanged");
    EXPECT_EQ(PersonnelRules::passwordToStore(QString(), QString(), &stored), PersonnelRules::PasswordAction::Keep);
    EXPECT_EQ(stored, QStringLiteral("unchanged"));
    // The two inputs differ only in blanks, so they count as the same password and the hash is
    // made from "pw".
    EXPECT_EQ(PersonnelRules::passwordToStore(QStringLiteral(" pw "), QStringLiteral("pw"), &stored),
              PersonnelRules::PasswordAction::Store);
    EXPECT_EQ(CheckPassword(QStringLiteral("pw"), stored), PasswordCheck::Match) << "blanks around it ignored, as at login";
    // An empty confirmation is a mismatch as soon as the first box holds something; Keep needs
    // both to be empty.
    EXPECT_EQ(PersonnelRules::passwordToStore(QStringLiteral("a"), QString(), &stored), PersonnelRules::PasswordAction::Mismatch);

    // No salt to be had: nothing to store, and what was stored stays.
    const QString before = stored;
    // The source of random bytes is shared by the whole process, so from here until it is reset
    // each new hash fails for lack of a salt.
    setRandomBytesSource([](unsigned char *, int) { return false; });
    EXPECT_EQ(PersonnelRules::passwordToStore(QStringLiteral("new"), QStringLiteral("new"), &stored),
              PersonnelRules::PasswordAction::HashFailed);
    // The reset follows an EXPECT, which does not leave the test on failure; an ASSERT there could
    // return early and leave the failing source in place for later tests.
    setRandomBytesSource(nullptr);
    EXPECT_EQ(stored, before);
}

TEST(DepartmentEdit, TreeBookkeepingAndDeleteOfOneRow)
{
    test::AdminStudio st;
    TfrmDepartmentEdit editor(st.t.db());
    // The editor starts in browse mode on department 1, and the new sibling is placed relative to
    // that node.
    editor.start(TfrmDepartmentEdit::Browse, 1);
    // A sibling of the top-level head office is a top-level department.
    editor.actNewSibling()->trigger();
    editor.edtName->setText(QStringLiteral("分店"));
    editor.edtCode->setText(QStringLiteral("02"));
    ASSERT_TRUE(editor.save()) << s(st.msgs.all());
    const qint64 branch = st.t.scalar(QStringLiteral("SELECT ID FROM U_Department WHERE Name = '分店'")).toLongLong();
    // Pedigree is the path of ids from the top down to the department itself. It contains the
    // row's own id, so a top-level department with id 2 has ",2,".
    EXPECT_EQ(st.text(QStringLiteral("SELECT Pedigree FROM U_Department WHERE ID = %1").arg(branch)), QStringLiteral(",%1,").arg(branch));
    EXPECT_EQ(st.count(QStringLiteral("U_Department WHERE ID = %1 AND ParentID = 0 AND Closed = 0 AND [GUID] <> ''").arg(branch)), 1);

    // No node is selected between the save and this action, so the save must have left the new
    // branch current; otherwise the child would land under another parent.
    editor.actNewChild()->trigger();
    editor.edtName->setText(QStringLiteral("摄影组"));
    ASSERT_TRUE(editor.save());
    const qint64 team = st.t.scalar(QStringLiteral("SELECT ID FROM U_Department WHERE Name = '摄影组'")).toLongLong();
    // The child's path is the parent's path with its own id added: under branch 2, a team with id
    // 3 gets ",2,3,".
    EXPECT_EQ(st.text(QStringLiteral("SELECT Pedigree FROM U_Department WHERE ID = %1").arg(team)),
              QStringLiteral(",%1,%2,").arg(branch).arg(team));
    // The new child sits once under its parent, and no placeholder can be chosen.
    QTreeWidgetItem *branchItem = editor.findNode(branch);
    ASSERT_NE(branchItem, nullptr);
    EXPECT_EQ(branchItem->childCount(), 1);
    EXPECT_TRUE(editor.nodeOf(editor.findNode(team)).has_value());
    // The team has no departments below it, so its first child is the placeholder item. It stands
    // for no department, which is why nodeOf() gives no value for it.
    QTreeWidgetItem *placeholder = editor.findNode(team)->child(0);
    EXPECT_FALSE(placeholder->flags() & Qt::ItemIsSelectable);
    EXPECT_FALSE(editor.nodeOf(placeholder).has_value());

    // Editing writes only what changed.
    editor.tree()->clearSelection();
    // The tree allows several selected nodes, as the deletion below uses, so the old selection is
    // cleared first to leave the branch as the only one.
    editor.findNode(branch)->setSelected(true);
    editor.actEdit()->trigger();
    editor.edtCode->setText(QStringLiteral("B2"));
    ASSERT_TRUE(editor.save());
    EXPECT_EQ(st.text(QStringLiteral("SELECT Code FROM U_Department WHERE ID = %1").arg(branch)), QStringLiteral("B2"));
    // The statement builder is checked on plain values without the database. The name is equal on
    // both sides and drops out, the code differs and stays, and the key 4 comes from the old
    // values, since the new ones are given no id.
    DepartmentValues before, after;
    before.id = 4;
    before.name = after.name = QStringLiteral("A");
    before.code = QStringLiteral("1");
    after.code = QStringLiteral("2");
    EXPECT_EQ(s(DepartmentStatements::updateSql(before, after)), "UPDATE U_Department SET Code = '2' WHERE ID = 4");
    // Two equal sets of values give an empty text, meaning there is nothing to execute.
    EXPECT_TRUE(DepartmentStatements::updateSql(before, before).isEmpty());

    // Deleting the parent together with its child frees each item once; the rows go, staff stay.
    st.t.exec(QStringLiteral("INSERT INTO U_Personnel (ID, Name, DepartmentID, Closed) VALUES (30, '摄影师', %1, 0)").arg(team));
    editor.tree()->clearSelection();
    // Parent and child are selected together on purpose. A QTreeWidgetItem deletes its children
    // along with itself, so once the branch item is gone the team's item must not be deleted a
    // second time.
    editor.findNode(branch)->setSelected(true);
    editor.findNode(team)->setSelected(true);
    editor.removeSelected();
    EXPECT_EQ(st.count(QStringLiteral("U_Department WHERE ID IN (%1, %2)").arg(branch).arg(team)), 0);
    EXPECT_EQ(st.count(QStringLiteral("U_Department WHERE ID = 1")), 1);
    // The photographer still belongs to the deleted team by DepartmentID; removing a department
    // neither deletes nor blocks on its staff.
    EXPECT_EQ(st.count(QStringLiteral("U_Personnel WHERE ID = 30")), 1);
    EXPECT_EQ(editor.findNode(branch), nullptr);
}

TEST(DepartmentPersonnel, TreeFiltersStaffAndHandsTheDepartmentToNewPeople)
{
    test::AdminStudio st;
    // The departments form a chain, 1 over 2 over 3, so choosing the middle one can show that the
    // filter reaches down but not up.
    st.t.exec(QStringLiteral("INSERT INTO U_Department (ID, Name, ParentID, Pedigree, Closed) VALUES (2, '分店', 1, ',1,2,', 0)"));
    st.t.exec(QStringLiteral("INSERT INTO U_Department (ID, Name, ParentID, Pedigree, Closed) VALUES (3, '摄影组', 2, ',1,2,3,', 0)"));
    st.t.exec(QStringLiteral("INSERT INTO U_Personnel (ID, Name, DepartmentID, Closed) VALUES (20, '店长', 2, 0)"));
    st.t.exec(QStringLiteral("INSERT INTO U_Personnel (ID, Name, DepartmentID, Closed) VALUES (21, '摄影师', 3, 0)"));
    TfrmDepartmentPersonnel page(st.ctx);
    EXPECT_EQ(s(page.rootNode()->text(0)), "我的儿童摄影工作室");
    // With no department chosen the page lists everyone: admin and the two people added above.
    EXPECT_EQ(staffOf(page).size(), 3);

    // Each level is opened before the next is looked up, since findDepartment() can only return an
    // item that is already in the tree.
    page.tlTree->expandItem(page.rootNode());
    QTreeWidgetItem *head = page.findDepartment(1);
    ASSERT_NE(head, nullptr);
    page.tlTree->expandItem(head);
    QTreeWidgetItem *branch = page.findDepartment(2);
    ASSERT_NE(branch, nullptr);
    page.tlTree->setCurrentItem(branch);
    // The branch and the departments below it.
    EXPECT_EQ(staffOf(page), (QStringList{QStringLiteral("店长"), QStringLiteral("摄影师")}));
    // The list starts with two entries and AddContext() extends it, so that the chosen
    // department's id and name stand at positions 4 and 5. Taking everything from position 4 also
    // proves that nothing follows them.
    QStringList ctx{QStringLiteral("0"), QStringLiteral("0")};
    page.AddContext(QStringLiteral("U_Personnel"), ctx);
    EXPECT_EQ(ctx.mid(4), (QStringList{QStringLiteral("2"), QStringLiteral("分店")}));
    // Id 0 stands for no restriction, so the filter becomes a condition that is true for every
    // row.
    EXPECT_EQ(s(TfrmDepartmentPersonnel::staffFilter({0})), " AND (1 = 1) ");

    // The company's record from the root: the root takes its new name.
    page.tlTree->setCurrentItem(page.rootNode());
    // The hook replaces the modal run of the company editor. The name is typed with blanks around
    // it, and both the root node and the stored row must have it without them.
    page.companyEditorRun = [](TfrmCompanyEdit &e) {
        e.edtName->setText(QStringLiteral("  小脚丫儿童摄影  "));
        e.actOK->trigger();
        return e.result() == QDialog::Accepted;
    };
    // With the root current, the edit action opens the company record and not a department, which
    // is why the company hook is the one that runs.
    page.actEditNode->trigger();
    EXPECT_EQ(s(page.rootNode()->text(0)), "小脚丫儿童摄影");
    EXPECT_EQ(st.text(QStringLiteral("SELECT Name FROM U_Company WHERE ID = 1")), QStringLiteral("小脚丫儿童摄影"));

    // Deleting a department from the page leaves the company and everything else.
    page.tlTree->expandItem(page.rootNode());
    // The levels are opened and the departments looked up again, so nothing here relies on item
    // pointers taken before the company was edited.
    page.tlTree->expandItem(page.findDepartment(1));
    page.tlTree->setCurrentItem(page.findDepartment(2));
    page.actDeleteNode->trigger();
    EXPECT_EQ(st.count(QStringLiteral("U_Department WHERE ID = 2")), 0);
    // Department 3 lay under the deleted department 2 and is still there: the deletion removes the
    // selected row and does not cascade.
    EXPECT_EQ(st.count(QStringLiteral("U_Department WHERE ID IN (1, 3)")), 2);
    EXPECT_EQ(st.count(QStringLiteral("U_Company")), 1);
}

TEST(CompanyEdit, EmptyTableGetsRowOneAndTheNameIsRequired)
{
    test::AdminStudio st;
    // The fixture comes with a company row, so it is removed to reach the case of an empty table,
    // which load() must still accept.
    st.t.exec(QStringLiteral("DELETE FROM U_Company"));
    TfrmCompanyEdit editor(st.ctx);
    ASSERT_TRUE(editor.load());
    editor.actOK->trigger();
    EXPECT_EQ(s(st.msgs.shown.value(0)), "请录入 单位名称 。");
    // The refused Ok must not create the row; it appears only with the second, complete attempt,
    // and then under id 1.
    EXPECT_EQ(st.count(QStringLiteral("U_Company")), 0);
    editor.edtName->setText(QStringLiteral("小脚丫"));
    editor.edtTel->setText(QStringLiteral("0571-1234"));
    editor.actOK->trigger();
    ASSERT_EQ(editor.result(), QDialog::Accepted) << s(st.msgs.all());
    EXPECT_EQ(st.count(QStringLiteral("U_Company WHERE ID = 1 AND Name = '小脚丫' AND Tel = '0571-1234'")), 1);

    // An edit writes the field changed, not the others read earlier.
    TfrmCompanyEdit again(st.ctx);
    // The order matters: the editor loads before the fax number is changed elsewhere, so its own
    // copy of that field is out of date. Writing all fields back would wipe out the other change.
    ASSERT_TRUE(again.load());
    st.t.exec(QStringLiteral("UPDATE U_Company SET Fax = '由别处写入' WHERE ID = 1"));
    again.edtTel->setText(QStringLiteral("0571-9999"));
    again.actOK->trigger();
    // Both values are asked for in one condition, so the row counts only if the new telephone
    // number and the other writer's fax number are there together.
    EXPECT_EQ(st.count(QStringLiteral("U_Company WHERE ID = 1 AND Tel = '0571-9999' AND Fax = '由别处写入'")), 1);
}
