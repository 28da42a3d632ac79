// The product picker: the caller's condition (no packages, not the product itself),
// a type with its sub-types, and the look-up box for codes, bar codes and names.
#include "framework/GridListModel.h"
#include "orders/ProductTypeTree.h"
#include "orders/TfrmProductTypePopup.h"
#include "orders/TfrmSelectProduct.h"

#include "ProductStudio.h"
#include "resources/StartingContent.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>

using namespace tyke;
using namespace tyke::test;

namespace {
// Runs the product picker on a small stock: four single products and two packages, spread over a
// branch of three types and a type of its own. The condition set by the caller, the chosen type
// and the look-up text all narrow one list, and the tests read it back through the dialog's model.
// A condition is set before the query it should apply to. The last test leaves this fixture and
// works on a database file with 600 products, where the rows are read on another thread.
struct Picker : ::testing::Test {
    ProductStudio s;
    void SetUp() override
    {
        s.addProductType(3, QStringLiteral("相册"), 0);
        s.addProductType(17, QStringLiteral("水晶相册"), 3);
        s.addProductType(25, QStringLiteral("大号"), 17);
        s.addProductType(5, QStringLiteral("冲印"), 0);
        // The extra values go into the SQL as they stand, so each text carries its own quotes.
        s.addProduct(1, QStringLiteral("皮质相册"), 3, QStringLiteral("Code, BarCode, PYCode"), QStringLiteral("'PZ01', '690001', 'PZXC'"));
        s.addProduct(2, QStringLiteral("水晶相册10寸"), 17, QStringLiteral("Code, PYCode"), QStringLiteral("'SJ10', 'SJXC10'"));
        s.addProduct(3, QStringLiteral("水晶相册16寸"), 25, QStringLiteral("Code, PYCode"), QStringLiteral("'SJ16', 'SJXC16'"));
        s.addProduct(4, QStringLiteral("放大照片"), 5, QStringLiteral("Code"), QStringLiteral("'FD01'"));
        s.addProduct(10, QStringLiteral("百天套系"), 3, QStringLiteral("Code"), QStringLiteral("'TX01'"));
        s.addProduct(11, QStringLiteral("周岁套系"), 3, QStringLiteral("Code"), QStringLiteral("'TX02'"));
        // addProduct() writes Package as 0 itself, so the two packages are marked afterwards;
        // naming the column again among the extra ones would list it twice.
        s.t.exec(QStringLiteral("UPDATE U_Product SET Package = -1 WHERE ID IN (10, 11)"));
    }
    // Waits for the model to finish reading before it collects the keys, as a list still being
    // filled would come out short.
    static QList<qint64> listed(TfrmSelectProduct &dlg)
    {
        GridListModel *m = dlg.model();
        m->waitUntilComplete();
        QList<qint64> ids;
        for (int r = 0; r < m->rowCount(); ++r)
            ids << m->keyAt(r);
        return ids;
    }
};
} // namespace

TEST_F(Picker, APackagesLinesOfferNeitherPackagesNorThePackageItself)
{
    TfrmSelectProduct dlg(s.ctx);
    // As the product editor asks for the lines of package 10.
    dlg.setExtraCondition(QStringLiteral(" AND Package = 0 AND ID <> 10"));
    dlg.RunQuery();
    // Package = 0 alone already drops both 10 and 11.
    EXPECT_EQ(listed(dlg), (QList<qint64>{1, 2, 3, 4}));
    // A product's own editor leaves it out even when it is no package.
    dlg.setExtraCondition(QStringLiteral(" AND Package = 0 AND ID <> 2"));
    // Product 2 is no package, so here only the ID part of the condition can drop it.
    dlg.RunQuery();
    EXPECT_EQ(listed(dlg), (QList<qint64>{1, 3, 4}));
}

TEST_F(Picker, AChosenTypeListsItsProductsAndThoseOfItsSubTypes)
{
    TfrmSelectProduct dlg(s.ctx);
    dlg.setExtraCondition(QStringLiteral(" AND Package = 0"));
    dlg.setTypeId(17, QStringLiteral("水晶相册"));
    // No RunQuery() is called: setting the type reads the list again by itself. Product 1 belongs
    // to type 3, above the chosen one, and is left out.
    EXPECT_EQ(listed(dlg), (QList<qint64>{2, 3}));
    EXPECT_EQ(dlg.btnType->text(), QStringLiteral("水晶相册"));
    // Through the pop-up: "<全部>" comes first and lists everything again.
    dlg.typePopupRun = [](TfrmProductTypePopup &popup) {
        EXPECT_EQ(popup.tree()->topLevelItem(0)->text(0), QStringLiteral("<全部>"));
        popup.tree()->setCurrentItem(popup.tree()->topLevelItem(0));
        return true;
    };
    // The function set above runs in place of the modal pop-up, which would wait for a person. It
    // picks a node and returns true for a confirmed choice, so the result is there when click()
    // returns.
    dlg.btnType->click();
    EXPECT_EQ(dlg.typeId(), 0);
    EXPECT_EQ(listed(dlg), (QList<qint64>{1, 2, 3, 4}));
    dlg.typePopupRun = [](TfrmProductTypePopup &popup) {
        popup.tree()->setCurrentItem(popup.types()->findLoaded(3));
        return true;
    };
    dlg.btnType->click();
    // Packages 10 and 11 are of type 3 as well, but the caller's condition still holds after the
    // type has changed.
    EXPECT_EQ(listed(dlg), (QList<qint64>{1, 2, 3}));
}

TEST_F(Picker, ACodeOrBarCodeTakesItsProductAtOnceAndPartOfANameLists)
{
    {
        TfrmSelectProduct dlg(s.ctx);
        dlg.setExtraCondition(QStringLiteral(" AND Package = 0"));
        // lookUp() returns the number of products found, not an ID. Both are 1 here; the next case
        // tells them apart, with one product found and 3 as its ID.
        EXPECT_EQ(dlg.lookUp(QStringLiteral("690001")), 1);
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(dlg.selectedId(), 1);
    }
    {
        TfrmSelectProduct dlg(s.ctx);
        dlg.setExtraCondition(QStringLiteral(" AND Package = 0"));
        // The blanks are trimmed and case does not matter, so " sj16 " finds the code SJ16.
        EXPECT_EQ(dlg.lookUp(QStringLiteral(" sj16 ")), 1);
        EXPECT_EQ(dlg.selectedId(), 3);
    }
    {
        // Nothing exact: names and initials containing the text; nothing is taken yet.
        TfrmSelectProduct dlg(s.ctx);
        dlg.setExtraCondition(QStringLiteral(" AND Package = 0"));
        EXPECT_EQ(dlg.lookUp(QStringLiteral("水晶")), 2);
        EXPECT_NE(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(listed(dlg), (QList<qint64>{2, 3}));
        // This text is in no name or code. It matches the PYCode values SJXC10 and SJXC16.
        EXPECT_EQ(dlg.lookUp(QStringLiteral("sjxc")), 2);
        // A package's code finds nothing here: the caller's condition still holds.
        EXPECT_EQ(dlg.lookUp(QStringLiteral("TX01")), 0);
        // Clearing the box lists every product again.
        dlg.edtLookup->setText(QStringLiteral("x"));
        // The box needs some text first, because a QLineEdit that is already empty sends no change
        // signal when cleared.
        dlg.edtLookup->clear();
        EXPECT_EQ(listed(dlg), (QList<qint64>{1, 2, 3, 4}));
    }
}

TEST(PickerOnAFile, ReadsBehindTheFirstScreenOffTheWindowsThreadAndStillFinds)
{
    // Declared first and so destroyed last: the folder is removed only after the dialog and the
    // database that use the file are gone.
    QTemporaryDir dir;
    QString error;
    auto conn = Connection::open(dir.filePath(QStringLiteral("studio.mdb")), mainDatabaseDefinition(), nullptr, &error);
    ASSERT_TRUE(conn) << error.toStdString();
    Database db(std::move(conn), QStringLiteral("Tykeshot"));
    QStringList batch;
    // Each %1 in the statement takes the same number, so product 457 has the code C457, the bar
    // code B457 and a name ending in 457.
    for (int i = 1; i <= 600; ++i)
        batch << QStringLiteral("INSERT INTO U_Product (ID, Closed, Package, Code, BarCode, Name) VALUES (%1, 0, 0, 'C%1', 'B%1', '商品%1')")
                     .arg(i);
    // All 600 inserts go through one call, separated by GO.
    ASSERT_TRUE(db.ExecuteSql(batch.join(QStringLiteral(" GO "))));
    Messages msgs;
    TCatalogue catalogue(db);
    ASSERT_TRUE(catalogue.LoadTableCatalogue());
    ASSERT_TRUE(catalogue.LoadFieldCatalogue());
    FrameworkContext ctx;
    // The context only points to the database and the catalogue, so both are declared before the
    // dialog and outlive it.
    ctx.db = &db;
    ctx.catalogue = &catalogue;
    TfrmSelectProduct dlg(ctx);
    // Checked first, since the rest would also pass with a model that reads on the window's own
    // thread.
    ASSERT_TRUE(dlg.model()->readsOffThread());
    dlg.RunQuery();
    dlg.model()->waitUntilComplete();
    EXPECT_EQ(dlg.model()->rowCount(), 600);
    // Row 457 lies far behind the first screen, and the bar code must still find exactly that one
    // product.
    EXPECT_EQ(dlg.lookUp(QStringLiteral("B457")), 1);
    EXPECT_EQ(dlg.value(QStringLiteral("Name")).toString(), QStringLiteral("商品457"));
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.all().toStdString();
}
