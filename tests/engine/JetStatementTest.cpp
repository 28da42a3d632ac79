// Whole Jet statements on the engine: dates stored in one form, exact money,
// refused statements, unions, TOP, joins and schema changes.
#include "engine/JetDate.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace tyke;

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os) { *os << s.toStdString(); }
QT_END_NAMESPACE

namespace {

class JetStatement : public ::testing::Test {
protected:
    void SetUp() override
    {
        t.conn().clock().setFixed(QDateTime(QDate(2009, 3, 5), QTime(14, 7, 9)));
        t.exec(QStringLiteral("DELETE FROM U_Member"));
    }
    // The text SQLite holds, bypassing every conversion of the engine.
    QString stored(const QString &nativeSql)
    {
        sqlite3_stmt *st = nullptr;
        QString out = QStringLiteral("<none>");
        const QByteArray s = nativeSql.toUtf8();
        if (sqlite3_prepare_v2(t.conn().nativeHandle(), s.constData(), -1, &st, nullptr) == SQLITE_OK
            && sqlite3_step(st) == SQLITE_ROW) {
            const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(st, 0));
            out = p ? QString::fromUtf8(p) : QStringLiteral("NULL");
        }
        sqlite3_finalize(st);
        return out;
    }
    int count(const QString &where)
    {
        return t.scalar(QStringLiteral("SELECT COUNT(*) FROM U_Member WHERE ") + where).toInt();
    }
    QString plan(const QString &jetSql)
    {
        const Translation tr = t.conn().translate(jetSql);
        EXPECT_TRUE(tr.ok()) << tr.error.toStdString();
        sqlite3_stmt *st = nullptr;
        QString out;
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

TEST_F(JetStatement, DatesWrittenInAnyFormAreStoredCanonically)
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
    int id = 1;
    for (const Row &r : rows) {
        t.exec(QStringLiteral("INSERT INTO U_Member (ID, Name, CreateDate) VALUES (%1, 'x', %2)").arg(id).arg(QString::fromUtf8(r.written)));
        EXPECT_EQ(stored(QStringLiteral("SELECT CreateDate FROM U_Member WHERE ID = %1").arg(id)), QString::fromUtf8(r.stored)) << r.written;
        t.exec(QStringLiteral("UPDATE U_Member SET Birthday = %1 WHERE ID = %2").arg(QString::fromUtf8(r.written)).arg(id));
        EXPECT_EQ(stored(QStringLiteral("SELECT Birthday FROM U_Member WHERE ID = %1").arg(id)), QString::fromUtf8(r.stored)) << r.written;
        ++id;
    }
    // Read back as dates, not as text.
    const QVariant v = t.scalar(QStringLiteral("SELECT CreateDate FROM U_Member WHERE ID = 1"));
    EXPECT_EQ(v.typeId(), QMetaType::QDateTime);
    EXPECT_EQ(v.toDateTime(), QDateTime(QDate(2009, 3, 5), QTime(0, 0)));
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT NOW() AS T")).toDateTime(), QDateTime(QDate(2009, 3, 5), QTime(14, 7, 9)));
}

TEST_F(JetStatement, DateRangesBehaveLikeJetDates)
{
    t.exec(QStringLiteral("INSERT INTO U_Member (ID, Name, CreateDate) VALUES (1, 'a', '2009-03-05')"));
    t.exec(QStringLiteral("INSERT INTO U_Member (ID, Name, CreateDate) VALUES (2, 'b', '2009-03-05 23:59:30')"));
    t.exec(QStringLiteral("INSERT INTO U_Member (ID, Name, CreateDate) VALUES (3, 'c', '2009-03-04 23:00')"));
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
    const ResultSet rs = t.select(QStringLiteral("SELECT ID FROM U_Member ORDER BY CreateDate DESC"));
    ASSERT_EQ(rs.rowCount(), 3);
    EXPECT_EQ(rs.value(0, 0).toInt(), 2);
    EXPECT_EQ(rs.value(2, 0).toInt(), 3);
    // A text that is no date cannot enter a date column.
    EXPECT_FALSE(t.conn().execute(QStringLiteral("UPDATE U_Member SET CreateDate = 'soon' WHERE ID = 1")));
    EXPECT_FALSE(t.conn().execute(QStringLiteral("UPDATE U_Member SET CreateDate = Name WHERE ID = 1")));
    EXPECT_EQ(count(QStringLiteral("CreateDate = #2009-03-05#")), 1);
}

TEST_F(JetStatement, MoneyStaysExactThroughRelativeUpdates)
{
    t.exec(QStringLiteral("INSERT INTO U_Member (ID, Name, Account, Point) VALUES (1, 'a', 0, 0)"));
    for (int i = 0; i < 10000; ++i)
        ASSERT_TRUE(t.conn().execute(QStringLiteral("UPDATE U_Member SET Account = Account + 0.1 WHERE ID = 1")));
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT Account FROM U_Member WHERE ID = 1")).toDouble(), 1000.0);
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
        t.exec(QStringLiteral("UPDATE U_Member SET Account = %1 WHERE ID = 1").arg(QString::fromUtf8(r.value)));
        EXPECT_EQ(t.scalar(QStringLiteral("SELECT Account FROM U_Member WHERE ID = 1")).toDouble(), r.stored) << r.value;
    }
    // A sum of many amounts is exact as well.
    t.exec(QStringLiteral("DELETE FROM U_CashIn"));
    for (int i = 1; i <= 300; ++i)
        t.exec(QStringLiteral("INSERT INTO U_CashIn (ID, NameID, StandardMoney) VALUES (%1, 1, 0.1)").arg(i));
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT SUM(StandardMoney) AS S FROM U_CashIn")).toDouble(), 30.0);
    // Small amounts after a large one: each added double would lose a few
    // hundred-thousandths, far past the fourth decimal after a thousand rows.
    t.exec(QStringLiteral("DELETE FROM U_CashIn"));
    t.exec(QStringLiteral("INSERT INTO U_CashIn (ID, NameID, StandardMoney) VALUES (1, 1, 100000000000)"));
    ASSERT_TRUE(t.conn().begin());
    for (int i = 2; i <= 1001; ++i)
        t.exec(QStringLiteral("INSERT INTO U_CashIn (ID, NameID, StandardMoney) VALUES (%1, 1, 0.0003)").arg(i));
    ASSERT_TRUE(t.conn().commit());
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT SUM(StandardMoney) AS S FROM U_CashIn")).toDouble(), 100000000000.3);
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT SUM(DISTINCT StandardMoney) AS S FROM U_CashIn")).toDouble(), 100000000000.0003);
    EXPECT_TRUE(t.scalar(QStringLiteral("SELECT SUM(StandardMoney) AS S FROM U_CashIn WHERE ID < 0")).isNull());
}

TEST_F(JetStatement, BadStatementsFailAndChangeNothing)
{
    t.exec(QStringLiteral("INSERT INTO U_Member (ID, Name, CreateDate) VALUES (1, 'a', '2009-03-05')"));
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
        EXPECT_FALSE(t.conn().execute(QString::fromUtf8(s))) << s;
        EXPECT_TRUE(t.conn().lastError().isError()) << s;
    }
    EXPECT_EQ(count(QStringLiteral("Name = 'a' AND CreateDate = #2009-03-05#")), 1);
    EXPECT_EQ(count(QStringLiteral("1 = 1")), 1);
    // Through the statement service, a refused statement in a batch undoes the batch.
    t.messages().clear();
    EXPECT_FALSE(t.db().ExecuteSql(QStringLiteral("UPDATE U_Member SET Name = 'z' GO SELECT #2009-02-29#")));
    EXPECT_EQ(count(QStringLiteral("Name = 'a'")), 1);
    EXPECT_EQ(t.messages().size(), 1);
}

TEST_F(JetStatement, TextColumnsCompareIgnoringCase)
{
    t.exec(QStringLiteral("INSERT INTO U_Member (ID, Name, Mobile) VALUES (1, 'Alice', '13800000000')"));
    t.exec(QStringLiteral("INSERT INTO U_Member (ID, [Name], Mobile) VALUES (2, \"张三\", '13900000000')"));
    EXPECT_EQ(count(QStringLiteral("Name = 'ALICE'")), 1);
    EXPECT_EQ(count(QStringLiteral("[Name] LIKE 'al%'")), 1);
    EXPECT_EQ(count(QStringLiteral("Name LIKE '张%'")), 1);
    EXPECT_EQ(count(QStringLiteral("UCase(Name) = 'alice'")), 1);
    EXPECT_EQ(count(QStringLiteral("Name + Mobile = 'alice13800000000'")), 1);
    EXPECT_EQ(count(QStringLiteral("InStr(Name, 'LIC') > 0")), 1);
    t.exec(QStringLiteral("INSERT INTO U_Member (ID, Name, Mobile) VALUES (3, ' alice', NULL)"));
    // The pick-list form: one group per name, whatever its case and blanks.
    const ResultSet groups = t.select(QStringLiteral(
        "SELECT TRIM(IIF(ISNULL(Name),'',Name)) AS Name FROM U_Member GROUP BY TRIM(IIF(ISNULL(Name),'',Name))"));
    EXPECT_EQ(groups.rowCount(), 2);
    t.exec(QStringLiteral("DELETE FROM U_Member WHERE ID = 3"));
    const ResultSet rs = t.select(QStringLiteral("SELECT Name, Mobile AS [手机] FROM U_Member ORDER BY Name"));
    ASSERT_EQ(rs.rowCount(), 2);
    // Chinese order: Han names before Latin ones.
    EXPECT_EQ(rs.value(0, QStringLiteral("name")).toString(), QStringLiteral("张三"));
    EXPECT_EQ(rs.value(1, QStringLiteral("手机")).toString(), QStringLiteral("13800000000"));
}

TEST_F(JetStatement, UnionTopJoinsAndSubqueries)
{
    for (int i = 1; i <= 5; ++i)
        t.exec(QStringLiteral("INSERT INTO U_Member (ID, Name, Account) VALUES (%1, 'm%1', %2)").arg(i).arg(i * 10));
    t.exec(QStringLiteral("DELETE FROM U_Sale"));
    t.exec(QStringLiteral("DELETE FROM U_SaleP"));
    t.exec(QStringLiteral("INSERT INTO U_Sale (ID, NameID, Code) VALUES (1, 2, 'S1')"));
    t.exec(QStringLiteral("INSERT INTO U_Sale (ID, NameID, Code) VALUES (2, 3, 'S2')"));
    t.exec(QStringLiteral("INSERT INTO U_SaleP (ID, MasterID, Name, Amount) VALUES (1, 1, 'p1', 5)"));
    t.exec(QStringLiteral("INSERT INTO U_SaleP (ID, MasterID, Name, Amount) VALUES (2, 1, 'p2', 7)"));

    ResultSet rs = t.select(QStringLiteral(
        "(SELECT TOP 1 Name, Account FROM U_Member ORDER BY Account DESC) UNION ALL "
        "(SELECT Name, Account FROM U_Member WHERE ID = 1 ORDER BY Name) ORDER BY Account"));
    ASSERT_EQ(rs.rowCount(), 2);
    EXPECT_EQ(rs.value(0, QStringLiteral("Name")).toString(), QStringLiteral("m1"));
    EXPECT_EQ(rs.value(1, QStringLiteral("Name")).toString(), QStringLiteral("m5"));

    rs = t.select(QStringLiteral("SELECT TOP 2 ID FROM U_Member ORDER BY ID DESC"));
    ASSERT_EQ(rs.rowCount(), 2);
    EXPECT_EQ(rs.value(0, 0).toInt(), 5);

    rs = t.select(QStringLiteral(
        "SELECT m.Name, s.Code, p.Name AS PName FROM (U_Member AS m INNER JOIN U_Sale AS s ON m.ID = s.NameID) "
        "LEFT JOIN U_SaleP AS p ON s.ID = p.MasterID ORDER BY s.Code, p.Name"));
    ASSERT_EQ(rs.rowCount(), 3);
    EXPECT_EQ(rs.value(0, QStringLiteral("Name")).toString(), QStringLiteral("m2"));
    EXPECT_EQ(rs.value(1, QStringLiteral("PName")).toString(), QStringLiteral("p2"));
    EXPECT_TRUE(rs.value(2, QStringLiteral("PName")).isNull());

    EXPECT_EQ(t.scalar(QStringLiteral("SELECT Count(*) FROM U_Member WHERE ID IN (SELECT NameID FROM U_Sale)")).toInt(), 2);
    EXPECT_EQ(t.scalar(QStringLiteral(
                  "SELECT Count(*) FROM U_Member AS m WHERE EXISTS (SELECT 1 FROM U_Sale WHERE NameID = m.ID AND Code = 's2')"))
                  .toInt(),
              1);
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT SUM(x.Amount) FROM (SELECT Amount FROM U_SaleP WHERE MasterID = 1) AS x")).toDouble(), 12.0);
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT First(Name) FROM (SELECT Name FROM U_Member ORDER BY ID)")).toString(), QStringLiteral("m1"));
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT DISTINCTROW Count(*) FROM U_Member WHERE Closed = 0")).toInt(), 5);

    // UPDATE through an inner join.
    t.exec(QStringLiteral("UPDATE U_Member INNER JOIN U_Sale ON U_Member.ID = U_Sale.NameID SET U_Member.Remark = U_Sale.Code WHERE U_Sale.ID = 2"));
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT Remark FROM U_Member WHERE ID = 3")).toString(), QStringLiteral("S2"));
    EXPECT_TRUE(t.scalar(QStringLiteral("SELECT Remark FROM U_Member WHERE ID = 2")).isNull());

    // INSERT … SELECT converts to the target kinds.
    t.exec(QStringLiteral("INSERT INTO U_CashIn (ID, NameID, CashInDate, StandardMoney) SELECT ID + 100, ID, '2009-03-05', Account / 3 FROM U_Member WHERE ID = 1"));
    EXPECT_EQ(stored(QStringLiteral("SELECT CashInDate FROM U_CashIn WHERE ID = 101")), QStringLiteral("2009-03-05 00:00:00"));
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT StandardMoney FROM U_CashIn WHERE ID = 101")).toDouble(), 3.3333);
}

TEST_F(JetStatement, RightJoinsKeepEveryRowOfTheirRightSide)
{
    for (int i = 1; i <= 4; ++i)
        t.exec(QStringLiteral("INSERT INTO U_Member (ID, Name, VIPTypeID) VALUES (%1, 'm%1', %2)").arg(i).arg(i <= 2 ? 1 : 2));
    t.exec(QStringLiteral("INSERT INTO U_Sale (ID, NameID, Code, AccountPayable) VALUES (1, 2, 'S1', 10)"));
    t.exec(QStringLiteral("INSERT INTO U_Sale (ID, NameID, Code, AccountPayable) VALUES (2, 9, 'S2', 20)"));
    // Every sale, its member where there is one.
    ResultSet rs = t.select(QStringLiteral("SELECT s.Code, m.Name FROM U_Member AS m RIGHT JOIN U_Sale AS s ON m.ID = s.NameID ORDER BY s.Code"));
    ASSERT_EQ(rs.rowCount(), 2);
    EXPECT_EQ(rs.value(0, QStringLiteral("Name")).toString(), QStringLiteral("m2"));
    EXPECT_TRUE(rs.value(1, QStringLiteral("Name")).isNull());
    // A derived table right-joined to a parenthesised left join (the analyses' shape),
    // and a join on the left of a right join.
    rs = t.select(QStringLiteral(
        "SELECT U_VIPType.ID, A.N, B.S FROM (SELECT VIPTypeID, Count(ID) AS N FROM U_Member GROUP BY VIPTypeID) A RIGHT JOIN "
        "(U_VIPType LEFT JOIN (SELECT U_Member.VIPTypeID, SUM(U_Sale.AccountPayable) AS S FROM U_Member INNER JOIN U_Sale "
        "ON U_Member.ID = U_Sale.NameID GROUP BY U_Member.VIPTypeID) B ON U_VIPType.ID = B.VIPTypeID) ON U_VIPType.ID = A.VIPTypeID "
        "ORDER BY U_VIPType.ID"));
    ASSERT_EQ(rs.rowCount(), 4) << "every card level of the starting data";
    EXPECT_EQ(rs.value(0, QStringLiteral("N")).toInt(), 2);
    EXPECT_EQ(rs.value(0, QStringLiteral("S")).toDouble(), 10.0);
    EXPECT_TRUE(rs.value(2, QStringLiteral("N")).isNull());
    rs = t.select(QStringLiteral("SELECT s.Code, m.Name, t.Name AS TName FROM U_Member AS m INNER JOIN U_VIPType AS t ON m.VIPTypeID = t.ID "
                                 "RIGHT JOIN U_Sale AS s ON m.ID = s.NameID ORDER BY s.Code"));
    ASSERT_EQ(rs.rowCount(), 2);
    EXPECT_EQ(rs.value(0, QStringLiteral("TName")).toString(), QStringLiteral("普通会员"));
    EXPECT_TRUE(rs.value(1, QStringLiteral("TName")).isNull());
    // SELECT * keeps the left side's columns first.
    rs = t.select(QStringLiteral("SELECT * FROM U_VIPType RIGHT JOIN U_Member ON U_VIPType.ID = U_Member.VIPTypeID"));
    EXPECT_EQ(rs.rowCount(), 4);
    EXPECT_EQ(rs.columns().at(1), QStringLiteral("GUID"));
    EXPECT_TRUE(t.conn().translate(QStringLiteral("SELECT * FROM U_VIPType RIGHT JOIN U_Member ON U_VIPType.ID = U_Member.VIPTypeID"))
                    .sql.contains(QLatin1String("RIGHT JOIN")));
}

TEST_F(JetStatement, AddedColumnsAreTypedAtOnce)
{
    t.exec(QStringLiteral("INSERT INTO U_Member (ID, Name) VALUES (1, 'a')"));
    t.exec(QStringLiteral("ALTER TABLE U_Member ADD COLUMN Hobby TEXT(50)"));
    t.exec(QStringLiteral("ALTER TABLE U_Member ADD COLUMN Wedding DATETIME"));
    t.exec(QStringLiteral("ALTER TABLE U_Member ADD Deposit CURRENCY"));
    t.exec(QStringLiteral("UPDATE U_Member SET Hobby = 'Piano', Wedding = '2009-03-05', Deposit = 0.33335 WHERE ID = 1"));
    EXPECT_EQ(count(QStringLiteral("Hobby = 'PIANO'")), 1);
    EXPECT_EQ(stored(QStringLiteral("SELECT Wedding FROM U_Member")), QStringLiteral("2009-03-05 00:00:00"));
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT Deposit FROM U_Member")).toDouble(), 0.3334);
    EXPECT_EQ(t.conn().columnKind(QStringLiteral("U_Member"), QStringLiteral("Wedding")), ColumnKind::Date);

    t.exec(QStringLiteral("CREATE TABLE T_Extra (ID LONG PRIMARY KEY, Title TEXT(20) NOT NULL, Done YESNO, Price CURRENCY, Note MEMO)"));
    t.exec(QStringLiteral("INSERT INTO T_Extra (ID, Title, Price) VALUES (1, 'Abc', 1.23456)"));
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT Done FROM T_Extra WHERE Title = 'ABC'")).toInt(), 0);
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT Price FROM T_Extra")).toDouble(), 1.2346);
    t.exec(QStringLiteral("ALTER TABLE U_Member DROP COLUMN Hobby"));
    EXPECT_FALSE(t.conn().execute(QStringLiteral("UPDATE U_Member SET Hobby = 'x'")));
    t.exec(QStringLiteral("DROP TABLE T_Extra"));
    EXPECT_FALSE(t.conn().hasTable(QStringLiteral("T_Extra")));
}

TEST_F(JetStatement, ListStatementsKeepTheirIndexes)
{
    EXPECT_TRUE(plan(QStringLiteral("SELECT * FROM U_Member WHERE (1 = 1) AND Closed = 0 ORDER BY ID")).contains(QStringLiteral("USING")));
    EXPECT_FALSE(plan(QStringLiteral("SELECT * FROM U_Member WHERE (1 = 1) AND Closed = 0 ORDER BY ID")).contains(QStringLiteral("TEMP B-TREE")));
    EXPECT_TRUE(plan(QStringLiteral("SELECT * FROM U_Member WHERE Name LIKE '张%'")).contains(QStringLiteral("IX_Member_Name")));
    EXPECT_TRUE(plan(QStringLiteral("SELECT * FROM U_Member WHERE Name = 'abc'")).contains(QStringLiteral("IX_Member_Name")));
    EXPECT_TRUE(plan(QStringLiteral("SELECT * FROM U_Member WHERE CreateDate BETWEEN #2009-03-01# AND '2009-03-31 23:59:59'"))
                    .contains(QStringLiteral("IX_Member_CreateDate")));
    EXPECT_TRUE(plan(QStringLiteral("SELECT * FROM U_Member WHERE CreateDate >= DateAdd('d', -7, NOW())"))
                    .contains(QStringLiteral("IX_Member_CreateDate")));
}

TEST_F(JetStatement, ClockIsReadAtEveryRunOfACachedStatement)
{
    const QString sql = QStringLiteral("SELECT NOW() AS T, DateDiff('d', #2009-03-01#, DATE()) AS D");
    ResultSet rs = t.select(sql);
    EXPECT_EQ(rs.value(0, QStringLiteral("T")).toDateTime(), QDateTime(QDate(2009, 3, 5), QTime(14, 7, 9)));
    EXPECT_EQ(rs.value(0, QStringLiteral("D")).toInt(), 4);
    t.conn().clock().setFixed(QDateTime(QDate(2010, 1, 2), QTime(8, 0, 0)));
    rs = t.select(sql);
    EXPECT_EQ(rs.value(0, QStringLiteral("T")).toDateTime(), QDateTime(QDate(2010, 1, 2), QTime(8, 0, 0)));
    EXPECT_EQ(rs.value(0, QStringLiteral("D")).toInt(), 307);
}

// Statements that differ only in their values share one translation; each must
// still get its own values, written the way that value needs.
TEST_F(JetStatement, StatementsDifferingInValuesKeepTheirOwnValues)
{
    for (int i = 1; i <= 3; ++i)
        t.exec(QStringLiteral("INSERT INTO U_Member (ID, Name, Mobile) VALUES (%1, 'm%1', '13%2')").arg(i).arg(10 - i));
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
        ASSERT_TRUE(t.conn().select(QString::fromUtf8(r.sql), rs)) << r.sql << " " << t.conn().lastError().message.toStdString();
        QStringList got;
        for (int i = 0; i < rs.rowCount(); ++i) {
            const QVariant v = rs.value(i, 0);
            got << (v.typeId() == QMetaType::QDateTime ? jetdate::canonical(v.toDateTime()) : v.toString());
        }
        EXPECT_EQ(got.join(QLatin1Char(',')), QString::fromUtf8(r.expected)) << r.sql;
    }
    // Writes: dates and amounts are converted per value.
    t.exec(QStringLiteral("UPDATE U_Member SET CreateDate = '2009-03-05', Account = 0.12345 WHERE ID = 1"));
    t.exec(QStringLiteral("UPDATE U_Member SET CreateDate = '2010-1-2 8:30', Account = 7.00015 WHERE ID = 2"));
    EXPECT_EQ(stored(QStringLiteral("SELECT CreateDate FROM U_Member WHERE ID = 2")), QStringLiteral("2010-01-02 08:30:00"));
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT Account FROM U_Member WHERE ID = 2")).toDouble(), 7.0002);
    // A value that no longer fits the shared form is refused as on its own.
    EXPECT_FALSE(t.conn().execute(QStringLiteral("UPDATE U_Member SET CreateDate = '2010-02-30', Account = 1 WHERE ID = 3")));
    EXPECT_FALSE(t.conn().execute(QStringLiteral("SELECT #2009-02-29# + 1 AS V")));
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT CreateDate FROM U_Member WHERE ID = 3")).isNull(), true);
}
