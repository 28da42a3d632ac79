// The decisions of the order editor without a window: what each stage offers, what
// a package choice does to the schedule, the grids bound to the order (shoot
// captions, package lines that keep their price, photos and selection in step) and
// thumbnails decoded scaled off the calling thread.
#include "OrderStudio.h"
#include "orders/OrderLineModel.h"
#include "orders/OrderPhotoModel.h"
#include "orders/OrderShootModel.h"
#include "orders/OrderStageRules.h"
#include "orders/PhotoThumbnails.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>

using namespace tyke;
using namespace tyke::test;

namespace {

// Checks the order editor's rules and models without opening a window. Tests choose a package into
// an order in memory, edit it through the shoot, line and photo models as a grid would, and then
// look at the order itself, since the models write straight into it. The raw and selection models
// show the same photos and keep in step through signals. Thumbnails are decoded from files in a
// temporary folder, and their test runs the event loop to receive the results.
QStringList shootCaptions(OrderModel &o)
{
    // The model is built anew for each call, so the captions reflect the order as it is now.
    OrderShootModel m(o);
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r)
        out << m.index(r, OrderShootModel::Caption).data().toString();
    return out;
}

QList<PackageLine> packageLines()
{
    PackageLine a;
    a.id = 11;
    a.code = QStringLiteral("CP01");
    a.name = QStringLiteral("杂志相册");
    a.price = QStringLiteral("880");
    a.number = QStringLiteral("1");
    // A copy, so both lines share the code CP01 and differ in ID, name, price and quantity.
    PackageLine b = a;
    b.id = 12;
    b.name = QStringLiteral("放大照片");
    b.price = QStringLiteral("30");
    b.number = QStringLiteral("20");
    return {a, b};
}

// Money units are ten-thousandths, so 2000 * 10000 stands for 2000. The 3 is the number of shoots
// the package brings.
const PackageChoice kHundredDays{601, QStringLiteral("百天套系"), 3, Money::fromUnits(2000 * 10000), Money::fromUnits(600 * 10000)};
// ID 0 stands for a free selection without a package; it still brings one shoot.
const PackageChoice kFree{0, QStringLiteral("自选"), 1, Money(), Money()};

QStringList selectionNames(OrderPhotoModel &sel)
{
    QStringList out;
    for (int r = 0; r < sel.rowCount(); ++r)
        out << sel.index(r, OrderPhotoModel::SelName).data().toString();
    return out;
}

} // namespace

TEST(OrderStageRules, EachStageItsSearchTabsAndPhotos)
{
    struct Case {
        OrderStage stage;
        bool shoots, items, raw, selection;
        WorkTab first;
        bool photos;
        const char *firstSearchField;
    };
    // Reserve is the odd one out: it starts a new order, so it searches members instead of orders,
    // loads no orders and shows no photo tabs.
    const Case cases[] = {
        {OrderStage::List, true, true, true, true, WorkTab::Shoots, true, "U_Sale.Code"},
        {OrderStage::Reserve, true, true, false, false, WorkTab::Shoots, false, "U_Member.VIPNO"},
        {OrderStage::TakePhotos, true, true, true, false, WorkTab::RawPhotos, true, "U_Sale.Code"},
        {OrderStage::SelectPhotos, true, true, true, true, WorkTab::Selection, true, "U_Sale.Code"},
        {OrderStage::PickUp, true, true, true, true, WorkTab::Shoots, true, "U_Sale.Code"},
    };
    for (const Case &c : cases) {
        const OrderStageRules r = OrderStageRules::of(c.stage);
        SCOPED_TRACE(int(c.stage));
        EXPECT_EQ(r.tabShown(WorkTab::Shoots), c.shoots);
        EXPECT_EQ(r.tabShown(WorkTab::Items), c.items);
        EXPECT_EQ(r.tabShown(WorkTab::RawPhotos), c.raw);
        EXPECT_EQ(r.tabShown(WorkTab::Selection), c.selection);
        EXPECT_EQ(r.firstTab(), c.first);
        EXPECT_EQ(r.withPhotos(), c.photos);
        EXPECT_EQ(r.loadsOrders(), c.stage != OrderStage::Reserve);
        // The lists are joined by commas, so a field, caption or type containing a comma would
        // shift the columns against each other.
        const QStringList fields = r.searchFields().split(QLatin1Char(','));
        EXPECT_EQ(fields.first(), QLatin1String(c.firstSearchField));
        // The three lists of the query bar stand side by side.
        EXPECT_EQ(r.searchCaptions().split(QLatin1Char(',')).size(), fields.size());
        EXPECT_EQ(r.searchTypes().split(QLatin1Char(',')).size(), fields.size());
    }
}

TEST(OrderStageRules, APackageChoiceWipesTheScheduleOnlyOnARealChange)
{
    OrderModel fresh;
    // Gives the order its one shoot; `scheduled` writes to shoots[0] and needs it to exist.
    ChoosePackage(fresh, kFree, {});
    OrderModel scheduled = fresh;
    scheduled.shoots[0].reserveDate = QDateTime(QDate(2026, 7, 1), QTime(10, 0));
    OrderModel withExtra = fresh;
    withExtra.lines << OrderStudio::albumLine();
    OrderModel stored = fresh;
    // A nonzero ID is what makes the order count as stored. It has no dates or items, yet its
    // package change must still ask.
    stored.id = 42;
    OrderModel packaged;
    ChoosePackage(packaged, kHundredDays, packageLines());

    struct Case {
        const char *what;
        const OrderModel *order;
        qint64 chosen;
        bool picked;
        PackageChoiceEffect effect;
    };
    // Closing the list comes first and keeps everything, whatever ID is passed. The same package
    // again also keeps. After that a date, an extra item or a stored order asks, because the
    // change would lose something, and what remains is applied at once. `packaged` has three
    // shoots without dates and nothing but package lines, so it falls into the last group.
    const Case cases[] = {
        {"list closed without a choice", &scheduled, 601, false, PackageChoiceEffect::Keep},
        {"the same package again", &scheduled, 0, true, PackageChoiceEffect::Keep},
        {"the same package of a packaged order", &packaged, 601, true, PackageChoiceEffect::Keep},
        {"a new, empty order", &fresh, 601, true, PackageChoiceEffect::Apply},
        {"plain package lines go with their package", &packaged, 0, true, PackageChoiceEffect::Apply},
        {"a shoot with a date", &scheduled, 601, true, PackageChoiceEffect::Ask},
        {"an extra item", &withExtra, 601, true, PackageChoiceEffect::Ask},
        {"a stored order's rows", &stored, 601, true, PackageChoiceEffect::Ask},
    };
    for (const Case &c : cases)
        EXPECT_EQ(packageChoiceEffect(*c.order, c.chosen, c.picked), c.effect) << c.what;
}

TEST(OrderShootModel, ShootsOfAPackageAreCountedAndAFreeSelectionHasOne)
{
    OrderModel o;
    // Must be set before the package is chosen, because the lines get the discount at that moment.
    o.member.fields.discount = 90.0;
    ChoosePackage(o, kHundredDays, packageLines());
    EXPECT_EQ(shootCaptions(o), (QStringList{QStringLiteral("第1次拍摄"), QStringLiteral("第2次拍摄"), QStringLiteral("第3次拍摄")}));
    ASSERT_EQ(o.lines.size(), 2);
    EXPECT_TRUE(o.lines[0].isPackage);
    EXPECT_EQ(o.lines[1].discount, 90.0) << "package lines take the member's discount";

    ChoosePackage(o, kFree, {});
    EXPECT_EQ(shootCaptions(o), QStringList{QStringLiteral("自选拍摄")});
    EXPECT_TRUE(o.lines.isEmpty()) << "a free selection removes every item, extra ones too";

    // A package with one shoot gets a caption of its own instead of the numbered form.
    const PackageChoice single{7, QStringLiteral("单拍"), 1, Money(), Money()};
    ChoosePackage(o, single, {});
    EXPECT_EQ(shootCaptions(o), QStringList{QStringLiteral("单次拍摄")});
}

TEST(OrderShootModel, StaffTakeTheirIdFromThePickListAndDatesKeepMinutes)
{
    OrderModel o;
    ChoosePackage(o, kFree, {});
    OrderShootModel m(o);
    // The pick list pairs names with IDs. The empty first entry with ID 0 is the choice of nobody.
    m.setPersonnel({{QString(), 0}, {QStringLiteral("王军"), 901}, {QStringLiteral("李丽"), 902}});
    ASSERT_TRUE(m.setData(m.index(0, OrderShootModel::Camerist), QStringLiteral("李丽"), Qt::EditRole));
    EXPECT_EQ(o.shoots[0].camerist, QStringLiteral("李丽"));
    EXPECT_EQ(o.shoots[0].cameristId, 902);
    // A name not in the list keeps no ID; emptying the cell clears both.
    o.shoots[0].operatorName = QStringLiteral("旧名");
    // A leftover ID that belongs to the old name. If it survived the rename, the shoot would point
    // to the wrong person.
    o.shoots[0].operatorId = 5;
    ASSERT_TRUE(m.setData(m.index(0, OrderShootModel::Operator), QStringLiteral("改名后"), Qt::EditRole));
    EXPECT_EQ(o.shoots[0].operatorId, 0);
    ASSERT_TRUE(m.setData(m.index(0, OrderShootModel::Camerist), QVariant(), Qt::EditRole));
    EXPECT_TRUE(o.shoots[0].camerist.isEmpty());
    EXPECT_EQ(o.shoots[0].cameristId, 0);

    // The 45 seconds are dropped on entry, so the order holds the same minute that the cell shows.
    ASSERT_TRUE(m.setData(m.index(0, OrderShootModel::TakeDate), QDateTime(QDate(2026, 7, 1), QTime(9, 30, 45)), Qt::EditRole));
    EXPECT_EQ(o.shoots[0].takeDate, QDateTime(QDate(2026, 7, 1), QTime(9, 30)));
    EXPECT_EQ(m.index(0, OrderShootModel::TakeDate).data().toString(), QStringLiteral("2026-07-01 09:30"));
    ASSERT_TRUE(m.setData(m.index(0, OrderShootModel::TakeDate), QVariant(), Qt::EditRole));
    EXPECT_FALSE(o.shoots[0].takeDate.isValid()) << "an emptied date is saved as NULL";
    // The caption is worked out from the shoot's position and the package, so there is nothing to
    // type.
    EXPECT_FALSE(m.flags(m.index(0, OrderShootModel::Caption)) & Qt::ItemIsEditable);
}

TEST(OrderLineModel, APackageLineKeepsItsPriceAndQuantityButNotItsDiscount)
{
    OrderModel o;
    ChoosePackage(o, kHundredDays, packageLines());
    OrderLineModel m(o);
    // An extra line after the two package lines, at row 2: two prints at 30.
    m.append(OrderStudio::printLine(2));
    ASSERT_EQ(m.rowCount(), 3);
    for (int c : {int(OrderLineModel::Price), int(OrderLineModel::Number), int(OrderLineModel::Amount)})
        EXPECT_FALSE(m.flags(m.index(0, c)) & Qt::ItemIsEditable) << c;
    // The flags only stop the grid from opening an editor, so setData has to refuse by itself as
    // well.
    EXPECT_FALSE(m.setData(m.index(0, OrderLineModel::Price), QStringLiteral("1"), Qt::EditRole));
    EXPECT_EQ(o.lines[0].price.toSqlText(), QStringLiteral("880"));
    EXPECT_TRUE(m.flags(m.index(0, OrderLineModel::Discount)) & Qt::ItemIsEditable);
    EXPECT_TRUE(m.flags(m.index(2, OrderLineModel::Price)) & Qt::ItemIsEditable);
    EXPECT_TRUE(m.flags(m.index(2, OrderLineModel::Number)) & Qt::ItemIsEditable);

    // 2000 for the package plus 2 x 30 of the extra print.
    EXPECT_EQ(o.header.standardMoney.toSqlText(), QStringLiteral("2060"));
    int totals = 0;
    // Counts the signals, to show that an accepted edit announces new totals once.
    QObject::connect(&m, &OrderLineModel::totalsChanged, [&] { ++totals; });
    ASSERT_TRUE(m.setData(m.index(2, OrderLineModel::Number), QStringLiteral("3"), Qt::EditRole));
    // The discount is the percentage still paid: 3 x 30 = 90, and 50 percent of it is 45, so the
    // order comes to 2000 + 45 = 2045.
    ASSERT_TRUE(m.setData(m.index(2, OrderLineModel::Discount), QStringLiteral("50"), Qt::EditRole));
    EXPECT_EQ(o.lines[2].amount.toSqlText(), QStringLiteral("45"));
    EXPECT_EQ(o.header.standardMoney.toSqlText(), QStringLiteral("2045"));
    EXPECT_EQ(totals, 2);
    // A package line's discount changes its amount, never the list value.
    ASSERT_TRUE(m.setData(m.index(0, OrderLineModel::Discount), QStringLiteral("50"), Qt::EditRole));
    // 880 x 1 at 50 percent is 440. The order stays at 2045 because a package counts with its own
    // price of 2000, not with the sum of its lines.
    EXPECT_EQ(o.lines[0].amount.toSqlText(), QStringLiteral("440"));
    EXPECT_EQ(o.header.standardMoney.toSqlText(), QStringLiteral("2045"));
    // Text that isn't a number is refused rather than read as zero, which would give the item
    // away.
    EXPECT_FALSE(m.setData(m.index(2, OrderLineModel::Price), QStringLiteral("abc"), Qt::EditRole));
    // Removing the extra line must recalculate too: its 45 goes and the package's 2000 is left.
    m.removeLine(2);
    EXPECT_EQ(o.header.standardMoney.toSqlText(), QStringLiteral("2000"));
}

TEST(OrderPhotoModel, TickingClearingAndDeletingKeepTheSelectionInStep)
{
    OrderModel o;
    OrderPhotoModel raw(o, OrderPhotoModel::Kind::Raw, nullptr);
    OrderPhotoModel sel(o, OrderPhotoModel::Kind::Selection, nullptr);
    // Each model reloads when the other one changes the photos. This works as long as reload()
    // doesn't emit photosChanged itself; otherwise the two would call each other without end.
    QObject::connect(&raw, &OrderPhotoModel::photosChanged, &sel, &OrderPhotoModel::reload);
    QObject::connect(&sel, &OrderPhotoModel::photosChanged, &raw, &OrderPhotoModel::reload);
    raw.addFiles({QStringLiteral("/p/1.jpg"), QStringLiteral("/p/2.jpg"), QStringLiteral("/p/3.jpg")}, false);
    EXPECT_EQ(sel.rowCount(), 0);

    // Ticked by the check box as a person would.
    ASSERT_TRUE(raw.setData(raw.index(0, OrderPhotoModel::RawSelected), Qt::Checked, Qt::CheckStateRole));
    ASSERT_TRUE(raw.setData(raw.index(2, OrderPhotoModel::RawSelected), Qt::Checked, Qt::CheckStateRole));
    // The selection lists the ticked photos in the order's own sequence, so its row numbers differ
    // from the raw ones: row 1 here is raw row 2.
    EXPECT_EQ(selectionNames(sel), (QStringList{QStringLiteral("/p/1.jpg"), QStringLiteral("/p/3.jpg")}));
    ASSERT_TRUE(raw.setData(raw.index(0, OrderPhotoModel::RawSelected), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_EQ(selectionNames(sel), QStringList{QStringLiteral("/p/3.jpg")});

    // A remark typed in the selection is the photo's remark.
    ASSERT_TRUE(sel.setData(sel.index(0, OrderPhotoModel::SelRemark), QStringLiteral("放大"), Qt::EditRole));
    // Selection row 0 is photo 2 by now, since the first photo was unticked. Writing by row number
    // without translating it would put the remark on the wrong photo.
    EXPECT_EQ(o.photos[2].remark, QStringLiteral("放大"));
    EXPECT_EQ(raw.index(2, OrderPhotoModel::RawRemark).data().toString(), QStringLiteral("放大"));

    // Deleting a raw photo takes its selection row with it.
    raw.removeRow(2);
    EXPECT_EQ(o.photos.size(), 2);
    EXPECT_EQ(sel.rowCount(), 0);

    // Photos added on the selection tab are ticked; deleting there only clears the tick.
    sel.addFiles({QStringLiteral("/p/4.jpg")}, true);
    EXPECT_EQ(raw.rowCount(), 3);
    EXPECT_EQ(raw.index(2, OrderPhotoModel::RawSelected).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    EXPECT_EQ(selectionNames(sel), QStringList{QStringLiteral("/p/4.jpg")});
    // Removing works differently on the two tabs: here the photo stays in the order and loses its
    // tick, while on the raw tab it leaves the order.
    sel.removeRow(0);
    EXPECT_EQ(sel.rowCount(), 0);
    EXPECT_EQ(raw.rowCount(), 3);
    EXPECT_FALSE(o.photos[2].selected);
}

TEST(PhotoThumbnails, DecodedScaledOffThreadAndAMissingFileSaysSo)
{
    QTemporaryDir dir;
    const QString big = dir.filePath(QStringLiteral("big.jpg"));
    // 1600 x 1200 has the same 4:3 shape as the 96 x 72 box, so the scaled picture fills the box
    // exactly and its size can be compared.
    QImage img(1600, 1200, QImage::Format_RGB32);
    img.fill(QColor(200, 120, 40));
    ASSERT_TRUE(img.save(big, "JPG"));
    // A picture's file name with plain text inside, to tell a file that can't be decoded from one
    // that isn't there.
    const QString notPicture = dir.filePath(QStringLiteral("notes.jpg"));
    QFile f(notPicture);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
    // Closing writes the buffered text out before the decoder opens the file.
    f.close();

    PhotoThumbnails thumbs(QSize(96, 72));
    int ready = 0;
    QObject::connect(&thumbs, &PhotoThumbnails::pictureReady, [&] { ++ready; });
    EXPECT_TRUE(thumbs.picture(big).isNull()) << "the first request only starts decoding";
    EXPECT_EQ(thumbs.state(big), PhotoThumbnails::State::Loading);
    thumbs.picture(dir.filePath(QStringLiteral("gone.jpg")));
    thumbs.picture(notPicture);
    thumbs.waitForAll();
    QElapsedTimer t;
    t.start();
    // Signals from another thread arrive through the event loop, which a test has to run by hand.
    // The limit of 5 seconds makes a lost signal fail the test instead of hanging it.
    while (ready < 3 && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // The missing and the unreadable file report too, so three requests give three signals and a
    // view can stop showing them as loading.
    ASSERT_EQ(ready, 3);
    // Asking again after the signal returns the decoded picture; the first call just returned an
    // empty one.
    const QImage small = thumbs.picture(big);
    EXPECT_EQ(thumbs.state(big), PhotoThumbnails::State::Ready);
    EXPECT_EQ(small.size(), QSize(96, 72));
    EXPECT_EQ(thumbs.state(dir.filePath(QStringLiteral("gone.jpg"))), PhotoThumbnails::State::Missing);
    EXPECT_EQ(thumbs.state(notPicture), PhotoThumbnails::State::Unreadable);
}
