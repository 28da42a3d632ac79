/*
 * Checks a tree model that hangs the detail rows of a voucher under its row in a GridListModel.
 * The fixture loads the masters first and then names the two tables; details are read when a
 * master is expanded, or when fetchMore() is called for it. Under a master, row 0 is a caption
 * line and the detail rows start at row 1. In memory the details are there when the call returns,
 * while on a file they stay pending until the list's reader delivers them. A reload of the masters
 * drops both loaded and pending details.
 */
#include "engine/Database.h"
#include "framework/GridListModel.h"
#include "framework/GridNestedModel.h"
#include "framework/GridStatements.h"
#include "support/TestDatabase.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace tyke;

namespace {

// The order of the members matters: the list and the nested model use the connection of t, and the
// nested model refers to the list. They are built in this order and destroyed in reverse, so
// nothing outlives what it uses.
struct NestedFixture {
    test::TestDatabase t;
    GridListModel master{t.db().connection()};
    GridNestedModel nested{master, t.db().connection()};

    // A file makes the list read on its worker thread; no name: in memory.
    explicit NestedFixture(const QString &file = QString()) : t(file)
    {
        // Vouchers 7, 9 and 11: two lines, one line, none.
        for (int id : {7, 9, 11})
            t.exec(QStringLiteral("INSERT INTO U_Exchange (ID, Code, Name) VALUES (%1, 'E%1', '会员%1')").arg(id));
        // The line of voucher 9 sits between the two of voucher 7, so a read that took
        // neighbouring IDs instead of matching MasterID would give wrong rows. The first arg()
        // below fills %1 in both places, the second fills %2.
        const QList<std::pair<int, int>> lines{{101, 7}, {102, 9}, {103, 7}};
        for (const auto &[id, masterId] : lines)
            t.exec(QStringLiteral("INSERT INTO U_ExchangeD (ID, MasterID, Name, Number) VALUES (%1, %2, '礼品%1', 1)")
                       .arg(id)
                       .arg(masterId));
        master.setQuery(GridStatements::masterQuery(QStringLiteral("U_Exchange"), QString(), QString(),
                                                    [](const QString &, const QString &f) { return f; }));
        master.reload();
        // The masters must be complete before a test asks for a row by key, and on a file reload()
        // returns before they are.
        master.waitUntilComplete();
        EXPECT_TRUE(master.lastError().isEmpty()) << master.lastError().toStdString();
        nested.setTables(QStringLiteral("U_Exchange"), QStringLiteral("U_ExchangeD"));
    }
    // Tests look rows up by voucher ID, so they do not depend on the order in which the masters
    // are listed.
    int rowOf(qint64 id) { return master.rowOfKey(id); }
    QList<qint64> detailIds(int masterRow)
    {
        QList<qint64> ids;
        for (int r = 0; r < nested.detailCount(masterRow); ++r)
            ids << nested.detailValue(masterRow, r, QStringLiteral("ID")).toLongLong();
        return ids;
    }
};

} // namespace

TEST(GridNestedModel, ExpandingAMasterShowsExactlyItsDetailRows)
{
    NestedFixture f;
    QTreeView view;
    view.setModel(&f.nested);
    view.resize(800, 400);
    view.show();
    // Lays the items out now, because with a layout still pending the view would only note an
    // expansion and fetch the rows later, and the checks right after expand() would fail.
    view.doItemsLayout();
    ASSERT_EQ(f.nested.rowCount(), 3);
    // Nothing is read before a row is expanded.
    for (int r = 0; r < 3; ++r) {
        EXPECT_FALSE(f.nested.isDetailLoaded(r));
        // A master claims children before anything is known about them, voucher 11 included, since
        // otherwise the view would offer no way to expand it. The row count stays 0 until the
        // details are read.
        EXPECT_TRUE(f.nested.hasChildren(f.nested.masterIndex(r)));
        EXPECT_EQ(f.nested.rowCount(f.nested.masterIndex(r)), 0);
    }

    struct Case {
        qint64 master;
        QList<qint64> details;
    };
    // The three sizes give 1 + 2 = 3, 1 + 1 = 2 and, through the "none" line, again 2 rows below
    // the master. Row 1 therefore exists in each case and can be used for the parent check.
    const Case cases[] = {{7, {101, 103}}, {9, {102}}, {11, {}}};
    for (const Case &c : cases) {
        const int row = f.rowOf(c.master);
        ASSERT_GE(row, 0);
        view.expand(f.nested.masterIndex(row));
        ASSERT_TRUE(f.nested.isDetailLoaded(row)) << c.master;
        EXPECT_EQ(f.detailIds(row), c.details) << c.master;
        const QModelIndex parent = f.nested.masterIndex(row);
        // A caption line, then one line per detail row (or a single "none" line).
        EXPECT_EQ(f.nested.rowCount(parent), 1 + std::max<int>(1, int(c.details.size()))) << c.master;
        EXPECT_EQ(f.nested.parent(f.nested.index(1, 0, parent)), parent);
    }
    EXPECT_TRUE(f.nested.lastError().isEmpty()) << f.nested.lastError().toStdString();

    // Detail lines show the line's values in the columns, captions on the first line.
    const int row7 = f.rowOf(7);
    const QModelIndex p7 = f.nested.masterIndex(row7);
    const GridColumns &cols = f.nested.detailColumns(row7);
    // With no shown columns set, detail column i stands in column i of the tree, so the position
    // found here is also the model column to ask. It must lie below columnCount(), which the
    // second assertion checks.
    int nameCol = -1;
    for (int i = 0; i < cols.size(); ++i)
        if (cols[i].field == QLatin1String("Name"))
            nameCol = i;
    ASSERT_GE(nameCol, 0);
    ASSERT_LT(nameCol, f.nested.columnCount());
    EXPECT_EQ(f.nested.data(f.nested.index(0, nameCol, p7)).toString(), QStringLiteral("Name"));
    EXPECT_EQ(f.nested.data(f.nested.index(1, nameCol, p7)).toString(), QStringLiteral("礼品101"));
    EXPECT_EQ(f.nested.data(f.nested.index(2, nameCol, p7)).toString(), QStringLiteral("礼品103"));
    // Master rows read through to the list model.
    EXPECT_EQ(f.nested.data(p7.siblingAtColumn(f.master.resultColumnIndex(QStringLiteral("Code")))).toString(),
              QStringLiteral("E7"));
}

TEST(GridNestedModel, ReloadingTheMastersForgetsReadDetails)
{
    NestedFixture f;
    QTreeView view;
    view.setModel(&f.nested);
    view.resize(800, 400);
    view.show();
    view.doItemsLayout();
    const int row = f.rowOf(9);
    view.expand(f.nested.masterIndex(row));
    ASSERT_EQ(f.detailIds(row), QList<qint64>{102});
    // A new line arrives and the list is reloaded: the next expansion reads it.
    f.t.exec(QStringLiteral("INSERT INTO U_ExchangeD (ID, MasterID, Name) VALUES (104, 9, '礼品104')"));
    f.master.reload();
    f.master.waitUntilComplete();
    ASSERT_TRUE(f.master.lastError().isEmpty());
    // The reload replaced the rows in the view, so it has to lay them out again before the next
    // expand() can fetch at once.
    view.doItemsLayout();
    EXPECT_FALSE(f.nested.isDetailLoaded(row));
    view.expand(f.nested.masterIndex(f.rowOf(9)));
    EXPECT_EQ(f.detailIds(f.rowOf(9)), (QList<qint64>{102, 104}));
}

TEST(GridNestedModel, DetailColumnsFillOnlyTheShownMasterColumns)
{
    NestedFixture f;
    // The callback ignores the field names it is given and returns two fixed columns, so the
    // result does not depend on what the detail table holds.
    f.nested.setDetailColumns([](const QStringList &) {
        GridColumns cols(2);
        cols[0].field = QStringLiteral("Name");
        cols[0].caption = QStringLiteral("礼品");
        cols[1].field = QStringLiteral("Number");
        cols[1].caption = QStringLiteral("数量");
        return cols;
    });
    // Detail columns are dealt out over the shown columns in order: Name goes to 3 and Number to
    // 5. Columns 0 and 4 are not shown and stay empty on a detail line.
    f.nested.setShownColumns({3, 5});
    const int row = f.rowOf(7);
    // Without a view, fetchMore() stands in for the expansion. In memory the lines are read before
    // it returns.
    f.nested.fetchMore(f.nested.masterIndex(row));
    const QModelIndex p = f.nested.masterIndex(row);
    EXPECT_EQ(f.nested.data(f.nested.index(0, 3, p)).toString(), QStringLiteral("礼品"));
    EXPECT_EQ(f.nested.data(f.nested.index(0, 5, p)).toString(), QStringLiteral("数量"));
    EXPECT_EQ(f.nested.data(f.nested.index(1, 3, p)).toString(), QStringLiteral("礼品101"));
    EXPECT_FALSE(f.nested.data(f.nested.index(1, 0, p)).isValid());
    EXPECT_FALSE(f.nested.data(f.nested.index(1, 4, p)).isValid());
}

TEST(GridNestedModel, OnAFileTheLinesArriveFromTheReaderAndAReloadDropsThoseStillComing)
{
    QTemporaryDir dir;
    NestedFixture f(dir.filePath(QStringLiteral("studio.db")));
    ASSERT_TRUE(f.master.readsOffThread());
    const int row = f.rowOf(7);
    const QModelIndex master = f.nested.masterIndex(row);
    f.nested.fetchMore(master);
    // Asked for, not read here: the window goes on while the reader works.
    EXPECT_FALSE(f.nested.isDetailLoaded(row));
    EXPECT_TRUE(f.nested.isDetailPending(row));
    // While a request is out the row offers nothing more to fetch, which keeps a view from asking
    // for the same lines twice.
    EXPECT_FALSE(f.nested.canFetchMore(master));
    // The wait also hands the lines over: they are in the model right after it, with no turn of
    // the event loop between.
    ASSERT_TRUE(f.master.reader().wait(10000));
    ASSERT_TRUE(f.nested.isDetailLoaded(row));
    EXPECT_EQ(f.detailIds(row), (QList<qint64>{101, 103}));
    EXPECT_EQ(f.nested.rowCount(master), 3);

    // The list reloads before the lines of 9 arrive: they land nowhere, and 9 can be expanded again.
    const int row9 = f.rowOf(9);
    f.nested.fetchMore(f.nested.masterIndex(row9));
    ASSERT_TRUE(f.nested.isDetailPending(row9));
    f.master.reload();
    f.master.waitUntilComplete();
    // Gives a late delivery the chance to arrive, so the checks below would notice lines that
    // landed after the reload.
    QCoreApplication::processEvents();
    const int again = f.rowOf(9);
    EXPECT_FALSE(f.nested.isDetailPending(again));
    EXPECT_FALSE(f.nested.isDetailLoaded(again));
    // The lines of voucher 7 had already been loaded; they are forgotten along with the request
    // that was still out.
    EXPECT_FALSE(f.nested.isDetailLoaded(row));
    EXPECT_TRUE(f.nested.canFetchMore(f.nested.masterIndex(again)));
    f.nested.fetchMore(f.nested.masterIndex(again));
    ASSERT_TRUE(f.master.reader().wait(10000));
    EXPECT_EQ(f.detailIds(again), QList<qint64>{102});
}
