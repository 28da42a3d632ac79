/*
 * Drives the two customising dialogs, one for drop-down entries and one for field display names,
 * through their public widgets and methods against a test database. Message boxes are intercepted
 * by the fixture, so a test reads what was shown and decides the answer to a question in advance.
 * Results are checked both in the dialog and outside it: in the database, in a second dialog, in a
 * combo box or in an already open grid.
 */
#include "FrameworkStudio.h"
#include "foundation/MessageBoxes.h"
#include "foundation/TPageControl.h"
#include "framework/CatalogueNotifier.h"
#include "framework/DataListEditing.h"
#include "framework/FrameworkContext.h"
#include "framework/GridListModel.h"
#include "framework/PageHost.h"
#include "framework/TframeGrid.h"
#include "framework/TfrmCustomizeDataEdit.h"
#include "framework/TfrmCustomizeEdit.h"
#include "catalogue/TCatalogue.h"
#include "support/TestDatabase.h"

#include <QComboBox>
#include <QListWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace tyke;

namespace {

// Both callbacks capture this and read the members when they run, so a test may change answer
// halfway through. The destructor unregisters the interceptor because it is a member and dies with
// the fixture; a pointer left behind would dangle.
struct DialogFixture : test::FrameworkStudio {
    MessageInterceptor interceptor;
    QStringList shown;
    bool answer = true;

    DialogFixture()
    {
        interceptor.shown = [this](MessageKind, const QString &text) { shown << text; };
        interceptor.answer = [this](const QString &) { return answer; };
        setMessageInterceptor(&interceptor);
    }
    ~DialogFixture() { setMessageInterceptor(nullptr); }
};

QStringList names(QTableWidget *g)
{
    QStringList out;
    for (int r = 0; r < g->rowCount(); ++r)
        out << g->item(r, 0)->text();
    return out;
}

} // namespace

TEST(TfrmCustomizeDataEdit, ShippedEntriesStayOutOfTheDialog)
{
    DialogFixture f;
    const QString key = QStringLiteral("U_Member.Area");
    const int shipped = f.t.scalar(QStringLiteral("SELECT COUNT(*) FROM S_CustomizeData WHERE ByUser = 'U_Member.Area'")).toInt();
    // With no shipped entries the test would prove nothing about hiding them.
    ASSERT_GT(shipped, 0);
    f.t.exec(QStringLiteral("INSERT INTO S_CustomizeData (ID, Name, ByUser, List, System) VALUES (9100, '自己加的', 'U_Member.Area', 9, 0)"));
    TfrmCustomizeDataEdit dlg(f.ctx);
    dlg.setKey(key);
    EXPECT_EQ(names(dlg.grdEntries), QStringList{QStringLiteral("自己加的")});
    // The dialog is not shown here, so isVisible would be false either way; isVisibleTo tells
    // whether the tree would appear with it. A given key hides the tree, while the later tests
    // pass an empty key to get it.
    EXPECT_FALSE(dlg.tvFields->isVisibleTo(&dlg));

    // The editor's drop-down offers both.
    QComboBox box;
    // The count is the shipped entries, the one added above and the leading blank: five shipped
    // entries would make seven.
    FillDataList(f.ctx, &box, key, DataListKind::BlankFirst);
    EXPECT_EQ(box.count(), shipped + 2);
    EXPECT_EQ(box.itemText(0), QString());
}

TEST(TfrmCustomizeDataEdit, QuotesSurviveARoundTrip)
{
    DialogFixture f;
    const QString key = QStringLiteral("U_Product.Unit");
    const QString name = QStringLiteral("O'Neil 的'盒'");
    {
        // The inner scope destroys this dialog before the second one opens, so the name checked
        // below has to come from the database.
        TfrmCustomizeDataEdit dlg(f.ctx);
        dlg.setKey(key);
        ASSERT_TRUE(dlg.newEntry());
        EXPECT_EQ(dlg.state(), TfrmCustomizeDataEdit::State::Adding);
        dlg.setPendingName(name);
        ASSERT_TRUE(dlg.saveEntry());
        EXPECT_TRUE(dlg.changed());
    }
    TfrmCustomizeDataEdit again(f.ctx);
    again.setKey(key);
    EXPECT_EQ(names(again.grdEntries), QStringList{name});
}

TEST(TfrmCustomizeDataEdit, EmptyNameStaysInEditing)
{
    DialogFixture f;
    TfrmCustomizeDataEdit dlg(f.ctx);
    dlg.setKey(QStringLiteral("U_Product.Unit"));
    ASSERT_TRUE(dlg.newEntry());
    // Two blanks count as an empty name, so the save is refused and the entry stays pending.
    dlg.setPendingName(QStringLiteral("  "));
    EXPECT_FALSE(dlg.saveEntry());
    EXPECT_EQ(dlg.state(), TfrmCustomizeDataEdit::State::Adding);
    EXPECT_EQ(f.shown, QStringList{QStringLiteral("不能重命名为空字符。")});
    // Closing with the entry pending asks first; No keeps the dialog.
    f.answer = false;
    // result() keeps its initial 0 because the refused question stops the dialog from being
    // accepted.
    dlg.actOK->trigger();
    EXPECT_EQ(dlg.result(), 0);
    EXPECT_EQ(dlg.state(), TfrmCustomizeDataEdit::State::Adding);
}

TEST(TfrmCustomizeDataEdit, SwitchingFieldNodesSavesThePendingEntry)
{
    DialogFixture f;
    TfrmCustomizeDataEdit dlg(f.ctx);
    dlg.setKey(QString());
    dlg.show();
    // Two field nodes of the tree.
    QList<QTreeWidgetItem *> fields;
    // Top-level nodes are tables and their children are fields; only a field node gives the dialog
    // a key that entries can be added to.
    for (int i = 0; i < dlg.tvFields->topLevelItemCount(); ++i)
        for (int c = 0; c < dlg.tvFields->topLevelItem(i)->childCount(); ++c)
            fields << dlg.tvFields->topLevelItem(i)->child(c);
    ASSERT_GE(fields.size(), 2);
    EXPECT_FALSE(dlg.actNew->isEnabled()); // a table node is chosen first
    dlg.tvFields->setCurrentItem(fields[0]);
    const QString firstKey = dlg.key();
    ASSERT_FALSE(firstKey.isEmpty());
    ASSERT_TRUE(dlg.newEntry());
    dlg.setPendingName(QStringLiteral("待存条目"));
    // The key changes together with the node, so the pending entry has to be written first; the
    // query below finds it under the first key, not the new one.
    dlg.tvFields->setCurrentItem(fields[1]);
    EXPECT_NE(dlg.key(), firstKey);
    EXPECT_EQ(dlg.state(), TfrmCustomizeDataEdit::State::Idle);
    EXPECT_EQ(f.t.scalar(QStringLiteral("SELECT ByUser FROM S_CustomizeData WHERE Name = '待存条目'")).toString(), firstKey);
}

TEST(TfrmCustomizeDataEdit, AnEntryThatCannotBeSavedKeepsTheDialogOnItsList)
{
    DialogFixture f;
    TfrmCustomizeDataEdit dlg(f.ctx);
    dlg.setKey(QString());
    dlg.show();
    QList<QTreeWidgetItem *> fields;
    for (int i = 0; i < dlg.tvFields->topLevelItemCount(); ++i)
        for (int c = 0; c < dlg.tvFields->topLevelItem(i)->childCount(); ++c)
            fields << dlg.tvFields->topLevelItem(i)->child(c);
    ASSERT_GE(fields.size(), 2);
    dlg.tvFields->setCurrentItem(fields[0]);
    const QString firstKey = dlg.key();
    ASSERT_TRUE(dlg.newEntry());
    dlg.setPendingName(QStringLiteral("存不进去"));
    // The SQLite trigger aborts each insert into this table until it is dropped, which makes the
    // save inside the node change fail.
    f.t.conn().executeNative(QStringLiteral(
        "CREATE TRIGGER no_entry BEFORE INSERT ON S_CustomizeData BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    dlg.tvFields->setCurrentItem(fields[1]);
    // Still on the first list, the entry still there to save or undo.
    EXPECT_EQ(dlg.key(), firstKey);
    // The tree selection has to go back as well, otherwise it would point at one field while the
    // list belonged to another.
    EXPECT_EQ(dlg.tvFields->currentItem(), fields[0]);
    EXPECT_EQ(dlg.state(), TfrmCustomizeDataEdit::State::Adding);
    EXPECT_TRUE(names(dlg.grdEntries).contains(QStringLiteral("存不进去")));
    f.t.conn().executeNative(QStringLiteral("DROP TRIGGER no_entry"));
    // The retry works without typing the name again, so the failed save kept the pending text.
    ASSERT_TRUE(dlg.saveEntry());
    EXPECT_EQ(f.t.scalar(QStringLiteral("SELECT ByUser FROM S_CustomizeData WHERE Name = '存不进去'")).toString(), firstKey);
}

TEST(TfrmCustomizeEdit, SaveWritesOnlyChangedNames)
{
    // The fourth value is written where it differs from the third. Row 2 shows that the second
    // value plays no part: it equals the fourth, yet the row is updated. Row 1 is unchanged and
    // gives no statement, and the quote in row 3 is doubled.
    QList<DisplayNameRow> rows{{1, QStringLiteral("姓名"), QStringLiteral("姓名"), QStringLiteral("姓名")},
                               {2, QStringLiteral("地区"), QStringLiteral("区域"), QStringLiteral("地区")},
                               {3, QStringLiteral("备注"), QStringLiteral("备注"), QStringLiteral("说'明")}};
    EXPECT_EQ(TfrmCustomizeEdit::saveBatch(rows),
              QStringLiteral("UPDATE S_FieldInfo SET SetName = '地区' WHERE ID = 2 GO "
                             "UPDATE S_FieldInfo SET SetName = '说''明' WHERE ID = 3 GO "));
}

TEST(TfrmCustomizeEdit, SavedNameReachesOpenLists)
{
    DialogFixture f;
    f.t.exec(QStringLiteral("INSERT INTO U_Member (ID, Name, Closed) VALUES (1, '张三', 0)"));
    // The grid loads its columns before the rename, so the new caption can reach it only through
    // the reload further down.
    TframeGrid grid(f.ctx);
    grid.setKey(QStringLiteral("U_Member"));
    grid.Refresh(true);

    TfrmCustomizeEdit dlg(f.ctx);
    ASSERT_GT(dlg.lstTables->count(), 0);
    int memberRow = -1;
    // The list shows display names, so the row is found through the catalogue's caption for
    // U_Member.
    for (int i = 0; i < dlg.lstTables->count(); ++i)
        if (dlg.lstTables->item(i)->text() == f.catalogue.TableDisplayName(QStringLiteral("U_Member")))
            memberRow = i;
    ASSERT_GE(memberRow, 0);
    dlg.lstTables->setCurrentRow(memberRow);
    ASSERT_GT(dlg.grdFields->rowCount(), 0);
    const QString before = dlg.grdFields->item(0, 1)->text();
    dlg.grdFields->item(0, 1)->setText(QStringLiteral("新名称"));
    ASSERT_TRUE(dlg.save());
    EXPECT_TRUE(dlg.changed());
    EXPECT_TRUE(f.shown.contains(QStringLiteral("保存成功。")));
    // "放弃修改" goes back to the names as loaded, not as saved.
    dlg.undoChanges();
    EXPECT_EQ(dlg.grdFields->item(0, 1)->text(), before);

    ASSERT_TRUE(CatalogueNotifier::ReloadFieldCatalogue(f.ctx));
    bool found = false;
    for (const GridColumn &c : grid.model()->columns())
        found = found || c.caption == QStringLiteral("新名称");
    EXPECT_TRUE(found);
}
