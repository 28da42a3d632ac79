// Finding an order and loading it back: candidates newest first, each part read
// on its own, the package by its stored ID.
#include "OrderStudio.h"

#include <algorithm>

using namespace tyke;
using namespace tyke::test;

namespace {

// Returns the ID that the save wrote back into the model. The tests use it to recognise the order
// later.
qint64 saveOrder(OrderStudio &s, qint64 member, const QString &code, const QDate &date)
{
    OrderModel o = s.newOrder(member, code);
    o.header.createDate = date;
    EXPECT_TRUE(s.save(o).ok());
    return o.id;
}

} // namespace

// Covers the search by member and by order code, the stage that lists members only, and the
// difference between finding nothing and failing.
TEST(FindOrder, SeveralOrdersOfAMemberNewestFirst)
{
    OrderStudio s;
    const qint64 m = s.addMember(QStringLiteral("李娜"));
    const qint64 other = s.addMember(QStringLiteral("王芳"));
    // The orders are saved as January, May, March, so neither the order of saving nor the IDs
    // would give the expected sequence. Only sorting by date does.
    const qint64 january = saveOrder(s, m, QStringLiteral("A1"), QDate(2026, 1, 10));
    const qint64 may = saveOrder(s, m, QStringLiteral("A2"), QDate(2026, 5, 1));
    const qint64 march = saveOrder(s, m, QStringLiteral("A3"), QDate(2026, 3, 1));
    // This order is the newest of all. If the member condition were lost, it would come first in
    // the result.
    saveOrder(s, other, QStringLiteral("B1"), QDate(2026, 6, 1));

    QList<OrderCandidate> found;
    // The search text is a piece of SQL that continues a WHERE clause, which is why it begins with
    // AND and names the tables U_Member and U_Sale.
    ASSERT_TRUE(FindOrderCandidates(s.conn(), OrderStage::List, QStringLiteral(" AND U_Member.Name = '李娜' "), &found));
    ASSERT_EQ(found.size(), 3);
    EXPECT_EQ(found[0].orderId, may);
    EXPECT_EQ(found[1].orderId, march);
    EXPECT_EQ(found[2].orderId, january);
    EXPECT_EQ(found[0].code, QStringLiteral("A2"));
    EXPECT_EQ(found[0].createDate, QDate(2026, 5, 1));
    EXPECT_EQ(found[0].memberId, m);

    ASSERT_TRUE(FindOrderCandidates(s.conn(), OrderStage::List, QStringLiteral(" AND U_Sale.Code = 'B1' "), &found));
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].memberId, other);

    // The reservation finds members only; a member without orders is found with none.
    const qint64 fresh = s.addMember(QStringLiteral("赵敏"));
    // The member's three orders shrink to a single candidate here, and order ID 0 stands for no
    // order.
    ASSERT_TRUE(FindOrderCandidates(s.conn(), OrderStage::Reserve, QStringLiteral(" AND U_Member.Name = '李娜' "), &found));
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].orderId, 0);
    ASSERT_TRUE(FindOrderCandidates(s.conn(), OrderStage::List, QStringLiteral(" AND U_Member.ID = %1 ").arg(fresh), &found));
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].orderId, 0);

    // The list still holds the candidate from the search before, so this also shows that old
    // results are cleared.
    ASSERT_TRUE(FindOrderCandidates(s.conn(), OrderStage::List, QString(), &found));
    EXPECT_TRUE(found.isEmpty()) << "an empty search finds nothing";
    // A statement the database rejects returns false, whereas a search without hits returns true
    // and an empty list.
    EXPECT_FALSE(FindOrderCandidates(s.conn(), OrderStage::List, QStringLiteral(" AND NoSuchColumn = 1"), &found));
}

// Saves an order without shoots, changes its stored cost to a total that does not divide evenly,
// then loads and saves it again to see that nothing drifts.
TEST(LoadOrder, EachPartOnItsOwnWithTheStoredCosts)
{
    OrderStudio s;
    const qint64 m = s.addMember(QStringLiteral("李娜"), QStringLiteral("Account, Discount, Point, IntroducerID"),
                                 QStringLiteral("88.5, 95, 12, NULL"));
    OrderModel o = s.newOrder(m);
    // With no shoots in the order, items and photos can only appear if they are read independently
    // of them.
    o.shoots.clear();
    o.lines[0].number = 3;
    o.lines[0].unitInPrice = money("33.3333");
    o.photos << OrderPhoto{0, QStringLiteral("/p/a.jpg"), true, false, QStringLiteral("选")};
    o.payment.cash = money("100");
    ASSERT_TRUE(s.save(o).ok());
    // Written as 100 for three pieces, as an older program would have.
    s.exec(QStringLiteral("UPDATE U_SaleP SET InPrice = 100 WHERE MasterID = %1").arg(o.id));

    OrderModel loaded;
    // Each part reports by its own flag whether it was read, so an empty list of shoots can be
    // told from one that could not be read.
    const OrderLoadResult r = LoadOrder(s.conn(), OrderStage::SelectPhotos, m, o.id, &loaded);
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.shootsRead && r.linesRead && r.photosRead);
    EXPECT_EQ(loaded.id, o.id);
    EXPECT_EQ(loaded.member.id, m);
    EXPECT_EQ(loaded.member.fields.account, money("88.5"));
    EXPECT_EQ(loaded.member.fields.discount, 95.0);
    EXPECT_DOUBLE_EQ(loaded.member.point, 12);
    EXPECT_TRUE(loaded.shoots.isEmpty());
    ASSERT_EQ(loaded.lines.size(), 1) << "an order without shoots still shows its items";
    // The unit price is 100 / 3 cut to four places, while the line total below still comes from
    // the stored 100.
    EXPECT_EQ(loaded.lines[0].unitInPrice, money("33.3333"));
    EXPECT_EQ(loaded.lines[0].inPriceTotal(), money("100"));
    ASSERT_EQ(loaded.photos.size(), 1);
    EXPECT_TRUE(loaded.photos[0].selected);
    EXPECT_EQ(loaded.photos[0].remark, QStringLiteral("选"));
    // The 100 paid with the first save comes back as an earlier payment and the current payment
    // starts at zero. Otherwise saving the loaded order would count the same cash again.
    EXPECT_EQ(loaded.previouslyPaid, money("100"));
    EXPECT_EQ(loaded.payment.cash, Money());
    EXPECT_EQ(loaded.header.createDate, QDate(2026, 6, 15));
    EXPECT_EQ(loaded.header.code, QStringLiteral("NO2026061501"));

    // Saved again unchanged, the cost stays 100, not 3 x 33.3333.
    ASSERT_TRUE(s.save(loaded).ok());
    EXPECT_EQ(Money::fromVariant(s.scalar(QStringLiteral("SELECT InPrice FROM U_SaleP WHERE MasterID = %1").arg(o.id))), money("100"));

    // The reservation loads the member only.
    OrderModel reserve;
    // The order ID is passed on purpose: at this stage it has to be ignored, leaving the ID at 0
    // and the lines empty.
    ASSERT_TRUE(LoadOrder(s.conn(), OrderStage::Reserve, m, o.id, &reserve).ok);
    EXPECT_EQ(reserve.id, 0);
    EXPECT_TRUE(reserve.lines.isEmpty());
    EXPECT_EQ(reserve.member.id, m);
}

// Saves an order with a package, then alters the package in the product table. The order has to
// keep its package ID, name, growing and cost. The price follows the product row while that exists
// and otherwise falls back to the stored one: 2100 after the price change, 2000 after the
// deletion.
TEST(LoadOrder, ThePackageByItsStoredIdWhateverBecameOfIt)
{
    struct Case {
        const char *name;
        const char *change; // done to the package after the order was saved
        const char *price, *inPrice;
        int growing;
    } cases[] = {
        {"unchanged", "", "2000", "600", 3},
        {"renamed, closed, price changed", "UPDATE U_Product SET Name = '百天套系(旧)', Closed = -1, Price = 2100 WHERE ID = 601", "2100", "600", 3},
        {"another package of the same name", "INSERT INTO U_Product (ID, Closed, Name, Price, InPrice, Package, Growing) VALUES (602, 0, '百天套系', 9, 9, -1, 1)", "2000", "600", 3},
        {"deleted", "DELETE FROM U_Product WHERE ID = 601", "2000", "600", 3},
    };
    for (const Case &c : cases) {
        OrderStudio s;
        const qint64 m = s.addMember(QStringLiteral("李娜"));
        OrderModel o = s.newOrder(m);
        QList<PackageChoice> choices;
        ASSERT_TRUE(ReadPackageChoices(s.conn(), &choices));
        // The first entry is the choice without a fixed package, so the studio's own package is at
        // index 1, which ChoosePackage gets below.
        ASSERT_EQ(choices.size(), 2);
        EXPECT_EQ(choices[0].name, QStringLiteral("自选"));
        QList<PackageLine> lines;
        PackageLine album;
        album.id = 1;
        album.name = QStringLiteral("杂志相册");
        album.price = QStringLiteral("880");
        album.number = QStringLiteral("1");
        lines << album;
        // Choosing the package also creates its three shoots. The album's 880 is covered by the
        // package price and does not raise the list value.
        ChoosePackage(o, choices[1], lines);
        ASSERT_EQ(o.shoots.size(), 3);
        o.lines << OrderStudio::printLine(2); // an extra item: 60, cost 10
        // Line amounts are worked out first, then the list value: 2000 for the package + 60 for
        // the extra item = 2060.
        RecalcLineAmounts(o);
        RecalcStandardMoney(o);
        EXPECT_EQ(o.header.standardMoney, money("2060"));
        o.header.accountPayable = money("2060");
        ASSERT_TRUE(s.save(o).ok()) << c.name;
        // An empty statement marks the case in which the package is left alone.
        if (*c.change)
            s.exec(QString::fromUtf8(c.change));

        const OrderModel loaded = s.reload(m, o.id);
        EXPECT_EQ(loaded.header.packageId, OrderStudio::kPackage) << c.name;
        EXPECT_EQ(loaded.header.package, QStringLiteral("百天套系")) << c.name;
        EXPECT_EQ(loaded.header.packagePrice, money(c.price)) << c.name;
        EXPECT_EQ(loaded.header.packageInPrice, money(c.inPrice)) << c.name;
        EXPECT_EQ(loaded.header.growing, c.growing) << c.name;
        // 600 for the package plus 10 for the extra item, as saved. No later change to the product
        // table may alter it.
        EXPECT_EQ(loaded.header.cost, money("610")) << c.name;
    }
}

TEST(LoadOrder, AnOlderFileGetsPhotoRemarksAndKeepsItsPhotos)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("older.db"));
    // A file from before photos had remarks: every step before the one that adds them.
    SchemaDefinition older = mainDatabaseDefinition();
    // The step is found by its DDL text and not by its position, so adding further migrations at
    // the end does not disturb the test.
    const auto step = std::find_if(older.migrations.begin(), older.migrations.end(), [](const Migration &m) {
        return m.ddl.contains(QLatin1String("U_Photo ADD COLUMN Remark"));
    });
    // If the step were not found, erase would remove nothing, the file would start with the full
    // schema and the test would prove nothing.
    ASSERT_NE(step, older.migrations.end());
    // Later steps go as well, because an older file would have stopped at this point in the
    // sequence.
    older.migrations.erase(step, older.migrations.end());
    QString error;
    {
        // The inner block ends the life of this connection, so the file is closed before it is
        // opened again with the current definition.
        auto c = Connection::open(path, older, nullptr, &error);
        ASSERT_TRUE(c) << error.toStdString();
        ASSERT_TRUE(c->execute(QStringLiteral("INSERT INTO U_Member (ID, Closed, Name) VALUES (7, 0, '老会员')")));
        ASSERT_TRUE(c->execute(QStringLiteral("INSERT INTO U_Sale (ID, Closed, NameID, Code) VALUES (70, 0, 7, 'OLD1')")));
        ASSERT_TRUE(c->execute(QStringLiteral("INSERT INTO U_Photo (ID, SaleID, Name, FileExt, Selected) VALUES (700, 70, 'D:/p/a.jpg', '.jpg', -1)")));
    }
    // Opening the same file with the full definition has to run the steps it lacks, which the
    // schema version confirms.
    auto c = Connection::open(path, mainDatabaseDefinition(), nullptr, &error);
    ASSERT_TRUE(c) << error.toStdString();
    EXPECT_EQ(c->schemaVersion(), mainDatabaseDefinition().version());
    OrderModel o;
    ASSERT_TRUE(LoadOrder(*c, OrderStage::SelectPhotos, 7, 70, &o).ok);
    ASSERT_EQ(o.photos.size(), 1);
    EXPECT_EQ(o.photos[0].name, QStringLiteral("D:/p/a.jpg"));
    EXPECT_TRUE(o.photos[0].selected);
    EXPECT_TRUE(o.photos[0].remark.isEmpty());
    // The update can only succeed if the Remark column has really been added to the table.
    ASSERT_TRUE(c->execute(QStringLiteral("UPDATE U_Photo SET Remark = '精修' WHERE ID = 700")));
}
