/*
 * Drives the member-type dialog through its actions and fields, then checks the rows it left in
 * U_VIPType, its mode and its tree items. Each test empties the table, seeds rows where it needs a
 * known tree, builds the dialog on the same database and calls start before touching an action.
 * From there a new sibling or child is typed in and saved, which returns the dialog to Browse, or
 * the selected items are deleted. Boxes never wait for a person: their texts are collected and
 * questions get a preset answer.
 */
#include "foundation/MessageBoxes.h"
#include "members/TfrmVIPTypeEdit.h"
#include "support/TestDatabase.h"

#include <QAction>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace tyke;

namespace {
// Stands in for message boxes during its own lifetime. The lambdas hold this, so an instance must
// stay where it was built and not be copied. Declare it before the dialog: locals are destroyed in
// reverse order, so the interceptor then outlasts the dialog.
struct Messages {
    QStringList shown;
    // Read at the moment a question is asked, so a test can change it between two steps.
    bool answer = false;
    MessageInterceptor interceptor{[this](MessageKind, const QString &t) { shown << t; },
                                   [this](const QString &) { return answer; }};
    Messages() { setMessageInterceptor(&interceptor); }
    // Uninstalls the interceptor before the member it points to is destroyed.
    ~Messages() { setMessageInterceptor(nullptr); }
};

// Takes the name into the SQL text as it stands, so it must not contain a single quote.
QString pedigreeOf(test::TestDatabase &t, const QString &name)
{
    return t.scalar(QStringLiteral("SELECT Pedigree FROM U_VIPType WHERE Name = '%1'").arg(name)).toString();
}
} // namespace

// Pedigree is the chain of IDs from the top down to the row itself, with a comma on both ends: a
// top row 5 holds ",5," and its child 9 holds ",5,9,".
TEST(VIPTypeEdit, BuildsATreeWithPedigreesAndNullableValues)
{
    Messages msgs;
    test::TestDatabase t;
    t.exec(QStringLiteral("DELETE FROM U_VIPType"));
    TfrmVIPTypeEdit dlg(t.db(), true);
    dlg.start(TfrmVIPTypeEdit::Browse, 0);
    // empty tree: starts a new sibling at the top
    ASSERT_EQ(dlg.mode(), TfrmVIPTypeEdit::NewSibling);
    dlg.nameEdit()->setText(QStringLiteral("金卡"));
    dlg.discountBox()->setChecked(true);
    dlg.discountEdit()->clear(); // empty reads as 100
    dlg.actSave()->trigger();
    // Stops here if the save failed, since the steps below need the stored row; the collected box
    // texts explain why.
    ASSERT_EQ(dlg.mode(), TfrmVIPTypeEdit::Browse) << msgs.shown.join(QLatin1Char('|')).toStdString();
    // The test does not choose IDs, so the stored one is read back to build the expected pedigree.
    const qint64 gold = t.scalar(QStringLiteral("SELECT ID FROM U_VIPType WHERE Name = '金卡'")).toLongLong();
    EXPECT_EQ(pedigreeOf(t, QStringLiteral("金卡")), QStringLiteral(",%1,").arg(gold));
    EXPECT_DOUBLE_EQ(t.scalar(QStringLiteral("SELECT Discount FROM U_VIPType WHERE ID = %1").arg(gold)).toDouble(), 100);
    // The account box was left unticked, and that must be stored as NULL rather than 0.
    EXPECT_TRUE(t.scalar(QStringLiteral("SELECT Account FROM U_VIPType WHERE ID = %1").arg(gold)).isNull());

    // a child of it with no box ticked
    dlg.actNewChild()->trigger();
    // Nothing was selected in between: the type just saved is still the current one, so the new
    // child goes under it.
    dlg.nameEdit()->setText(QStringLiteral("金卡A"));
    dlg.actSave()->trigger();
    const qint64 child = t.scalar(QStringLiteral("SELECT ID FROM U_VIPType WHERE Name = '金卡A'")).toLongLong();
    EXPECT_EQ(pedigreeOf(t, QStringLiteral("金卡A")), QStringLiteral(",%1,%2,").arg(gold).arg(child));
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT ParentID FROM U_VIPType WHERE ID = %1").arg(child)).toLongLong(), gold);
    auto rs = t.select(QStringLiteral("SELECT Discount, Times, Account, Credited FROM U_VIPType WHERE ID = %1").arg(child));
    for (int c = 0; c < 4; ++c)
        EXPECT_TRUE(rs.value(0, c).isNull()) << c;

    // a sibling of the child lands under the same parent
    dlg.actNewSibling()->trigger();
    // The child is current now, so the sibling takes the child's parent and its pedigree starts
    // with the top row's ID, not the child's.
    dlg.nameEdit()->setText(QStringLiteral("金卡B"));
    dlg.accountBox()->setChecked(true);
    dlg.accountEdit()->setValue(500);
    dlg.actSave()->trigger();
    const qint64 sib = t.scalar(QStringLiteral("SELECT ID FROM U_VIPType WHERE Name = '金卡B'")).toLongLong();
    EXPECT_EQ(pedigreeOf(t, QStringLiteral("金卡B")), QStringLiteral(",%1,%2,").arg(gold).arg(sib));
    EXPECT_DOUBLE_EQ(t.scalar(QStringLiteral("SELECT Account FROM U_VIPType WHERE ID = %1").arg(sib)).toDouble(), 500);
}

TEST(VIPTypeEdit, NameRequiredAndUnsavedWorkQuestion)
{
    Messages msgs;
    test::TestDatabase t;
    t.exec(QStringLiteral("DELETE FROM U_VIPType"));
    TfrmVIPTypeEdit dlg(t.db(), false);
    dlg.start(TfrmVIPTypeEdit::Browse, 0);
    // The empty table has already put the dialog into NewSibling, so this tries to save a new row
    // without a name. It must be refused with the dialog still in that mode.
    dlg.actSave()->trigger();
    EXPECT_EQ(dlg.mode(), TfrmVIPTypeEdit::NewSibling);
    ASSERT_FALSE(msgs.shown.isEmpty());
    EXPECT_EQ(msgs.shown.last(), QStringLiteral("请录入 名称 。"));
    // The dialog has to be visible first, or the later check that reject closed it would pass
    // without proving anything.
    dlg.show();
    // Answering no to giving up the changes keeps the dialog open.
    msgs.answer = false;
    dlg.reject();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(msgs.shown.last(), QStringLiteral("您未保存修改。要放弃保存吗？"));
    msgs.answer = true;
    dlg.reject();
    EXPECT_FALSE(dlg.isVisible());
}

// Deletes 5 alone while its child 9 is not selected. Row 9 must survive even though its ParentID
// names a row that is gone.
TEST(VIPTypeEdit, DeleteKeepsChildren)
{
    Messages msgs;
    msgs.answer = true;
    test::TestDatabase t;
    t.exec(QStringLiteral("DELETE FROM U_VIPType"));
    t.exec(QStringLiteral("INSERT INTO U_VIPType (ID, ParentID, Pedigree, Name) VALUES (5, 0, ',5,', 'A')"));
    t.exec(QStringLiteral("INSERT INTO U_VIPType (ID, ParentID, Pedigree, Name) VALUES (9, 5, ',5,9,', 'A1')"));
    TfrmVIPTypeEdit dlg(t.db(), false);
    dlg.start(TfrmVIPTypeEdit::Browse, 5);
    ASSERT_EQ(dlg.mode(), TfrmVIPTypeEdit::Browse);
    dlg.actDelete()->trigger();
    EXPECT_TRUE(dlg.changed());
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT COUNT(*) FROM U_VIPType WHERE ID = 5")).toInt(), 0);
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT COUNT(*) FROM U_VIPType WHERE ID = 9")).toInt(), 1);
}

// A QTreeWidgetItem deletes its children when it is destroyed, so removing item 5 also frees item
// 9. With both selected, the child's pointer must not be used or deleted again after that.
TEST(VIPTypeEdit, DeletingAParentTogetherWithItsChildFreesEachNodeOnce)
{
    Messages msgs;
    msgs.answer = true;
    test::TestDatabase t;
    t.exec(QStringLiteral("DELETE FROM U_VIPType"));
    t.exec(QStringLiteral("INSERT INTO U_VIPType (ID, ParentID, Pedigree, Name) VALUES (5, 0, ',5,', 'A')"));
    t.exec(QStringLiteral("INSERT INTO U_VIPType (ID, ParentID, Pedigree, Name) VALUES (9, 5, ',5,9,', 'A1')"));
    t.exec(QStringLiteral("INSERT INTO U_VIPType (ID, ParentID, Pedigree, Name) VALUES (6, 0, ',6,', 'B')"));
    TfrmVIPTypeEdit dlg(t.db(), false);
    // Starting on 9 is what makes the real child item available as parent->child(0) below.
    dlg.start(TfrmVIPTypeEdit::Browse, 9);
    QTreeWidgetItem *parent = dlg.tree()->topLevelItem(0);
    ASSERT_EQ(parent->text(0), QStringLiteral("A"));
    // The child is listed after its parent in the selection, the way a range selection gives it.
    parent->child(0)->setSelected(true);
    parent->setSelected(true);
    dlg.actDelete()->trigger();
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT COUNT(*) FROM U_VIPType WHERE ID IN (5, 9)")).toInt(), 0);
    // Only row 6 is left at the top level.
    ASSERT_EQ(dlg.tree()->topLevelItemCount(), 1);
    EXPECT_EQ(dlg.tree()->topLevelItem(0)->text(0), QStringLiteral("B"));
}

TEST(VIPTypeEdit, AChildAddedUnderACollapsedParentLeavesOnePlaceholderThatCannotBeChosen)
{
    Messages msgs;
    test::TestDatabase t;
    t.exec(QStringLiteral("DELETE FROM U_VIPType"));
    t.exec(QStringLiteral("INSERT INTO U_VIPType (ID, ParentID, Pedigree, Name) VALUES (5, 0, ',5,', 'A')"));
    TfrmVIPTypeEdit dlg(t.db(), false);
    dlg.start(TfrmVIPTypeEdit::Browse, 5);
    QTreeWidgetItem *a = dlg.tree()->topLevelItem(0);
    ASSERT_FALSE(a->isExpanded());
    dlg.actNewChild()->trigger();
    dlg.nameEdit()->setText(QStringLiteral("A1"));
    dlg.actSave()->trigger();
    ASSERT_EQ(dlg.mode(), TfrmVIPTypeEdit::Browse) << msgs.shown.join(QLatin1Char('|')).toStdString();
    // Exactly one item: no "-" left beside A1, and A1 not listed twice.
    ASSERT_EQ(a->childCount(), 1);
    QTreeWidgetItem *child = a->child(0);
    EXPECT_EQ(child->text(0), QStringLiteral("A1"));
    ASSERT_EQ(child->childCount(), 1); // its own "-", once
    QTreeWidgetItem *placeholder = child->child(0);
    EXPECT_EQ(placeholder->text(0), QStringLiteral("-"));
    // Choosing the "-" offers nothing to edit, add under or delete.
    dlg.tree()->clearSelection();
    // Selects from code, which does not depend on a mouse click being possible.
    placeholder->setSelected(true);
    EXPECT_FALSE(placeholder->flags() & Qt::ItemIsSelectable);
    for (QAction *act : {dlg.actEdit(), dlg.actNewChild(), dlg.actDelete()})
        EXPECT_FALSE(act->isEnabled()) << act->text().toStdString();
    // Triggering the action directly must not leave Browse either.
    dlg.actEdit()->trigger();
    EXPECT_EQ(dlg.mode(), TfrmVIPTypeEdit::Browse);
}
