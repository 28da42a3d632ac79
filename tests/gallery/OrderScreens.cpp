// The product screens with a small studio catalogue: the product list with its type
// tree and package lines, the package and point lists, the product editor for a print
// and for a package, the product type editor, the type pop-up and the product picker.
#include "gallery/Gallery.h"
#include "gallery/GalleryDesk.h"

#include "catalogue/TCatalogue.h"
#include "engine/Database.h"
#include "foundation/TOptionStore.h"
#include "foundation/TPageControl.h"
#include "framework/FrameworkContext.h"
#include "framework/PageHost.h"
#include "framework/TframeGrid.h"
#include "orders/PackageLineGrid.h"
#include "orders/ProductTypeTree.h"
#include "orders/TfrmPackageList.h"
#include "orders/TfrmPointList.h"
#include "orders/TfrmProductEdit.h"
#include "orders/TfrmProductList.h"
#include "orders/TfrmProductTypeEdit.h"
#include "orders/TfrmProductTypePopup.h"
#include "orders/TfrmSelectProduct.h"
#include "resources/StartingContent.h"
#include "rights/TRightControl.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeWidget>

using namespace tyke;

namespace {

// Builds a small product catalogue in an in-memory database for each screen and opens one product
// screen on it. productStudio writes types, products, packages with their lines, members and
// points, and opens the desk last. Each screen then makes its widget from the context or the
// database, ties the studio to it with keepAlive, and brings it to the state to be pictured. The
// IDs used by the screens, such as type 3 or package 20, refer to the rows written here, so the
// two must change together.
struct ProductStudio : gallery::GalleryDesk {};

// The unnamed namespace keeps this helper local to the file; the member screens have one with the
// same name.
void run(Database &db, const QString &sql) { db.ExecuteSql(sql); }

// The order of the inserts matters: products read their type's name from U_ProductType, so the
// types have to be there first.
std::shared_ptr<ProductStudio> productStudio()
{
    auto s = std::make_shared<ProductStudio>();
    s->db = std::make_unique<Database>(Connection::openInMemory(mainDatabaseDefinition()), QStringLiteral("Tykeshot"));
    Database &db = *s->db;
    // With the clock fixed, dates taken from it are the same in every run.
    db.connection().clock().setFixed(QDateTime(QDate(2026, 6, 15), QTime(10, 30)));
    // Emptied first, so that the IDs below are free whatever the database definition brought
    // along.
    run(db, QStringLiteral("DELETE FROM U_ProductType GO DELETE FROM U_Product"));
    // ID, parent, pedigree and name. The pedigree runs from the top type down to the type itself
    // between commas: type 3 under type 2 has ",2,3,", while type 2 at the top has ",2,".
    const char *types[][4] = {
        {"1", "0", ",1,", "套系"},     {"2", "0", ",2,", "相册"},       {"3", "2", ",2,3,", "水晶相册"},
        {"4", "2", ",2,4,", "皮质相册"}, {"5", "0", ",5,", "相框摆台"},  {"6", "0", ",6,", "冲印放大"},
        {"7", "6", ",6,7,", "写真放大"}, {"8", "0", ",8,", "服务项目"},
    };
    for (const auto &t : types)
        run(db, QStringLiteral("INSERT INTO U_ProductType (ID, Closed, ParentID, Pedigree, Name) VALUES (%1, 0, %2, '%3', '%4')")
                    .arg(QLatin1String(t[0]), QLatin1String(t[1]), QLatin1String(t[2]), QString::fromUtf8(t[3])));
    // ID, code, name, type, spec, unit, price, purchase price, stock, bar code, pinyin
    const char *products[][11] = {
        {"1", "SJ1012", "水晶相册", "3", "10*12", "本", "980", "320", "12", "6923450657713", "SJXC"},
        {"2", "SJ0810", "水晶相册(小)", "3", "8*10", "本", "680", "210", "20", "6923450657720", "SJXCX"},
        {"3", "PZ1414", "皮质相册", "4", "14*14", "本", "1280", "450", "6", "6923450657737", "PZXC"},
        {"4", "BT07", "水晶摆台", "5", "7寸", "个", "198", "60", "35", "6923450657744", "SJBT"},
        {"5", "KH16", "实木框画", "5", "16寸", "幅", "398", "120", "8", "6923450657751", "SMKH"},
        {"6", "FD10", "放大照片", "7", "10*12", "张", "68", "14.5161", "0", "", "FDZP"},
        {"7", "HZ01", "化妆造型", "8", "", "次", "200", "0", "0", "", "HZZX"},
        {"8", "DP01", "全部底片", "8", "", "套", "1500", "0", "0", "", "QBDP"},
    };
    // The insert selects from U_ProductType, so that Type gets the name of the type whose ID is
    // %4; a product with an unknown type ID would add no row at all and raise no complaint here.
    // Stocks is derived from the first character of the stock figure: "12" gives -1 for yes, "0"
    // gives 0 for no. A figure written as "0.5" would count as no too.
    for (const auto &p : products)
        run(db, QStringLiteral("INSERT INTO U_Product (ID, Closed, Code, Name, TypeID, Type, Spec, Unit, Price, InPrice, [Number], "
                               "BarCode, PYCode, Stocks, Package, CanAgio, Exchange, Point, Growing, CreateDate) "
                               "SELECT %1, 0, '%2', '%3', %4, Name, '%5', '%6', %7, %8, %9, '%10', '%11', %12, 0, -1, 0, 0, 1, "
                               "#2026-05-01# FROM U_ProductType WHERE ID = %4")
                    .arg(QLatin1String(p[0]), QLatin1String(p[1]), QString::fromUtf8(p[2]), QLatin1String(p[3]),
                         QString::fromUtf8(p[4]), QString::fromUtf8(p[5]), QLatin1String(p[6]), QLatin1String(p[7]),
                         QLatin1String(p[8]))
                    .arg(QLatin1String(p[9]), QLatin1String(p[10]), QLatin1String(p[8][0] == '0' ? "0" : "-1")));
    // The two packages are products with Package set to -1. Their prices are typed in and not
    // added up from the lines, so changing a line below leaves 1746 and 2854 as they are. In ID
    // order they follow the eight plain products, which makes row 8, counted from 0, package 20.
    run(db, QStringLiteral(
        "INSERT INTO U_Product (ID, Closed, Code, Name, TypeID, Type, Unit, Price, InPrice, PYCode, Stocks, [Number], Package, CanAgio, "
        "Exchange, Point, Growing, CreateDate) VALUES (20, 0, 'TX01', '百天纪念套系', 1, '套系', '套', 1746, 570, 'BTJNTX', 0, 0, -1, -1, "
        "0, 0, 1, #2026-05-01#) GO "
        "INSERT INTO U_Product (ID, Closed, Code, Name, TypeID, Type, Unit, Price, InPrice, PYCode, Stocks, [Number], Package, CanAgio, "
        "Exchange, Point, Growing, CreateDate) VALUES (21, 0, 'TX02', '周岁成长套系', 1, '套系', '套', 2854, 924, 'ZSCZTX', 0, 0, -1, -1, "
        "0, 0, 2, #2026-05-01#)"));
    // Each line starts with the package ID and the product ID. Code, name, spec, unit and price
    // repeat the product's own values, so a change to a product above has to be made here as well.
    const char *lines[][7] = {
        {"20", "1", "SJ1012", "水晶相册", "10*12", "本", "980"},  {"20", "4", "BT07", "水晶摆台", "7寸", "个", "198"},
        {"20", "6", "FD10", "放大照片", "10*12", "张", "68"},      {"20", "7", "HZ01", "化妆造型", "", "次", "200"},
        {"21", "3", "PZ1414", "皮质相册", "14*14", "本", "1280"}, {"21", "5", "KH16", "实木框画", "16寸", "幅", "398"},
        {"21", "7", "HZ01", "化妆造型", "", "次", "200"},          {"21", "8", "DP01", "全部底片", "", "套", "1500"},
    };
    // Product 6, the enlarged photo, is put in three times and the others once, so its line comes
    // to 3 × 68 = 204. The ID is wrapped in a QByteArray because == on two plain char pointers
    // would compare addresses, not text.
    for (const auto &l : lines)
        run(db, QStringLiteral("INSERT INTO U_ProductD (MasterID, NameID, Code, Name, Spec, Unit, Price, [Number], Closed) "
                               "VALUES (%1, %2, '%3', '%4', '%5', '%6', %7, %8, 0)")
                    .arg(QLatin1String(l[0]), QLatin1String(l[1]), QLatin1String(l[2]), QString::fromUtf8(l[3]),
                         QString::fromUtf8(l[4]), QString::fromUtf8(l[5]), QLatin1String(l[6]),
                         QLatin1String(QByteArray(l[1]) == "6" ? "3" : "1")));
    // Points are kept as signed entries: member 1 receives 120 and spends 80, which leaves 40. All
    // three entries fall on the day of the fixed clock and before its 10:30, so none lies in the
    // future. The member's name is stored beside the ID and must match the member row.
    run(db, QStringLiteral(
        "INSERT INTO U_Member (ID, Closed, Name, ChildName) VALUES (1, 0, '刘洋', '刘子涵') GO "
        "INSERT INTO U_Member (ID, Closed, Name, ChildName) VALUES (2, 0, '孙悦', '孙一诺') GO "
        "INSERT INTO U_Point (ID, Closed, MemberID, Member, Point, Remark, CreateDate, Operator) VALUES (1, 0, 1, '刘洋', 120, '消费奖励', #2026-06-15 10:02:00#, '前台') GO "
        "INSERT INTO U_Point (ID, Closed, MemberID, Member, Point, Remark, CreateDate, Operator) VALUES (2, 0, 2, '孙悦', 300, '初始积分', #2026-06-15 10:20:00#, '前台') GO "
        "INSERT INTO U_Point (ID, Closed, MemberID, Member, Point, Remark, CreateDate, Operator) VALUES (3, 0, 1, '刘洋', -80, '积分兑换', #2026-06-15 10:25:00#, '前台')"));
    s->openDesk();
    return s;
}

// Two zeros, for opening an editor that is given no type to start from.
const QStringList kNoContext{QStringLiteral("0"), QStringLiteral("0")};

} // namespace

GALLERY_SCREEN("orders-product-list")
{
    auto s = productStudio();
    auto *page = new TfrmProductList(s->ctx);
    gallery::keepAlive(page, s);
    page->resize(1280, 760);
    // Type 3 sits under type 2, and it is the parent that gets expanded. It has to stay a child
    // type, since a top item has no parent to call.
    if (QTreeWidgetItem *albums = page->types()->reveal(3))
        albums->parent()->setExpanded(true);
    // A package, so that its lines show below.
    page->master()->view()->selectRow(8);
    return page;
}

GALLERY_SCREEN("orders-package-list")
{
    auto s = productStudio();
    auto *page = new TfrmPackageList(s->ctx);
    gallery::keepAlive(page, s);
    page->resize(1280, 760);
    // Row 0 exists because the studio has two packages.
    page->master()->view()->selectRow(0);
    return page;
}

GALLERY_SCREEN("orders-point-list")
{
    auto s = productStudio();
    auto *page = new TfrmPointList(s->ctx);
    gallery::keepAlive(page, s);
    page->resize(1280, 600);
    return page;
}

GALLERY_SCREEN("orders-product-edit-print")
{
    auto s = productStudio();
    auto *ed = new TfrmProductEdit(s->ctx);
    gallery::keepAlive(ed, s);
    ed->setWindowTitle(QStringLiteral("新增商品"));
    // The fifth and sixth entries are the ID and name of type 7, as written in productStudio, so
    // the new product starts out under that type.
    ed->open(EditMode::Add, 0, {QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), QString(), QStringLiteral("7"),
                                QStringLiteral("写真放大")});
    ed->edtName->setText(QStringLiteral("写真放大16寸"));
    ed->edtUnit->setCurrentText(QStringLiteral("张"));
    ed->edtSpec->setCurrentText(QStringLiteral("10*12"));
    ed->edtPages->setText(QStringLiteral("20"));
    ed->edtPublished->setText(QStringLiteral("50"));
    ed->edtProduction->setText(QStringLiteral("30"));
    ed->edtDesign->setText(QStringLiteral("2"));
    ed->edtPrice->setText(QStringLiteral("298.00"));
    // Comes after the fields above are filled, because the calculation is meant to show a result
    // for this spec and these figures.
    ed->ComputePrintInPrice();
    ed->resize(1000, 720);
    return ed;
}

GALLERY_SCREEN("orders-product-edit-package")
{
    auto s = productStudio();
    auto *ed = new TfrmProductEdit(s->ctx);
    gallery::keepAlive(ed, s);
    ed->setWindowTitle(QStringLiteral("编辑商品"));
    // Product 20 is a package with four lines in U_ProductD, so the editor has contents to load.
    ed->open(EditMode::Change, 20, kNoContext);
    ed->resize(1000, 720);
    return ed;
}

GALLERY_SCREEN("orders-product-types")
{
    auto s = productStudio();
    auto *dlg = new TfrmProductTypeEdit(s->ctx);
    gallery::keepAlive(dlg, s);
    // Starts on a child type, whose parent is type 2.
    dlg->start(TfrmProductTypeEdit::Browse, 3);
    return dlg;
}

GALLERY_SCREEN("orders-product-type-new-child")
{
    auto s = productStudio();
    auto *dlg = new TfrmProductTypeEdit(s->ctx);
    gallery::keepAlive(dlg, s);
    // Type 6 is the parent for the new type and already has one child, type 7. By the rule above,
    // a child of it has a pedigree that starts with ",6," and ends with its own ID.
    dlg->start(TfrmProductTypeEdit::NewChild, 6);
    return dlg;
}

GALLERY_SCREEN("orders-product-type-popup")
{
    auto s = productStudio();
    // The pop-up takes the database itself and not the context, so it still needs the studio to
    // outlive it.
    auto *popup = new TfrmProductTypePopup(*s->db, true);
    gallery::keepAlive(popup, s);
    popup->focusType(3);
    // Shown as a window of its own here; in use it drops down under its field.
    popup->setWindowFlags(Qt::Dialog);
    // Changing the window flags hides a widget that is already visible, so it is done here, before
    // main shows the pop-up.
    return popup;
}

GALLERY_SCREEN("orders-product-select")
{
    auto s = productStudio();
    auto *dlg = new TfrmSelectProduct(s->ctx);
    gallery::keepAlive(dlg, s);
    dlg->setColumns(QStringLiteral("*"));
    // Starts with AND because it is added to an existing condition. Package = 0 drops packages 20
    // and 21, which leaves the eight plain products.
    dlg->setExtraCondition(QStringLiteral(" AND Package = 0 AND ID <> 20"));
    // No product has type 2 itself: the albums, products 1 to 3, belong to types 3 and 4, whose
    // pedigrees contain ",2,". The name passed along must match the type's row.
    dlg->setTypeId(2, QStringLiteral("相册"));
    return dlg;
}
