// Jet expressions run on the engine, compared with the values Access gives.
#include "engine/JetDate.h"
#include "support/PgTestServer.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace tyke;

// GoogleTest finds PrintTo by argument-dependent lookup, so it must stand in the namespace of
// QString. The macros keep that true when Qt itself is built inside a namespace.
QT_BEGIN_NAMESPACE
// Readable values in failure messages.
inline void PrintTo(const QString &s, std::ostream *os) { *os << s.toStdString(); }
QT_END_NAMESPACE

namespace {

// One text per value, so that a table row reads like the value Access shows:
// NULL, numbers plainly, 'text' quoted, #date# between hashes.
QString render(const QVariant &v)
{
    // Must come before the switch: a null variant can still have a type, and would then print as 0
    // or as empty text.
    if (!v.isValid() || v.isNull())
        return QStringLiteral("NULL");
    switch (v.typeId()) {
    case QMetaType::QDateTime:
        return QLatin1Char('#') + jetdate::canonical(v.toDateTime()) + QLatin1Char('#');
    // Fifteen digits hide binary noise, so 0.1 + 0.2 reads 0.3. A whole double prints without a
    // decimal point, so these tables do not tell 7 from 7.0.
    case QMetaType::Double:
        return QString::number(v.toDouble(), 'g', 15);
    case QMetaType::LongLong:
    case QMetaType::Int:
        return QString::number(v.toLongLong());
    default:
        return QLatin1Char('\'') + v.toString() + QLatin1Char('\'');
    }
}

// Both texts are UTF-8. The expected one is written in the form render() gives, so '12' is text
// and 12 is a number.
struct Case {
    const char *expr;
    const char *expected;
};

enum class Engine { Sqlite, Postgres };

// The same table of cases runs on every engine: the expression means the same in each.
class JetExpression : public ::testing::TestWithParam<Engine> {
protected:
    // The clock is pinned for each test, so cases with NOW() and Date() have fixed answers:
    // Thursday 2009-03-05, 14:07:09. SQLite gets a new database per test, while PostgreSQL reuses
    // one connection.
    void SetUp() override
    {
        const QDateTime pinned(QDate(2009, 3, 5), QTime(14, 7, 9));
        if (GetParam() == Engine::Sqlite) {
            t = std::make_unique<test::TestDatabase>();
            t->conn().clock().setFixed(pinned);
            return;
        }
        // Null when no server or database could be had; the tests for that engine are then skipped
        // with the reason, not failed.
        pg = postgres();
        if (!pg)
            GTEST_SKIP() << "no PostgreSQL server: " << pgWhy().toStdString();
        pg->clock().setFixed(pinned);
    }
    // One database for all cases: the expressions read no tables.
    static PgConnection *postgres()
    {
        // The lambda runs once per process, so a failed start is remembered too: later tests get
        // the same null and skip without trying again.
        static std::unique_ptr<PgConnection> c = [] {
            test::PgTestServer *server = test::PgTestServer::instance(&pgWhy());
            std::unique_ptr<PgConnection> conn;
            if (server && !(conn = server->freshDatabase(&pgWhy())))
                pgWhy() = QStringLiteral("cannot open a database: ") + pgWhy();
            return conn;
        }();
        return c.get();
    }
    // Keeps the reason of that single attempt, so that each skipped test can still print it.
    static QString &pgWhy()
    {
        static QString why;
        return why;
    }
    // An engine error comes back as text and not as a test abort. It then fails the comparison,
    // and the message shows the SQL that was really sent to the engine.
    QString eval(const QString &expr)
    {
        ResultSet rs;
        const QString sql = QStringLiteral("SELECT ") + expr + QStringLiteral(" AS V");
        // A set pg is what selects PostgreSQL; t is null in that case, and the other way round.
        const bool ok = pg ? pg->select(sql, rs) : t->conn().select(sql, rs);
        if (!ok) {
            const EngineError &e = pg ? pg->lastError() : t->conn().lastError();
            return QStringLiteral("error: ") + e.message + QStringLiteral(" [") + e.nativeSql + QLatin1Char(']');
        }
        return rs.isEmpty() ? QStringLiteral("no row") : render(rs.value(0, 0));
    }
    // Uses EXPECT, so one wrong row does not hide the rows after it.
    void check(std::initializer_list<Case> cases)
    {
        for (const Case &c : cases)
            EXPECT_EQ(eval(QString::fromUtf8(c.expr)), QString::fromUtf8(c.expected)) << c.expr;
    }
    std::unique_ptr<test::TestDatabase> t;
    // Not owned: the connection belongs to the static in postgres() and outlives the fixture.
    PgConnection *pg = nullptr;
};

} // namespace

// With a number on one side, + adds if the text reads as a number and joins if not: '25' + 12 is
// 37, 12 + 'foo' is '12foo'. It works from left to right, so 12 + 25 + 'foo' adds first and gives
// '37foo'. NULL on either side gives NULL. A date plus or minus a number stays a date, but a date
// minus a date is a number of days, here 1.25.
TEST_P(JetExpression, PlusOnTextNumberDateAndNull)
{
    check({
        {"'a' + 'b'", "'ab'"},
        {"'25' + 12", "37"},
        {"12 + '25'", "37"},
        {"12 + 'foo'", "'12foo'"},
        {"12 + 25 + 'foo'", "'37foo'"},
        {"'a' + NULL", "NULL"},
        {"NULL + 1", "NULL"},
        {"1.5 + 1", "2.5"},
        {"#2009-03-05# + 1", "#2009-03-06 00:00:00#"},
        {"1 + #2009-03-05#", "#2009-03-06 00:00:00#"},
        {"#2009-03-05# - 0.5", "#2009-03-04 12:00:00#"},
        {"#2009-03-06 06:00:00# - #2009-03-05#", "1.25"},
        {"#2009-03-01# - 1", "#2009-02-28 00:00:00#"},
        {"#2008-12-31# + 1", "#2009-01-01 00:00:00#"},
    });
}

// Unlike +, & treats NULL as empty text unless both sides are NULL. It binds looser than + but
// tighter than =, so 'a' & 1 + 2 is 'a3'. Power binds tighter than the sign, hence -2^2 is -4.
// Truth values are -1 and 0. In 30--7 the two dashes are a minus and a sign, not the start of an
// SQL comment.
TEST_P(JetExpression, AmpersandAndPrecedence)
{
    check({
        {"'a' & NULL", "'a'"},
        {"NULL & 'b'", "'b'"},
        {"NULL & NULL", "NULL"},
        {"'a' & 1 + 2", "'a3'"},
        {"'x' & 1.5", "'x1.5'"},
        {"'x' & 3.0", "'x3'"},
        {"30--7", "37"},
        {"30 - -7", "37"},
        {"1/2", "0.5"},
        {"7 / 2 * 2", "7"},
        {"2^3", "8"},
        {"-2^2", "-4"},
        {"2^-1", "0.5"},
        {"7 \\ 2", "3"},
        {"7 Mod 3", "1"},
        {"1 + 2 * 3", "7"},
        {"True", "-1"},
        {"False", "0"},
        {"(1 = 1)", "-1"},
        {"(1 = 2)", "0"},
        {"NOT (1 = 2)", "-1"},
        {"'a' & 'b' = 'ab'", "-1"},
        {"\"dq\" & 'sq'", "'dqsq'"},
        {"'it''s'", "'it's'"},
        {"'a:b'", "'a:b'"},
        {"'a;b' & '--c' & \"/*d*/\"", "'a;b--c/*d*/'"},
    });
}

// Besides case, this fixes the LIKE wildcards: % and _ are special, brackets make them plain, and
// * and the backslash are ordinary characters. The last two rows look up an ID in a comma list:
// with commas on both sides, 7 is found in ',5,7,' but not in ',5,70,'.
TEST_P(JetExpression, TextComparisonIgnoresAsciiCase)
{
    check({
        {"'abc' = 'ABC'", "-1"},
        {"'abc' <> 'ABC'", "0"},
        {"'abc' < 'ABD'", "-1"},
        {"'b' BETWEEN 'A' AND 'C'", "-1"},
        {"'abc' IN ('x', 'ABC')", "-1"},
        {"Trim(' ab ') = 'AB'", "-1"},
        {"'a' LIKE 'A%'", "-1"},
        {"'张三丰' LIKE '张%'", "-1"},
        {"'李四' LIKE '张%'", "0"},
        {"'ab' LIKE 'a_'", "-1"},
        {"'50%' LIKE '50[%]'", "-1"},
        {"'500' LIKE '50[%]'", "0"},
        {"'a_b' LIKE 'a[_]b'", "-1"},
        {"'axb' LIKE 'a[_]b'", "0"},
        {"'a\\b' LIKE 'a\\b'", "-1"},
        {"'a*' LIKE 'a*'", "-1"},
        {"'ab' LIKE 'a*'", "0"},
        {"'x' NOT LIKE 'y%'", "-1"},
        {"',5,7,' LIKE '%,' + Trim(Str(7)) + ',%'", "-1"},
        {"',5,70,' LIKE '%,' + Trim(Str(7)) + ',%'", "0"},
    });
}

// Str keeps a leading blank in the sign position of a number that is not negative, which is why
// list lookups wrap it in Trim. InStr counts from 1 over the whole text even with a start
// position, so InStr(4, 'abcabc', 'a') is 4, and its last argument 0 makes the search
// case-sensitive. Lengths and positions count characters, not bytes: Len('张三') is 2. Val skips
// blanks and stops at the first character that cannot belong to a number.
TEST_P(JetExpression, StringFunctions)
{
    check({
        {"Str(459)", "' 459'"},
        {"Str(-459.65)", "'-459.65'"},
        {"Str(0)", "' 0'"},
        {"Str(NULL)", "NULL"},
        {"Trim(Str(12))", "'12'"},
        {"',' + Trim(Str(5)) + ','", "',5,'"},
        {"CStr(2.50)", "'2.5'"},
        {"CStr(0.1 + 0.2)", "'0.3'"},
        {"InStr('abcdef', 'CD')", "3"},
        {"InStr(4, 'abcabc', 'a')", "4"},
        {"InStr(1, 'aBc', 'b', 0)", "0"},
        {"InStr(1, 'aBc', 'b', 1)", "2"},
        {"InStr('', 'a')", "0"},
        {"InStr('abc', '')", "1"},
        {"InStr(2, 'abc', '')", "2"},
        {"InStr(5, 'abc', 'a')", "0"},
        {"InStr(NULL, 'a')", "NULL"},
        {"InStr('abc', NULL)", "NULL"},
        {"InStr('张三李四', '李')", "3"},
        {"InStr(',1,7,50,', ',' + Trim(Str(7)) + ',')", "3"},
        {"InStr(',1,70,', ',' + Trim(Str(7)) + ',')", "0"},
        {"Len('张三')", "2"},
        {"Len(NULL)", "NULL"},
        {"Left('abcdef', 2)", "'ab'"},
        {"Right('abcdef', 2)", "'ef'"},
        {"Right('张三丰', 2)", "'三丰'"},
        {"Right('ab', 5)", "'ab'"},
        {"Mid('abcdef', 2, 3)", "'bcd'"},
        {"Mid('abcdef', 4)", "'def'"},
        {"UCase('abc')", "'ABC'"},
        {"LCase('ABC')", "'abc'"},
        {"LTrim('  a ')", "'a '"},
        {"RTrim(' a  ')", "' a'"},
        {"Val('12abc')", "12"},
        {"Val(' 1 2 ')", "12"},
        {"Val('abc')", "0"},
        {"Val('-3.5e2')", "-350"},
        {"Nz(NULL, 5)", "5"},
        {"Nz(NULL, 'x')", "'x'"},
        {"Nz(3, 5)", "3"},
        {"Space(3) & '|'", "'   |'"},
    });
}

// A NULL condition takes the false branch, and empty text is not NULL.
TEST_P(JetExpression, ConditionalAndNullFunctions)
{
    check({
        {"IIf(1 > 2, 'a', 'b')", "'b'"},
        {"IIf(IsNull(NULL), 1, 2)", "1"},
        {"IIf(NULL, 1, 2)", "2"},
        {"IsNull(1)", "0"},
        {"IsNull(NULL)", "-1"},
        {"IsNull('')", "0"},
        // Only the chosen branch runs: CInt('x') would fail the statement.
        {"IIf(1 = 1, 1, CInt('x'))", "1"},
        {"IIf(1 = 2, CInt('x'), 2)", "2"},
    });
}

// Halves go to the even neighbour: CInt gives 2 for 2.5 and 4 for 3.5, and Round(0.125, 2) is
// 0.12. CCur does the same at four decimals, so 0.00005 becomes 0 and 0.00015 becomes 0.0002. Int
// goes down and Fix goes towards zero, which differs for negative values: -2 against -1 for -1.5.
TEST_P(JetExpression, NumberFunctions)
{
    check({
        {"CInt(2.5)", "2"},
        {"CInt(3.5)", "4"},
        {"CLng(-2.5)", "-2"},
        {"CInt('12')", "12"},
        {"Round(2.5)", "2"},
        {"Round(0.125, 2)", "0.12"},
        {"Round(1.005, 2)", "1"},
        {"Int(-1.5)", "-2"},
        {"Fix(-1.5)", "-1"},
        {"Abs(-3)", "3"},
        {"CDbl('1.25')", "1.25"},
        {"CCur(1.23456)", "1.2346"},
        {"CCur(0.00005)", "0"},
        {"CCur(0.00015)", "0.0002"},
    });
}

// In a date mask mm means minutes after an hour part and the month elsewhere; nn is minutes.
// Number masks round halves away from zero, so 2.5 with '0' is '3', unlike CInt. Sections split by
// semicolons serve positive, negative and zero values; a negative section replaces the minus sign,
// so -3 with '0;(0)' is '(3)'. Text that is not a number passes through a number mask unchanged.
TEST_P(JetExpression, FormatMasks)
{
    check({
        {"Format(#2009-03-05#, 'yyyymmdd')", "'20090305'"},
        {"Format(#2009-03-05#, '-mm-dd')", "'-03-05'"},
        {"Format(#2009-03-05#, 'mm-dd')", "'03-05'"},
        {"Format(#2009-03-05 14:07:09#, 'yyyy-mm-dd hh:nn:ss')", "'2009-03-05 14:07:09'"},
        {"Format(#2009-03-05 14:07:09#, 'hh:mm')", "'14:07'"},
        {"Format(#2009-03-05 14:07:09#, 'h:m:s')", "'14:7:9'"},
        {"Format(#2009-03-05#, 'yy-m-d')", "'09-3-5'"},
        {"Format(#2009-03-05#, 'q')", "'1'"},
        {"Format(#2009-03-05#, 'yyyy\"年\"m\"月\"')", "'2009年3月'"},
        {"Format(#2009-03-08#, 'w')", "'1'"},
        {"Format(#2009-03-05 14:07:09#, 'hh:nn AM/PM')", "'02:07 PM'"},
        {"Format('2009-03-05', 'yyyy')", "'2009'"},
        {"Format(NULL, 'yyyy')", "NULL"},
        {"Format(1234.5, '#,##0.00')", "'1,234.50'"},
        {"Format(1234567, '#,##0')", "'1,234,567'"},
        {"Format(0.5, '0%')", "'50%'"},
        {"Format(5, '000')", "'005'"},
        {"Format(2.5, '0')", "'3'"},
        {"Format(0.5, '#.00')", "'.50'"},
        {"Format(-3, '0')", "'-3'"},
        {"Format(-3, '0;(0)')", "'(3)'"},
        {"Format(0, '0.00;;\"zero\"')", "'zero'"},
        {"Format(12.3, '0.###')", "'12.3'"},
        {"Format(1.5)", "'1.5'"},
        {"Format('abc', '0.00')", "'abc'"},
    });
}

// One second from 10:59:59 to 11:00:00 counts as a full hour. 'ww' counts the Sundays after the
// start up to and including the end, while 'w' counts whole spans of seven days. From Saturday
// 2000-01-01 to 2001-01-01 there are 366 days, so 'w' gives 52, but 53 Sundays fall in between.
// The optional last argument moves the first day of the week; 2 means Monday.
TEST_P(JetExpression, DateDiffCountsBoundariesCrossed)
{
    check({
        {"DateDiff('ww', #2000-01-01#, #2001-01-01#)", "53"},
        {"DateDiff('w', #2000-01-01#, #2001-01-01#)", "52"},
        {"DateDiff('d', #2000-01-01#, #2001-01-01#)", "366"},
        {"DateDiff('m', #2000-01-01#, #2001-01-01#)", "12"},
        {"DateDiff('q', #2000-01-01#, #2001-01-01#)", "4"},
        {"DateDiff('yyyy', #2000-01-01#, #2001-01-01#)", "1"},
        {"DateDiff('d', #2009-03-05 23:59:00#, #2009-03-06 00:01:00#)", "1"},
        {"DateDiff('d', #2009-03-06#, #2009-03-05#)", "-1"},
        {"DateDiff('m', #2009-01-31#, #2009-02-01#)", "1"},
        {"DateDiff('yyyy', #2009-12-31#, #2010-01-01#)", "1"},
        {"DateDiff('q', #2009-03-31#, #2009-04-01#)", "1"},
        {"DateDiff('h', #2009-03-05 10:59:59#, #2009-03-05 11:00:00#)", "1"},
        {"DateDiff('n', #2009-03-05 10:59:59#, #2009-03-05 11:00:00#)", "1"},
        {"DateDiff('s', #2009-03-05 10:59:59#, #2009-03-05 11:00:00#)", "1"},
        {"DateDiff('ww', #2009-03-07#, #2009-03-08#)", "1"},
        {"DateDiff('ww', #2009-03-08#, #2009-03-14#)", "0"},
        {"DateDiff('ww', #2009-03-14#, #2009-03-08#)", "0"},
        {"DateDiff('ww', #2009-03-08#, #2009-03-07#)", "-1"},
        {"DateDiff('ww', #1899-12-30#, #1899-12-31#)", "1"},
        {"DateDiff('w', #2009-03-08#, #2009-03-14#)", "0"},
        {"DateDiff('ww', #2009-03-09#, #2009-03-16#, 2)", "1"},
        {"DateDiff('D', #2009-03-05#, NULL)", "NULL"},
        {"DateDiff('d', '2009-03-05', #2009-03-10#)", "5"},
        {"DateDiff('d', NOW(), #2009-03-10#)", "5"},
    });
}

// Adding months or years keeps the day where it exists and otherwise takes the last day of the
// month: 2009-01-31 plus a month is 2009-02-28. Week 1 is the week holding January 1 and weeks
// start on Sunday, so 2009-01-04 is already in week 2. DateSerial carries values out of range:
// month 13 is the next January, and day 0 is the last day of the month before.
TEST_P(JetExpression, DateAddPartAndWeekday)
{
    check({
        {"DateAdd('m', 1, #2009-01-31#)", "#2009-02-28 00:00:00#"},
        {"DateAdd('m', 1, #2008-01-31#)", "#2008-02-29 00:00:00#"},
        {"DateAdd('yyyy', 1, #2008-02-29#)", "#2009-02-28 00:00:00#"},
        {"DateAdd('q', 1, #2009-11-30#)", "#2010-02-28 00:00:00#"},
        {"DateAdd('m', -1, #2009-03-31#)", "#2009-02-28 00:00:00#"},
        {"DateAdd('d', -1, #2009-03-01#)", "#2009-02-28 00:00:00#"},
        {"DateAdd('ww', 1, #2009-12-28#)", "#2010-01-04 00:00:00#"},
        {"DateAdd('h', 25, #2009-03-05#)", "#2009-03-06 01:00:00#"},
        {"DateAdd('n', -1, #2009-03-05#)", "#2009-03-04 23:59:00#"},
        {"Weekday(#2009-03-08#)", "1"},
        {"Weekday(#2009-03-07#)", "7"},
        {"Weekday(#2009-03-08#, 2)", "7"},
        {"DatePart('ww', #2009-01-01#)", "1"},
        {"DatePart('ww', #2009-01-03#)", "1"},
        {"DatePart('ww', #2009-01-04#)", "2"},
        {"DatePart('ww', #2009-12-31#)", "53"},
        {"DatePart('y', #2009-03-01#)", "60"},
        {"DatePart('q', #2009-08-01#)", "3"},
        {"DatePart('w', #2009-03-05#)", "5"},
        {"DatePart('h', #2009-03-05 14:07:09#)", "14"},
        {"Year(#2009-03-05#)", "2009"},
        {"Month(#2009-03-05#)", "3"},
        {"Day(#2009-03-05#)", "5"},
        {"Month('2009-11-05 10:00')", "11"},
        {"Year(NULL)", "NULL"},
        {"DateSerial(2009, 13, 1)", "#2010-01-01 00:00:00#"},
        {"DateSerial(2009, 3, 0)", "#2009-02-28 00:00:00#"},
    });
}

// Slash literals put the month first unless the year leads. An impossible date gives NULL from
// CDate, not an error; this matters when a birthday is moved to another year, since February 29
// does not exist in 2009. Compared with a date, text is read as a date.
TEST_P(JetExpression, LiteralsClockAndConversions)
{
    check({
        {"#3/5/2009#", "#2009-03-05 00:00:00#"},
        {"#2009-03-05 23:59#", "#2009-03-05 23:59:00#"},
        {"#2009/3/5#", "#2009-03-05 00:00:00#"},
        {"NOW()", "#2009-03-05 14:07:09#"},
        {"Date()", "#2009-03-05 00:00:00#"},
        {"NOW() - 1", "#2009-03-04 14:07:09#"},
        {"NOW", "#2009-03-05 14:07:09#"},
        {"DateDiff('d', #2009-03-01#, NOW)", "4"},
        {"DateDiff('m', #2009-01-31#, NOW)", "2"},
        {"DateDiff('q', NOW(), #2009-04-01#)", "1"},
        {"DateDiff('yyyy', #2008-12-31#, NOW())", "1"},
        {"DateDiff('ww', NOW(), #2009-03-08#)", "1"},
        {"Date() + 0.25", "#2009-03-05 06:00:00#"},
        {"CDate('2009-03-05')", "#2009-03-05 00:00:00#"},
        {"CDate('2009-3-5 8:30')", "#2009-03-05 08:30:00#"},
        {"CDate('2009-02-29')", "NULL"},
        {"CDate(Format(#2009-03-05#, 'yyyy') + '-' + Format(#2008-02-29#, 'mm-dd'))", "NULL"},
        {"CDate(Format(NOW(), 'yyyy') + Format(#2001-07-09#, '-mm-dd'))", "#2009-07-09 00:00:00#"},
        {"DateValue(#2009-03-05 10:00:00#)", "#2009-03-05 00:00:00#"},
        {"#2009-03-05# = '2009-03-05'", "-1"},
        {"#2009-03-05 10:00# > '2009-03-05'", "-1"},
    });
}

// Each TEST_P above runs once per engine. GoogleTest allows only letters, digits and underscores
// in the name suffix.
INSTANTIATE_TEST_SUITE_P(Engines, JetExpression, ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         [](const ::testing::TestParamInfo<Engine> &i) {
                             return i.param == Engine::Sqlite ? std::string("Sqlite") : std::string("Postgres");
                         });
