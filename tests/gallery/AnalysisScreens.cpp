// The analysis pages over a small studio with a year and a half of orders: the
// member, sale and list pages with their grids, footers and charts, a grouped
// warning list, and every chart kind on its own.
#include "gallery/Gallery.h"

#include "analysis/AnalysisChart.h"
#include "analysis/AnalysisChartData.h"
#include "analysis/AnalysisFilterBar.h"
#include "analysis/TfrmFixedAnalysis.h"
#include "catalogue/TCatalogue.h"
#include "engine/Database.h"
#include "framework/FrameworkContext.h"
#include "framework/GridRowBlock.h"
#include "framework/TframeDateQuery.h"
#include "resources/StartingContent.h"
#include "rights/TRightControl.h"

#include <QComboBox>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTreeWidget>

using namespace tyke;

namespace {

// The context holds plain pointers to the three objects above it. Members are destroyed in reverse
// order, so the context goes first, then the rights, the catalogue and last the database that both
// were built on. Keep the database at the top.
struct AnalysisStudio {
    std::unique_ptr<Database> db;
    std::unique_ptr<TCatalogue> catalogue;
    std::unique_ptr<TRightControl> rights;
    QTemporaryDir dir;
    FrameworkContext ctx;
};

// A fixed sequence, so the pictures are the same at every run.
struct Dice {
    // The starting value fixes the whole sequence; another one would change every generated row
    // and so every picture.
    quint32 state = 20260615;
    int next(int n)
    {
        // Unsigned arithmetic wraps at 32 bits, which is part of the sequence and not an error.
        state = state * 1664525u + 1013904223u;
        // The low 8 bits are dropped because they repeat soonest in a generator of this kind. The
        // result lies between 0 and n - 1, so n must be greater than zero.
        return int((state >> 8) % quint32(n));
    }
};

void run(Database &db, const QString &sql) { db.ExecuteSql(sql); }

std::shared_ptr<AnalysisStudio> studio()
{
    auto s = std::make_shared<AnalysisStudio>();
    // Kept in memory, as nothing here needs the path of a database file.
    s->db = std::make_unique<Database>(Connection::openInMemory(mainDatabaseDefinition()), QStringLiteral("Tykeshot"));
    Database &db = *s->db;
    // Periods such as today or this month are to be counted from this moment. The latest order
    // date that can be drawn is 13 June 2026, so no order lies in the future.
    db.connection().clock().setFixed(QDateTime(QDate(2026, 6, 15), QTime(10, 30)));
    const char *staff[][3] = {{"2", "王晓丽", "0.05"}, {"3", "李明", "0.04"}, {"4", "张婷", "0.06"}, {"5", "陈刚", "0.03"}, {"6", "刘佳", "0.05"}};
    for (const auto &p : staff)
        run(db, QStringLiteral("INSERT INTO U_Personnel (ID, Closed, Name, Sex, Royalty, DepartmentID, Department) VALUES (%1, 0, '%2', '女', %3, 1, '总店')")
                    .arg(QLatin1String(p[0]), QString::fromUtf8(p[1]), QLatin1String(p[2])));
    const char *surnames[] = {"刘", "孙", "王", "陈", "赵", "周", "吴", "郑", "林", "黄", "何", "高"};
    const char *given[] = {"洋", "悦", "芳", "静", "磊", "敏", "强", "丽", "娜", "伟", "婷", "杰"};
    const char *kids[] = {"子涵", "一诺", "梓萱", "浩宇", "欣怡", "思源", "雨桐", "俊熙"};
    const char *areas[] = {"天河区", "越秀区", "海珠区", "白云区", "番禺区"};
    const char *zodiac[] = {"鼠", "牛", "虎", "兔", "龙", "蛇"};
    const char *typeNames[] = {"", "普通会员", "银卡会员", "金卡会员", "钻石会员"};
    // One sequence serves members, products and orders alike. A draw added, removed or moved
    // changes everything generated after it.
    Dice d;
    for (int i = 1; i <= 60; ++i) {
        // Gives 1 to 3. The empty first entry of typeNames lets the type's ID serve as the index,
        // and the fourth level is never drawn.
        const int type = 1 + d.next(3);
        // Gives 2 to 6, the staff IDs above; the name is then read at staffId - 2.
        const int staffId = 2 + d.next(5);
        const QDate card = QDate(2025, 1, 1).addDays(d.next(520));
        const QDate last = QDate(2025, 6, 1).addDays(d.next(370));
        // The first arg call fills %1 to %9, the second %10 to %17. The card date %13 appears
        // three times, so card, creation and first purchase fall on one day. Only members after
        // the tenth can have an introducer, drawn from the first ten, so nobody introduces
        // themselves; 0 stands for none.
        run(db, QStringLiteral("INSERT INTO U_Member (ID, Closed, Name, ChildName, Sex, Age, Horoscope, Area, VIPTypeID, VIPType, PersonnelID, "
                               "Personnel, VIPNO, VIPDate, Times, CreateDate, FirstBuyDate, LatestBuyDate, SaleNumber, Mobile, IntroducerID) "
                               "VALUES (%1, 0, '%2', '%3', '%4', %5, '%6', '%7', %8, '%9', %10, '%11', '%12', #%13#, 365, #%13#, #%13#, #%14#, %15, "
                               "'%16', %17)")
                    .arg(QString::number(i), QString::fromUtf8(surnames[d.next(12)]) + QString::fromUtf8(given[d.next(12)]),
                         QString::fromUtf8(surnames[d.next(12)]) + QString::fromUtf8(kids[d.next(8)]),
                         d.next(2) ? QStringLiteral("女") : QStringLiteral("男"), QString::number(1 + d.next(8)),
                         QString::fromUtf8(zodiac[d.next(6)]), QString::fromUtf8(areas[d.next(5)]), QString::number(type),
                         QString::fromUtf8(typeNames[type]))
                    .arg(QString::number(staffId), QString::fromUtf8(staff[staffId - 2][1]), QStringLiteral("V%1").arg(8000 + i),
                         card.toString(Qt::ISODate), last.toString(Qt::ISODate), QString::number(2 + d.next(5)),
                         QStringLiteral("13%1").arg(800000000 + i * 7919), QString::number(i > 10 && d.next(3) == 0 ? 1 + d.next(10) : 0)));
    }
    const char *products[][6] = {
        {"10", "豪华亲子套系", "套系", "1", "-1", "3880"}, {"11", "经典百天套系", "套系", "1", "-1", "1680"},
        {"12", "周岁纪念套系", "套系", "1", "-1", "2280"}, {"20", "水晶相册", "相册", "2", "0", "680"},
        {"21", "实木相框", "相框摆台", "3", "0", "260"}, {"22", "放大写真", "写真放大", "4", "0", "380"},
        {"23", "数码光盘", "数码光盘", "5", "0", "120"}, {"24", "精修加片", "服务项目", "6", "0", "50"},
    };
    // The fifth column marks a package with -1. Stocks gets the opposite value, so packages are
    // not stocked and single products are. The quantity is drawn from 0 to 11, and the purchase
    // price is 35 % of the price: 680 gives 238.
    for (const auto &p : products)
        run(db, QStringLiteral("INSERT INTO U_Product (ID, Closed, Name, Type, TypeID, Package, Stocks, [Number], Price, InPrice, Unit) "
                               "VALUES (%1, 0, '%2', '%3', %4, %5, %6, %7, %8, %8 * 0.35, '%9')")
                    .arg(QLatin1String(p[0]), QString::fromUtf8(p[1]), QString::fromUtf8(p[2]), QLatin1String(p[3]), QLatin1String(p[4]),
                         QLatin1String(p[4]) == QLatin1String("0") ? QStringLiteral("-1") : QStringLiteral("0"),
                         QString::number(d.next(12)), QLatin1String(p[5]), QLatin1String(p[4]) == QLatin1String("0") ? QStringLiteral("件") : QStringLiteral("套")));
    // Runs on through all orders, since it becomes the ID of a sale line and must not repeat
    // between orders.
    int line = 0;
    for (int i = 1; i <= 240; ++i) {
        const int member = 1 + d.next(60);
        const int seller = 2 + d.next(5);
        const int package = 10 + d.next(3);
        // Repeats the package prices of the product table, so both have to be changed together.
        // The same goes for the product prices below.
        const double packagePrice = package == 10 ? 3880 : package == 11 ? 1680 : 2280;
        double total = packagePrice;
        const QDate when = QDate(2025, 1, 5).addDays(d.next(525));
        QStringList lines;
        // The values follow the column list of the U_SaleP insert further down. The quantity is 1,
        // so price and amount are the same number.
        lines << QStringLiteral("%1, 0, %2, %3, 1, -1, '套系', 1, %4, %4, %5").arg(++line).arg(i).arg(package).arg(packagePrice).arg(packagePrice * 0.35);
        // The draw is made once, at the start of the loop, and gives no, one or two extra
        // products.
        for (int k = d.next(3); k > 0; --k) {
            const int product = 20 + d.next(5);
            const double price = product == 20 ? 680 : product == 21 ? 260 : product == 22 ? 380 : product == 23 ? 120 : 50;
            total += price;
            // The type is the product's ID less 18: product 20 has type 2 and 24 has type 6, as in
            // the product table.
            lines << QStringLiteral("%1, 0, %2, %3, %4, 0, '加选', 1, %5, %5, %6").arg(++line).arg(i).arg(product).arg(product - 18).arg(price).arg(price * 0.35);
        }
        // Package 11 with product 21 comes to 1680 + 260 = 1940, which gives a cost of 679 and a
        // gross profit of 1261.
        const double cost = total * 0.35;
        // The buyer's name is read from U_Member, so the members must be there first. About one
        // order in four is paid 200 short, which leaves some with an open balance.
        run(db, QStringLiteral("INSERT INTO U_Sale (ID, Closed, Code, NameID, Name, SalesID, Sales, DresserID, PackageID, CreateDate, StandardMoney, "
                               "AccountPayable, AccountPaid, Cost, GrossProfit) VALUES (%1, 0, 'D%2', %3, (SELECT Name FROM U_Member WHERE ID = %3), "
                               "%4, '', %5, %6, #%7 14:00:00#, %8, %8, %9, %10, %11)")
                    .arg(QString::number(i), QString::number(20250000 + i), QString::number(member), QString::number(seller),
                         QString::number(2 + d.next(5)), QString::number(package), when.toString(Qt::ISODate), QString::number(total),
                         QString::number(total - (d.next(4) == 0 ? 200 : 0)))
                    .arg(QString::number(cost), QString::number(total - cost)));
        for (const QString &l : lines)
            run(db, QStringLiteral("INSERT INTO U_SaleP (ID, Closed, MasterID, NameID, TypeID, IsPackage, Remark, [Number], Price, Amount, InPrice) VALUES (")
                        + l + QLatin1Char(')'));
        // Each order gets exactly one such row, which shares the order's ID.
        run(db, QStringLiteral("INSERT INTO U_SaleD (ID, Closed, MasterID, CameristID) VALUES (%1, 0, %1, %2)").arg(i).arg(2 + d.next(5)));
    }
    // Sellers' names and product names were left out of the inserts and are filled in here from
    // the IDs, once all rows exist.
    run(db, QStringLiteral("UPDATE U_Sale SET Sales = (SELECT Name FROM U_Personnel WHERE U_Personnel.ID = U_Sale.SalesID)"));
    run(db, QStringLiteral("UPDATE U_SaleP SET Name = (SELECT Name FROM U_Product WHERE U_Product.ID = U_SaleP.NameID)"));
    s->catalogue = std::make_unique<TCatalogue>(db);
    // The catalogue is loaded before the rights are built on it and before any page receives the
    // context.
    s->catalogue->LoadTableCatalogue();
    s->catalogue->LoadRelationCatalogue();
    s->catalogue->LoadFieldCatalogue();
    s->rights = std::make_unique<TRightControl>(db, *s->catalogue);
    s->ctx.db = &db;
    s->ctx.catalogue = s->catalogue.get();
    s->ctx.rights = s->rights.get();
    s->ctx.userDataDir = s->dir.path() + QLatin1Char('/');
    s->ctx.cacheDir = s->dir.path() + QLatin1Char('/');
    return s;
}

// A page of the studio with one analysis chosen, its rows shown.
template <class Page>
QWidget *page(const char *caption, qint64 id, const std::function<void(Page &)> &adjust = {})
{
    // Each screen builds a studio of its own, so nothing a page changes reaches another picture.
    auto s = studio();
    auto *p = new Page(s->ctx, QString::fromUtf8(caption));
    gallery::keepAlive(p, s);
    p->resize(1366, 720);
    p->open();
    // Opening, choosing an analysis and adjusting can each start a run. Waiting after each one
    // lets the next step, and the picture, work on finished rows.
    p->waitForRun();
    p->selectAnalysis(id);
    p->waitForRun();
    // An empty function counts as false: the page then keeps the period it opened with.
    if (adjust) {
        adjust(*p);
        p->waitForRun();
    }
    return p;
}

// Every order instead of today's.
void allDates(TfrmPageAnalysis &p)
{
    // The first entry of the date box stands for no limit. The run is started here but not waited
    // for, so the caller has to do that.
    p.filters->dateFrame->cmbDate->setCurrentIndex(0);
    p.RunAnalysis(false);
}

// A chart kind on its own, over the sellers' totals.
QWidget *chartOfKind(int kind)
{
    auto s = studio();
    auto *p = new TfrmSaleAnalysis(s->ctx, QStringLiteral("消费分析"));
    p->open();
    p->waitForRun();
    // Kinds 5 and 7, pie and donut, show shares of product types; the other kinds show the
    // sellers.
    p->selectAnalysis(kind == 5 || kind == 7 ? 201 : 203);
    p->waitForRun();
    allDates(*p);
    p->waitForRun();
    const AnalysisResult &r = p->lastResult();
    auto *chart = new AnalysisChart;
    // The column with the categories differs between the two analyses: the first for product
    // types, the second for sellers.
    const int x = kind == 5 || kind == 7 ? 0 : 1;
    const int y = kind == 5 || kind == 7 ? 2 : 2;
    // The chart is built while the page still exists, because r refers to a result held by the
    // page. categoryCap sets the limit on categories for this kind.
    chart->build(AnalysisChartData::fromRows(*r.rows, r.columns, x, y, AnalysisChartData::categoryCap(kind)), kind,
                 p->current().name);
    // From here on r must not be used. The studio is then tied to the chart, the only widget that
    // is left.
    delete p;
    gallery::keepAlive(chart, s);
    chart->resize(760, 460);
    return chart;
}

} // namespace

GALLERY_SCREEN("analysis-member-card-levels")
{
    return page<TfrmMemberAnalysis>("会员分析", 100);
}

GALLERY_SCREEN("analysis-member-new-cards-by-month")
{
    return page<TfrmMemberAnalysis>("会员分析", 101, [](TfrmMemberAnalysis &p) { allDates(p); });
}

GALLERY_SCREEN("analysis-member-idle-grouped-by-staff")
{
    return page<TfrmMemberAnalysis>("会员分析", 110, [](TfrmMemberAnalysis &p) {
        // Picks the grouping by its caption; page waits for the regrouped rows afterwards.
        p.cmbGroupBy->setCurrentIndex(p.cmbGroupBy->findText(QStringLiteral("负责人员")));
    });
}

GALLERY_SCREEN("analysis-sale-trend-by-month")
{
    return page<TfrmSaleAnalysis>("消费分析", 200, [](TfrmSaleAnalysis &p) { allDates(p); });
}

GALLERY_SCREEN("analysis-sale-product-types")
{
    return page<TfrmSaleAnalysis>("消费分析", 201, [](TfrmSaleAnalysis &p) { allDates(p); });
}

GALLERY_SCREEN("analysis-sale-sellers")
{
    return page<TfrmSaleAnalysis>("消费分析", 203, [](TfrmSaleAnalysis &p) { allDates(p); });
}

GALLERY_SCREEN("analysis-sale-stock-warning")
{
    // No adjustment here: the stock warning is shown with the filters the page opened with.
    return page<TfrmSaleAnalysis>("消费分析", 208);
}

GALLERY_SCREEN("analysis-list-sale-lines")
{
    return page<TfrmListAnalysis>("报表统计", 1, [](TfrmListAnalysis &p) {
        // This month has no orders in the sample: the last quarter instead.
        p.filters->dateFrame->cmbDate->setCurrentIndex(10);
        // The new period is chosen first and the run started after it, so the rows belong to that
        // quarter.
        p.RunAnalysis(false);
    });
}

// The number in each name is the kind handed to chartOfKind, so a picture can be traced to its
// kind; keep the two equal when adding one.
GALLERY_SCREEN("analysis-chart-0-3d-line-drawn-flat") { return chartOfKind(0); }
GALLERY_SCREEN("analysis-chart-1-bar") { return chartOfKind(1); }
GALLERY_SCREEN("analysis-chart-2-horizontal-bar") { return chartOfKind(2); }
GALLERY_SCREEN("analysis-chart-3-area") { return chartOfKind(3); }
GALLERY_SCREEN("analysis-chart-4-point") { return chartOfKind(4); }
GALLERY_SCREEN("analysis-chart-5-pie") { return chartOfKind(5); }
GALLERY_SCREEN("analysis-chart-6-fast-line") { return chartOfKind(6); }
GALLERY_SCREEN("analysis-chart-7-donut") { return chartOfKind(7); }
GALLERY_SCREEN("analysis-chart-8-horizontal-line") { return chartOfKind(8); }
GALLERY_SCREEN("analysis-chart-9-horizontal-area") { return chartOfKind(9); }
