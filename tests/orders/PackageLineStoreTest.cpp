// Package lines written and read back: the purchase price of each line is found
// again from its product, and a rewrite replaces exactly the lines shown.
#include "orders/PackageLineStore.h"

#include "ProductStudio.h"
#include "engine/SqlText.h"

using namespace tyke;
using namespace tyke::test;

namespace {
// A line as it comes from the picker, before it is stored: id carries the product's ID, and price
// and number are text as in the grid. Once read back, a line is marked stored and names its
// product in productId instead.
PackageLine picked(qint64 productId, const char *code, const char *name, const char *price, const char *number, const char *in)
{
    PackageLine l;
    l.id = productId;
    l.code = QString::fromUtf8(code);
    l.name = QString::fromUtf8(name);
    l.spec = QStringLiteral("10寸");
    l.unit = QStringLiteral("本");
    l.price = QString::fromLatin1(price);
    l.number = QString::fromLatin1(number);
    Money m;
    EXPECT_TRUE(Money::parse(QString::fromLatin1(in), &m));
    // Assigned from a parsed Money because inPrice is optional: a line without a known purchase
    // price is different from one that costs 0.
    l.inPrice = m;
    return l;
}

// Generator handed to packageLinesSaveSql for new row identifiers. The counter is static and runs
// on through the tests of one process, so no value repeats, but the number a line gets depends on
// which tests ran before.
QString guids()
{
    static int n = 0;
    return QStringLiteral("{G-%1}").arg(++n);
}

// Two ordinary products, 10 and 11, serve as lines, and product 20 is the package that holds them.
// googletest builds a new fixture for each test, so lines written by one do not reach the next.
struct PackageStore : ::testing::Test {
    ProductStudio s;
    void SetUp() override
    {
        s.addProductType(1, QStringLiteral("相册"), 0);
        s.addProduct(10, QStringLiteral("水晶相册"), 1, QStringLiteral("Code, Price, InPrice"), QStringLiteral("'XC01', 100, 40"));
        s.addProduct(11, QStringLiteral("实木摆台"), 1, QStringLiteral("Code, Price, InPrice"), QStringLiteral("'BT01', 50, 20"));
        s.addProduct(20, QStringLiteral("百天套系"), 1, QStringLiteral("Code, Price, InPrice"), QStringLiteral("'TX01', 0, 0"));
        // Turns product 20 into a package; -1 is the stored true. The code lookup test relies on
        // this to show that a package's code is passed over.
        s.t.exec(QStringLiteral("UPDATE U_Product SET Package = -1 WHERE ID = 20"));
    }
    QList<PackageLine> read(qint64 id)
    {
        QList<PackageLine> lines;
        EXPECT_TRUE(readPackageLines(s.t.db(), id, &lines)) << s.msgs.all().toStdString();
        return lines;
    }
};
} // namespace

TEST_F(PackageStore, LinesWrittenAndReadBackKeepTheirPurchasePrice)
{
    const QList<PackageLine> lines{picked(10, "XC01", "水晶相册", "100", "2", "40"), picked(11, "BT01", "实木摆台", "50", "1", "20")};
    // The first flag is false here because the package has no lines yet; the rewrites below pass
    // true. The second flag says that the product is a package.
    ASSERT_TRUE(s.t.db().ExecuteSql(packageLinesSaveSql(20, false, true, lines, guids)));
    const QList<PackageLine> back = read(20);
    ASSERT_EQ(back.size(), 2);
    EXPECT_EQ(back[0].name, QStringLiteral("水晶相册"));
    EXPECT_EQ(back[0].productId, 10);
    EXPECT_TRUE(back[0].stored);
    // Prices come back with two decimals, while a quantity keeps its short form: "100" returns as
    // "100.00" but "2" as "2".
    EXPECT_EQ(back[0].price, QStringLiteral("100.00"));
    EXPECT_EQ(back[0].number, QStringLiteral("2"));
    const PackageSums sums = SumPackage(back);
    // 2 × 100 + 1 × 50 = 250 for the price, and 2 × 40 + 1 × 20 = 100 for the purchase price.
    EXPECT_EQ(sums.price.toSqlText(), QStringLiteral("250"));
    ASSERT_TRUE(sums.inPrice.has_value());
    EXPECT_EQ(sums.inPrice->toSqlText(), QStringLiteral("100"));

    // Saved again as read: the same lines, the same sums (the purchase price is not lost).
    ASSERT_TRUE(s.t.db().ExecuteSql(packageLinesSaveSql(20, true, true, back, guids)));
    // Still two lines: the rewrite removed the old rows before adding the new ones, so they are
    // not doubled.
    const QList<PackageLine> again = read(20);
    ASSERT_EQ(again.size(), 2);
    EXPECT_EQ(again[1].productId, 11);
    EXPECT_EQ(SumPackage(again).inPrice->toSqlText(), QStringLiteral("100"));
}

TEST_F(PackageStore, LinesWithoutAProductIdFindItsPriceByCodeThenName)
{
    // expected is empty where no purchase price may be found, which is not the same as a price of
    // 0.
    struct Case {
        const char *name, *code, *lineName;
        std::optional<const char *> expected;
    } cases[] = {
        {"by code", "XC01", "改过名的相册", "40"},
        {"by name when the code is unknown", "NONE", "实木摆台", "20"},
        {"a package's code does not count", "TX01", "无此商品", std::nullopt},
        {"neither known", "", "无此商品", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PackageLine l;
        // On a stored line, id is the line's own ID, so 99 names no product and productId is left
        // unset. Only code and name remain: XC01 leads to product 10 and its 40, while NONE
        // matches no code and the name 实木摆台 leads to product 11 and its 20.
        l.id = 99;
        l.stored = true;
        l.code = QString::fromUtf8(c.code);
        l.name = QString::fromUtf8(c.lineName);
        const std::optional<Money> got = purchasePriceOf(s.t.db(), l);
        // Must be an ASSERT: the comparison below dereferences got, which is only allowed when it
        // holds a value.
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (c.expected) {
            EXPECT_EQ(got->toSqlText(), QString::fromLatin1(*c.expected));
        }
    }
}

TEST_F(PackageStore, TwoProductsSharingACodeWithDifferentPricesLeaveItUnknown)
{
    // Code XC01 now stands for purchase prices of 40 and 55. Taking either would be a guess, so
    // the result has to be empty.
    s.addProduct(12, QStringLiteral("水晶相册(大)"), 1, QStringLiteral("Code, InPrice"), QStringLiteral("'XC01', 55"));
    PackageLine l;
    l.id = 1;
    l.stored = true;
    l.code = QStringLiteral("XC01");
    // No product has this name, so the name cannot supply a price in place of the ambiguous code.
    l.name = QStringLiteral("某相册");
    EXPECT_FALSE(purchasePriceOf(s.t.db(), l).has_value());
    // Agreeing prices are still one price.
    s.t.exec(QStringLiteral("UPDATE U_Product SET InPrice = 40 WHERE ID = 12"));
    ASSERT_TRUE(purchasePriceOf(s.t.db(), l).has_value());
}

TEST_F(PackageStore, ARewriteReplacesTheShownLinesAndAnUnpackagedProductKeepsNone)
{
    // Three rows that differ in one respect each: an open line of package 20, a closed line of the
    // same package, and an open line of another one. Only the first may be replaced.
    s.t.exec(QStringLiteral("INSERT INTO U_ProductD (MasterID, Name, Price, [Number], Closed) VALUES (20, '旧明细', 10, 1, 0)"));
    s.t.exec(QStringLiteral("INSERT INTO U_ProductD (MasterID, Name, Price, [Number], Closed) VALUES (20, '停用明细', 10, 1, -1)"));
    s.t.exec(QStringLiteral("INSERT INTO U_ProductD (MasterID, Name, Price, [Number], Closed) VALUES (21, '别的套系', 10, 1, 0)"));
    const QList<PackageLine> lines{picked(10, "XC01", "水晶相册", "100", "2", "40")};
    ASSERT_TRUE(s.t.db().ExecuteSql(packageLinesSaveSql(20, true, true, lines, guids)));
    EXPECT_EQ(s.t.scalar(QStringLiteral("SELECT COUNT(*) FROM U_ProductD WHERE MasterID = 20 AND Closed = 0")).toInt(), 1);
    // One open line is left, and its name shows that it is the new one and not 旧明细.
    EXPECT_EQ(s.t.scalar(QStringLiteral("SELECT Name FROM U_ProductD WHERE MasterID = 20 AND Closed = 0")).toString(),
              QStringLiteral("水晶相册"));
    // A line the editor never showed, and other packages' lines, are not touched.
    EXPECT_EQ(s.t.scalar(QStringLiteral("SELECT COUNT(*) FROM U_ProductD WHERE Closed <> 0")).toInt(), 1);
    EXPECT_EQ(s.t.scalar(QStringLiteral("SELECT COUNT(*) FROM U_ProductD WHERE MasterID = 21")).toInt(), 1);

    // The same lines are passed again, but the product is no longer a package: the open lines are
    // deleted and none are inserted.
    ASSERT_TRUE(s.t.db().ExecuteSql(packageLinesSaveSql(20, true, false, lines, guids)));
    EXPECT_EQ(s.t.scalar(QStringLiteral("SELECT COUNT(*) FROM U_ProductD WHERE MasterID = 20 AND Closed = 0")).toInt(), 0);
}

TEST_F(PackageStore, TextsWithQuotesAndPercentSignsAreStoredAsTyped)
{
    // An apostrophe would end an SQL literal unless it is doubled, and "%2" would be taken for a
    // placeholder if the text passed through a later QString::arg call. Both must come back
    // unchanged.
    PackageLine l = picked(10, "X'01", "O'Neil %2 相册", "100", "1.5", "40");
    l.spec = QStringLiteral("8'*10'");
    ASSERT_TRUE(s.t.db().ExecuteSql(packageLinesSaveSql(20, false, true, {l}, guids)));
    const QList<PackageLine> back = read(20);
    ASSERT_EQ(back.size(), 1);
    EXPECT_EQ(back[0].name, QStringLiteral("O'Neil %2 相册"));
    EXPECT_EQ(back[0].code, QStringLiteral("X'01"));
    EXPECT_EQ(back[0].spec, QStringLiteral("8'*10'"));
    EXPECT_EQ(back[0].number, QStringLiteral("1.5"));
}
