// Whole Jet statements on the engine: dates stored in one form, exact money,
// refused statements, unions, TOP, joins and schema changes.
#include "engine/JetDate.h"
#include "engine/PgSchema.h"
#include "support/PgTestServer.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace tyke;

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to sit in the namespace of
// QString itself. The macros open that namespace when Qt was built with one and expand to nothing
// otherwise. With it, a failed EXPECT_EQ prints the text of a string instead of its raw bytes.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os) { *os << s.toStdString(); }
QT_END_NAMESPACE

namespace {

// The test parameter. SetUp chooses the connection from it, and the suite's name generator turns
// it into the suffix of each test name.
enum class Engine { Sqlite, Postgres };

// What the tables below ask of an engine; both connections answer it alike.
class EngineUnderTest {
public:
    virtual ~EngineUnderTest() = default;
    virtual bool execute(const QString &jetSql) = 0;
    virtual bool begin() = 0;
    virtual bool commit() = 0;
    virtual bool select(const QString &jetSql, ResultSet &out) = 0;
    virtual const EngineError &lastError() const = 0;
    virtual Translation translate(const QString &jetSql) = 0;
    virtual ColumnKind columnKind(const QString &table, const QString &column) const = 0;
    virtual bool hasTable(const QString &table) const = 0;
    // Handed out by mutable reference, so that a test can move the time between two statements.
    virtual Clock &clock() = 0;
    // The value the engine holds, read with its own SQL, bypassing the translator's conversions.
    virtual QString stored(const QString &nativeSql) = 0;
};

// Forwards each call to a connection class that shares no base with the other one. It keeps a
// plain reference and owns nothing, so the connection must outlive it. stored() has no general
// definition: a further connection type needs its own specialization, or the program will not
// link.
template <class C>
class EngineOf : public EngineUnderTest {
public:
    explicit EngineOf(C &c) : m_c(c) {}
    bool execute(const QString &jetSql) override { return m_c.execute(jetSql); }
    bool begin() override { return m_c.begin(); }
    bool commit() override { return m_c.commit(); }
    bool select(const QString &jetSql, ResultSet &out) override { return m_c.select(jetSql, out); }
    const EngineError &lastError() const override { return m_c.lastError(); }
    Translation translate(const QString &jetSql) override { return m_c.translate(jetSql); }
    ColumnKind columnKind(const QString &t, const QString &c) const override { return m_c.columnKind(t, c); }
    bool hasTable(const QString &t) const override { return m_c.hasTable(t); }
    Clock &clock() override { return m_c.clock(); }
    QString stored(const QString &nativeSql) override;

private:
    C &m_c;
};

template <>
QString EngineOf<Connection>::stored(const QString &nativeSql)
{
    // Stays null when the statement cannot be prepared; sqlite3_finalize accepts that and does
    // nothing.
    sqlite3_stmt *st = nullptr;
    QString out = QStringLiteral("<none>");
    const QByteArray s = nativeSql.toUtf8();
    if (sqlite3_prepare_v2(m_c.nativeHandle(), s.constData(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
        const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(st, 0));
        // The text belongs to the statement and goes away with sqlite3_finalize, so it is copied
        // into the QString first.
        out = p ? QString::fromUtf8(p) : QStringLiteral("NULL");
    }
    sqlite3_finalize(st);
    return out;
}

template <>
QString EngineOf<PgConnection>::stored(const QString &nativeSql)
{
    ResultSet rs;
    // The SQLite text of the tables, names quoted as the server spells them.
    if (!m_c.selectNative(pgDdlFromSqlite(nativeSql), rs) || rs.isEmpty())
        return QStringLiteral("<none>");
    const QVariant v = rs.value(0, 0);
    if (v.isNull())
        return QStringLiteral("NULL");
    // A timestamp arrives here as a QDateTime, whereas SQLite hands back text. Writing it in
    // canonical form lets both be compared with the same literal, such as "2009-03-05 00:00:00".
    return v.typeId() == QMetaType::QDateTime ? jetdate::canonical(v.toDateTime()) : v.toString();
}

// Every table of statements runs on SQLite and on PostgreSQL.
class JetStatement : public ::testing::TestWithParam<Engine> {
protected:
    // Connects first, then fixes the clock, then empties the member table. When there is no server
    // the skip leaves e null, which does no harm because GoogleTest does not run the body of a
    // test whose SetUp skipped or failed fatally.
    void SetUp() override
    {
        if (GetParam() == Engine::Sqlite) {
            t = std::make_unique<test::TestDatabase>();
            e = std::make_unique<EngineOf<Connection>>(t->conn());
        } else {
            QString why;
            test::PgTestServer *server = test::PgTestServer::instance(&why);
            if (!server)
                GTEST_SKIP() << "no PostgreSQL server: " << why.toStdString();
            pg = server->freshStudio(&why);
            ASSERT_TRUE(pg) << why.toStdString();
            e = std::make_unique<EngineOf<PgConnection>>(*pg);
        }
        // The expected values of NOW(), DATE() and the DateDiff rows are worked out from this
        // moment, 2009-03-05 14:07:09; changing it means recalculating them.
        e->clock().setFixed(QDateTime(QDate(2009, 3, 5), QTime(14, 7, 9)));
        // The tests insert members under small fixed IDs and count whole-table matches, so rows
        // from the starting data would cause duplicate keys and wrong counts.
        exec(QStringLiteral("DELETE FROM U_Member"));
    }
    // t is created for SQLite alone, so this is also the check to make before using t.
    bool sqlite() const { return t != nullptr; }
    // For statements that must succeed. A failure is recorded with the translated SQL and the test
    // goes on; statements that must be refused go to e->execute() directly.
    void exec(const QString &jetSql)
    {
        if (!e->execute(jetSql))
            ADD_FAILURE() << "statement failed: " << jetSql.toStdString() << "\n  engine: "
                          << e->lastError().message.toStdString() << "\n  native: " << e->lastError().nativeSql.toStdString();
    }
    ResultSet select(const QString &jetSql)
    {
        ResultSet rs;
        if (!e->select(jetSql, rs))
            ADD_FAILURE() << "query failed: " << jetSql.toStdString() << "\n  engine: "
                          << e->lastError().message.toStdString() << "\n  native: " << e->lastError().nativeSql.toStdString();
        return rs;
    }
    // No rows gives an invalid QVariant, which isNull() reports as null just like a stored null,
    // and which toInt() turns into 0.
    QVariant scalar(const QString &jetSql)
    {
        const ResultSet rs = select(jetSql);
        return rs.isEmpty() ? QVariant() : rs.value(0, 0);
    }
    QString stored(const QString &nativeSql) { return e->stored(nativeSql); }
    // The condition goes through the translator like any other Jet text, so its literals,
    // functions and comparisons are themselves under test. A query that fails counts as 0 and also
    // records a failure.
    int count(const QString &where)
    {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM U_Member WHERE ") + where).toInt();
    }
    // Members are destroyed in reverse order of declaration. e refers to the connection held by t
    // or pg, so it has to stay below both.
    std::unique_ptr<test::TestDatabase> t;
    std::unique_ptr<PgConnection> pg;
    std::unique_ptr<EngineUnderTest> e;
};

// Query plans are SQLite's own.
class JetStatementPlan : public ::testing::Test {
protected:
    // Translates the Jet text first and then asks SQLite to explain the result, giving one line of
    // plan text per step. The fourth result column, index 3, holds the readable detail.
    QString plan(const QString &jetSql)
    {
        const Translation tr = t.conn().translate(jetSql);
        EXPECT_TRUE(tr.ok()) << tr.error.toStdString();
        sqlite3_stmt *st = nullptr;
        QString out;
        // The prefix is added after translation, so the translator sees just the Jet statement.
        const QByteArray s = (QStringLiteral("EXPLAIN QUERY PLAN ") + tr.sql).toUtf8();
        if (sqlite3_prepare_v2(t.conn().nativeHandle(), s.constData(), -1, &st, nullptr) == SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW)
                out += QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 3))) + QLatin1Char('\n');
        sqlite3_finalize(st);
        return out;
    }
    test::TestDatabase t;
};

} // namespace

// Puts each value in twice, by INSERT into CreateDate and by UPDATE into Birthday, and checks the
// raw stored text, so a conversion on reading cannot hide a wrong form. The values include results
// of expressions: a month added to 31 January 2009 lands on 28 February, and a date joined from
// two strings is converted like a literal.
TEST_P(JetStatement, DatesWrittenInAnyFormAreStoredCanonically)
{
    struct Row {
        const char *written;
        const char *stored;
    } rows[] = {
        {"'2009-03-05'", "2009-03-05 00:00:00"},
        {"'2009-03-05 10:30'", "2009-03-05 10:30:00"},
        {"'2009-03-05 10:30:00'", "2009-03-05 10:30:00"},
        {"'2009/3/5'", "2009-03-05 00:00:00"},
        {"#3/5/2009#", "2009-03-05 00:00:00"},
        {"NOW()", "2009-03-05 14:07:09"},
        {"DATE()", "2009-03-05 00:00:00"},
        {"NOW() - 1", "2009-03-04 14:07:09"},
        {"DateAdd('m', 1, '2009-01-31')", "2009-02-28 00:00:00"},
        {"'2009-03-' & '05'", "2009-03-05 00:00:00"},
        {"NULL", "NULL"},
    };
    // A new ID per row keeps the inserts clear of the primary key and lets each check read back
    // its own record.
    int id = 1;
    for (const Row &r : rows) {
        exec(QStringLiteral("INSERT INTO U_Member (ID, Name, CreateDate) VALUES (%1, 'x', %2)").arg(id).arg(QString::fromUtf8(r.written)));
        EXPECT_EQ(stored(QStringLiteral("SELECT CreateDate FROM U_Member WHERE ID = %1").arg(id)), QString::fromUtf8(r.stored)) << r.written;
        exec(QStringLiteral("UPDATE U_Member SET Birthday = %1 WHERE ID = %2").arg(QString::fromUtf8(r.written)).arg(id));
        EXPECT_EQ(stored(QStringLiteral("SELECT Birthday FROM U_Member WHERE ID = %1").arg(id)), QString::fromUtf8(r.stored)) << r.written;
        ++id;
    }
    // Read back as dates, not as text.
    const QVariant v = scalar(QStringLiteral("SELECT CreateDate FROM U_Member WHERE ID = 1"));
    // The type is checked on its own because toDateTime() can also parse a text value, so the next
    // comparison would not show the difference.
    EXPECT_EQ(v.typeId(), QMetaType::QDateTime);
    EXPECT_EQ(v.toDateTime(), QDateTime(QDate(2009, 3, 5), QTime(0, 0)));
    // NOW() has no column behind it, so here the date type has to come from the expression.
    EXPECT_EQ(scalar(QStringLiteral("SELECT NOW() AS T")).toDateTime(), QDateTime(QDate(2009, 3, 5), QTime(14, 7, 9)));
}

// The rows lie at midnight on the 5th, 23:59:30 on the 5th and 23:00 on the 4th. A bare date means
// midnight, so equality finds row 1 alone. DateDiff counts day boundaries, so row 3 is one day
// back although fewer than 24 hours have passed. NOW() - 1 is 14:07:09 on the 4th and matches all
// three; NOW() - 0.5 is 02:07:09 on the 5th and matches row 2.
TEST_P(JetStatement, DateRangesBehaveLikeJetDates)
{
    exec(QStringLiteral("INSERT INTO U_Member (ID, Name, CreateDate) VALUES (1, 'a', '2009-03-05')"));
    exec(QStringLiteral("INSERT INTO U_Member (ID, Name, CreateDate) VALUES (2, 'b', '2009-03-05 23:59:30')"));
    exec(QStringLiteral("INSERT INTO U_Member (ID, Name, CreateDate) VALUES (3, 'c', '2009-03-04 23:00')"));
    struct Row {
        const char *where;
        int count;
    } rows[] = {
        {"CreateDate BETWEEN #2009-03-05 00:00:00# AND #2009-03-05 23:59:00#", 1},
        {"CreateDate BETWEEN '2009-03-05' AND '2009-03-05 23:59:59'", 2},
        {"CreateDate = #2009-03-05#", 1},
        {"CreateDate = '2009-03-05'", 1},
        {"CreateDate >= #3/5/2009#", 2},
        {"CreateDate < '2009-03-05'", 1},
        {"CreateDate IN ('2009-03-05', #2009-03-04 23:00#)", 2},
        {"DateDiff('d', CreateDate, NOW()) = 0", 2},
        {"DateDiff('d', CreateDate, NOW()) = 1", 1},
        {"Format(CreateDate, 'yyyy-mm-dd') = '2009-03-05'", 2},
        {"CreateDate > NOW() - 1", 3},
        {"CreateDate > NOW() - 0.5", 1},
    };
    for (const Row &r : rows)
        EXPECT_EQ(count(QString::fromUtf8(r.where)), r.count) << r.where;
    const ResultSet rs = select(QStringLiteral("SELECT ID FROM U_Member ORDER BY CreateDate DESC"));
    ASSERT_EQ(rs.rowCount(), 3);
    EXPECT_EQ(rs.value(0, 0).toInt(), 2);
    EXPECT_EQ(rs.value(2, 0).toInt(), 3);
    // A text that is no date cannot enter a date column.
    EXPECT_FALSE(e->execute(QStringLiteral("UPDATE U_Member SET CreateDate = 'soon' WHERE ID = 1")));
    // Here the text comes from another column, so no literal in the statement shows that it is not
    // a date. It must still be refused, and the count below shows that row 1 kept its old value.
    EXPECT_FALSE(e->execute(QStringLiteral("UPDATE U_Member SET CreateDate = Name WHERE ID = 1")));
    EXPECT_EQ(count(QStringLiteral("CreateDate = #2009-03-05#")), 1);
}

// Doubles are compared with EXPECT_EQ, without tolerance, on purpose: adding binary 0.1 ten
// thousand times drifts away from 1000, so the test passes only if the engine adds exact decimals.
TEST_P(JetStatement, MoneyStaysExactThroughRelativeUpdates)
{
    exec(QStringLiteral("INSERT INTO U_Member (ID, Name, Account, Point) VALUES (1, 'a', 0, 0)"));
    // ASSERT_TRUE ends the test at the first failure instead of reporting up to ten thousand of
    // them.
    for (int i = 0; i < 10000; ++i)
        ASSERT_TRUE(e->execute(QStringLiteral("UPDATE U_Member SET Account = Account + 0.1 WHERE ID = 1")));
    EXPECT_EQ(scalar(QStringLiteral("SELECT Account FROM U_Member WHERE ID = 1")).toDouble(), 1000.0);
    EXPECT_EQ(count(QStringLiteral("Account = 1000")), 1);
    // Amounts are rounded to four decimals, ties to even, wherever they come from.
    struct Row {
        const char *value;
        double stored;
    } rows[] = {
        {"0.12345", 0.1234},
        {"0.12355", 0.1236},
        {"10 / 3", 3.3333},
        {"'2.50005'", 2.5},
        {"-1.00005", -1.0},
    };
    for (const Row &r : rows) {
        exec(QStringLiteral("UPDATE U_Member SET Account = %1 WHERE ID = 1").arg(QString::fromUtf8(r.value)));
        EXPECT_EQ(scalar(QStringLiteral("SELECT Account FROM U_Member WHERE ID = 1")).toDouble(), r.stored) << r.value;
    }
    // A sum of many amounts is exact as well.
    exec(QStringLiteral("DELETE FROM U_CashIn"));
    for (int i = 1; i <= 300; ++i)
        exec(QStringLiteral("INSERT INTO U_CashIn (ID, NameID, StandardMoney) VALUES (%1, 1, 0.1)").arg(i));
    EXPECT_EQ(scalar(QStringLiteral("SELECT SUM(StandardMoney) AS S FROM U_CashIn")).toDouble(), 30.0);
    // Small amounts after a large one: each added double would lose a few
    // hundred-thousandths, far past the fourth decimal after a thousand rows.
    exec(QStringLiteral("DELETE FROM U_CashIn"));
    exec(QStringLiteral("INSERT INTO U_CashIn (ID, NameID, StandardMoney) VALUES (1, 1, 100000000000)"));
    // One transaction around the thousand inserts spares a commit for each row.
    ASSERT_TRUE(e->begin());
    for (int i = 2; i <= 1001; ++i)
        exec(QStringLiteral("INSERT INTO U_CashIn (ID, NameID, StandardMoney) VALUES (%1, 1, 0.0003)").arg(i));
    ASSERT_TRUE(e->commit());
    // IDs 2 to 1001 make 1000 rows of 0.0003, which add exactly 0.3 to the large amount.
    EXPECT_EQ(scalar(QStringLiteral("SELECT SUM(StandardMoney) AS S FROM U_CashIn")).toDouble(), 100000000000.3);
    // There are two distinct amounts, so 0.0003 is added once. DISTINCT has to survive whatever
    // the translator does to make sums exact.
    EXPECT_EQ(scalar(QStringLiteral("SELECT SUM(DISTINCT StandardMoney) AS S FROM U_CashIn")).toDouble(), 100000000000.0003);
    // The sum over no rows is null, not 0.
    EXPECT_TRUE(scalar(QStringLiteral("SELECT SUM(StandardMoney) AS S FROM U_CashIn WHERE ID < 0")).isNull());
}

// Each statement must return false and leave an error behind, and the single row inserted first
// must be unchanged after all of them.
TEST_P(JetStatement, BadStatementsFailAndChangeNothing)
{
    // This row is the witness for the checks at the end, and it also makes the last statement in
    // the list a duplicate key.
    exec(QStringLiteral("INSERT INTO U_Member (ID, Name, CreateDate) VALUES (1, 'a', '2009-03-05')"));
    // The list mixes broken syntax, impossible dates (2009 is no leap year), several statements in
    // one text, placeholders with no value, an unknown function and table, a value count that does
    // not match, a trailing comment and an unclosed string. In the pairs joined by a semicolon the
    // first half is valid by itself, so running just that half would change the row.
    const char *bad[] = {
        "SELECT FROM U_Member",
        "SELECT * FROM U_Member WHERE",
        "SELECT #2009-02-29#",
        "SELECT #13/45/2009#",
        "UPDATE U_Member SET Name = 'b'; DELETE FROM U_Member",
        "DELETE FROM U_Member WHERE ID = 1; DROP TABLE U_Member",
        "UPDATE U_Member SET Name = 'b' WHERE ID = :id",
        "UPDATE U_Member SET Name = 'b' WHERE ID = ?",
        "UPDATE U_Member SET CreateDate = '2009-02-30' WHERE ID = 1",
        "UPDATE U_Member SET Name = NoSuchFunction(1) WHERE ID = 1",
        "INSERT INTO U_Member (ID, Name) VALUES (2)",
        "UPDATE U_Member SET Name = 'b' WHERE ID = 1 -- comment",
        "UPDATE U_Member SET Name = 'b' WHERE Name = 'a",
        "UPDATE NoSuchTable SET Name = 'b'",
        "INSERT INTO U_Member (ID, Name) VALUES (1, 'duplicate key')",
    };
    for (const char *s : bad) {
        EXPECT_FALSE(e->execute(QString::fromUtf8(s))) << s;
        EXPECT_TRUE(e->lastError().isError()) << s;
    }
    EXPECT_EQ(count(QStringLiteral("Name = 'a' AND CreateDate = #2009-03-05#")), 1);
    // Exactly one row shows that no DELETE ran and no INSERT got through.
    EXPECT_EQ(count(QStringLiteral("1 = 1")), 1);
    // Through the statement service, a refused statement in a batch undoes the batch.
    if (sqlite()) {
        // Emptied first, so that the size check below counts the messages of this batch alone: one
        // for the whole batch, not one per statement.
        t->messages().clear();
        EXPECT_FALSE(t->db().ExecuteSql(QStringLiteral("UPDATE U_Member SET Name = 'z' GO SELECT #2009-02-29#")));
        EXPECT_EQ(count(QStringLiteral("Name = 'a'")), 1);
        EXPECT_EQ(t->messages().size(), 1);
    }
}

TEST_P(JetStatement, TextColumnsCompareIgnoringCase)
{
    exec(QStringLiteral("INSERT INTO U_Member (ID, Name, Mobile) VALUES (1, 'Alice', '13800000000')"));
    // Jet also accepts double quotes around text and brackets around names; both have to end up as
    // a string value and a column name.
    exec(QStringLiteral("INSERT INTO U_Member (ID, [Name], Mobile) VALUES (2, \"张三\", '13900000000')"));
    EXPECT_EQ(count(QStringLiteral("Name = 'ALICE'")), 1);
    EXPECT_EQ(count(QStringLiteral("[Name] LIKE 'al%'")), 1);
    EXPECT_EQ(count(QStringLiteral("Name LIKE '张%'")), 1);
    // The same statement with letters in its pattern still ignores their case.
    EXPECT_EQ(count(QStringLiteral("Name LIKE 'ALI%'")), 1);
    // The negated forms split the two rows the other way round: this one leaves Alice, the next
    // leaves the Han name.
    EXPECT_EQ(count(QStringLiteral("Name NOT LIKE '张%'")), 1);
    EXPECT_EQ(count(QStringLiteral("Name NOT LIKE 'ALI%'")), 1);
    EXPECT_EQ(count(QStringLiteral("UCase(Name) = 'alice'")), 1);
    // With two text operands + joins them, and the joined text still compares without regard to
    // case.
    EXPECT_EQ(count(QStringLiteral("Name + Mobile = 'alice13800000000'")), 1);
    EXPECT_EQ(count(QStringLiteral("InStr(Name, 'LIC') > 0")), 1);
    // A number compared with a text column is compared as text (a code or phone kept as text).
    EXPECT_EQ(count(QStringLiteral("Mobile = 13800000000")), 1);
    // Each number in the list is turned into text, so the second entry finds row 2.
    EXPECT_EQ(count(QStringLiteral("Mobile IN (1, 13900000000)")), 1);
    // The same rule with the number on the left; row 1 is the one that differs.
    EXPECT_EQ(count(QStringLiteral("13900000000 <> Mobile")), 1);
    // The leading blank and the small letter test the grouping: trimmed and compared without case,
    // ' alice' falls in with 'Alice', so three rows make two groups.
    exec(QStringLiteral("INSERT INTO U_Member (ID, Name, Mobile) VALUES (3, ' alice', NULL)"));
    // The pick-list form: one group per name, whatever its case and blanks.
    const ResultSet groups = select(QStringLiteral(
        "SELECT TRIM(IIF(ISNULL(Name),'',Name)) AS Name FROM U_Member GROUP BY TRIM(IIF(ISNULL(Name),'',Name))"));
    EXPECT_EQ(groups.rowCount(), 2);
    exec(QStringLiteral("DELETE FROM U_Member WHERE ID = 3"));
    // The results are then fetched as "name" in small letters and by the Chinese alias, so column
    // lookup has to ignore case and cope with names outside ASCII.
    const ResultSet rs = select(QStringLiteral("SELECT Name, Mobile AS [手机] FROM U_Member ORDER BY Name"));
    ASSERT_EQ(rs.rowCount(), 2);
    // Chinese order: Han names before Latin ones.
    EXPECT_EQ(rs.value(0, QStringLiteral("name")).toString(), QStringLiteral("张三"));
    EXPECT_EQ(rs.value(1, QStringLiteral("手机")).toString(), QStringLiteral("13800000000"));
}

TEST_P(JetStatement, UnionTopJoinsAndSubqueries)
{
    // Members m1 to m5 hold 10 to 50. Sale S1 belongs to member 2 and has lines p1 and p2; sale S2
    // belongs to member 3 and has none. The expected values below follow from this.
    for (int i = 1; i <= 5; ++i)
        exec(QStringLiteral("INSERT INTO U_Member (ID, Name, Account) VALUES (%1, 'm%1', %2)").arg(i).arg(i * 10));
    exec(QStringLiteral("DELETE FROM U_Sale"));
    exec(QStringLiteral("DELETE FROM U_SaleP"));
    exec(QStringLiteral("INSERT INTO U_Sale (ID, NameID, Code) VALUES (1, 2, 'S1')"));
    exec(QStringLiteral("INSERT INTO U_Sale (ID, NameID, Code) VALUES (2, 3, 'S2')"));
    exec(QStringLiteral("INSERT INTO U_SaleP (ID, MasterID, Name, Amount) VALUES (1, 1, 'p1', 5)"));
    exec(QStringLiteral("INSERT INTO U_SaleP (ID, MasterID, Name, Amount) VALUES (2, 1, 'p2', 7)"));

    // TOP and the inner ORDER BY belong to their own branch: the first yields m5 with 50, the
    // second m1 with 10. The last ORDER BY sorts the union, which puts m1 first.
    ResultSet rs = select(QStringLiteral(
        "(SELECT TOP 1 Name, Account FROM U_Member ORDER BY Account DESC) UNION ALL "
        "(SELECT Name, Account FROM U_Member WHERE ID = 1 ORDER BY Name) ORDER BY Account"));
    ASSERT_EQ(rs.rowCount(), 2);
    EXPECT_EQ(rs.value(0, QStringLiteral("Name")).toString(), QStringLiteral("m1"));
    EXPECT_EQ(rs.value(1, QStringLiteral("Name")).toString(), QStringLiteral("m5"));

    rs = select(QStringLiteral("SELECT TOP 2 ID FROM U_Member ORDER BY ID DESC"));
    ASSERT_EQ(rs.rowCount(), 2);
    EXPECT_EQ(rs.value(0, 0).toInt(), 5);

    // S1 gives one row for each of its two lines, and S2 is kept by the left join with a null line
    // name, making three rows.
    rs = select(QStringLiteral(
        "SELECT m.Name, s.Code, p.Name AS PName FROM (U_Member AS m INNER JOIN U_Sale AS s ON m.ID = s.NameID) "
        "LEFT JOIN U_SaleP AS p ON s.ID = p.MasterID ORDER BY s.Code, p.Name"));
    ASSERT_EQ(rs.rowCount(), 3);
    EXPECT_EQ(rs.value(0, QStringLiteral("Name")).toString(), QStringLiteral("m2"));
    EXPECT_EQ(rs.value(1, QStringLiteral("PName")).toString(), QStringLiteral("p2"));
    EXPECT_TRUE(rs.value(2, QStringLiteral("PName")).isNull());

    EXPECT_EQ(scalar(QStringLiteral("SELECT Count(*) FROM U_Member WHERE ID IN (SELECT NameID FROM U_Sale)")).toInt(), 2);
    // The subquery refers to m.ID of the outer row, and 's2' has to match the stored 'S2', so
    // member 3 alone is counted.
    EXPECT_EQ(scalar(QStringLiteral(
                  "SELECT Count(*) FROM U_Member AS m WHERE EXISTS (SELECT 1 FROM U_Sale WHERE NameID = m.ID AND Code = 's2')"))
                  .toInt(),
              1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT SUM(x.Amount) FROM (SELECT Amount FROM U_SaleP WHERE MasterID = 1) AS x")).toDouble(), 12.0);
    // First() depends on row order, so the ORDER BY inside the derived table must take effect; the
    // derived table also has no alias here.
    EXPECT_EQ(scalar(QStringLiteral("SELECT First(Name) FROM (SELECT Name FROM U_Member ORDER BY ID)")).toString(), QStringLiteral("m1"));
    // The inserts never set Closed, yet all five rows match 0, so the column must default to zero
    // rather than null.
    EXPECT_EQ(scalar(QStringLiteral("SELECT DISTINCTROW Count(*) FROM U_Member WHERE Closed = 0")).toInt(), 5);

    // UPDATE through an inner join.
    exec(QStringLiteral("UPDATE U_Member INNER JOIN U_Sale ON U_Member.ID = U_Sale.NameID SET U_Member.Remark = U_Sale.Code WHERE U_Sale.ID = 2"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT Remark FROM U_Member WHERE ID = 3")).toString(), QStringLiteral("S2"));
    // Member 2 has a sale too, but the WHERE clause picks sale 2, so this row must stay untouched.
    EXPECT_TRUE(scalar(QStringLiteral("SELECT Remark FROM U_Member WHERE ID = 2")).isNull());

    // INSERT … SELECT converts to the target kinds.
    exec(QStringLiteral("INSERT INTO U_CashIn (ID, NameID, CashInDate, StandardMoney) SELECT ID + 100, ID, '2009-03-05', Account / 3 FROM U_Member WHERE ID = 1"));
    EXPECT_EQ(stored(QStringLiteral("SELECT CashInDate FROM U_CashIn WHERE ID = 101")), QStringLiteral("2009-03-05 00:00:00"));
    // Member 1 holds 10, so the third is rounded to 3.3333 on its way into the money column.
    EXPECT_EQ(scalar(QStringLiteral("SELECT StandardMoney FROM U_CashIn WHERE ID = 101")).toDouble(), 3.3333);
}

TEST_P(JetStatement, RightJoinsKeepEveryRowOfTheirRightSide)
{
    // Members 1 and 2 get card level 1, members 3 and 4 level 2. Of the sales below, S1 belongs to
    // member 2 and S2 names member 9, who does not exist. The row counts assume that U_Sale holds
    // just these two.
    for (int i = 1; i <= 4; ++i)
        exec(QStringLiteral("INSERT INTO U_Member (ID, Name, VIPTypeID) VALUES (%1, 'm%1', %2)").arg(i).arg(i <= 2 ? 1 : 2));
    exec(QStringLiteral("INSERT INTO U_Sale (ID, NameID, Code, AccountPayable) VALUES (1, 2, 'S1', 10)"));
    exec(QStringLiteral("INSERT INTO U_Sale (ID, NameID, Code, AccountPayable) VALUES (2, 9, 'S2', 20)"));
    // Every sale, its member where there is one.
    ResultSet rs = select(QStringLiteral("SELECT s.Code, m.Name FROM U_Member AS m RIGHT JOIN U_Sale AS s ON m.ID = s.NameID ORDER BY s.Code"));
    ASSERT_EQ(rs.rowCount(), 2);
    EXPECT_EQ(rs.value(0, QStringLiteral("Name")).toString(), QStringLiteral("m2"));
    EXPECT_TRUE(rs.value(1, QStringLiteral("Name")).isNull());
    // A derived table right-joined to a parenthesised left join (the analyses' shape),
    // and a join on the left of a right join.
    rs = select(QStringLiteral(
        "SELECT U_VIPType.ID, A.N, B.S FROM (SELECT VIPTypeID, Count(ID) AS N FROM U_Member GROUP BY VIPTypeID) A RIGHT JOIN "
        "(U_VIPType LEFT JOIN (SELECT U_Member.VIPTypeID, SUM(U_Sale.AccountPayable) AS S FROM U_Member INNER JOIN U_Sale "
        "ON U_Member.ID = U_Sale.NameID GROUP BY U_Member.VIPTypeID) B ON U_VIPType.ID = B.VIPTypeID) ON U_VIPType.ID = A.VIPTypeID "
        "ORDER BY U_VIPType.ID"));
    ASSERT_EQ(rs.rowCount(), 4) << "every card level of the starting data";
    // Level 1 has two members, and their only sale is S1 with 10. S2 has no member and drops out
    // of the inner join before the sum.
    EXPECT_EQ(rs.value(0, QStringLiteral("N")).toInt(), 2);
    EXPECT_EQ(rs.value(0, QStringLiteral("S")).toDouble(), 10.0);
    // The third level has no members, so no group exists to join and the count reads as null, not
    // 0.
    EXPECT_TRUE(rs.value(2, QStringLiteral("N")).isNull());
    // The joins are taken from left to right: members with their level first, then the result
    // right-joined to the sales. For S2 the columns of both earlier tables are therefore null.
    rs = select(QStringLiteral("SELECT s.Code, m.Name, t.Name AS TName FROM U_Member AS m INNER JOIN U_VIPType AS t ON m.VIPTypeID = t.ID "
                                 "RIGHT JOIN U_Sale AS s ON m.ID = s.NameID ORDER BY s.Code"));
    ASSERT_EQ(rs.rowCount(), 2);
    EXPECT_EQ(rs.value(0, QStringLiteral("TName")).toString(), QStringLiteral("普通会员"));
    EXPECT_TRUE(rs.value(1, QStringLiteral("TName")).isNull());
    // SELECT * keeps the left side's columns first.
    rs = select(QStringLiteral("SELECT * FROM U_VIPType RIGHT JOIN U_Member ON U_VIPType.ID = U_Member.VIPTypeID"));
    EXPECT_EQ(rs.rowCount(), 4);
    EXPECT_EQ(rs.columns().at(1), QStringLiteral("GUID"));
    // Swapping the tables and using a left join would return the same rows, but * would then list
    // the member columns first. The translated text must therefore keep the right join itself.
    EXPECT_TRUE(e->translate(QStringLiteral("SELECT * FROM U_VIPType RIGHT JOIN U_Member ON U_VIPType.ID = U_Member.VIPTypeID"))
                    .sql.contains(QLatin1String("RIGHT JOIN")));
}

// Columns and tables made during a connection must follow the rules of their declared types from
// the next statement on: text ignores case, dates are stored canonically and money is rounded. No
// reconnect happens in between.
TEST_P(JetStatement, AddedColumnsAreTypedAtOnce)
{
    exec(QStringLiteral("INSERT INTO U_Member (ID, Name) VALUES (1, 'a')"));
    exec(QStringLiteral("ALTER TABLE U_Member ADD COLUMN Hobby TEXT(50)"));
    exec(QStringLiteral("ALTER TABLE U_Member ADD COLUMN Wedding DATETIME"));
    // Jet allows the word COLUMN to be left out.
    exec(QStringLiteral("ALTER TABLE U_Member ADD Deposit CURRENCY"));
    exec(QStringLiteral("UPDATE U_Member SET Hobby = 'Piano', Wedding = '2009-03-05', Deposit = 0.33335 WHERE ID = 1"));
    EXPECT_EQ(count(QStringLiteral("Hobby = 'PIANO'")), 1);
    EXPECT_EQ(stored(QStringLiteral("SELECT Wedding FROM U_Member")), QStringLiteral("2009-03-05 00:00:00"));
    // 0.33335 is a tie between 0.3333 and 0.3334, and the even last digit wins.
    EXPECT_EQ(scalar(QStringLiteral("SELECT Deposit FROM U_Member")).toDouble(), 0.3334);
    EXPECT_EQ(e->columnKind(QStringLiteral("U_Member"), QStringLiteral("Wedding")), ColumnKind::Date);

    exec(QStringLiteral("CREATE TABLE T_Extra (ID LONG PRIMARY KEY, Title TEXT(20) NOT NULL, Done YESNO, Price CURRENCY, Note MEMO)"));
    exec(QStringLiteral("INSERT INTO T_Extra (ID, Title, Price) VALUES (1, 'Abc', 1.23456)"));
    // Done is missing from the INSERT and still reads as 0, while the title is found in capitals.
    EXPECT_EQ(scalar(QStringLiteral("SELECT Done FROM T_Extra WHERE Title = 'ABC'")).toInt(), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT Price FROM T_Extra")).toDouble(), 1.2346);
    exec(QStringLiteral("ALTER TABLE U_Member DROP COLUMN Hobby"));
    // Once dropped, the column must be unknown again, both to the engine and to anything
    // remembered about the table.
    EXPECT_FALSE(e->execute(QStringLiteral("UPDATE U_Member SET Hobby = 'x'")));
    exec(QStringLiteral("DROP TABLE T_Extra"));
    EXPECT_FALSE(e->hasTable(QStringLiteral("T_Extra")));
}

TEST_F(JetStatementPlan, ListStatementsKeepTheirIndexes)
{
    // USING appears in a plan step that searches or scans by a key or index. This check also shows
    // that a plan was produced at all, since an empty text would satisfy the next one.
    EXPECT_TRUE(plan(QStringLiteral("SELECT * FROM U_Member WHERE (1 = 1) AND Closed = 0 ORDER BY ID")).contains(QStringLiteral("USING")));
    // A temporary B-tree would mean that SQLite sorts the rows itself instead of reading them in
    // ID order.
    EXPECT_FALSE(plan(QStringLiteral("SELECT * FROM U_Member WHERE (1 = 1) AND Closed = 0 ORDER BY ID")).contains(QStringLiteral("TEMP B-TREE")));
    // A pattern with a fixed beginning can be searched as a range of the name index, provided the
    // translation leaves it in a form SQLite recognises.
    EXPECT_TRUE(plan(QStringLiteral("SELECT * FROM U_Member WHERE Name LIKE '张%'")).contains(QStringLiteral("IX_Member_Name")));
    EXPECT_TRUE(plan(QStringLiteral("SELECT * FROM U_Member WHERE Name = 'abc'")).contains(QStringLiteral("IX_Member_Name")));
    // Both ways of writing a date must become plain values on the right side of the comparison.
    // Wrapping the column in a conversion would keep SQLite from using its index.
    EXPECT_TRUE(plan(QStringLiteral("SELECT * FROM U_Member WHERE CreateDate BETWEEN #2009-03-01# AND '2009-03-31 23:59:59'"))
                    .contains(QStringLiteral("IX_Member_CreateDate")));
    // The lower bound is calculated from the clock, but the column stands alone on its side, so
    // the index still applies.
    EXPECT_TRUE(plan(QStringLiteral("SELECT * FROM U_Member WHERE CreateDate >= DateAdd('d', -7, NOW())"))
                    .contains(QStringLiteral("IX_Member_CreateDate")));
}

// Runs one and the same text twice with the clock moved in between. Had NOW() or DATE() been fixed
// during translation, the second run would repeat the first day's values.
TEST_P(JetStatement, ClockIsReadAtEveryRunOfACachedStatement)
{
    const QString sql = QStringLiteral("SELECT NOW() AS T, DateDiff('d', #2009-03-01#, DATE()) AS D");
    ResultSet rs = select(sql);
    EXPECT_EQ(rs.value(0, QStringLiteral("T")).toDateTime(), QDateTime(QDate(2009, 3, 5), QTime(14, 7, 9)));
    EXPECT_EQ(rs.value(0, QStringLiteral("D")).toInt(), 4);
    e->clock().setFixed(QDateTime(QDate(2010, 1, 2), QTime(8, 0, 0)));
    rs = select(sql);
    EXPECT_EQ(rs.value(0, QStringLiteral("T")).toDateTime(), QDateTime(QDate(2010, 1, 2), QTime(8, 0, 0)));
    // From 1 March 2009 to 1 January 2010 is 306 days, and one more reaches 2 January.
    EXPECT_EQ(rs.value(0, QStringLiteral("D")).toInt(), 307);
}

// Statements that differ only in their values share one translation; each must
// still get its own values, written the way that value needs.
TEST_P(JetStatement, StatementsDifferingInValuesKeepTheirOwnValues)
{
    // The mobiles become 139, 138 and 137, falling as the IDs rise, so sorting by the first or the
    // second column gives opposite orders.
    for (int i = 1; i <= 3; ++i)
        exec(QStringLiteral("INSERT INTO U_Member (ID, Name, Mobile) VALUES (%1, 'm%1', '13%2')").arg(i).arg(10 - i));
    // Neighbouring rows look alike but need different treatment. 'x' + 1 joins text and '2' + 1
    // adds numbers; the number after TOP is a row limit and the one after ORDER BY a column
    // position. Brackets in LIKE make % and _ ordinary characters, so 'a[_]b' matches a_b but not
    // axb. Order matters too: later rows run after a similar one may have been remembered.
    struct Row {
        const char *sql;
        const char *expected;
    } rows[] = {
        {"SELECT 'x' + 1 AS V", "x1"},
        {"SELECT '2' + 1 AS V", "3"},
        {"SELECT '2.5' + 1 AS V", "3.5"},
        {"SELECT 'y' + 1 AS V", "y1"},
        {"SELECT #2009-03-05# + 1 AS V", "2009-03-06 00:00:00"},
        {"SELECT #3/7/2009# + 1 AS V", "2009-03-08 00:00:00"},
        {"SELECT TOP 1 Name FROM U_Member ORDER BY ID DESC", "m3"},
        {"SELECT TOP 2 Name FROM U_Member ORDER BY ID", "m1,m2"},
        {"SELECT Name FROM U_Member WHERE '50%' LIKE '50[%]' AND ID = 1", "m1"},
        {"SELECT Name FROM U_Member WHERE 'a_b' LIKE 'a[_]b' AND ID = 2", "m2"},
        {"SELECT Name FROM U_Member WHERE 'axb' LIKE 'a[_]b' AND ID = 2", ""},
        {"SELECT Name, Mobile FROM U_Member WHERE ID < 3 ORDER BY 1", "m1,m2"},
        {"SELECT Name, Mobile FROM U_Member WHERE ID < 3 ORDER BY 2", "m2,m1"},
        {"SELECT Name AS [x] FROM U_Member WHERE Mobile = '138'", "m2"},
        {"SELECT Name AS [x] FROM U_Member WHERE Mobile = '137'", "m3"},
        {"SELECT Name FROM U_Member WHERE 'it''s' = 'IT''S' AND ID = 3", "m3"},
    };
    for (const Row &r : rows) {
        ResultSet rs;
        ASSERT_TRUE(e->select(QString::fromUtf8(r.sql), rs)) << r.sql << " " << e->lastError().message.toStdString();
        QStringList got;
        for (int i = 0; i < rs.rowCount(); ++i) {
            const QVariant v = rs.value(i, 0);
            // Dates are written in canonical form so that they can be compared as text like the
            // other values.
            got << (v.typeId() == QMetaType::QDateTime ? jetdate::canonical(v.toDateTime()) : v.toString());
        }
        // The first column of each row is joined with commas; a query without rows gives the empty
        // text expected for 'axb'.
        EXPECT_EQ(got.join(QLatin1Char(',')), QString::fromUtf8(r.expected)) << r.sql;
    }
    // Writes: dates and amounts are converted per value.
    exec(QStringLiteral("UPDATE U_Member SET CreateDate = '2009-03-05', Account = 0.12345 WHERE ID = 1"));
    // Has the shape of the statement before it but a looser date form and another amount. 7.00015
    // is a tie and goes to the even 7.0002.
    exec(QStringLiteral("UPDATE U_Member SET CreateDate = '2010-1-2 8:30', Account = 7.00015 WHERE ID = 2"));
    EXPECT_EQ(stored(QStringLiteral("SELECT CreateDate FROM U_Member WHERE ID = 2")), QStringLiteral("2010-01-02 08:30:00"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT Account FROM U_Member WHERE ID = 2")).toDouble(), 7.0002);
    // A value that no longer fits the shared form is refused as on its own.
    EXPECT_FALSE(e->execute(QStringLiteral("UPDATE U_Member SET CreateDate = '2010-02-30', Account = 1 WHERE ID = 3")));
    // The rows above ran this same shape with real dates; 29 February 2009 does not exist and must
    // still be caught.
    EXPECT_FALSE(e->execute(QStringLiteral("SELECT #2009-02-29# + 1 AS V")));
    // The INSERT never set this date, so null shows that the refused UPDATE wrote nothing.
    EXPECT_EQ(scalar(QStringLiteral("SELECT CreateDate FROM U_Member WHERE ID = 3")).isNull(), true);
}

// Runs each TEST_P of the fixture once per engine; the plan test is a TEST_F and stays outside.
// GoogleTest needs the suffixes to be unique, so another engine in the list needs its own name in
// the function below.
INSTANTIATE_TEST_SUITE_P(Engines, JetStatement, ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         [](const ::testing::TestParamInfo<Engine> &i) {
                             return i.param == Engine::Sqlite ? std::string("Sqlite") : std::string("Postgres");
                         });
