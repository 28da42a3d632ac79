/*
 * Opens the row-choosing dialog on the member table and checks what it lists, when OK is refused
 * and what the caller can read from the chosen row. Each test empties U_Member, adds the rows it
 * needs, and sets the table, the columns and any extra condition before show(), after which the
 * list is already filled. OK is pressed through actOK, and the messages are read from the studio's
 * interceptor.
 */
#include "framework/GridLayoutFile.h"
#include "framework/GridListModel.h"
#include "framework/TframeFastQuery.h"
#include "members/MemberScreensFixture.h"
#include "members/TfrmModalSelect.h"

#include <QAction>
#include <QFile>
#include <QItemSelectionModel>
#include <QTableView>

using namespace tyke;

TEST(TfrmModalSelect, RefusesOKWithoutARowAndHandsTheChosenRowOut)
{
    test::MemberStudio s;
    s.t.exec(QStringLiteral("DELETE FROM U_Member"));
    const qint64 a = s.addMember(QStringLiteral("张三"), 0, QStringLiteral(", IntroducerIDs"), QStringLiteral(", ',3,'"));
    const qint64 b = s.addMember(QStringLiteral("李四"));

    TfrmModalSelect dlg(s.ctx);
    dlg.setTableName(QStringLiteral("U_Member"));
    dlg.setColumns(QStringLiteral("IntroducerIDs, ID, Name, Mobile"));
    // The condition is a fragment starting with AND, joined to the dialog's own statement. It
    // leaves one of the two members in the list.
    dlg.setExtraCondition(QStringLiteral("AND (ID <> %1) ").arg(b)); // the member itself is no choice
    dlg.show();
    ASSERT_EQ(dlg.model()->rowCount(), 1) << dlg.model()->lastError().toStdString();
    EXPECT_EQ(dlg.model()->value(0, QStringLiteral("ID")).toLongLong(), a);

    // Cleared by hand so that OK meets a filled list with no chosen row.
    dlg.grid()->selectionModel()->clearSelection();
    dlg.actOK->trigger();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_NE(dlg.result(), int(QDialog::Accepted));
    EXPECT_EQ(s.msgs.shown, QStringList{QStringLiteral("请选择资料。")});

    dlg.grid()->selectRow(0);
    dlg.actOK->trigger();
    EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
    EXPECT_EQ(dlg.selectedId(), a);
    EXPECT_EQ(dlg.value(QStringLiteral("Name")).toString(), QStringLiteral("张三"));
    // Any listed column of the chosen row can be read, not just the id, so the caller gets the
    // introducer's chain without another query.
    EXPECT_EQ(dlg.value(QStringLiteral("IntroducerIDs")).toString(), QStringLiteral(",3,"));
}

TEST(TfrmModalSelect, EmptyListKeepsTheDialogOpen)
{
    test::MemberStudio s;
    s.t.exec(QStringLiteral("DELETE FROM U_Member"));
    TfrmModalSelect dlg(s.ctx);
    dlg.setTableName(QStringLiteral("U_Member"));
    dlg.setColumns(QStringLiteral("ID, Name"));
    dlg.show();
    EXPECT_EQ(dlg.model()->rowCount(), 0);
    dlg.actOK->trigger();
    EXPECT_TRUE(dlg.isVisible());
    // An empty list gives the same message as a list with no row chosen.
    EXPECT_EQ(s.msgs.shown, QStringList{QStringLiteral("请选择资料。")});
}

TEST(TfrmModalSelect, FilterQueryNarrowsTheList)
{
    test::MemberStudio s;
    s.t.exec(QStringLiteral("DELETE FROM U_Member"));
    s.addMember(QStringLiteral("王小明"));
    s.addMember(QStringLiteral("赵大海"));
    TfrmModalSelect dlg(s.ctx);
    dlg.setTableName(QStringLiteral("U_Member"));
    dlg.setColumns(QStringLiteral("ID, Name"));
    dlg.show();
    ASSERT_EQ(dlg.model()->rowCount(), 2);
    // "包含" (contains) on the name
    ASSERT_TRUE(dlg.fastQuery()->PresetQuery(QStringLiteral("Name"), 2, QStringLiteral("海")));
    // The preset condition reaches the list through this call; of the two names only 赵大海 contains
    // 海.
    dlg.RunQuery();
    ASSERT_EQ(dlg.model()->rowCount(), 1) << dlg.listStatement().toStdString();
    EXPECT_EQ(dlg.model()->value(0, QStringLiteral("Name")).toString(), QStringLiteral("赵大海"));
}

TEST(TfrmModalSelect, TheSavedLayoutOfTheTablesListOrdersSizesAndHidesColumns)
{
    test::MemberStudio s;
    s.t.exec(QStringLiteral("DELETE FROM U_Member"));
    s.addMember(QStringLiteral("王小明"));
    const QString file = GridLayoutFile::path(s.ctx.userDataDir, s.ctx.personnelId, QStringLiteral("U_Member"));
    // Each entry is a field, its width and whether it is visible. ID is left out on purpose.
    ASSERT_TRUE(GridLayoutFile::write(file, {{QStringLiteral("Mobile"), 80, false}, {QStringLiteral("Name"), 222, true}}));

    TfrmModalSelect dlg(s.ctx);
    dlg.setTableName(QStringLiteral("U_Member"));
    dlg.setColumns(QStringLiteral("ID, Name, Mobile"));
    dlg.show();
    const GridColumns &cols = dlg.model()->columns();
    // ID is missing from the layout but still kept, behind the two columns that the layout names.
    ASSERT_EQ(cols.size(), 3);
    EXPECT_EQ(cols[0].field, QStringLiteral("Mobile"));
    EXPECT_EQ(cols[1].field, QStringLiteral("Name"));
    // Mobile is hidden in the grid only; it stays in the model, so Name is still column 1.
    EXPECT_TRUE(dlg.grid()->isColumnHidden(0));
    EXPECT_EQ(dlg.grid()->columnWidth(1), 222);
    EXPECT_EQ(dlg.value(QStringLiteral("Name")).toString(), QStringLiteral("王小明"));

    // A layout naming columns this caller did not list stays for the list page.
    TfrmModalSelect narrow(s.ctx);
    narrow.setTableName(QStringLiteral("U_Member"));
    narrow.setColumns(QStringLiteral("ID, Name"));
    narrow.show();
    // Mobile is not listed here, so the layout is set aside as a whole. Had only Mobile been
    // skipped, Name would have come first instead of second.
    EXPECT_EQ(narrow.model()->columns()[1].field, QStringLiteral("Name"));
    EXPECT_TRUE(QFile::exists(file));

    // A damaged file is removed.
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("not a layout");
    // Closed before the next dialog opens, so that the damaged text is really on disk.
    f.close();
    TfrmModalSelect again(s.ctx);
    again.setTableName(QStringLiteral("U_Member"));
    again.setColumns(QStringLiteral("ID, Name, Mobile"));
    again.show();
    // Without a usable layout the columns keep the caller's order, with Name second after ID.
    EXPECT_EQ(again.model()->columns()[1].field, QStringLiteral("Name"));
    EXPECT_FALSE(QFile::exists(file));
}
