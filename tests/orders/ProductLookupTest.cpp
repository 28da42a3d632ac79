// Finding products by code, bar code or name, exactly through their indexes or by
// part of the name; and the schema step that adds the indexes to an existing file.
#include "orders/ProductLookup.h"

#include "ProductStudio.h"
#include "engine/Money.h"
#include "engine/StudioSchema.h"
#include "resources/StartingContent.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <sqlite3.h>

using namespace tyke;
using namespace tyke::test;

namespace {
// The products are chosen to collide: the name of product 4 is the code of product 2, and product
// 3 carries the LIKE wildcards % in its name and _ in its code.
struct Lookup : ::testing::Test {
    ProductStudio s;
    void SetUp() override
    {
        s.addProductType(1, QStringLiteral("相册"), 0);
        s.addProduct(1, QStringLiteral("水晶相册"), 1, QStringLiteral("Code, BarCode, PYCode, Price, InPrice, Point, Unit"),
                     QStringLiteral("'XC01', '6901234567892', 'SJXC', 980, 300, 2000, '本'"));
        s.addProduct(2, QStringLiteral("皮质相册"), 1, QStringLiteral("Code, BarCode, PYCode"),
                     QStringLiteral("'PZ01', '6901234567809', 'PZXC'"));
        s.addProduct(3, QStringLiteral("100%纯棉T恤"), 1, QStringLiteral("Code, PYCode"), QStringLiteral("'T_01', 'CMTX'"));
        s.addProduct(4, QStringLiteral("PZ01"), 1, QStringLiteral("Code"), QStringLiteral("'OTHER'"));
    }
    // Every way a condition is used: the picker's list of U_Product.
    QList<qint64> listed(const QString &condition)
    {
        // The condition is appended to a complete WHERE clause, so it has to bring its own leading
        // AND. An empty condition leaves a valid query that lists every product.
        return s.ids(QStringLiteral(" SELECT * FROM U_Product WHERE (1 = 1) ") + condition + QStringLiteral(" ORDER BY ID"));
    }
    // Returns SQLite's query plan for a statement in the Jet dialect. The statement is translated
    // first and run under EXPLAIN QUERY PLAN, whose fourth column holds the readable step,
    // including the name of any index used.
    QString plan(const QString &jet)
    {
        const Translation tr = s.t.conn().translate(jet);
        EXPECT_TRUE(tr.ok()) << tr.error.toStdString();
        QString out;
        sqlite3_stmt *st = nullptr;
        const QByteArray native = (QStringLiteral("EXPLAIN QUERY PLAN ") + tr.sql).toUtf8();
        EXPECT_EQ(sqlite3_prepare_v2(s.t.conn().nativeHandle(), native.constData(), -1, &st, nullptr), SQLITE_OK)
            << sqlite3_errmsg(s.t.conn().nativeHandle());
        // If preparing failed, st is still null: the loop is skipped, finalizing null does
        // nothing, and the caller gets an empty plan. An ASSERT cannot be used here because the
        // function returns a value.
        while (st && sqlite3_step(st) == SQLITE_ROW)
            out += QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 3))) + QLatin1Char('\n');
        sqlite3_finalize(st);
        return out;
    }
};
} // namespace

TEST_F(Lookup, TypedTextFindsTheProductByCodeBarCodeOrName)
{
    // Blanks around the text and letter case do not matter, so " xc01 " finds product 1. "PZ01"
    // finds 2 by its code and 4 by its name. Part of a name finds nothing here, and the quote in
    // the last case stays inside the text, so it cannot turn the condition into one that matches
    // everything.
    struct Case {
        const char *typed;
        QList<qint64> expected;
    } cases[] = {
        {"XC01", {1}},           {" xc01 ", {1}},          {"6901234567809", {2}}, {"水晶相册", {1}},
        {"PZ01", {2, 4}},        {"相册", {}},             {"' OR 1=1 --", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(listed(productExactCondition(QString::fromUtf8(c.typed))), c.expected);
        ResultSet rs;
        ASSERT_TRUE(lookUpProducts(s.t.db(), QString::fromUtf8(c.typed), ProductLookupUse::Sale, &rs));
        QList<qint64> found;
        for (int r = 0; r < rs.rowCount(); ++r)
            found << rs.integer(r, QStringLiteral("ID"));
        // The keys are compared unsorted, so for "PZ01" the look-up itself has to return 2 before
        // 4.
        EXPECT_EQ(found, c.expected);
    }
    // Nothing typed: no condition, and the look-up reads nothing.
    EXPECT_EQ(productExactCondition(QStringLiteral("  ")), QString());
    // Blank input counts as a successful look-up with no rows. The empty condition behaves
    // differently: added to the picker's query, it would filter nothing.
    ResultSet rs;
    ASSERT_TRUE(lookUpProducts(s.t.db(), QStringLiteral("  "), ProductLookupUse::Sale, &rs));
    EXPECT_EQ(rs.rowCount(), 0);
}

TEST_F(Lookup, TheTwoLookupsReadPricesOrPoints)
{
    ResultSet rs;
    ASSERT_TRUE(lookUpProducts(s.t.db(), QStringLiteral("XC01"), ProductLookupUse::Sale, &rs));
    ASSERT_EQ(rs.rowCount(), 1);
    EXPECT_EQ(Money::fromVariant(rs.value(0, QStringLiteral("InPrice"))).toSqlText(), QStringLiteral("300"));
    EXPECT_EQ(rs.text(0, QStringLiteral("Unit")), QStringLiteral("本"));
    // The same result set is used again, so the second look-up must replace the earlier columns as
    // well as the rows; otherwise InPrice would still be found below.
    ASSERT_TRUE(lookUpProducts(s.t.db(), QStringLiteral("XC01"), ProductLookupUse::Exchange, &rs));
    ASSERT_EQ(rs.rowCount(), 1);
    EXPECT_EQ(rs.number(0, QStringLiteral("Point")), 2000);
    EXPECT_FALSE(rs.columns().contains(QStringLiteral("InPrice")));
}

TEST_F(Lookup, PartOfANameOrItsInitialsFindsEveryMatch)
{
    // "xc" matches inside the initials SJXC and PZXC. The wildcards are taken literally: "%" finds
    // only product 3, where a real wildcard would list all four, and "T_" finds nothing although
    // product 3 has a T followed by another character in its name. Its code T_01 is not searched
    // either.
    struct Case {
        const char *typed;
        QList<qint64> expected;
    } cases[] = {
        {"相册", {1, 2}}, {"xc", {1, 2}}, {"sjxc", {1}}, {"100%", {3}}, {"T_", {}}, {"%", {3}}, {"无", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(listed(productContainsCondition(QString::fromUtf8(c.typed))), c.expected);
    }
}

TEST_F(Lookup, CodeAndBarCodeAreFoundThroughIndexes)
{
    // As the picker runs it: its own condition after the look-up.
    const QString p = plan(QStringLiteral(" SELECT * FROM U_Product WHERE (1 = 1) ") + productExactCondition(QStringLiteral("XC01"))
                           + QStringLiteral(" AND Package = 0 AND ID <> 7 ORDER BY ID"));
    // SQLite can answer alternatives joined by OR through indexes only if each alternative has
    // one. All three names must therefore appear in the plan; losing one index would turn the
    // whole look-up into a table scan.
    EXPECT_TRUE(p.contains(QLatin1String("IX_Product_Code"))) << p.toStdString();
    EXPECT_TRUE(p.contains(QLatin1String("IX_Product_BarCode"))) << p.toStdString();
    EXPECT_TRUE(p.contains(QLatin1String("IX_Product_Name"))) << p.toStdString();
    const QString q = plan(productLookupSql(QStringLiteral("6901234567809"), ProductLookupUse::Exchange));
    EXPECT_TRUE(q.contains(QLatin1String("IX_Product_BarCode"))) << q.toStdString();
}

TEST(ProductSchema, AnOlderFileGetsTheLookupIndexesAndKeepsItsProducts)
{
    // The process id in the name keeps test runs at the same time apart; a file left behind by an
    // earlier process with that id is removed first.
    const QString path = QDir::temp().filePath(QStringLiteral("tykeshot-products-%1.db").arg(QCoreApplication::applicationPid()));
    QFile::remove(path);
    SchemaDefinition older = mainDatabaseDefinition();
    // Keeps only the first two migrations in this local copy, so opening the file below creates it
    // at an earlier schema step.
    older.migrations.resize(2);
    QString error;
    {
        // The inner scope closes this connection before the file is opened again with the full
        // definition.
        auto c = Connection::open(path, older, nullptr, &error);
        ASSERT_TRUE(c) << error.toStdString();
        ASSERT_TRUE(c->execute(QStringLiteral("INSERT INTO U_Product (ID, Closed, Code, BarCode, Name) VALUES (901, 0, 'K1', '123', '旧商品')")));
    }
    // Opening with the complete list of migrations has to apply the ones the file lacks. The old
    // row is then read back by its bar code, and the two index names are counted in sqlite_master.
    auto c = Connection::open(path, mainDatabaseDefinition(), nullptr, &error);
    ASSERT_TRUE(c) << error.toStdString();
    ResultSet rs;
    ASSERT_TRUE(c->select(QStringLiteral("SELECT Name FROM U_Product WHERE BarCode = '123'"), rs));
    ASSERT_EQ(rs.rowCount(), 1);
    EXPECT_EQ(rs.value(0, 0).toString(), QStringLiteral("旧商品"));
    sqlite3_stmt *st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(c->nativeHandle(),
                                 "SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name IN ('IX_Product_Code', 'IX_Product_BarCode')",
                                 -1, &st, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(st, 0), 2);
    sqlite3_finalize(st);
    // The connection is released before the file is removed, because Windows does not delete a
    // file that is still open.
    c.reset();
    QFile::remove(path);
}
