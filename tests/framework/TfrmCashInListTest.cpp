/*
 * Opens two list pages with the clock fixed at 14 December 2026, 10:00, and checks that each
 * starts with today's rows only. A page starts its read as it is constructed, so the tests insert
 * their rows first and wait for the model before counting. The cash-in page then drops its date
 * filter through the quick query, and the exchange page is followed down to its detail lines.
 */
#include "FrameworkStudio.h"
#include "foundation/TPageControl.h"
#include "framework/FrameworkContext.h"
#include "framework/GridListModel.h"
#include "framework/PageHost.h"
#include "framework/TframeFastQuery.h"
#include "framework/TframeGrid.h"
#include "framework/TfrmCashInList.h"
#include "framework/TfrmExchangeList.h"
#include "catalogue/TCatalogue.h"
#include "rights/TRightControl.h"
#include "support/TestDatabase.h"

#include <QAction>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tyke;

namespace {

// The pages take today from this clock, so the dates written into the rows below must match it.
struct ListFixture : test::FrameworkStudio {
    ListFixture() : FrameworkStudio(true) { t.conn().clock().setFixed(QDateTime(QDate(2026, 12, 14), QTime(10, 0))); }
};

} // namespace

TEST(TfrmCashInList, OpensOnTodayAndClearingListsAll)
{
    ListFixture f;
    f.t.exec(QStringLiteral("INSERT INTO U_CashIn (ID, Name, CashInDate, StandardMoney) VALUES (1, '今天', #2026-12-14 09:00:00#, 100)"));
    f.t.exec(QStringLiteral("INSERT INTO U_CashIn (ID, Name, CashInDate, StandardMoney) VALUES (2, '昨天', #2026-12-13 09:00:00#, 50)"));
    TfrmCashInList page(f.ctx);
    page.master()->model()->waitUntilComplete();
    // Only the row of the 14th may be there; the one of the 13th is a day too old. A failure
    // prints the statement and the last error, since a failed read also shows up as a wrong count.
    ASSERT_EQ(page.master()->model()->rowCount(), 1) << page.master()->model()->selectStatement().toStdString()
                                                     << page.master()->model()->lastError().toStdString();
    EXPECT_EQ(page.master()->model()->keyAt(0), 1);
    // Its editor is not there yet: nothing to add or change from here.
    EXPECT_FALSE(page.actNewMaster->isEnabled());
    EXPECT_FALSE(page.actEditMaster->isEnabled());

    // Clearing starts another read, so it needs its own wait. With the date condition gone both
    // rows are listed.
    page.fastQuery->actClear->trigger();
    page.master()->model()->waitUntilComplete();
    EXPECT_EQ(page.master()->model()->rowCount(), 2);
}

TEST(TfrmExchangeList, OpensOnTodayWithItsLines)
{
    ListFixture f;
    f.t.exec(QStringLiteral("INSERT INTO U_Exchange (ID, Name, CreateDate) VALUES (1, '今天', #2026-12-14 09:00:00#)"));
    f.t.exec(QStringLiteral("INSERT INTO U_Exchange (ID, Name, CreateDate) VALUES (2, '上周', #2026-12-07 09:00:00#)"));
    // MasterID 1 ties this line to today's exchange, the only master row the page lists.
    f.t.exec(QStringLiteral("INSERT INTO U_ExchangeD (ID, MasterID, Name) VALUES (11, 1, '玩偶')"));
    TfrmExchangeList page(f.ctx);
    page.master()->model()->waitUntilComplete();
    ASSERT_EQ(page.master()->model()->rowCount(), 1) << page.master()->model()->lastError().toStdString();
    EXPECT_TRUE(page.hasDetailTabs());
    // The detail list has a model of its own and is waited for separately, after the master has
    // its row.
    page.detail()->model()->waitUntilComplete();
    EXPECT_EQ(page.detail()->model()->rowCount(), 1);
}
