/*
 * Drives a whole TframeGrid over two vouchers and their lines to check that its key decides
 * between a plain list and a tree. A key of the form master.detail makes the grid nested, and the
 * tree then works on the grid's own list model. Details are read as rows are expanded, and
 * selection and focus in the tree come out as master keys of the grid. Refreshing discards the
 * details read so far.
 */
#include "FrameworkStudio.h"
#include "engine/Database.h"
#include "foundation/TOptionStore.h"
#include "foundation/TPageControl.h"
#include "framework/FrameworkContext.h"
#include "framework/GridListModel.h"
#include "framework/GridNestedModel.h"
#include "framework/PageHost.h"
#include "framework/TframeGrid.h"
#include "catalogue/TCatalogue.h"
#include "support/TestDatabase.h"

#include <QItemSelectionModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace tyke;

namespace {

struct NestedGridFixture : test::FrameworkStudio {
    NestedGridFixture()
    {
        ctx.personnelId = 3;
        for (int id : {7, 9})
            t.exec(QStringLiteral("INSERT INTO U_Exchange (ID, Code, Name) VALUES (%1, 'E%1', '会员%1')").arg(id));
        t.exec(QStringLiteral("INSERT INTO U_ExchangeD (ID, MasterID, Name, Number) VALUES (101, 7, '礼品101', 1)"));
        t.exec(QStringLiteral("INSERT INTO U_ExchangeD (ID, MasterID, Name, Number) VALUES (102, 9, '礼品102', 2)"));
        t.exec(QStringLiteral("INSERT INTO U_ExchangeD (ID, MasterID, Name, Number) VALUES (103, 7, '礼品103', 3)"));
    }
};

} // namespace

TEST(GridNestedView, AKeyWithADetailTableNestsItsRows)
{
    NestedGridFixture f;
    TframeGrid plain(f.ctx);
    plain.setKey(QStringLiteral("U_Exchange"));
    plain.Refresh(true);
    EXPECT_FALSE(plain.isNested());

    TframeGrid g(f.ctx);
    g.setKey(QStringLiteral("U_Exchange.U_ExchangeD"));
    g.Refresh(true);
    g.resize(900, 500);
    g.show();
    ASSERT_TRUE(g.isNested());
    ASSERT_TRUE(g.nestedView()->isVisible());
    g.model()->waitUntilComplete();
    QTreeView *tree = g.nestedView();
    GridNestedModel *m = g.nestedModel();
    ASSERT_EQ(m->rowCount(), 2);
    // The tree must have its rows laid out before expand(), or the expansion would only be noted
    // and the details not yet read when they are checked.
    tree->doItemsLayout();

    const int row7 = g.model()->rowOfKey(7);
    const int row9 = g.model()->rowOfKey(9);
    EXPECT_FALSE(m->isDetailLoaded(row7));
    EXPECT_FALSE(m->isDetailLoaded(row9));
    tree->expand(m->masterIndex(row7));
    ASSERT_TRUE(m->isDetailLoaded(row7));
    // Only the expanded voucher was read, and it shows exactly its own lines.
    EXPECT_FALSE(m->isDetailLoaded(row9));
    EXPECT_EQ(m->detailCount(row7), 2);
    EXPECT_EQ(m->detailValue(row7, 0, QStringLiteral("ID")).toLongLong(), 101);
    EXPECT_EQ(m->detailValue(row7, 1, QStringLiteral("ID")).toLongLong(), 103);
    const GridColumns &cols = m->detailColumns(row7);
    ASSERT_FALSE(cols.isEmpty());
    // Detail captions come from the catalogue.
    for (const GridColumn &c : cols)
        if (c.field == QLatin1String("Name")) {
            EXPECT_EQ(c.caption, f.catalogue.FieldDisplayName(QStringLiteral("U_ExchangeD"), QStringLiteral("Name")));
        }

    // Choosing master rows in the tree is choosing them in the list.
    tree->selectionModel()->select(m->masterIndex(row9), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // NoUpdate moves the current row without touching the selection. The two are set apart because
    // selectedKeys() follows the selection and focusedKey() the current row.
    tree->selectionModel()->setCurrentIndex(m->masterIndex(row9), QItemSelectionModel::NoUpdate);
    EXPECT_EQ(g.selectedKeys(), QList<qint64>{9});
    EXPECT_EQ(g.focusedKey(), 9);
    EXPECT_TRUE(g.actDel->isEnabled());
    // A detail line focuses its master.
    tree->selectionModel()->setCurrentIndex(m->index(1, 0, m->masterIndex(row7)), QItemSelectionModel::NoUpdate);
    // Row 1 below the master is its first detail line, as row 0 holds the captions. The key
    // returned is that of voucher 7, not 101, so code working on the focused row gets a master in
    // both cases.
    EXPECT_EQ(g.focusedKey(), 7);

    // A reload reads the details again on the next expansion.
    g.Refresh(false);
    g.model()->waitUntilComplete();
    // The row is looked up again because row numbers belong to one read of the list.
    EXPECT_FALSE(m->isDetailLoaded(g.model()->rowOfKey(7)));
}
