// The purchase price of a print, the package sums and the checks of package line values.
#include "orders/PackageLine.h"
#include "orders/PrintInPrice.h"
#include "orders/ProductRules.h"

#include <gtest/gtest.h>

using namespace tyke;

namespace {
// Turns a decimal literal into Money. Text that cannot be parsed fails the test, but the function
// still returns a value, so the test runs on.
Money m(const char *text)
{
    Money out;
    EXPECT_TRUE(Money::parse(QString::fromLatin1(text), &out)) << text;
    return out;
}

// Price and number stay text, as they are in an edited cell, so the sums and checks do the parsing
// themselves. An empty inPrice means that the purchase price is unknown, which is not the same as
// zero.
PackageLine line(qint64 id, const char *name, const char *price, const char *number, std::optional<Money> in)
{
    PackageLine l;
    l.id = id;
    l.name = QString::fromUtf8(name);
    l.price = QString::fromLatin1(price);
    l.number = QString::fromLatin1(number);
    l.inPrice = in;
    return l;
}
} // namespace

TEST(PrintInPrice, SizesAndFactorsGiveThePurchasePrice)
{
    // The worked example splits into 30 for production, charged once, 2 × 20 = 40 for design, and
    // 77.4192 for the printed area. With no sheets only the 30 remains, which is a valid result. A
    // size that is zero, missing or unreadable gives no result at all, so the existing price can
    // be left unchanged.
    struct Case {
        const char *name, *spec;
        double pages;
        const char *published, *production, *design;
        const char *expected; // nullptr: left unchanged
    } cases[] = {
        {"worked example", "10*12", 20, "50", "30", "2", "147.4192"},
        {"blanks after the size", "8*10  ", 1, "100", "0", "0", "5.1613"},
        {"blanks around the star", " 8 * 10 ", 1, "100", "0", "0", "5.1613"},
        {"decimal sizes", "5.5*3.5", 10, "20", "0", "1", "12.4839"},
        {"no star", "10x12", 20, "50", "30", "2", nullptr},
        {"empty spec", "", 20, "50", "30", "2", nullptr},
        {"zero size", "0*12", 20, "50", "30", "2", nullptr},
        {"size not a number", "A4*12", 20, "50", "30", "2", nullptr},
        {"missing height", "10*", 20, "50", "30", "2", nullptr},
        {"no sheets: production only", "10*12", 0, "50", "30", "2", "30"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The factors are filled by position: spec, pages, published, production, design. Three of
        // them share the type Money, so the compiler would not notice two of them swapped.
        PrintCostFactors f{QString::fromUtf8(c.spec), c.pages, m(c.published), m(c.production), m(c.design)};
        const std::optional<Money> got = ComputePrintInPrice(f);
        if (!c.expected) {
            EXPECT_FALSE(got.has_value());
            continue;
        }
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(got->toSqlText(), QString::fromLatin1(c.expected));
    }
}

TEST(SumPackage, LinesGiveSellingAndPurchasePrice)
{
    // Selling: 100 × 2 + 50 × 1 = 250. Purchase: 40 × 2 + 20 × 1 = 100.
    const QList<PackageLine> lines{line(7, "水晶相册", "100", "2", m("40")), line(8, "摆台", "50", "1", m("20"))};
    const PackageSums sums = SumPackage(lines);
    EXPECT_EQ(sums.price.toSqlText(), QStringLiteral("250"));
    ASSERT_TRUE(sums.inPrice.has_value());
    EXPECT_EQ(sums.inPrice->toSqlText(), QStringLiteral("100"));
}

TEST(SumPackage, ALineWithUnknownPurchasePriceLeavesThePurchasePriceAlone)
{
    // One unknown purchase price withholds the whole purchase sum instead of giving the partial
    // 80; the selling sum does not depend on it.
    const QList<PackageLine> lines{line(7, "水晶相册", "100", "2", m("40")), line(8, "摆台", "50", "1", std::nullopt)};
    const PackageSums sums = SumPackage(lines);
    EXPECT_EQ(sums.price.toSqlText(), QStringLiteral("250"));
    EXPECT_FALSE(sums.inPrice.has_value());
}

TEST(SumPackage, OnlyLinesWithAKeyAndANameCount)
{
    // The lines without a key or with a blank name are skipped entirely, so neither their 999 nor
    // their unknown purchase price has an effect. The last line does count, but its empty number
    // is taken as zero, so its purchase price of 5 adds nothing.
    const QList<PackageLine> lines{line(7, "相册", "100", "1", m("40")), line(0, "无键", "999", "1", std::nullopt),
                                   line(9, "  ", "999", "1", std::nullopt), line(3, "放大", "", "", m("5"))};
    const PackageSums sums = SumPackage(lines);
    EXPECT_EQ(sums.price.toSqlText(), QStringLiteral("100"));
    ASSERT_TRUE(sums.inPrice.has_value());
    EXPECT_EQ(sums.inPrice->toSqlText(), QStringLiteral("40"));
}

TEST(SumPackage, EachLineIsRoundedToCurrencyBeforeSumming)
{
    // 0.0001 × 0.5 is a tie that rounds to 0 on each line (0.0001 if summed first);
    // 0.0003 × 0.5 rounds up to 0.0002 on each line (0.0003 if summed first).
    const QList<PackageLine> down{line(1, "a", "0.0001", "0.5", m("0.0001")), line(2, "b", "0.0001", "0.5", m("0.0001"))};
    // Both ties go to the even last digit: 0.00005 becomes 0 and 0.00015 becomes 0.0002. The
    // purchase sum follows the same rule.
    EXPECT_EQ(SumPackage(down).price.toSqlText(), QStringLiteral("0"));
    EXPECT_EQ(SumPackage(down).inPrice->toSqlText(), QStringLiteral("0"));
    const QList<PackageLine> up{line(1, "a", "0.0003", "0.5", m("0")), line(2, "b", "0.0003", "0.5", m("0"))};
    EXPECT_EQ(SumPackage(up).price.toSqlText(), QStringLiteral("0.0004"));
}

TEST(PackageLineValues, AreCheckedByKind)
{
    // An empty cell is valid, and so are negative values and surrounding blanks. Thousands
    // separators, exponents and full-width digits are refused, as is the fourteen-digit number
    // although it consists of plain digits.
    struct Case {
        const char *text;
        bool priceOk, numberOk;
    } cases[] = {
        {"", true, true},          {"12", true, true},   {"12.5", true, true},     {" 3 ", true, true},
        {"-1", true, true},        {".5", true, true},   {"abc", false, false},    {"1,000", false, false},
        {"1e3", false, false},     {"12..5", false, false}, {"１２", false, false}, {"99999999999999", false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(linePrice(QString::fromUtf8(c.text)).has_value(), c.priceOk);
        EXPECT_EQ(lineNumber(QString::fromUtf8(c.text)).has_value(), c.numberOk);
    }
    // More than four decimals are accepted and rounded to four; 0.12345 is a tie and goes to the
    // even digit, 0.1234.
    EXPECT_EQ(linePrice(QStringLiteral("0.12345"))->toSqlText(), QStringLiteral("0.1234"));
}

TEST(PackageLineValues, TheFirstBadCountedCellIsNamed)
{
    // Row 1 has two bad cells but no key, so it is not checked. It still takes up a position: the
    // fault is reported as row 2, the zero-based index in the full list, which points to the right
    // grid row.
    QList<PackageLine> lines{line(1, "a", "10", "1", std::nullopt), line(0, "not counted", "x", "y", std::nullopt),
                             line(2, "b", "10", "two", std::nullopt), line(3, "c", "ten", "1", std::nullopt)};
    auto fault = firstLineFault(lines);
    ASSERT_TRUE(fault.has_value());
    EXPECT_EQ(fault->row, 2);
    EXPECT_EQ(fault->column, LineFault::Number);
    // Once row 2 is corrected, the check moves on to the bad price in row 3, so faults are
    // reported one at a time in row order.
    lines[2].number = QStringLiteral("2");
    fault = firstLineFault(lines);
    ASSERT_TRUE(fault.has_value());
    EXPECT_EQ(fault->row, 3);
    EXPECT_EQ(fault->column, LineFault::Price);
    lines[3].price = QStringLiteral("10");
    EXPECT_FALSE(firstLineFault(lines).has_value());
}

TEST(ProductContext, TypeAndPackageFromTheOpener)
{
    const QString zero = QStringLiteral("0");
    // The type's id is read from position 4 and its name from position 5, the places the product
    // list fills in editorContext. Both must be present: the same list without the name gives no
    // type.
    const auto t = contextProductType({zero, zero, zero, QString(), QStringLiteral("7"), QStringLiteral("相册")});
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(t->id, 7);
    EXPECT_EQ(t->name, QStringLiteral("相册"));
    // Too few entries, no type, or the package list's marker name no type.
    EXPECT_FALSE(contextProductType({zero, zero, zero, QString(), QStringLiteral("7")}).has_value());
    EXPECT_FALSE(contextProductType({zero, zero, zero, QString(), zero, QString()}).has_value());
    EXPECT_FALSE(contextProductType({zero, zero, zero, QString(), QStringLiteral("IsPackage"), QString()}).has_value());
    EXPECT_TRUE(contextStartsPackage({zero, zero, zero, QString(), QStringLiteral("IsPackage")}));
    EXPECT_FALSE(contextStartsPackage({zero, zero, zero, QString(), QStringLiteral("7"), QStringLiteral("相册")}));
    // A list that ends before position 4 simply means no package, so openers that pass a short
    // context need no special handling.
    EXPECT_FALSE(contextStartsPackage({zero, zero}));
}
