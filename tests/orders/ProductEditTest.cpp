// The product editor as the desk uses it: a print priced from its size, a package
// summed from its lines, stock and points, and saves that are all or nothing.
#include "framework/CollapsibleGroup.h"
#include "framework/GridListModel.h"
#include "orders/PackageLineGrid.h"
#include "orders/TfrmProductEdit.h"
#include "orders/TfrmSelectProduct.h"

#include "ProductStudio.h"

#include <QAction>
#include <QCheckBox>
#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableView>
#include <sqlite3.h>

using namespace tyke;
using namespace tyke::test;

namespace {
// Filler for the leading entries of the parameter list given to open().
const QString kZero = QStringLiteral("0");

// Products 10 and 11 are ordinary ones that can become package lines; 20 is a package without
// lines, priced 0 and with two shoots. The tests drive the real editor and then check the database
// through product() and lineCount(), so an expectation does not rest on what the form merely
// displays.
struct ProductEdit : ::testing::Test {
    ProductStudio s;
    void SetUp() override
    {
        s.addProductType(3, QStringLiteral("相册"), 0);
        s.addProductType(4, QStringLiteral("套系"), 0);
        s.addProduct(10, QStringLiteral("水晶相册"), 3, QStringLiteral("Code, Spec, Unit, Price, InPrice"),
                     QStringLiteral("'XC01', '10寸', '本', 100, 40"));
        s.addProduct(11, QStringLiteral("实木摆台"), 3, QStringLiteral("Code, Spec, Unit, Price, InPrice"),
                     QStringLiteral("'BT01', '7寸', '个', 50, 20"));
        s.addProduct(20, QStringLiteral("百天套系"), 4, QStringLiteral("Code, Price, InPrice, Growing"),
                     QStringLiteral("'TX01', 0, 0, 2"));
        s.t.exec(QStringLiteral("UPDATE U_Product SET Package = -1 WHERE ID = 20"));
    }
    // Reads one column straight from the stored row. The column name goes into the SQL as it
    // stands.
    QVariant product(qint64 id, const char *column)
    {
        return s.t.scalar(QStringLiteral("SELECT %1 FROM U_Product WHERE ID = %2").arg(QLatin1String(column)).arg(id));
    }
    // Counts closed lines as well as open ones, so 0 means that no row at all is left for the
    // package.
    int lineCount(qint64 id)
    {
        return s.t.scalar(QStringLiteral("SELECT COUNT(*) FROM U_ProductD WHERE MasterID = %1").arg(id)).toInt();
    }
    // Picks product id in the picker; remembers what the picker offered.
    std::function<bool(TfrmSelectProduct &)> choose(qint64 id, QList<qint64> *offered = nullptr)
    {
        // The returned function runs later, when the editor opens its picker. It copies id but
        // keeps only the address of offered, so that list must still exist then.
        return [id, offered](TfrmSelectProduct &dlg) {
            dlg.RunQuery();
            GridListModel *m = dlg.model();
            // Rows are loaded in the background; without this wait the loop could miss the
            // product.
            m->waitUntilComplete();
            int row = -1;
            // Goes on after a match, so that offered receives the whole list and not just the rows
            // up to the chosen one.
            for (int r = 0; r < m->rowCount(); ++r) {
                if (offered)
                    *offered << m->keyAt(r);
                if (m->keyAt(r) == id)
                    row = r;
            }
            // Product not offered: ends like a cancelled picker, and the editor gets no line.
            if (row < 0)
                return false;
            dlg.grid()->selectRow(row);
            return true;
        };
    }
    // setText alone does not emit editingFinished, so the signal is sent by hand to make the
    // editor react as it does when a user leaves the field.
    static void type(QLineEdit *e, const QString &text)
    {
        e->setText(text);
        emit e->editingFinished();
    }
};
} // namespace

TEST_F(ProductEdit, APrintIsPricedFromItsSizeAndCostFactors)
{
    TfrmProductEdit ed(s.ctx);
    // The fifth entry presets the type's ID and the sixth its name: the name shows up in edtType
    // at once, and the ID 3 is found in the saved row.
    ASSERT_TRUE(ed.open(EditMode::Add, 0, {kZero, kZero, kZero, QString(), QStringLiteral("3"), QStringLiteral("相册")}));
    EXPECT_EQ(ed.edtType->text(), QStringLiteral("相册"));
    EXPECT_TRUE(ed.chkStocks->isChecked());
    EXPECT_TRUE(ed.chkCanAgio->isChecked());
    EXPECT_FALSE(ed.chkExchange->isChecked());
    EXPECT_FALSE(ed.chkPackage->isChecked());
    ed.edtName->setText(QStringLiteral("放大照片"));
    ed.edtSpec->setCurrentText(QStringLiteral("10*12"));
    type(ed.edtPages, QStringLiteral("20"));
    type(ed.edtPublished, QStringLiteral("50"));
    type(ed.edtProduction, QStringLiteral("30"));
    type(ed.edtDesign, QStringLiteral("2"));
    // The figure agrees with a size in inches: 10 × 12 is 774.192 cm², or 0.0774192 m²; times 50
    // and 20 pages that makes 77.4192. Adding 30 and 2 × 20 for the design gives 147.4192.
    EXPECT_EQ(ed.edtInPrice->text(), QStringLiteral("147.4192"));
    // A spec without "*" leaves the purchase price as it is; blanks after the size do not matter.
    ed.edtSpec->setCurrentText(QStringLiteral("大号"));
    ed.ComputePrintInPrice();
    EXPECT_EQ(ed.edtInPrice->text(), QStringLiteral("147.4192"));
    ed.edtSpec->setCurrentText(QStringLiteral("8*10  "));
    ed.ComputePrintInPrice();
    // Same factors with a smaller sheet: 8 × 10 inches are 0.0516128 m², times 50 × 20 is 51.6128,
    // plus 70 gives 121.6128.
    EXPECT_EQ(ed.edtInPrice->text(), QStringLiteral("121.6128"));
    // Back to the first size, so that the saved price is checked against 147.4192.
    ed.edtSpec->setCurrentText(QStringLiteral("10*12"));
    ed.ComputePrintInPrice();
    ed.actOK->trigger();
    ASSERT_TRUE(ed.saved()) << s.msgs.all().toStdString();
    const qint64 id = ed.recordId();
    // The four decimals survive the save; rounding to cents would give 147.42.
    EXPECT_EQ(Money::fromVariant(product(id, "InPrice")).toSqlText(), QStringLiteral("147.4192"));
    EXPECT_EQ(product(id, "TypeID").toLongLong(), 3);
    EXPECT_EQ(product(id, "Type").toString(), QStringLiteral("相册"));
    // Not typed anywhere: the editor derives the pinyin initials from the name 放大照片.
    EXPECT_EQ(product(id, "PYCode").toString(), QStringLiteral("FDZP"));
    // Compared with 0 and not with 1, because a stored true may be -1.
    EXPECT_NE(product(id, "Stocks").toLongLong(), 0);
    EXPECT_EQ(product(id, "Package").toLongLong(), 0);
    EXPECT_EQ(product(id, "Growing").toLongLong(), 1);
    EXPECT_EQ(product(id, "Pages").toLongLong(), 20);
}

TEST_F(ProductEdit, APackageIsSummedFromItsLinesAndKeepsItsPurchasePriceWhenReopened)
{
    TfrmProductEdit ed(s.ctx);
    // "IsPackage" in the place of the type ID opens the editor for a new package, with its box
    // already ticked.
    ASSERT_TRUE(ed.open(EditMode::Add, 0, {kZero, kZero, kZero, QString(), QStringLiteral("IsPackage")}));
    EXPECT_TRUE(ed.chkPackage->isChecked());
    ed.edtName->setText(QStringLiteral("成长套系"));
    ed.edtType->setText(QStringLiteral("套系"));
    QList<qint64> offered;
    ed.selectRun = choose(10, &offered);
    ed.actSelect->trigger();
    // Neither a package nor the product itself can be a line.
    EXPECT_FALSE(offered.contains(20));
    EXPECT_FALSE(offered.contains(ed.recordId()));
    // An ordinary product must be offered, otherwise an empty picker would satisfy the two checks
    // above.
    EXPECT_TRUE(offered.contains(11));
    ed.tvPackage->item(0, PackageLineGrid::clNumber)->setText(QStringLiteral("2"));
    ed.selectRun = choose(11);
    ed.actSelect->trigger();
    // Stops here if a line is missing, since the sums below assume both.
    ASSERT_EQ(ed.tvPackage->rowCount(), 2);
    // 2 × 100 + 1 × 50 = 250, and the purchase price is 2 × 40 + 1 × 20 = 100. Neither sum was
    // typed; changing the lines fills both fields.
    EXPECT_EQ(ed.edtPrice->text(), QStringLiteral("250.00"));
    EXPECT_EQ(ed.edtInPrice->text(), QStringLiteral("100.00"));
    ed.actOK->trigger();
    ASSERT_TRUE(ed.saved()) << s.msgs.all().toStdString();
    const qint64 id = ed.recordId();
    EXPECT_EQ(lineCount(id), 2);
    EXPECT_EQ(Money::fromVariant(product(id, "Price")).toSqlText(), QStringLiteral("250"));
    EXPECT_EQ(Money::fromVariant(product(id, "InPrice")).toSqlText(), QStringLiteral("100"));
    EXPECT_NE(product(id, "Package").toLongLong(), 0);

    // Reopened: the lines come back with their purchase prices; a changed quantity
    // sums again from them instead of counting the stored lines at 0.
    TfrmProductEdit again(s.ctx);
    ASSERT_TRUE(again.open(EditMode::Change, id, {kZero, kZero}));
    EXPECT_TRUE(again.chkPackage->isChecked());
    // item(1, ...) returns null for a row that does not exist, so the test must stop here if a
    // line did not come back.
    ASSERT_EQ(again.tvPackage->rowCount(), 2);
    EXPECT_EQ(again.edtInPrice->text(), QStringLiteral("100.00"));
    again.tvPackage->item(1, PackageLineGrid::clNumber)->setText(QStringLiteral("3"));
    // 2 × 100 + 3 × 50 = 350, with a purchase price of 2 × 40 + 3 × 20 = 140. Had the reopened
    // lines lost their purchase prices, the second sum could not be reached.
    EXPECT_EQ(again.edtPrice->text(), QStringLiteral("350.00"));
    EXPECT_EQ(again.edtInPrice->text(), QStringLiteral("140.00"));
    again.actOK->trigger();
    ASSERT_TRUE(again.saved()) << s.msgs.all().toStdString();
    EXPECT_EQ(Money::fromVariant(product(id, "InPrice")).toSqlText(), QStringLiteral("140"));
    // Saving the reopened package replaces its lines; adding them again would leave four.
    EXPECT_EQ(lineCount(id), 2);
}

TEST_F(ProductEdit, ALinesPurchasePriceThatCannotBeFoundLeavesThePackagesAlone)
{
    // 77 is a purchase price that no sum of the lines yields, so it is recognisable if it is kept.
    s.t.exec(QStringLiteral("UPDATE U_Product SET InPrice = 77, Price = 150 WHERE ID = 20"));
    // No NameID, and neither the code nor the name belongs to a product, so this line's purchase
    // price stays unknown.
    s.t.exec(QStringLiteral("INSERT INTO U_ProductD (MasterID, Code, Name, Price, [Number], Closed) VALUES (20, 'GONE', '已停产相册', 150, 1, 0)"));
    TfrmProductEdit ed(s.ctx);
    ASSERT_TRUE(ed.open(EditMode::Change, 20, {kZero, kZero}));
    ed.tvPackage->item(0, PackageLineGrid::clNumber)->setText(QStringLiteral("2"));
    // The sales price depends only on the line itself: 2 × 150 = 300. The purchase sum has an
    // unknown part, so the field keeps 77 instead of counting the line as 0.
    EXPECT_EQ(ed.edtPrice->text(), QStringLiteral("300.00"));
    EXPECT_EQ(ed.edtInPrice->text(), QStringLiteral("77.00"));
    ed.actOK->trigger();
    ASSERT_TRUE(ed.saved()) << s.msgs.all().toStdString();
    EXPECT_EQ(Money::fromVariant(product(20, "InPrice")).toSqlText(), QStringLiteral("77"));
    EXPECT_EQ(Money::fromVariant(product(20, "Price")).toSqlText(), QStringLiteral("300"));
}

TEST_F(ProductEdit, ABadPriceOrQuantityIsRefusedBeforeAnythingIsWritten)
{
    TfrmProductEdit ed(s.ctx);
    ASSERT_TRUE(ed.open(EditMode::Change, 20, {kZero, kZero}));
    ed.selectRun = choose(10);
    ed.actSelect->trigger();
    // A word instead of a number. The cell goes back to its last good text, and the package's
    // price stays at 100.00.
    ed.tvPackage->item(0, PackageLineGrid::clPrice)->setText(QStringLiteral("一百"));
    EXPECT_EQ(s.msgs.shown.value(0), QStringLiteral("请录入 单价 。"));
    EXPECT_EQ(ed.tvPackage->item(0, PackageLineGrid::clPrice)->text(), QStringLiteral("100.00"));
    EXPECT_EQ(ed.edtPrice->text(), QStringLiteral("100.00"));
    // Scientific notation is refused too, although a general number parser would read it as 1000.
    ed.tvPackage->item(0, PackageLineGrid::clNumber)->setText(QStringLiteral("1e3"));
    EXPECT_EQ(s.msgs.shown.value(1), QStringLiteral("请录入 数量 。"));
    // Looks at the lines behind the grid, to show that the refused text did not get into the data
    // that a save would write.
    EXPECT_EQ(ed.tvPackage->lines().value(0).number, QStringLiteral("1"));
    // OK was not pressed, so picking and editing a line must not have stored anything.
    EXPECT_EQ(lineCount(20), 0);
}

TEST_F(ProductEdit, ClearingThePackageBoxRemovesItsLinesInTheSameSave)
{
    s.t.exec(QStringLiteral("INSERT INTO U_ProductD (MasterID, NameID, Name, Price, [Number], Closed) VALUES (20, 10, '水晶相册', 100, 1, 0)"));
    s.t.exec(QStringLiteral("INSERT INTO U_ProductD (MasterID, NameID, Name, Price, [Number], Closed) VALUES (20, 11, '实木摆台', 50, 1, 0)"));
    // The product row cannot be written: nothing of the save may stay.
    sqlite3 *raw = s.t.conn().nativeHandle();
    // Makes every UPDATE of U_Product fail while rows of U_ProductD can still be deleted. A save
    // that did not cover both in one transaction would lose the lines here.
    ASSERT_EQ(sqlite3_exec(raw, "CREATE TRIGGER block_product BEFORE UPDATE ON U_Product BEGIN SELECT RAISE(ABORT, 'blocked'); END",
                           nullptr, nullptr, nullptr), SQLITE_OK);
    // The trigger was created on the raw handle, past the Connection, so the Connection has to be
    // told.
    s.t.conn().schemaChanged();
    TfrmProductEdit ed(s.ctx);
    ASSERT_TRUE(ed.open(EditMode::Change, 20, {kZero, kZero}));
    ASSERT_TRUE(ed.chkPackage->isChecked());
    ed.chkPackage->setChecked(false);
    // isVisibleTo is used because the editor itself is not shown; isVisible would be false for any
    // of its children.
    EXPECT_TRUE(ed.grpCost->isVisibleTo(&ed));
    ed.actOK->trigger();
    EXPECT_FALSE(ed.saved());
    // Both lines are still there, so their deletion was undone together with the refused product
    // update.
    EXPECT_EQ(lineCount(20), 2);
    EXPECT_NE(product(20, "Package").toLongLong(), 0);
    // The form keeps the user's change after the failed save, so pressing OK again is enough to
    // repeat it.
    EXPECT_FALSE(ed.chkPackage->isChecked());

    // The same OK again once the row can be written.
    ASSERT_EQ(sqlite3_exec(raw, "DROP TRIGGER block_product", nullptr, nullptr, nullptr), SQLITE_OK);
    s.t.conn().schemaChanged();
    ed.actOK->trigger();
    ASSERT_TRUE(ed.saved()) << s.msgs.all().toStdString();
    // Now both parts take effect together: the lines are gone and the product is no longer a
    // package.
    EXPECT_EQ(lineCount(20), 0);
    EXPECT_EQ(product(20, "Package").toLongLong(), 0);
}

TEST_F(ProductEdit, StockMovesByDifferenceAndClearedBoxesZeroTheirValues)
{
    // Gives product 10 a stock of 10 and 12.5 points. The three blocks below build on one another,
    // so the stock each one starts with is what the block before it left.
    s.t.exec(QStringLiteral("UPDATE U_Product SET Stocks = -1, [Number] = 10, Exchange = -1, Point = 12.5 WHERE ID = 10"));
    {
        TfrmProductEdit ed(s.ctx);
        ASSERT_TRUE(ed.open(EditMode::Change, 10, {kZero, kZero}));
        EXPECT_EQ(ed.edtNumber->text(), QStringLiteral("10.00"));
        // An order takes 3 while the editor is open; an unrelated change keeps it.
        s.t.exec(QStringLiteral("UPDATE U_Product SET [Number] = [Number] - 3 WHERE ID = 10"));
        ed.edtName->setText(QStringLiteral("水晶相册(新)"));
        ed.actOK->trigger();
        ASSERT_TRUE(ed.saved()) << s.msgs.all().toStdString();
        // The shown count was not edited, so the difference is 0 and the stored 7 remains. Writing
        // back the 10 on the form would undo the order that took 3.
        EXPECT_DOUBLE_EQ(product(10, "Number").toDouble(), 7);
        EXPECT_DOUBLE_EQ(product(10, "Point").toDouble(), 12.5);
    }
    {
        // A count typed: 7 shown, 9 typed: 2 more than there are, after another order took 1.
        TfrmProductEdit ed(s.ctx);
        ASSERT_TRUE(ed.open(EditMode::Change, 10, {kZero, kZero}));
        s.t.exec(QStringLiteral("UPDATE U_Product SET [Number] = [Number] - 1 WHERE ID = 10"));
        ed.edtNumber->setText(QStringLiteral("9"));
        ed.actOK->trigger();
        ASSERT_TRUE(ed.saved()) << s.msgs.all().toStdString();
        // The typed 9 is 2 more than the 7 shown at opening. Those 2 are added to the 6 now
        // stored, which gives 8 and not 9.
        EXPECT_DOUBLE_EQ(product(10, "Number").toDouble(), 8);
    }
    {
        TfrmProductEdit ed(s.ctx);
        ASSERT_TRUE(ed.open(EditMode::Change, 10, {kZero, kZero}));
        // Clearing a box sets its field to 0 and disables it right away, so the user sees before
        // saving what will be stored.
        ed.chkStocks->setChecked(false);
        ed.chkExchange->setChecked(false);
        EXPECT_EQ(ed.edtNumber->text(), QStringLiteral("0.00"));
        EXPECT_FALSE(ed.edtNumber->isEnabled());
        EXPECT_EQ(ed.edtPoint->text(), QStringLiteral("0.00"));
        EXPECT_FALSE(ed.edtPoint->isEnabled());
        ed.actOK->trigger();
        ASSERT_TRUE(ed.saved()) << s.msgs.all().toStdString();
        // The stock was 8 before this save, so this 0 comes from the cleared box.
        EXPECT_DOUBLE_EQ(product(10, "Number").toDouble(), 0);
        EXPECT_DOUBLE_EQ(product(10, "Point").toDouble(), 0);
        EXPECT_EQ(product(10, "Stocks").toLongLong(), 0);
    }
}

TEST_F(ProductEdit, APackageHasAtLeastOneShoot)
{
    // A stored value below the minimum, put there directly in the database.
    s.t.exec(QStringLiteral("UPDATE U_Product SET Growing = 0 WHERE ID = 20"));
    TfrmProductEdit ed(s.ctx);
    ASSERT_TRUE(ed.open(EditMode::Change, 20, {kZero, kZero}));
    // The editor raises the 0 to 1 on loading. Saving without any further edit then writes the 1
    // back, as checked below.
    EXPECT_EQ(ed.edtGrowing->value(), 1);
    ed.actOK->trigger();
    ASSERT_TRUE(ed.saved()) << s.msgs.all().toStdString();
    EXPECT_EQ(product(20, "Growing").toLongLong(), 1);
}

TEST_F(ProductEdit, NameTypeAndAFreeCodeAreRequired)
{
    TfrmProductEdit ed(s.ctx);
    ASSERT_TRUE(ed.open(EditMode::Add, 0, {kZero, kZero}));
    // The checks run one after another and stop at the first problem: name, then type, then code.
    // That is why each OK adds one message, and the messages are read by position.
    ed.actOK->trigger();
    EXPECT_EQ(s.msgs.shown.value(0), QStringLiteral("请录入 商品名称 。"));
    ed.edtName->setText(QStringLiteral("相框"));
    ed.actOK->trigger();
    EXPECT_EQ(s.msgs.shown.value(1), QStringLiteral("请录入 商品类型 。"));
    ed.edtType->setText(QStringLiteral("相册"));
    // Product 10 holds this code as XC01. The lower-case spelling must count as taken, so the
    // comparison cannot depend on case.
    ed.edtCode->setText(QStringLiteral("xc01"));
    ed.actOK->trigger();
    EXPECT_FALSE(ed.saved());
    EXPECT_TRUE(s.msgs.shown.value(2).contains(QStringLiteral("XC01"), Qt::CaseInsensitive)) << s.msgs.all().toStdString();
    EXPECT_EQ(s.t.scalar(QStringLiteral("SELECT COUNT(*) FROM U_Product WHERE Name = '相框'")).toInt(), 0);
    // The same editor goes on after the refusals: a free code is the only change needed before OK
    // succeeds.
    ed.edtCode->setText(QStringLiteral("XK01"));
    ed.actOK->trigger();
    ASSERT_TRUE(ed.saved()) << s.msgs.all().toStdString();
    EXPECT_EQ(s.t.scalar(QStringLiteral("SELECT Code FROM U_Product WHERE Name = '相框'")).toString(), QStringLiteral("XK01"));
}

TEST_F(ProductEdit, DownOpensADataListInsteadOfChangingItsText)
{
    // Two list entries for the unit field, stored before the editor opens so that its list can
    // contain them.
    s.t.exec(QStringLiteral("INSERT INTO S_CustomizeData (ID, ByUser, Name, List) VALUES (9001, 'U_Product.Unit', '本', 1)"));
    s.t.exec(QStringLiteral("INSERT INTO S_CustomizeData (ID, ByUser, Name, List) VALUES (9002, 'U_Product.Unit', '盒', 2)"));
    TfrmProductEdit ed(s.ctx);
    ASSERT_TRUE(ed.open(EditMode::Add, 0, {kZero, kZero}));
    // The popup's visibility is checked below, which needs the editor itself to be on screen.
    ed.show();
    ASSERT_GE(ed.edtUnit->count(), 2);
    // Starts on 本 while another entry exists, so an ordinary combo box would have something to
    // move to when Down is pressed.
    ed.edtUnit->setCurrentText(QStringLiteral("本"));
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    // Sent to the inner line edit, where keys arrive in an editable combo box. sendEvent delivers
    // at once and does not take ownership, so an event on the stack will do.
    QCoreApplication::sendEvent(ed.edtUnit->lineEdit(), &down);
    EXPECT_EQ(ed.edtUnit->currentText(), QStringLiteral("本"));
    EXPECT_TRUE(ed.edtUnit->view()->isVisible());
    // Closes the popup before the editor goes out of scope.
    ed.edtUnit->hidePopup();
}
