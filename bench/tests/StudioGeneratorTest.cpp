// The benchmark studio must be the same file content for the same seed, and
// hold data the program would accept: canonical dates, four-place money,
// member totals that agree with the orders, details that point at their order.
#include "data/StudioGenerator.h"
#include "engine/Connection.h"
#include "resources/StartingContent.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace tyke;
using namespace tyke::benchdata;

namespace {

// Fields are filled in declaration order: 300 members, 900 orders, 600 vouchers, seed 42. The
// product count keeps its default of 0. Reordering the fields of StudioScale would silently shift
// these values, as all of them are plain integers.
const StudioScale kSmall{300, 900, 600, 42};

// Owns one SQLite handle for its lifetime. Opening read-only means a missing file is not created
// by mistake, and the checks cannot alter the content they compare.
struct Db {
    sqlite3 *h = nullptr;
    explicit Db(const QString &path) { sqlite3_open_v2(path.toUtf8().constData(), &h, SQLITE_OPEN_READONLY, nullptr); }
    ~Db() { sqlite3_close_v2(h); }
    // Every row of a query as text, one line per row.
    QStringList rows(const char *sql) const
    {
        QStringList out;
        sqlite3_stmt *st = nullptr;
        // A failed prepare is recorded without ending the test. SQLite leaves the statement null
        // in that case, so the loop is skipped, finalizing does nothing and the result is an empty
        // list.
        EXPECT_EQ(sqlite3_prepare_v2(h, sql, -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(h) << " in " << sql;
        while (st && sqlite3_step(st) == SQLITE_ROW) {
            QStringList cells;
            for (int i = 0; i < sqlite3_column_count(st); ++i) {
                // The text pointer is null for an SQL NULL, which becomes the bare word NULL.
                // Other cells get a number and a colon in front, so a stored text "NULL" or an
                // empty text stays distinct from it. The bytes belong to the statement and are
                // copied before the next step.
                const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(st, i));
                cells << (t ? QString::number(sqlite3_column_type(st, i)) + QLatin1Char(':') + QString::fromUtf8(t) : QStringLiteral("NULL"));
            }
            out << cells.join(QLatin1Char('|'));
        }
        sqlite3_finalize(st);
        return out;
    }
    // Reads the first row of a query that yields one integer. The prefix is cut at the first
    // colon, so "1:300" gives 300. No row at all gives -1, so a query that fails to prepare cannot
    // pass for an expected count of 0.
    long long scalar(const char *sql) const
    {
        const QStringList r = rows(sql);
        return r.isEmpty() ? -1 : r.first().section(QLatin1Char(':'), 1).toLongLong();
    }
};

// The tables compared by the digest and by the grown catalogue test. Both sort by ID, so an entry
// needs that column, and a table left out here goes unnoticed when its content changes.
const char *const kTables[] = {"U_Member", "U_VIPType", "U_Personnel", "U_Department", "U_Product", "U_ProductType",
                               "U_Sale",   "U_SaleD",   "U_SaleP",     "U_CashIn",     "U_Point",   "R_Point"};

// Hashes the rows in a fixed table order and by ID, so the result depends on stored values and not
// on page layout or other bytes of the database file.
QByteArray contentDigest(const Db &db)
{
    QCryptographicHash h(QCryptographicHash::Sha256);
    for (const char *t : kTables)
        for (const QString &row : db.rows(QByteArray("SELECT * FROM ").append(t).append(" ORDER BY ID").constData()))
            h.addData(row.toUtf8());
    return h.result();
}

// Gives each test its own freshly generated studio in a temporary directory that is deleted
// afterwards. A fatal failure in SetUp keeps the test body from running on a missing or partial
// studio.
class StudioGeneratorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("studio.db"));
        QString error;
        ASSERT_TRUE(StudioGenerator(kSmall).generate(path, &error)) << error.toStdString();
    }
    QTemporaryDir dir;
    QString path;
};

TEST_F(StudioGeneratorTest, SameSeedGivesSameContentAndOtherSeedDoesNot)
{
    const QString again = dir.filePath(QStringLiteral("again.db"));
    const QString other = dir.filePath(QStringLiteral("other.db"));
    // Only the seed differs, so a changed digest cannot come from different row counts.
    StudioScale otherSeed = kSmall;
    otherSeed.seed = 43;
    QString error;
    ASSERT_TRUE(StudioGenerator(kSmall).generate(again, &error)) << error.toStdString();
    ASSERT_TRUE(StudioGenerator(otherSeed).generate(other, &error)) << error.toStdString();
    const QByteArray first = contentDigest(Db(path));
    EXPECT_EQ(first, contentDigest(Db(again)));
    EXPECT_NE(first, contentDigest(Db(other)));
}

// SetUp has already created the file at this path, so a second run must fail and give a reason.
TEST_F(StudioGeneratorTest, RefusesToOverwriteAFile)
{
    QString error;
    EXPECT_FALSE(StudioGenerator(kSmall).generate(path, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(StudioGeneratorTest, HoldsTheScaledCountsAndOpensAsACurrentStudio)
{
    {
        Db db(path);
        EXPECT_EQ(db.scalar("SELECT count(*) FROM U_Member"), kSmall.members);
        EXPECT_EQ(db.scalar("SELECT count(*) FROM U_Sale"), kSmall.orders);
        EXPECT_EQ(db.scalar("SELECT (SELECT count(*) FROM U_CashIn) + (SELECT count(*) FROM U_Point)"), kSmall.vouchers);
        // Links are counted against both voucher kinds together: 600 vouchers need 600 rows here.
        EXPECT_EQ(db.scalar("SELECT count(*) FROM R_Point"), kSmall.vouchers);
        // Indexes dropped for the load are all back.
        EXPECT_GT(db.scalar("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = 'IX_Member_Closed_ID'"), 0);
    }
    // Starts as Failed so that an open which never sets the status cannot pass the check below.
    // The block above has closed its own handle by now.
    OpenStatus status = OpenStatus::Failed;
    auto c = Connection::open(path, mainDatabaseDefinition(), &status);
    ASSERT_TRUE(c);
    EXPECT_EQ(status, OpenStatus::Opened);
}

TEST_F(StudioGeneratorTest, DatesAreCanonicalAndMoneyHasFourPlaces)
{
    Db db(path);
    // Checks the shape only: digits, separators and a full time part. A month of 13 would still
    // match.
    const QRegularExpression canonical(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"));
    const struct {
        const char *table;
        const char *column;
    } dates[] = {{"U_Member", "Birthday"},   {"U_Member", "CreateDate"},  {"U_Member", "FirstBuyDate"}, {"U_Member", "NextTouchDate"},
                 {"U_Sale", "CreateDate"},    {"U_SaleD", "ReserveDate"}, {"U_SaleD", "TakeDate"},      {"U_SaleD", "GetDate"},
                 {"U_CashIn", "CashInDate"}, {"U_Point", "CreateDate"}};
    for (const auto &d : dates) {
        // NULL dates are left out because their cell has no colon, so cutting the prefix would
        // leave an empty text that fails the pattern.
        const QByteArray sql = QByteArray("SELECT ") + d.column + " FROM " + d.table + " WHERE " + d.column + " IS NOT NULL";
        const QStringList values = db.rows(sql.constData());
        // Without this, a column holding nothing but NULLs would pass, as the loop below would
        // have nothing to check.
        EXPECT_FALSE(values.isEmpty()) << d.table << "." << d.column;
        for (const QString &v : values)
            ASSERT_TRUE(canonical.match(v.section(QLatin1Char(':'), 1)).hasMatch()) << d.table << "." << d.column << " = " << v.toStdString();
    }
    // Four places at most: scaled by 10000 the amounts are whole.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM U_SaleP WHERE abs(Amount * 10000 - round(Amount * 10000)) > 1e-6"), 0);
    // The tolerance absorbs binary rounding: 12.3456 scales to about 123456 and passes, while
    // 12.34567 scales to 123456.7 and is counted.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM U_Sale WHERE abs(AccountPayable * 10000 - round(AccountPayable * 10000)) > 1e-6"), 0);
}

// Each query counts the rows that break a rule, so 0 is the passing result. A member without
// orders is compared with a total of 0. In a voucher link, a PointID of 0 or a NULL CashInID
// stands for no voucher of that kind.
TEST_F(StudioGeneratorTest, TotalsAndLinksAgree)
{
    Db db(path);
    // A member's order count and payment total are those of its orders.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM U_Member m WHERE SaleNumber <> (SELECT count(*) FROM U_Sale s WHERE s.NameID = m.ID) "
                        "OR abs(AllPayment - (SELECT IFNULL(sum(AccountPayable), 0) FROM U_Sale s WHERE s.NameID = m.ID)) > 0.001"),
              0);
    // Nobody orders before joining; lines and shoots belong to an order; an order's payable is its lines.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM U_Sale s JOIN U_Member m ON m.ID = s.NameID WHERE s.CreateDate < m.CreateDate"), 0);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM U_SaleP WHERE MasterID NOT IN (SELECT ID FROM U_Sale)"), 0);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM U_SaleD WHERE MasterID NOT IN (SELECT ID FROM U_Sale)"), 0);
    // Sums of floating-point amounts may differ in the last bits, hence a margin instead of
    // equality.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM U_Sale s WHERE abs(AccountPayable - (SELECT sum(Amount) FROM U_SaleP p WHERE p.MasterID = s.ID)) > 0.001"), 0);
    // Every voucher link points at an existing order and voucher.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM R_Point WHERE SaleID NOT IN (SELECT ID FROM U_Sale) "
                        "OR (PointID <> 0 AND PointID NOT IN (SELECT ID FROM U_Point)) "
                        "OR (CashInID IS NOT NULL AND CashInID NOT IN (SELECT ID FROM U_CashIn))"),
              0);
    // Children are newborn to twelve on the studio's reference day; tree pedigrees end in the node's own ID.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM U_Member WHERE Age < 0 OR Age > 12"), 0);
    // The commas on both sides make the match exact: for ID 7, ",3,7," fits but ",3,17," does not.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM U_VIPType WHERE Pedigree NOT LIKE '%,' || ID || ','"), 0);
    // A stage is never dated before the one it follows.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM U_SaleD WHERE SelectDate < TakeDate OR DesignDate < SelectDate OR GetDate < PublishedDate"), 0);
}

} // namespace

// Generates a second studio with the same seed and scale, differing only in its product count, and
// compares it with the one from SetUp.
TEST_F(StudioGeneratorTest, AGrownCatalogueAddsFindableProductsAndChangesNothingElse)
{
    StudioScale grown = kSmall;
    grown.products = 500;
    const QString bigger = dir.filePath(QStringLiteral("grown.db"));
    QString error;
    ASSERT_TRUE(StudioGenerator(grown).generate(bigger, &error)) << error.toStdString();
    Db small(path), db(bigger);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM U_Product"), 500);
    // DISTINCT counting skips NULLs, so 500 also shows that no product lacks a code.
    EXPECT_EQ(db.scalar("SELECT count(DISTINCT Code) FROM U_Product"), 500);
    // The 500 include the 24 named products, which leaves 476 different bar codes.
    EXPECT_EQ(db.scalar("SELECT count(DISTINCT BarCode) FROM U_Product WHERE BarCode IS NOT NULL"), 500 - 24);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM U_Product WHERE PYCode IS NULL AND ID > 24"), 0);
    // The outer join keeps products whose type is missing, and those are the ones counted.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM U_Product p LEFT JOIN U_ProductType t ON t.ID = p.TypeID WHERE t.ID IS NULL"), 0);
    // The first 24 products and every other table are those of the studio without the option.
    for (const char *t : kTables) {
        const QByteArray sql = QByteArray("SELECT * FROM ").append(t).append(" WHERE ID <= 100000000 ORDER BY ID");
        // Swapping the number turns the upper bound into 24, so the added products stay out of the
        // comparison.
        const QByteArray limited = QByteArray(sql).replace("100000000", "24");
        // Wrapping the name compares its characters, where two plain pointers would compare
        // addresses. Both query texts are named variables because the chosen pointer is used after
        // this line.
        const char *query = QByteArray(t) == "U_Product" ? limited.constData() : sql.constData();
        EXPECT_EQ(small.rows(query), db.rows(query)) << t;
    }
}
