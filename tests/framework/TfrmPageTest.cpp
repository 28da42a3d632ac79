/*
 * Checks list pages that show the details of the chosen master rows in tabs, using the catalogue's
 * relations and rows inserted by each test. Selecting masters changes the detail condition, which
 * decides what the detail grid loads. That load finishes later, so the tests that insert detail
 * rows wait for the detail model before counting. The cases cover a table with no detail tabs,
 * several selected masters, a focused row without a selection, an empty list, a condition taken
 * from a script, and the values handed to an editor.
 */
#include "FrameworkStudio.h"
#include "foundation/TPageControl.h"
#include "framework/FrameworkContext.h"
#include "framework/GridListModel.h"
#include "framework/PageHost.h"
#include "framework/TframeGrid.h"
#include "framework/TfrmPageGridTab.h"
#include "catalogue/TCatalogue.h"
#include "rights/TRightControl.h"
#include "support/TestDatabase.h"

#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tyke;

namespace {

struct PageFixture : test::FrameworkStudio {
    PageFixture() : FrameworkStudio(true) {}
};

// Replaces the selection instead of adding to it. Only the selected rows change; the current index
// stays where it was, which matters because a page falls back on it when nothing is selected.
void selectRows(TframeGrid *g, const QList<int> &rows)
{
    auto *sel = g->view()->selectionModel();
    sel->clearSelection();
    for (int r : rows)
        sel->select(g->model()->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

} // namespace

TEST(TfrmPageGridTab, WithoutTabRelationsItIsAPlainListPage)
{
    PageFixture f;
    TfrmPageGridTab page(f.ctx, QStringLiteral("U_CashIn"));
    page.resize(800, 600);
    // Child widgets report isVisible as false until their window is shown, so without this call
    // the last check would fail and the three before it would prove nothing.
    page.show();
    EXPECT_FALSE(page.hasDetailTabs());
    EXPECT_FALSE(page.tbDetail->isVisible());
    EXPECT_FALSE(page.detail()->isVisible());
    EXPECT_TRUE(page.master()->isVisible());
}

TEST(TfrmPageGridTab, SelectedMastersShowTheirDetails)
{
    PageFixture f;
    // Masters 1 to 4 get two details each, with IDs of master * 10 + line: master 3 owns 31 and
    // 32.
    for (int v = 1; v <= 4; ++v) {
        f.t.exec(QStringLiteral("INSERT INTO U_Exchange (ID, Name, Closed) VALUES (%1, '兑换%1', 0)").arg(v));
        for (int l = 1; l <= 2; ++l)
            f.t.exec(QStringLiteral("INSERT INTO U_ExchangeD (ID, MasterID, Name) VALUES (%1, %2, '礼品%1')").arg(v * 10 + l).arg(v));
    }
    TfrmPageGridTab page(f.ctx, QStringLiteral("U_Exchange"));
    page.resize(900, 600);
    page.show();
    ASSERT_TRUE(page.hasDetailTabs());
    EXPECT_TRUE(page.tbDetail->isVisible());
    EXPECT_EQ(page.tbDetail->count(), 2);
    // Pending layout events have to run before the tab bar's height means anything.
    QCoreApplication::processEvents();
    EXPECT_GT(page.tbDetail->height(), 10);
    EXPECT_EQ(page.detailKey(), QStringLiteral("U_ExchangeD"));
    page.Refresh(true);
    TframeGrid *m = page.master();
    ASSERT_EQ(m->model()->rowCount(), 4);

    // Three masters with two details each give 6 rows.
    selectRows(m, {0, 1, 2});
    page.detail()->model()->waitUntilComplete();
    EXPECT_EQ(page.detail()->model()->rowCount(), 6);

    // Nothing selected: the focused row's details.
    m->view()->selectionModel()->setCurrentIndex(m->model()->index(3, 0), QItemSelectionModel::NoUpdate);
    // Clearing the selection keeps the current index, so row 3 is still the focused row when the
    // detail is refreshed.
    m->view()->selectionModel()->clearSelection();
    page.refreshDetail(false);
    page.detail()->model()->waitUntilComplete();
    EXPECT_EQ(page.detail()->model()->rowCount(), 2);
    // Row 3 is master 4, whose first detail is 4 * 10 + 1 = 41. On failure the statement and its
    // columns are printed.
    EXPECT_EQ(page.detail()->model()->keyAt(0), 41) << page.detail()->model()->selectStatement().toStdString()
        << "\n" << page.detail()->model()->resultColumns().join(QLatin1Char('|')).toStdString();
}

TEST(TfrmPageGridTab, EmptyMasterListShowsNoDetails)
{
    PageFixture f;
    TfrmPageGridTab page(f.ctx, QStringLiteral("U_Exchange"));
    page.Refresh(true);
    // With no master to refer to, the condition is one that no row can meet, so the detail grid
    // stays empty instead of listing every detail.
    EXPECT_EQ(page.detailCondition(), QStringLiteral(" AND (1 = 0) "));
    EXPECT_EQ(page.detail()->model()->rowCount(), 0);
}

TEST(TfrmPageGridTab, FromScriptGetsTheIdTest)
{
    PageFixture f;
    for (int id : {7, 9})
        f.t.exec(QStringLiteral("INSERT INTO U_Member (ID, Name, Closed) VALUES (%1, '会员%1', 0)").arg(id));
    f.t.exec(QStringLiteral("INSERT INTO U_Point (ID, MemberID, Name) VALUES (1, 7, 'a')"));
    f.t.exec(QStringLiteral("INSERT INTO U_Point (ID, MemberID, Name) VALUES (2, 9, 'b')"));
    TfrmPageGridTab page(f.ctx, QStringLiteral("U_Member"));
    page.Refresh(true);
    // The points tab takes its whole condition from the catalogue's script.
    const int tab = [&] {
        // The tab is found by its caption, not by a fixed position; -1 means it is absent and ends
        // the test at the assertion below.
        for (int i = 0; i < page.tbDetail->count(); ++i)
            if (page.tbDetail->tabText(i) == QStringLiteral("积分记录"))
                return i;
        return -1;
    }();
    ASSERT_GE(tab, 0);
    page.tbDetail->setCurrentIndex(tab);
    selectRows(page.master(), {0});
    // One selected master gives an equality, two give an IN list with both IDs.
    EXPECT_EQ(page.detailCondition(), QStringLiteral(" AND (MemberID = 7) "));
    selectRows(page.master(), {0, 1});
    EXPECT_EQ(page.detailCondition(), QStringLiteral(" AND (MemberID IN (7,9)) "));
    page.detail()->model()->waitUntilComplete();
    // Each of the two members owns one point row, so the IN list finds both.
    EXPECT_EQ(page.detail()->model()->rowCount(), 2);
}

TEST(TfrmPageGrid, EditorContextForANewMasterHasNoMasterRow)
{
    PageFixture f;
    f.t.exec(QStringLiteral("INSERT INTO U_Member (ID, Name, Closed) VALUES (5, '张三', 0)"));
    TfrmPageGrid page(f.ctx, QStringLiteral("U_Member"));
    page.Refresh(true);
    page.master()->view()->setCurrentIndex(page.master()->model()->index(0, 0));
    // The same row is focused in both calls. With 4 the last two entries are that row's ID and
    // name; with 1 they are "0" and an empty text, so a new master does not inherit them.
    EXPECT_EQ(page.editorContext(page.master(), 4),
              (QStringList{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("5"), QStringLiteral("张三")}));
    EXPECT_EQ(page.editorContext(page.master(), 1),
              (QStringList{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), QString()}));
}
