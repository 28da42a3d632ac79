// The fast query bar's conditions: exact fragments per value kind and operator,
// refusals of values that do not fit, value lists and the three commands.
#include "framework/FastQueryCondition.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

namespace tyke {
namespace {

// One field, operator and value with the fragment they must give. The operator is an index into
// the list that belongs to the field type, so the same number changes meaning: 3 is "does not
// contain" for text, >= for numbers and "on this day" for dates.
struct FragmentCase {
    const char *name;
    int fieldType;
    const char *field;
    int op;
    QString value;
    QString expected; // empty: no condition
    // Tells two kinds of empty result apart. A blank text value gives no condition silently, while
    // a value that does not fit gives none and a message.
    bool refused = false;
};

// Lets GoogleTest name the case in its output instead of dumping the struct's bytes.
void PrintTo(const FragmentCase &c, std::ostream *os)
{
    *os << c.name;
}

class FastQueryFragments : public ::testing::TestWithParam<FragmentCase> {};

// A bar on U_Member offering one field of the given type.
QList<FieldInfoRow> oneField(const QString &field, int type)
{
    FieldInfoRow row;
    row.tableName = QStringLiteral("U_Member");
    row.fieldName = field;
    // The caption must not be empty, or LoadFields would skip the row.
    row.setName = QStringLiteral("字段");
    row.fieldType = type;
    // LoadFields leaves out a row whose list is 100 but takes 101, so a lower value here could
    // leave the bar without a field.
    row.list = 101;
    return {row};
}

// Walks the path a user takes: load the fields, choose an operator, enter a value, build. The
// operator has to come before the value, because choosing one that takes no typed value clears
// whatever was entered.
TEST_P(FastQueryFragments, BuildsTheFragment)
{
    const FragmentCase &c = GetParam();
    QStringList shown;
    // No database is needed, since the field types used in these suites get their operators
    // without reading a table; type 23 has a fixed list too.
    FastQueryCondition bar(nullptr, [&](const QString &m) { shown << m; });
    bar.LoadFields(QStringLiteral("U_Member"), oneField(QString::fromUtf8(c.field), c.fieldType));
    ASSERT_EQ(bar.fields().size(), 1);
    bar.chooseOperator(c.op);
    // Stops here if the index was not accepted; otherwise the fragment of a different operator
    // would be compared.
    ASSERT_EQ(bar.operatorIndex(), c.op);
    bar.setValue(c.value);
    EXPECT_EQ(bar.BuildCondition().toStdString(), c.expected.toStdString());
    EXPECT_EQ(bar.lastRefused(), c.refused);
    if (c.refused) {
        ASSERT_EQ(shown.size(), 1);
        // Mirrors how the bar picks its message. The date message needs a date field, or the
        // full-date operator of an anniversary, and a slash in the value: 2009/2/29 gets it, while
        // -7 as a day count on the same field gets the general one. The number range 10/ has a
        // slash but no date field, so it is general too.
        const bool dateKind = c.fieldType == 26 || (c.fieldType == 27 && c.op == 5);
        EXPECT_EQ(shown.first(), dateKind && c.value.contains(QLatin1Char('/')) ? QStringLiteral("请录入正确的日期。")
                                                                                 : QStringLiteral("请录入正确的查询条件。"));
    } else {
        EXPECT_TRUE(shown.isEmpty()) << shown.join(QLatin1Char('|')).toStdString();
    }
}

// Text is compared through this expression, which turns NULL into empty text and trims blanks, so
// a missing name behaves like an empty one in the comparisons.
const QString kT = QStringLiteral("TRIM(IIF(ISNULL(U_Member.Name),'',U_Member.Name))");

// The typed value is trimmed and its quotes are doubled before it goes into the SQL: " O'Brien "
// becomes 'O''Brien'. In the last row %s' comes out as '%s''', so the value is not treated as a
// format string. Operators 8 and 9 test the bare column for NULL or empty text and ignore the
// value. A value of blanks gives no condition under the others. The different field types in these
// rows, 99 included, share one set of operators.
INSTANTIATE_TEST_SUITE_P(Text, FastQueryFragments, ::testing::Values(
    FragmentCase{"ContainsZhang", 3, "Name", 2, QStringLiteral("张"), QStringLiteral("AND (") + kT + QStringLiteral(" LIKE '%张%') ")},
    FragmentCase{"ExactDoublesQuote", 3, "Name", 0, QStringLiteral(" O'Brien "), QStringLiteral("AND (") + kT + QStringLiteral(" = 'O''Brien') ")},
    FragmentCase{"IsNot", 4, "Name", 1, QStringLiteral("李"), QStringLiteral("AND (") + kT + QStringLiteral(" <> '李') ")},
    FragmentCase{"NotContains", 8, "Name", 3, QStringLiteral("x"), QStringLiteral("AND (") + kT + QStringLiteral(" NOT LIKE '%x%') ")},
    FragmentCase{"StartsWith", 9, "Name", 4, QStringLiteral("王"), QStringLiteral("AND (") + kT + QStringLiteral(" LIKE '王%') ")},
    FragmentCase{"NotStartsWith", 11, "Name", 5, QStringLiteral("王"), QStringLiteral("AND (") + kT + QStringLiteral(" NOT LIKE '王%') ")},
    FragmentCase{"EndsWith", 3, "Name", 6, QStringLiteral("明"), QStringLiteral("AND (") + kT + QStringLiteral(" LIKE '%明') ")},
    FragmentCase{"NotEndsWith", 99, "Name", 7, QStringLiteral("明"), QStringLiteral("AND (") + kT + QStringLiteral(" NOT LIKE '%明') ")},
    FragmentCase{"EmptyIgnoresValue", 3, "Name", 8, QStringLiteral("ignored"), QStringLiteral("AND ((U_Member.Name IS NULL) OR (U_Member.Name = '')) ")},
    FragmentCase{"NotEmpty", 6, "Name", 9, QString(), QStringLiteral("AND ((U_Member.Name IS NOT NULL) AND (U_Member.Name <> '')) ")},
    FragmentCase{"EmptyValueNoCondition", 3, "Name", 2, QStringLiteral("   "), QString()},
    FragmentCase{"PercentStaysText", 3, "Name", 0, QStringLiteral("%s'"), QStringLiteral("AND (") + kT + QStringLiteral(" = '%s''') ")}));

// Operator 12 needs no value and expands to a fixed list of prefixes. The five prefixes appear
// first as they are and then with a leading 0, so ten alternatives are joined with OR inside one
// outer pair of parentheses; without that pair, conditions added by AND would bind to the last
// alternative only. The other operators work as for text.
INSTANTIATE_TEST_SUITE_P(Mobile, FastQueryFragments, ::testing::Values(
    FragmentCase{"Telecom", 5, "Mobile", 12, QString(),
                 QStringLiteral("AND ((U_Member.Mobile LIKE '180%') OR (U_Member.Mobile LIKE '189%') OR "
                                "(U_Member.Mobile LIKE '133%') OR (U_Member.Mobile LIKE '153%') OR "
                                "(U_Member.Mobile LIKE '1349%') OR (U_Member.Mobile LIKE '0180%') OR "
                                "(U_Member.Mobile LIKE '0189%') OR (U_Member.Mobile LIKE '0133%') OR "
                                "(U_Member.Mobile LIKE '0153%') OR (U_Member.Mobile LIKE '01349%')) ")},
    FragmentCase{"ContainsDigits", 5, "Mobile", 2, QStringLiteral("138"),
                 QStringLiteral("AND (TRIM(IIF(ISNULL(U_Member.Mobile),'',U_Member.Mobile)) LIKE '%138%') ")}));

// Operators 0 to 6 are =, >, <, >=, <=, <> and a range written as low/high. A range needs exactly
// one slash and a number on both sides, so 10/, /20 and 10/20/30 are refused instead of being read
// as half-open. Types 28 and 30 take whole numbers, so 1.5 is refused; types 29 and 31 take
// decimals, and 12. is completed to 12.0. Numbers go into the SQL without quotes, which is why
// text that is not fully a number has to be refused.
INSTANTIATE_TEST_SUITE_P(Numbers, FastQueryFragments, ::testing::Values(
    FragmentCase{"WholeEqual", 28, "Age", 0, QStringLiteral("5"), QStringLiteral("AND (U_Member.Age = 5) ")},
    FragmentCase{"WholeGreater", 30, "Age", 1, QStringLiteral("-3"), QStringLiteral("AND (U_Member.Age > -3) ")},
    FragmentCase{"WholeLess", 28, "Age", 2, QStringLiteral("5"), QStringLiteral("AND (U_Member.Age < 5) ")},
    FragmentCase{"WholeAtLeast", 28, "Age", 3, QStringLiteral("5"), QStringLiteral("AND (U_Member.Age >= 5) ")},
    FragmentCase{"WholeAtMost", 28, "Age", 4, QStringLiteral("5"), QStringLiteral("AND (U_Member.Age <= 5) ")},
    FragmentCase{"WholeNot", 28, "Age", 5, QStringLiteral("5"), QStringLiteral("AND (U_Member.Age <> 5) ")},
    FragmentCase{"WholeRange", 28, "Age", 6, QStringLiteral("10/20"), QStringLiteral("AND (U_Member.Age BETWEEN 10 AND 20) ")},
    FragmentCase{"RangeNoLow", 28, "Age", 6, QStringLiteral("/20"), QString(), true},
    FragmentCase{"RangeNoHigh", 28, "Age", 6, QStringLiteral("10/"), QString(), true},
    FragmentCase{"RangeTwoSlashes", 28, "Age", 6, QStringLiteral("10/20/30"), QString(), true},
    FragmentCase{"RangeNoSlash", 28, "Age", 6, QStringLiteral("10"), QString(), true},
    FragmentCase{"RangeNotNumbers", 28, "Age", 6, QStringLiteral("1) OR (1=1/2"), QString(), true},
    FragmentCase{"WholeRefusesDecimal", 28, "Age", 0, QStringLiteral("1.5"), QString(), true},
    FragmentCase{"WholeRefusesSql", 28, "Age", 0, QStringLiteral("1) OR (1=1"), QString(), true},
    FragmentCase{"DecimalTrailingPoint", 29, "Account", 0, QStringLiteral("12."), QStringLiteral("AND (U_Member.Account = 12.0) ")},
    FragmentCase{"DecimalRange", 31, "Account", 6, QStringLiteral("-1.5/2.25"), QStringLiteral("AND (U_Member.Account BETWEEN -1.5 AND 2.25) ")},
    FragmentCase{"DecimalRangeRefused", 29, "Account", 6, QStringLiteral("1.5/"), QString(), true},
    FragmentCase{"DecimalRefusesText", 29, "Account", 1, QStringLiteral("abc"), QString(), true}));

const QString kB = QStringLiteral("U_Member.CreateDate");

// DATEDIFF runs from the field to the typed date, so "after" is < 0 and "before" is > 0. The
// coming, past and Nth-day operators swap the arguments, which makes future days positive. A
// recent window reaches both ways: 7 gives -7 to 7. Typed dates are normalised, 09/3/5 and
// 2009/03/05 both becoming 2009/3/5, and must exist and lie from 1900/1/1 to 2079/6/6; the rows
// test both limits and the day outside each. Counts take digits only, so a sign is refused.
INSTANTIATE_TEST_SUITE_P(Dates, FastQueryFragments, ::testing::Values(
    FragmentCase{"Today", 26, "CreateDate", 0, QString(), QStringLiteral("AND (DATEDIFF('d', U_Member.CreateDate, NOW()) = 0) ")},
    FragmentCase{"Yesterday", 26, "CreateDate", 1, QString(), QStringLiteral("AND (DATEDIFF('d', U_Member.CreateDate, NOW()) = 1) ")},
    FragmentCase{"Tomorrow", 26, "CreateDate", 2, QString(), QStringLiteral("AND (DATEDIFF('d', U_Member.CreateDate, NOW()) = -1) ")},
    FragmentCase{"On", 26, "CreateDate", 3, QStringLiteral("2009/3/5"), QStringLiteral("AND (DATEDIFF('d', U_Member.CreateDate, #2009/3/5#) = 0) ")},
    FragmentCase{"After", 26, "CreateDate", 4, QStringLiteral("2009/03/05"), QStringLiteral("AND (DATEDIFF('d', U_Member.CreateDate, #2009/3/5#) < 0) ")},
    FragmentCase{"Before", 26, "CreateDate", 5, QStringLiteral("09/3/5"), QStringLiteral("AND (DATEDIFF('d', U_Member.CreateDate, #2009/3/5#) > 0) ")},
    FragmentCase{"OnOrAfter", 26, "CreateDate", 6, QStringLiteral("1900/1/1"), QStringLiteral("AND (DATEDIFF('d', U_Member.CreateDate, #1900/1/1#) <= 0) ")},
    FragmentCase{"OnOrBefore", 26, "CreateDate", 7, QStringLiteral("2079/6/6"), QStringLiteral("AND (DATEDIFF('d', U_Member.CreateDate, #2079/6/6#) >= 0) ")},
    FragmentCase{"NotOn", 26, "CreateDate", 8, QStringLiteral("2008/2/29"), QStringLiteral("AND (DATEDIFF('d', U_Member.CreateDate, #2008/2/29#) <> 0) ")},
    FragmentCase{"BeforeRange", 26, "CreateDate", 3, QStringLiteral("1899/12/31"), QString(), true},
    FragmentCase{"AfterRange", 26, "CreateDate", 4, QStringLiteral("2079/6/7"), QString(), true},
    FragmentCase{"NoSuchDay", 26, "CreateDate", 5, QStringLiteral("2009/2/29"), QString(), true},
    FragmentCase{"NotOnRefusesSql", 26, "CreateDate", 8, QStringLiteral("2009/3/5# OR 1=1 OR #1"), QString(), true},
    FragmentCase{"IsNull", 26, "CreateDate", 9, QString(), QStringLiteral("AND (U_Member.CreateDate IS NULL) ")},
    FragmentCase{"IsNotNull", 26, "CreateDate", 10, QString(), QStringLiteral("AND (U_Member.CreateDate IS NOT NULL) ")},
    FragmentCase{"ThisWeek", 26, "CreateDate", 11, QString(), QStringLiteral("AND (DATEDIFF('ww', U_Member.CreateDate, NOW()) = 0) ")},
    FragmentCase{"ThisMonth", 26, "CreateDate", 12, QString(), QStringLiteral("AND (DATEDIFF('m', U_Member.CreateDate, NOW()) = 0) ")},
    FragmentCase{"ThisQuarter", 26, "CreateDate", 13, QString(), QStringLiteral("AND (DATEDIFF('q', U_Member.CreateDate, NOW()) = 0) ")},
    FragmentCase{"ThisYear", 26, "CreateDate", 14, QString(), QStringLiteral("AND (DATEDIFF('yyyy', U_Member.CreateDate, NOW()) = 0) ")},
    FragmentCase{"LastWeek", 26, "CreateDate", 15, QString(), QStringLiteral("AND (DATEDIFF('ww', U_Member.CreateDate, NOW()) = 1) ")},
    FragmentCase{"LastYear", 26, "CreateDate", 18, QString(), QStringLiteral("AND (DATEDIFF('yyyy', U_Member.CreateDate, NOW()) = 1) ")},
    FragmentCase{"NextWeek", 26, "CreateDate", 19, QString(), QStringLiteral("AND (DATEDIFF('ww', U_Member.CreateDate, NOW()) = -1) ")},
    FragmentCase{"NextQuarter", 26, "CreateDate", 21, QString(), QStringLiteral("AND (DATEDIFF('q', U_Member.CreateDate, NOW()) = -1) ")},
    FragmentCase{"RecentDays", 26, "CreateDate", 23, QStringLiteral("7"), QStringLiteral("AND (DATEDIFF('d', U_Member.CreateDate, NOW()) BETWEEN -7 AND 7) ")},
    FragmentCase{"RecentMonths", 26, "CreateDate", 25, QStringLiteral("2"), QStringLiteral("AND (DATEDIFF('m', U_Member.CreateDate, NOW()) BETWEEN -2 AND 2) ")},
    FragmentCase{"ComingWeeks", 26, "CreateDate", 27, QStringLiteral("3"), QStringLiteral("AND (DATEDIFF('ww', NOW(), U_Member.CreateDate) BETWEEN 0 AND 3) ")},
    FragmentCase{"PastMonths", 26, "CreateDate", 31, QStringLiteral("3"), QStringLiteral("AND (DATEDIFF('m', NOW(), U_Member.CreateDate) BETWEEN -3 AND 0) ")},
    FragmentCase{"NthDayAhead", 26, "CreateDate", 32, QStringLiteral("10"), QStringLiteral("AND (DATEDIFF('d', NOW(), U_Member.CreateDate) = 10) ")},
    FragmentCase{"NthDayBack", 26, "CreateDate", 33, QStringLiteral("10"), QStringLiteral("AND (DATEDIFF('d', NOW(), U_Member.CreateDate) = -10) ")},
    FragmentCase{"CountRefusesSign", 26, "CreateDate", 23, QStringLiteral("-7"), QString(), true},
    FragmentCase{"CountRefusesSql", 26, "CreateDate", 32, QStringLiteral("1) OR (1=1"), QString(), true}));

// Birthdays are compared without their year by moving both sides into 2008, a leap year, so 29
// February stays a valid date. A window may cross the year end, so two branches are joined by OR.
// If the start is not after the end, BETWEEN applies; otherwise a day matches when it is at or
// after the start or at or before the end. From 29 December to 4 January, both 31 December and 2
// January match. Six months either way cover a whole year, so any birthday that is set matches,
// and an oversized count is treated alike.
INSTANTIATE_TEST_SUITE_P(Anniversaries, FastQueryFragments, ::testing::Values(
    FragmentCase{"Today", 27, "Birthday", 0, QString(), QStringLiteral("AND (MONTH(U_Member.Birthday) = MONTH(NOW())) AND (DAY(U_Member.Birthday) = DAY(NOW())) ")},
    FragmentCase{"Yesterday", 27, "Birthday", 1, QString(), QStringLiteral("AND (CDATE('2008' + FORMAT(U_Member.Birthday, '-mm-dd')) = CDATE('2008' + FORMAT(NOW() - 1, '-mm-dd'))) ")},
    FragmentCase{"ThisMonth", 27, "Birthday", 4, QString(), QStringLiteral("AND (MONTH(U_Member.Birthday) = MONTH(NOW())) ")},
    FragmentCase{"FullDate", 27, "Birthday", 5, QStringLiteral("2009/3/5"), QStringLiteral("AND (DATEDIFF('d', U_Member.Birthday, #2009/3/5#) = 0) ")},
    FragmentCase{"FullDateRefused", 27, "Birthday", 5, QStringLiteral("2009/13/5"), QString(), true},
    FragmentCase{"Month", 27, "Birthday", 6, QStringLiteral("2"), QStringLiteral("AND (MONTH(U_Member.Birthday) = 2) ")},
    FragmentCase{"MonthRefused", 27, "Birthday", 6, QStringLiteral("13"), QString(), true},
    FragmentCase{"Day", 27, "Birthday", 7, QStringLiteral("31"), QStringLiteral("AND (DAY(U_Member.Birthday) = 31) ")},
    FragmentCase{"DayRefused", 27, "Birthday", 7, QStringLiteral("0"), QString(), true},
    FragmentCase{"LastMonth", 27, "Birthday", 9, QString(), QStringLiteral("AND (MONTH(U_Member.Birthday) = MONTH(DATEADD('m', -1, NOW()))) ")},
    FragmentCase{"NextMonth", 27, "Birthday", 11, QString(), QStringLiteral("AND (MONTH(U_Member.Birthday) = MONTH(DATEADD('m', 1, NOW()))) ")},
    FragmentCase{"NthDayAhead", 27, "Birthday", 21, QStringLiteral("3"), QStringLiteral("AND (CDATE('2008' + FORMAT(U_Member.Birthday, '-mm-dd')) =  CDATE('2008' + FORMAT(NOW() + 3, '-mm-dd'))) ")},
    FragmentCase{"NthDayBack", 27, "Birthday", 22, QStringLiteral("3"), QStringLiteral("AND (CDATE('2008' + FORMAT(U_Member.Birthday, '-mm-dd')) =  CDATE('2008' + FORMAT(NOW() - 3, '-mm-dd'))) ")},
    FragmentCase{"CountRefused", 27, "Birthday", 12, QStringLiteral("x"), QString(), true},
    // A window of a year or more holds every birthday.
    FragmentCase{"RecentMonthsWholeYear", 27, "Birthday", 14, QStringLiteral("6"), QStringLiteral("AND (U_Member.Birthday IS NOT NULL) ")},
    FragmentCase{"ComingDaysHugeCount", 27, "Birthday", 15, QStringLiteral("99999999999999999999"), QStringLiteral("AND (U_Member.Birthday IS NOT NULL) ")},
    // Windows are written so that they may run over the year end.
    FragmentCase{"ThisWeekWindow", 27, "Birthday", 3, QString(),
                 QStringLiteral("AND (((CDATE('2008' + FORMAT(DATEADD('d', 2 - WEEKDAY(NOW()), NOW()), '-mm-dd')) <= "
                                "CDATE('2008' + FORMAT(DATEADD('d', 8 - WEEKDAY(NOW()), NOW()), '-mm-dd'))) AND "
                                "(CDATE('2008' + FORMAT(U_Member.Birthday, '-mm-dd')) BETWEEN "
                                "CDATE('2008' + FORMAT(DATEADD('d', 2 - WEEKDAY(NOW()), NOW()), '-mm-dd')) AND "
                                "CDATE('2008' + FORMAT(DATEADD('d', 8 - WEEKDAY(NOW()), NOW()), '-mm-dd')))) OR "
                                "((CDATE('2008' + FORMAT(DATEADD('d', 2 - WEEKDAY(NOW()), NOW()), '-mm-dd')) > "
                                "CDATE('2008' + FORMAT(DATEADD('d', 8 - WEEKDAY(NOW()), NOW()), '-mm-dd'))) AND "
                                "((CDATE('2008' + FORMAT(U_Member.Birthday, '-mm-dd')) >= "
                                "CDATE('2008' + FORMAT(DATEADD('d', 2 - WEEKDAY(NOW()), NOW()), '-mm-dd'))) OR "
                                "(CDATE('2008' + FORMAT(U_Member.Birthday, '-mm-dd')) <= "
                                "CDATE('2008' + FORMAT(DATEADD('d', 8 - WEEKDAY(NOW()), NOW()), '-mm-dd')))))) ")},
    FragmentCase{"ComingMonthsCounted", 27, "Birthday", 17, QStringLiteral("2"),
                 QStringLiteral("AND (2 > 0) AND (((MONTH(DATEADD('m', 1, NOW())) <= MONTH(DATEADD('m', 2, NOW()))) AND "
                                "(MONTH(U_Member.Birthday) BETWEEN MONTH(DATEADD('m', 1, NOW())) AND MONTH(DATEADD('m', 2, NOW())))) OR "
                                "((MONTH(DATEADD('m', 1, NOW())) > MONTH(DATEADD('m', 2, NOW()))) AND "
                                "((MONTH(U_Member.Birthday) >= MONTH(DATEADD('m', 1, NOW()))) OR "
                                "(MONTH(U_Member.Birthday) <= MONTH(DATEADD('m', 2, NOW())))))) ")}));

// For these types the operator list is itself the list of values, so the index alone decides and
// typed text is ignored, as in the last row. Index 0 means everything for type 23 but "yes" for
// type 32. A yes is stored as -1, the way Access stores True.
INSTANTIATE_TEST_SUITE_P(Choices, FastQueryFragments, ::testing::Values(
    FragmentCase{"SexAll", 23, "Sex", 0, QString(), QString()},
    FragmentCase{"SexMale", 23, "Sex", 1, QString(), QStringLiteral("AND (TRIM(IIF(ISNULL(U_Member.Sex),'',U_Member.Sex)) = '男') ")},
    FragmentCase{"FlagYes", 32, "SendBirthday", 0, QString(), QStringLiteral("AND (U_Member.SendBirthday = -1) ")},
    FragmentCase{"FlagNo", 32, "SendBirthday", 1, QStringLiteral("typed"), QStringLiteral("AND (U_Member.SendBirthday = 0) ")}));

TEST(FastQueryCondition, EveryFieldTypeGetsItsKindAndOperators)
{
    struct Row { int type; QueryValueKind kind; int operators; bool editable; };
    // The last column describes the bar right after the field is set, when operator 0 is selected.
    // A date starts on "today" and so takes no typing, although its later operators do. The mobile
    // kind has the ten text operators and three more.
    const Row rows[] = {
        {3, QueryValueKind::Text, 10, true},         {99, QueryValueKind::Text, 10, true},
        {5, QueryValueKind::Mobile, 13, true},       {7, QueryValueKind::Telephone, 10, true},
        {23, QueryValueKind::ValueList, 3, false},   {26, QueryValueKind::Date, 34, false},
        {27, QueryValueKind::Anniversary, 23, false}, {28, QueryValueKind::WholeNumber, 7, true},
        {31, QueryValueKind::Decimal, 7, true},      {32, QueryValueKind::YesNo, 2, false},
    };
    for (const Row &r : rows) {
        FastQueryCondition bar;
        // One caption, one name and one type make a bar with a single field, which is selected at
        // once; no database is attached, so these types fill their operators without one.
        bar.SetFields(QStringLiteral("字段"), QStringLiteral("F"), QString::number(r.type));
        EXPECT_EQ(bar.valueKind(), r.kind) << "type " << r.type;
        EXPECT_EQ(bar.operators().size(), r.operators) << "type " << r.type;
        EXPECT_EQ(bar.operatorIndex(), 0) << "type " << r.type;
        EXPECT_EQ(bar.valueEditable(), r.editable) << "type " << r.type;
    }
}

TEST(FastQueryCondition, ChoosingAnOperatorDecidesEditingAndMask)
{
    FastQueryCondition bar;
    // The three strings are parallel lists separated by commas: the first field is 年龄, Age, 28 and
    // the second 生日, Birthday, 27.
    bar.SetFields(QStringLiteral("年龄,生日"), QStringLiteral("Age,Birthday"), QStringLiteral("28,27"));
    bar.chooseOperator(6);
    // The mask lets a user type a range such as 10/20 or -5/3, with an optional minus on each
    // side.
    EXPECT_EQ(bar.valueMask(), QStringLiteral("(\\-)?\\d+(\\/)(\\-)?\\d+"));
    bar.setValue(QStringLiteral("1/2"));
    bar.chooseField(1);
    EXPECT_TRUE(bar.value().isEmpty()) << "choosing a field clears the value";
    // The same index means a month on the birthday field, so the mask changes from a range to 1 to
    // 12 with an optional leading zero.
    bar.chooseOperator(6);
    EXPECT_TRUE(bar.valueEditable());
    EXPECT_EQ(bar.valueMask(), QStringLiteral("0?[1-9]|1[012]"));
    bar.setValue(QStringLiteral("2"));
    // Operator 3 is "this week" here, which needs no value.
    bar.chooseOperator(3);
    EXPECT_FALSE(bar.valueEditable());
    EXPECT_TRUE(bar.value().isEmpty()) << "a value that cannot be typed is cleared";
}

TEST(FastQueryCondition, SetFieldsDoesNotQualify)
{
    FastQueryCondition bar;
    // Loading first gives the bar a table name, so the check below proves that SetFields clears it
    // and not just that it was empty from the start.
    bar.LoadFields(QStringLiteral("U_Member"), oneField(QStringLiteral("Name"), 3));
    bar.SetFields(QStringLiteral("金额,姓名"), QStringLiteral("Amount,Name"), QStringLiteral("29,3"));
    EXPECT_TRUE(bar.tableName().isEmpty());
    bar.chooseField(1);
    // Operator 0 is still selected after the field change, so the fragment is an equality, and the
    // column appears without a table name in front.
    bar.setValue(QStringLiteral("张"));
    EXPECT_EQ(bar.BuildCondition(), QStringLiteral("AND (TRIM(IIF(ISNULL(Name),'',Name)) = '张') "));
}

TEST(FastQueryCondition, LoadFieldsOffersOnlyQueryableRowsOfTheTable)
{
    // Takes just the columns that LoadFields looks at, so the rows below can be read as a table.
    auto row = [](const char *table, const char *field, const char *caption, int type, int list) {
        FieldInfoRow r;
        r.tableName = QString::fromUtf8(table);
        r.fieldName = QString::fromUtf8(field);
        r.setName = QString::fromUtf8(caption);
        r.fieldType = type;
        r.list = list;
        return r;
    };
    // Each rejected row breaks one rule: Hidden has list 100, ID, Photo and Intern have types that
    // are not offered, NoName has no caption and Code belongs to another table. Age is accepted
    // although its table is written in lower case, so the table name is matched without regard to
    // case. The accepted rows keep their order.
    const QList<FieldInfoRow> rows = {
        row("U_Member", "Name", "姓名", 3, 101),    row("U_Member", "Hidden", "隐藏", 3, 100),
        row("U_Member", "ID", "编号", 2, 102),       row("U_Member", "Photo", "照片", 33, 103),
        row("U_Member", "Intern", "内部", 25, 104),  row("U_Member", "NoName", "", 3, 105),
        row("U_Sale", "Code", "单号", 3, 101),       row("u_member", "Age", "年龄", 28, 1000),
    };
    FastQueryCondition bar;
    bar.LoadFields(QStringLiteral("U_Member"), rows);
    ASSERT_EQ(bar.fields().size(), 2);
    EXPECT_EQ(bar.fields().at(0).fieldName, QStringLiteral("Name"));
    EXPECT_EQ(bar.fields().at(1).fieldName, QStringLiteral("Age"));
    EXPECT_EQ(bar.fieldIndex(), 0);
    EXPECT_EQ(bar.tableName(), QStringLiteral("U_Member"));
}

TEST(FastQueryCondition, CommandsQueryFilterAndClear)
{
    FastQueryCondition bar;
    bar.LoadFields(QStringLiteral("U_Member"), oneField(QStringLiteral("Name"), 3));
    const QStringList values = {QStringLiteral("张"), QStringLiteral("李"), QStringLiteral("王")};
    QString expected;
    // Each filter adds its fragment to the end of the condition. The fragments begin with AND and
    // end with a blank, so plain joining is enough.
    for (const QString &v : values) {
        bar.chooseOperator(2);
        bar.setValue(v);
        bar.actFilter();
        expected += QStringLiteral("AND (") + kT + QStringLiteral(" LIKE '%") + v + QStringLiteral("%') ");
    }
    EXPECT_EQ(bar.condition(), expected) << "three filters leave three fragments in order";

    bar.setValue(QString());
    // Filter and query treat an empty value differently: a filter has nothing to add and keeps the
    // condition, while a query replaces it, here with nothing.
    bar.actFilter();
    EXPECT_EQ(bar.condition(), expected) << "an empty value leaves the condition as it is";
    bar.actQuery();
    EXPECT_TRUE(bar.condition().isEmpty()) << "an empty query lists everything";

    bar.setValue(QStringLiteral("张"));
    bar.actQuery();
    EXPECT_FALSE(bar.condition().isEmpty());
    // Clearing resets the typed value as well as the condition; otherwise the next query would
    // bring the old condition back.
    bar.actClear();
    EXPECT_TRUE(bar.condition().isEmpty());
    EXPECT_TRUE(bar.value().isEmpty());
}

TEST(FastQueryCondition, PresetQuerySelectsFieldOperatorAndValue)
{
    FastQueryCondition bar;
    bar.SetFields(QStringLiteral("姓名,收款日期"), QStringLiteral("Name,CashInDate"), QStringLiteral("3,26"));
    // A preset selects the field, operator and value and runs the query in one call. Operator 0 on
    // this date field is "today", so the empty value is enough.
    EXPECT_TRUE(bar.PresetQuery(QStringLiteral("CashInDate"), 0, QString()));
    EXPECT_EQ(bar.fieldIndex(), 1);
    EXPECT_EQ(bar.condition(), QStringLiteral("AND (DATEDIFF('d', CashInDate, NOW()) = 0) "));

    // The name is looked up before anything is changed, so a miss returns false and leaves both
    // the selected field and the condition in place.
    EXPECT_FALSE(bar.PresetQuery(QStringLiteral("Missing"), 0, QStringLiteral("x")));
    EXPECT_EQ(bar.fieldIndex(), 1) << "an unknown field changes nothing";
    EXPECT_EQ(bar.condition(), QStringLiteral("AND (DATEDIFF('d', CashInDate, NOW()) = 0) "));

    EXPECT_TRUE(bar.PresetQuery(QStringLiteral("Name"), 4, QStringLiteral("王")));
    // The new fragment replaces the date condition from the first preset; a preset works like a
    // query and not like a filter.
    EXPECT_EQ(bar.condition(), QStringLiteral("AND (TRIM(IIF(ISNULL(Name),'',Name)) LIKE '王%') "));
}

// Value lists come from the database, once per bar.
class FastQueryLists : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tables are emptied first so that the expected list sizes do not depend on rows the
        // test database starts with.
        t.exec(QStringLiteral("DELETE FROM U_Personnel"));
        t.exec(QStringLiteral("DELETE FROM U_Department"));
        t.exec(QStringLiteral("DELETE FROM S_Money"));
        t.exec(QStringLiteral("DELETE FROM S_Country"));
        // The ids run against the name order: 乙 has 3 and 甲 has 7. A list sorted by id, or one
        // that used a position as an id, would fail the tests.
        t.exec(QStringLiteral("INSERT INTO U_Personnel (ID, Name) VALUES (3, '乙')"));
        t.exec(QStringLiteral("INSERT INTO U_Personnel (ID, Name) VALUES (7, '甲')"));
        t.exec(QStringLiteral("INSERT INTO U_Department (ID, Name) VALUES (4, '前台')"));
        t.exec(QStringLiteral("INSERT INTO S_Money (ID, Name, ISMain) VALUES (1, 'USD', 0)"));
        t.exec(QStringLiteral("INSERT INTO S_Money (ID, Name, ISMain) VALUES (2, 'RMB', -1)"));
        // The List column runs against the id as well, and Name differs from Country, which shows
        // both the sort column and the column displayed.
        t.exec(QStringLiteral("INSERT INTO S_Country (ID, Name, Country, List) VALUES (1, 'x', '中国', 2)"));
        t.exec(QStringLiteral("INSERT INTO S_Country (ID, Name, Country, List) VALUES (2, 'y', '日本', 1)"));
        t.exec(QStringLiteral("DELETE FROM U_Member"));
        // The same area with and without blanks, and one NULL, feed the test for distinct values.
        t.exec(QStringLiteral("INSERT INTO U_Member (ID, Name, Area) VALUES (1, 'a', ' 东区 ')"));
        t.exec(QStringLiteral("INSERT INTO U_Member (ID, Name, Area) VALUES (2, 'b', '东区')"));
        t.exec(QStringLiteral("INSERT INTO U_Member (ID, Name, Area) VALUES (3, 'c', NULL)"));
    }
    // Builds rows for several fields at once by joining the one-row lists of oneField, so the
    // index of a pair is also its field index in the bar.
    QList<FieldInfoRow> fields(std::initializer_list<std::pair<const char *, int>> list)
    {
        QList<FieldInfoRow> rows;
        for (const auto &[name, type] : list) {
            rows += oneField(QString::fromUtf8(name), type);
        }
        return rows;
    }
    // GoogleTest builds a new fixture for each test, so rows inserted by one test do not reach the
    // next.
    test::TestDatabase t;
};

TEST_F(FastQueryLists, PersonsDepartmentsAndCurrenciesCarryIds)
{
    FastQueryCondition bar(&t.db());
    bar.LoadFields(QStringLiteral("U_Member"), fields({{"Sales", 16}, {"Introducer", 18}, {"Dept", 12}, {"Money", 24}}));
    // Names in pinyin order: 甲 (jia) before 乙 (yi).
    EXPECT_EQ(bar.operators(), (QStringList{QStringLiteral("<全部>"), QStringLiteral("甲"), QStringLiteral("乙")}));
    EXPECT_EQ(bar.BuildCondition(), QString()) << "<全部> gives no condition";
    // Entry 2 is 乙, whose id is 3. The condition uses that id, not the position, and compares the
    // column named after the field with ID added.
    bar.chooseOperator(2);
    EXPECT_EQ(bar.BuildCondition(), QStringLiteral("AND (U_Member.SalesID = 3) "));

    // This type has no <全部> entry, so entry 0 is already a person. The column holds ids separated
    // by commas, and the pattern includes a comma on both sides so that 7 does not match 17 or 70.
    bar.chooseField(1);
    EXPECT_EQ(bar.operators(), (QStringList{QStringLiteral("包括 甲"), QStringLiteral("包括 乙")}));
    EXPECT_EQ(bar.BuildCondition(),
              QStringLiteral("AND (TRIM(IIF(ISNULL(U_Member.IntroducerIDs),'',U_Member.IntroducerIDs)) LIKE '%,7,%') "));

    // Entry 1 is the only department, after <全部>.
    bar.chooseField(2);
    bar.chooseOperator(1);
    EXPECT_EQ(bar.BuildCondition(), QStringLiteral("AND (U_Member.DeptID = 4) "));

    bar.chooseField(3);
    ASSERT_EQ(bar.operators().size(), 3);
    EXPECT_EQ(bar.operators().first(), QStringLiteral("<全部>"));
    // The ids are parallel to the entries, with "0" standing beside <全部>.
    EXPECT_EQ(bar.valueIds().first(), QStringLiteral("0"));
    // The position is looked up because this test does not fix the order of the currencies. The
    // result must be above 0: -1 would mean missing, and 0 is <全部>.
    const qsizetype usd = bar.operators().indexOf(QStringLiteral("USD"));
    ASSERT_GT(usd, 0);
    EXPECT_EQ(bar.valueIds().at(usd), QStringLiteral("1")) << "ids stay beside their names";
    bar.chooseOperator(int(usd));
    EXPECT_EQ(bar.BuildCondition(), QStringLiteral("AND (U_Member.MoneyID = 1) "));
    // A failed read would have left a message in the test database.
    EXPECT_TRUE(t.messages().isEmpty()) << t.messages().join(QLatin1Char('|')).toStdString();
}

TEST_F(FastQueryLists, ListsAreReadOncePerBar)
{
    FastQueryCondition bar(&t.db());
    bar.LoadFields(QStringLiteral("U_Member"), fields({{"Sales", 16}, {"Country", 20}}));
    ASSERT_EQ(bar.operators().size(), 3);
    // Added after the bar has read its persons, so the list would grow to four if it were read
    // again.
    t.exec(QStringLiteral("INSERT INTO U_Personnel (ID, Name) VALUES (9, '丙')"));
    bar.chooseField(1);
    // Countries follow their List value, not their id, so 日本 with 1 comes before 中国 with 2.
    EXPECT_EQ(bar.operators(), (QStringList{QStringLiteral("<全部>"), QStringLiteral("日本"), QStringLiteral("中国")}));
    // Going away and back is what would trigger a second read if the list were not kept.
    bar.chooseField(0);
    EXPECT_EQ(bar.operators().size(), 3) << "the person list was not read again";

    // The kept lists belong to one bar, so a new bar sees 丙 and has <全部> and three persons.
    FastQueryCondition other(&t.db());
    other.LoadFields(QStringLiteral("U_Member"), fields({{"Sales", 16}}));
    EXPECT_EQ(other.operators().size(), 4) << "another bar reads its own list";
}

TEST_F(FastQueryLists, DistinctColumnValues)
{
    FastQueryCondition bar(&t.db());
    bar.LoadFields(QStringLiteral("U_Member"), fields({{"Area", 10}}));
    QStringList shown = bar.operators();
    // The two spellings of 东区 become one entry once trimmed, and NULL becomes an empty entry; with
    // <全部> that makes three.
    ASSERT_EQ(shown.size(), 3) << shown.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(shown.first(), QStringLiteral("<全部>"));
    EXPECT_TRUE(shown.contains(QStringLiteral("东区")));
    EXPECT_TRUE(shown.contains(QString()));
    // The fragment compares the trimmed column, so it matches both stored spellings, with and
    // without blanks.
    bar.chooseOperator(int(shown.indexOf(QStringLiteral("东区"))));
    EXPECT_EQ(bar.BuildCondition(), QStringLiteral("AND (TRIM(IIF(ISNULL(U_Member.Area),'',U_Member.Area)) = '东区') "));
}

TEST_F(FastQueryLists, UnreadableListKeepsThePreviousEntries)
{
    FastQueryCondition bar(&t.db());
    // Without a table name the distinct-values statement has no table to read from.
    bar.SetFields(QStringLiteral("性别,地区"), QStringLiteral("Sex,Area"), QStringLiteral("23,10"));
    // The first field is of type 23, whose fixed list needs no table, so the bar holds valid
    // entries before the failing read.
    const QStringList before = bar.operators();
    bar.chooseField(1);
    // The failed read leaves the old entries in place rather than an empty list, and the user is
    // told once.
    EXPECT_EQ(bar.operators(), before);
    EXPECT_EQ(t.messages(), QStringList{QStringLiteral("获取数据失败。请关闭系统稍候再试。")});
}

} // namespace
} // namespace tyke
