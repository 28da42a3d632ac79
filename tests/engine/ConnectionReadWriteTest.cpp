// Rows read in place through RowView, and writes whose values are bound to one
// prepared statement per shape: same values stored and read as the text forms.
#include "support/TestDatabase.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace tyke;

namespace {

// The stored type and text of one cell, straight from SQLite.
QString stored(Connection &c, const QString &sql)
{
    sqlite3_stmt *st = nullptr;
    QString out = QStringLiteral("<none>");
    const QByteArray s = sql.toUtf8();
    // Column 0 of the query must be the typeof and column 1 the value itself. The first row alone
    // is read, so callers select by ID.
    if (sqlite3_prepare_v2(c.nativeHandle(), s.constData(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
        // An SQL NULL has no text pointer, so it comes out as "null:NULL", while an empty string
        // comes out as "text:". That keeps the two apart in the expected values.
        const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(st, 1));
        out = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0))) + QLatin1Char(':')
              + (p ? QString::fromUtf8(p) : QStringLiteral("NULL"));
    }
    sqlite3_finalize(st);
    return out;
}

// Walks SQLite's own list of the statements prepared on this connection, including those kept for
// reuse. A statement left unfinalized by a test helper would be counted too.
int openStatements(Connection &c)
{
    int n = 0;
    for (sqlite3_stmt *st = sqlite3_next_stmt(c.nativeHandle(), nullptr); st; st = sqlite3_next_stmt(c.nativeHandle(), st))
        ++n;
    return n;
}

} // namespace

TEST(RowViewRead, ValuesMatchTheMaterialisedRows)
{
    test::TestDatabase t;
    t.exec(QStringLiteral("INSERT INTO U_CashIn (ID, Code, Remark, CreateDate, OperatorID, StandardMoney) "
                          "VALUES (901, '收款''一', NULL, '2009-03-05 10:30', 7, 12.5)"));
    t.exec(QStringLiteral("INSERT INTO U_CashIn (ID, Code, CreateDate, OperatorID, StandardMoney) "
                          "VALUES (902, 'B', #3/6/2009#, -3, 0)"));
    // The ORDER BY matters: the view pass below pairs its rows with those of the materialised
    // result by position, not by ID.
    const QString sql = QStringLiteral("SELECT ID, Code, Remark, CreateDate, OperatorID, StandardMoney FROM U_CashIn "
                                       "WHERE ID >= 901 ORDER BY ID");
    ResultSet rs;
    ASSERT_TRUE(t.conn().select(sql, rs));
    ASSERT_EQ(rs.rowCount(), 2);

    int r = 0;
    QStringList columns;
    // Each view row is compared with row r of the result set, and r moves on only after all the
    // columns of that row are checked.
    ASSERT_TRUE(t.conn().forEachRowView(sql, [&](const RowView &v) {
        EXPECT_EQ(v.columnCount(), rs.columnCount());
        for (int i = 0; i < v.columnCount(); ++i)
            EXPECT_EQ(v.value(i), rs.value(r, i)) << "row " << r << " column " << i;
        ++r;
        return true;
    }, &columns));
    // The comparisons sit inside the callback, so a pass that delivered no rows would succeed
    // without this count.
    EXPECT_EQ(r, 2);
    EXPECT_EQ(columns, rs.columns());

    // Typed readers see the stored forms without any conversion.
    ASSERT_TRUE(t.conn().forEachRowView(sql, [&](const RowView &v) {
        EXPECT_EQ(v.type(0), RowView::Type::Integer);
        EXPECT_EQ(v.integer(0), 901);
        EXPECT_EQ(v.type(1), RowView::Type::Text);
        EXPECT_EQ(v.string(1), QStringLiteral("收款'一"));
        // The view's text is measured in UTF-8 bytes and not in characters: three Chinese
        // characters of 3 bytes and one quote make 10, though the string has 4 characters.
        EXPECT_EQ(v.text(1).size(), QByteArray("收款'一").size());
        EXPECT_TRUE(v.isNull(2));
        EXPECT_EQ(v.kind(3), ColumnKind::Date);
        // The insert gave no seconds; the stored form has them filled in as ":00".
        EXPECT_EQ(v.string(3), QStringLiteral("2009-03-05 10:30:00"));
        EXPECT_EQ(v.value(3).typeId(), QMetaType::QDateTime);
        EXPECT_DOUBLE_EQ(v.number(5), 12.5);
        // Row 902 would fail these checks, so the callback must stop here. Stopping early still
        // counts as success, as the ASSERT_TRUE around the call requires.
        return false;   // stops after the first row
    }));
}

TEST(RowViewRead, ErrorsAndStopsLeaveTheStatementReusable)
{
    test::TestDatabase t;
    int seen = 0;
    // The comma expression counts the row and then returns true to go on. Here the statement
    // cannot be prepared, so the callback must not run and seen stays 0.
    EXPECT_FALSE(t.conn().forEachRowView(QStringLiteral("SELECT Nope FROM NoSuchTable"), [&](const RowView &) { return ++seen, true; }));
    EXPECT_FALSE(t.conn().lastError().message.isEmpty());
    EXPECT_EQ(seen, 0);
    for (int id = 981; id <= 983; ++id)
        t.exec(QStringLiteral("INSERT INTO U_CashIn (ID, Code) VALUES (%1, 'X')").arg(id));
    const QString sql = QStringLiteral("SELECT ID FROM U_CashIn WHERE Code = 'X' ORDER BY ID");
    const int all = t.select(sql).rowCount();
    ASSERT_EQ(all, 3);
    seen = 0;
    // On the first row seen becomes 1, and 1 < 1 is false, so the read ends with two rows still
    // unread.
    ASSERT_TRUE(t.conn().forEachRowView(sql, [&](const RowView &) { return ++seen < 1; }));
    EXPECT_EQ(seen, 1);
    // The stopped statement starts from its first row again.
    seen = 0;
    // The SQL text is the same as in the stopped read. If the statement went on from where it was
    // left, only rows 982 and 983 would come and seen would be 2, not 3.
    ASSERT_TRUE(t.conn().forEachRowView(sql, [&](const RowView &) { return ++seen, true; }));
    EXPECT_EQ(seen, all);
}

TEST(BoundWrites, ValuesAreStoredAsTheirTextFormsWouldBe)
{
    struct Case {
        // String and date literals carry their own quotes or # signs here, because the value is
        // pasted into the VALUES list as it stands.
        const char *value;      // as written in the statement
        const char *column;
        // The type part shows what the column made of the value: '25' ends up as an integer in
        // OperatorID, 1.5 as text in Remark, and 0.00004 as the integer 0 in StandardMoney.
        const char *expected;   // typeof:stored text
    } cases[] = {
        {"'O''Brien'", "Code", "text:O'Brien"},
        {"'张三'", "Code", "text:张三"},
        {"''", "Code", "text:"},
        {"NULL", "Code", "null:NULL"},
        {"42", "OperatorID", "integer:42"},
        {"-42", "OperatorID", "integer:-42"},
        {"9223372036854775807", "OperatorID", "integer:9223372036854775807"},
        {"'25'", "OperatorID", "integer:25"},
        {"12.5", "StandardMoney", "real:12.5"},
        {"0.00004", "StandardMoney", "integer:0"},
        {"3", "StandardMoney", "integer:3"},
        {"'2009-03-05'", "CreateDate", "text:2009-03-05 00:00:00"},
        {"#3/5/2009 10:30#", "CreateDate", "text:2009-03-05 10:30:00"},
        {"1.5", "Remark", "text:1.5"},
    };
    for (const Case &c : cases) {
        // A fresh database for each case, since all the cases insert the same IDs 951 and 952.
        test::TestDatabase t;
        const QString col = QString::fromLatin1(c.column);
        const QString value = QString::fromUtf8(c.value);
        // Bound and written-in forms must agree: compare with the diagnostic text form too.
        t.exec(QStringLiteral("INSERT INTO U_CashIn (ID, %1) VALUES (951, %2)").arg(col, value));
        EXPECT_EQ(stored(t.conn(), QStringLiteral("SELECT typeof(%1), %1 FROM U_CashIn WHERE ID = 951").arg(col)),
                  QString::fromUtf8(c.expected))
            << c.value;
        // The same insert again under ID 952, but translated to native SQL with the value in its
        // text and run directly. Both routes must store the same type and text.
        const QString native = t.conn().translate(QStringLiteral("INSERT INTO U_CashIn (ID, %1) VALUES (952, %2)").arg(col, value)).sql;
        ASSERT_TRUE(t.conn().executeNative(native)) << native.toStdString();
        EXPECT_EQ(stored(t.conn(), QStringLiteral("SELECT typeof(%1), %1 FROM U_CashIn WHERE ID = 952").arg(col)),
                  QString::fromUtf8(c.expected))
            << "written in: " << native.toStdString();
    }
}

TEST(BoundWrites, OneShapeRunsOnePreparedStatementWithEachRunsValues)
{
    test::TestDatabase t;
    t.exec(QStringLiteral("INSERT INTO U_CashIn (ID, Code, StandardMoney) VALUES (961, 'A', 1.25)"));
    // Counted after the first insert, so that the statement for this shape is already among those
    // open.
    const int statements = openStatements(t.conn());
    // Gives 962 'B' 2, 963 'C' 3, 964 'D' 4 and 965 'E' 5. The amounts are whole numbers where the
    // first insert had 1.25, and the shape must still count as the same.
    for (int i = 962; i <= 965; ++i)
        t.exec(QStringLiteral("INSERT INTO U_CashIn (ID, Code, StandardMoney) VALUES (%1, '%2', %3)")
                   .arg(i).arg(QChar(u'A' + (i - 961))).arg(i - 960));
    // A separate statement kept for each of these inserts would raise the count by four.
    EXPECT_EQ(openStatements(t.conn()), statements);
    // Two updates of one shape with different values: 3 + 0.1 gives 3.1 and 4 + 0.2 gives 4.2. A
    // value left bound from the first run would show up as 4.1 in row 964, or change row 963
    // twice.
    t.exec(QStringLiteral("UPDATE U_CashIn SET StandardMoney = StandardMoney + 0.1 WHERE ID = 963"));
    t.exec(QStringLiteral("UPDATE U_CashIn SET StandardMoney = StandardMoney + 0.2 WHERE ID = 964"));
    // Removes row 965, which is why four rows are expected below and not five.
    t.exec(QStringLiteral("DELETE FROM U_CashIn WHERE Code LIKE 'E%'"));
    const ResultSet rs = t.select(QStringLiteral("SELECT ID, Code, StandardMoney FROM U_CashIn WHERE ID > 960 ORDER BY ID"));
    QStringList got;
    for (int r = 0; r < rs.rowCount(); ++r)
        got << rs.text(r, QStringLiteral("ID")) + QLatin1Char(' ') + rs.text(r, QStringLiteral("Code")) + QLatin1Char(' ')
                   + rs.text(r, QStringLiteral("StandardMoney"));
    EXPECT_EQ(got.join(QLatin1Char('|')), QStringLiteral("961 A 1.25|962 B 2|963 C 3.1|964 D 4.2"));
}

TEST(BoundWrites, FailureReportsTheStatementWithItsValues)
{
    test::TestDatabase t;
    t.exec(QStringLiteral("INSERT INTO U_CashIn (ID, Code) VALUES (971, 'A')"));
    // The ID is taken already, so the insert breaks the key when it runs, not when it is prepared.
    EXPECT_FALSE(t.conn().execute(QStringLiteral("INSERT INTO U_CashIn (ID, Code) VALUES (971, 'B')")));
    // The reported SQL must show the value 971 itself; a bare placeholder would not tell which row
    // failed.
    EXPECT_TRUE(t.conn().lastError().nativeSql.contains(QStringLiteral("971"))) << t.conn().lastError().nativeSql.toStdString();
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT Code FROM U_CashIn WHERE ID = 971")).toString(), QStringLiteral("A"));
}

TEST(StoredDateFormat, MonthDayMasksOnStoredDatesAndOtherValues)
{
    struct Case {
        // Quoted values reach the function as text, whereas 39877 is written without quotes and
        // arrives as a number.
        const char *value;   // an SQL value as it reaches FORMAT
        const char *mask;
        const char *expected;
    } cases[] = {
        {"'2009-03-05 10:30:00'", "-mm-dd", "-03-05"},
        {"'2009-03-05'", "-mm-dd", "-03-05"},
        {"'2008-02-29 00:00:00'", "mm-dd", "02-29"},
        {"'2009-12-31 23:59:59'", "yyyy-mm-dd", "2009-12-31"},
        {"'2009-12-31 23:59:59'", "mmdd", "1231"},
        {"'2009-02-29 00:00:00'", "-mm-dd", "2009-02-29 00:00:00"},   // no such day: unchanged
        {"'2009-13-05 00:00:00'", "mm-dd", "2009-13-05 00:00:00"},
        {"'2009-3-5'", "-mm-dd", "-03-05"},                           // other written forms still read
        {"'张三'", "mm-dd", "张三"},
        {"39877", "-mm-dd", "-03-05"},                                // a serial date
        {"'2009-03-05 10:30:00'", "-MM-DD", "-03-05"},
        {"'2009-03-05 10:30:00'", "hh:nn", "10:30"},
    };
    // One database serves all the cases, because the query calls the function on literals and
    // stores nothing.
    test::TestDatabase t;
    for (const Case &c : cases) {
        // The registered function itself, so the values reach it exactly as written.
        const QString got = stored(t.conn(), QStringLiteral("SELECT typeof(f), f FROM (SELECT jet_format(%1, '%2') AS f)")
                                                 .arg(QString::fromUtf8(c.value), QString::fromUtf8(c.mask)));
        // The type must be text in every case, also where the input was a number or comes back
        // unchanged.
        EXPECT_EQ(got, QStringLiteral("text:") + QString::fromUtf8(c.expected)) << c.value << " " << c.mask;
    }
}

TEST(RowViewRead, ComputedColumnsKeepTheKindTheTranslatorGaveThem)
{
    test::TestDatabase t;
    t.exec(QStringLiteral("INSERT INTO U_Sale (ID, Closed, AccountPayable, CreateDate) VALUES (1, 0, 10.5, #2026-01-02#)"));
    std::vector<ColumnKind> kinds;
    ASSERT_TRUE(t.conn().forEachRowView(
        QStringLiteral("SELECT SUM(AccountPayable) AS S, COUNT(ID) AS N, DATEADD('d', 1, MAX(CreateDate)) AS D, AccountPayable * 2 AS R "
                       "FROM U_Sale GROUP BY Closed"),
        [&](const RowView &v) {
            for (int i = 0; i < v.columnCount(); ++i)
                kinds.push_back(v.kind(i));
            // All the kinds are known after one row; going on would append four more for each
            // further group and upset the size check.
            return false;
        }));
    // Must be an assertion that ends the test, since the lines after it index into the vector.
    ASSERT_EQ(kinds.size(), 4u);
    EXPECT_EQ(kinds[0], ColumnKind::Money);
    EXPECT_NE(kinds[1], ColumnKind::Money);
    EXPECT_EQ(kinds[2], ColumnKind::Date);
}

// Result column names are made once per kept statement; they must be those of
// the statement run, also after the table changed and after other statements
// pushed it out of the cache (a new statement may get the old one's address).
TEST(RowViewRead, ColumnNamesAreThoseOfTheStatementRun)
{
    test::TestDatabase t;
    Connection &c = t.conn();
    ASSERT_TRUE(c.execute(QStringLiteral("CREATE TABLE T_Names (A INTEGER, B TEXT)"))) << c.lastError().message.toStdString();
    ASSERT_TRUE(c.execute(QStringLiteral("INSERT INTO T_Names (A, B) VALUES (1, 'x')")));
    const auto namesOf = [&](const QString &sql) {
        // The list starts with a stale entry, so the comparisons also show that the call replaces
        // what the caller passed in and does not append to it.
        QStringList columns{QStringLiteral("left over")};
        EXPECT_TRUE(c.forEachRowView(sql, [](const RowView &) { return true; }, &columns)) << c.lastError().message.toStdString();
        return columns;
    };
    const QString all = QStringLiteral("SELECT * FROM T_Names");
    EXPECT_EQ(namesOf(all), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    // Same SQL text a second time, so the names now come from the kept statement.
    EXPECT_EQ(namesOf(all), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    // The column set of the same SELECT * grows from two to three here. Names remembered from the
    // earlier runs would lack C_New.
    ASSERT_TRUE(c.execute(QStringLiteral("ALTER TABLE T_Names ADD COLUMN C_New TEXT"))) << c.lastError().message.toStdString();
    EXPECT_EQ(namesOf(all), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C_New")}));
    // Each round has its own SQL text and its own column name, so names carried over from any
    // earlier statement would fail the comparison at once.
    for (int i = 0; i < 300; ++i) {
        const QString name = QStringLiteral("N%1").arg(i);
        ASSERT_EQ(namesOf(QStringLiteral("SELECT A AS %1 FROM T_Names").arg(name)), QStringList{name}) << i;
    }
    EXPECT_EQ(namesOf(all), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C_New")}));
}
