// The date filter: period dates from today, the period and custom-range conditions.
#include "framework/DateQueryCondition.h"

#include <gtest/gtest.h>

namespace tyke {
namespace {

// One row of the parameterised test. The day is passed in as today rather than read from the
// clock, so each row gives the same dates whenever it runs.
struct PeriodCase {
    const char *name;
    int choice;
    QDate today;
    QDate start;
    QDate end;
};

// GoogleTest finds this overload by the argument's type and prints the case name; without it a
// failure would show the raw bytes of the struct.
void PrintTo(const PeriodCase &c, std::ostream *os)
{
    *os << c.name;
}

class PeriodDates : public ::testing::TestWithParam<PeriodCase> {};

// Both returned dates are inclusive, and a week runs from Sunday to Saturday: Monday 2026-12-14
// gives 13 to 19 December. Months are worked out from their first day, not by shifting today, so
// 31 January 2027 gives 1 to 28 February as the next month, and its previous month falls in 2026.
TEST_P(PeriodDates, FromToday)
{
    const PeriodCase &c = GetParam();
    const auto range = DateQueryCondition::periodDates(c.choice, c.today);
    // Asserted, not expected, because the lines below dereference the optional.
    ASSERT_TRUE(range.has_value());
    EXPECT_EQ(range->first, c.start) << range->first.toString(Qt::ISODate).toStdString();
    EXPECT_EQ(range->second, c.end) << range->second.toString(Qt::ISODate).toStdString();
}

using D = DateQueryCondition;
// 2026-12-13 is a Sunday, 2026-12-19 a Saturday.
INSTANTIATE_TEST_SUITE_P(Periods, PeriodDates, ::testing::Values(
    PeriodCase{"Today", D::Today, QDate(2026, 12, 14), QDate(2026, 12, 14), QDate(2026, 12, 14)},
    PeriodCase{"YesterdayOverLeapDay", D::Yesterday, QDate(2028, 3, 1), QDate(2028, 2, 29), QDate(2028, 2, 29)},
    PeriodCase{"TomorrowOverYearEnd", D::Tomorrow, QDate(2026, 12, 31), QDate(2027, 1, 1), QDate(2027, 1, 1)},
    PeriodCase{"WeekOnSunday", D::ThisWeek, QDate(2026, 12, 13), QDate(2026, 12, 13), QDate(2026, 12, 19)},
    PeriodCase{"WeekOnSaturday", D::ThisWeek, QDate(2026, 12, 19), QDate(2026, 12, 13), QDate(2026, 12, 19)},
    PeriodCase{"WeekOnMonday", D::ThisWeek, QDate(2026, 12, 14), QDate(2026, 12, 13), QDate(2026, 12, 19)},
    PeriodCase{"LastWeek", D::LastWeek, QDate(2026, 12, 14), QDate(2026, 12, 6), QDate(2026, 12, 12)},
    PeriodCase{"NextWeekOverYearEnd", D::NextWeek, QDate(2026, 12, 30), QDate(2027, 1, 3), QDate(2027, 1, 9)},
    PeriodCase{"LeapFebruary", D::ThisMonth, QDate(2028, 2, 10), QDate(2028, 2, 1), QDate(2028, 2, 29)},
    PeriodCase{"QuarterInMay", D::ThisQuarter, QDate(2026, 5, 20), QDate(2026, 4, 1), QDate(2026, 6, 30)},
    PeriodCase{"Year", D::ThisYear, QDate(2026, 5, 20), QDate(2026, 1, 1), QDate(2026, 12, 31)},
    PeriodCase{"LastMonthInJanuary", D::LastMonth, QDate(2027, 1, 31), QDate(2026, 12, 1), QDate(2026, 12, 31)},
    PeriodCase{"LastQuarterInFirst", D::LastQuarter, QDate(2027, 2, 15), QDate(2026, 10, 1), QDate(2026, 12, 31)},
    PeriodCase{"LastYear", D::LastYear, QDate(2026, 1, 1), QDate(2025, 1, 1), QDate(2025, 12, 31)},
    PeriodCase{"NextMonthInDecember", D::NextMonth, QDate(2026, 12, 31), QDate(2027, 1, 1), QDate(2027, 1, 31)},
    PeriodCase{"NextMonthToShortFebruary", D::NextMonth, QDate(2027, 1, 31), QDate(2027, 2, 1), QDate(2027, 2, 28)},
    PeriodCase{"NextQuarterInFourth", D::NextQuarter, QDate(2026, 11, 30), QDate(2027, 1, 1), QDate(2027, 3, 31)},
    PeriodCase{"NextQuarterInThird", D::NextQuarter, QDate(2026, 7, 1), QDate(2026, 10, 1), QDate(2026, 12, 31)},
    PeriodCase{"NextYear", D::NextYear, QDate(2026, 12, 31), QDate(2027, 1, 1), QDate(2027, 12, 31)}));

TEST(DateQueryCondition, ChoicesAndPresets)
{
    const QStringList choices = DateQueryCondition::periodChoices();
    // Fifteen named periods stand between <全部> at the start and <自定义> at the end.
    ASSERT_EQ(choices.size(), 17);
    EXPECT_EQ(choices.first(), QStringLiteral("<全部>"));
    EXPECT_EQ(choices.at(8), QStringLiteral("上周"));
    EXPECT_EQ(choices.last(), QStringLiteral("<自定义>"));
    // Presets 0 to 4 stand for the current day, week, month, quarter and year; 5 and anything
    // below 0 have no matching choice and give -1.
    const int expected[] = {D::Today, D::ThisWeek, D::ThisMonth, D::ThisQuarter, D::ThisYear, -1};
    for (int preset = 0; preset < 6; ++preset)
        EXPECT_EQ(DateQueryCondition::presetChoice(preset), expected[preset]) << "preset " << preset;
    EXPECT_EQ(DateQueryCondition::presetChoice(-1), -1);
    // Neither choice has dates of its own, so the optional comes back empty.
    EXPECT_FALSE(DateQueryCondition::periodDates(D::All, QDate(2026, 1, 1)));
    EXPECT_FALSE(DateQueryCondition::periodDates(D::Custom, QDate(2026, 1, 1)));
}

TEST(DateQueryCondition, NamedPeriodsAreRelativeToNow)
{
    // The entries follow the order of the choice values from Today to NextYear, since the loop
    // indexes them with choice - D::Today; a new period needs its text at the same position.
    // DATEDIFF counts from the field to now, so past periods are positive: yesterday is 1 and
    // tomorrow is -1.
    const char *const expected[] = {
        "AND (DATEDIFF('d', U_Sale.CreateDate, NOW()) = 0) ",     "AND (DATEDIFF('d', U_Sale.CreateDate, NOW()) = 1) ",
        "AND (DATEDIFF('d', U_Sale.CreateDate, NOW()) = -1) ",    "AND (DATEDIFF('ww', U_Sale.CreateDate, NOW()) = 0) ",
        "AND (DATEDIFF('m', U_Sale.CreateDate, NOW()) = 0) ",     "AND (DATEDIFF('q', U_Sale.CreateDate, NOW()) = 0) ",
        "AND (DATEDIFF('yyyy', U_Sale.CreateDate, NOW()) = 0) ",  "AND (DATEDIFF('ww', U_Sale.CreateDate, NOW()) = 1) ",
        "AND (DATEDIFF('m', U_Sale.CreateDate, NOW()) = 1) ",     "AND (DATEDIFF('q', U_Sale.CreateDate, NOW()) = 1) ",
        "AND (DATEDIFF('yyyy', U_Sale.CreateDate, NOW()) = 1) ",  "AND (DATEDIFF('ww', U_Sale.CreateDate, NOW()) = -1) ",
        "AND (DATEDIFF('m', U_Sale.CreateDate, NOW()) = -1) ",    "AND (DATEDIFF('q', U_Sale.CreateDate, NOW()) = -1) ",
        "AND (DATEDIFF('yyyy', U_Sale.CreateDate, NOW()) = -1) ",
    };
    for (int choice = D::Today; choice <= D::NextYear; ++choice) {
        DateQueryCondition q;
        // The fixed day fills the two date edits only; the condition itself is written against
        // NOW() and so does not contain it.
        q.FillPeriodDates(choice, QDate(2026, 12, 14));
        // Dates typed over the period's own do not change the condition.
        q.setStart(QDate(2000, 1, 1));
        EXPECT_EQ(q.BuildDateCondition(QStringLiteral("U_Sale.CreateDate")).toStdString(),
                  std::string(expected[choice - D::Today]))
            << "choice " << choice;
        // A field name of blanks counts as none, and no condition is built.
        EXPECT_TRUE(q.BuildDateCondition(QStringLiteral("  ")).isEmpty()) << "choice " << choice;
        // The dates still matter in one way: both edits must hold a value, even though their
        // values are not used.
        q.setEnd(std::nullopt);
        EXPECT_TRUE(q.BuildDateCondition(QStringLiteral("U_Sale.CreateDate")).isEmpty())
            << "an empty edit under a named period suppresses the condition, choice " << choice;
    }
}

TEST(DateQueryCondition, AllDisablesAndGivesNoCondition)
{
    DateQueryCondition q;
    // The first call gives the object dates that the second one must leave alone; it only disables
    // them.
    q.FillPeriodDates(D::ThisMonth, QDate(2026, 12, 14));
    q.FillPeriodDates(D::All, QDate(2026, 12, 14));
    EXPECT_FALSE(q.datesEnabled());
    EXPECT_EQ(q.start(), QDate(2026, 12, 1)) << "<全部> leaves the dates as they were";
    EXPECT_TRUE(q.BuildDateCondition(QStringLiteral("U_Sale.CreateDate")).isEmpty());
}

TEST(DateQueryCondition, CustomRange)
{
    struct Row { const char *name; std::optional<QDate> start, end; QString expected; };
    // With both ends the range is a BETWEEN whose end is 23:59:59, so rows from any hour of the
    // last day match; that also makes a range of one day work. With one end it compares whole
    // days: for an end of 5 March, DATEDIFF from the field to that day is 0 on the day itself and
    // positive before it, hence >= 0. With neither there is no condition.
    const Row rows[] = {
        {"Both", QDate(2009, 3, 1), QDate(2009, 3, 5),
         QStringLiteral("AND (U_Sale.CreateDate BETWEEN #2009-03-01 00:00:00# AND #2009-03-05 23:59:59#) ")},
        {"OnlyEnd", std::nullopt, QDate(2009, 3, 5),
         QStringLiteral("AND (DATEDIFF('d', U_Sale.CreateDate, #2009-03-05 23:59:00#) >= 0) ")},
        {"OnlyStart", QDate(2009, 3, 1), std::nullopt,
         QStringLiteral("AND (DATEDIFF('d', U_Sale.CreateDate, #2009-03-01 00:00:00#) <= 0) ")},
        {"SameDay", QDate(2009, 3, 5), QDate(2009, 3, 5),
         QStringLiteral("AND (U_Sale.CreateDate BETWEEN #2009-03-05 00:00:00# AND #2009-03-05 23:59:59#) ")},
        {"Neither", std::nullopt, std::nullopt, QString()},
    };
    for (const Row &r : rows) {
        // A new object per row keeps the dates of one row out of the next.
        DateQueryCondition q;
        q.FillPeriodDates(D::Custom, QDate(2026, 12, 14));
        q.setStart(r.start);
        q.setEnd(r.end);
        EXPECT_EQ(q.BuildDateCondition(QStringLiteral("U_Sale.CreateDate")), r.expected) << r.name;
    }
}

TEST(DateQueryCondition, StartAfterEndIsReported)
{
    QStringList shown;
    DateQueryCondition q([&](const QString &m) { shown << m; });
    q.FillPeriodDates(D::Custom, QDate(2026, 12, 14));
    // The start is one day after the end, so building gives no condition, sets the flag and sends
    // one message through the callback.
    q.setStart(QDate(2009, 3, 6));
    q.setEnd(QDate(2009, 3, 5));
    EXPECT_TRUE(q.BuildDateCondition(QStringLiteral("U_Sale.CreateDate")).isEmpty());
    EXPECT_TRUE(q.startAfterEnd());
    ASSERT_EQ(shown.size(), 1);
    EXPECT_FALSE(shown.first().isEmpty());
    // Equal days are a valid range: the same object builds a condition again, the flag is down and
    // the message count stays at one.
    q.setStart(QDate(2009, 3, 5));
    EXPECT_FALSE(q.BuildDateCondition(QStringLiteral("U_Sale.CreateDate")).isEmpty());
    EXPECT_FALSE(q.startAfterEnd());
    EXPECT_EQ(shown.size(), 1);
}

} // namespace
} // namespace tyke
