// Checks of values written unquoted into query conditions.
#include "framework/QueryValue.h"

#include <gtest/gtest.h>

namespace tyke {
namespace {

TEST(QueryValue, TypedDates)
{
    // An expected QDate() is the invalid date, so it marks a text that must be refused.
    struct Row { const char *typed; QDate expected; };
    // The rows fix where two-digit years turn: 49 becomes 2049, while 50 becomes 1950. They also
    // fix both ends of the accepted range, with 1900/1/1 and 2079/6/6 still accepted and the day
    // before or after refused.
    const Row rows[] = {
        {"2009/3/5", QDate(2009, 3, 5)},   {"2009/03/05", QDate(2009, 3, 5)}, {"2009-3-5", QDate(2009, 3, 5)},
        {"49/1/1", QDate(2049, 1, 1)},     {"50/1/1", QDate(1950, 1, 1)},     {"2008/2/29", QDate(2008, 2, 29)},
        {"1900/1/1", QDate(1900, 1, 1)},   {"2079/6/6", QDate(2079, 6, 6)},
        {"2009/2/29", QDate()},            {"1899/12/31", QDate()},           {"2079/6/7", QDate()},
        {"2009/3-5", QDate()},             {"2009/3/5/1", QDate()},           {"209/3/5", QDate()},
        {"2009/3/5 1:00", QDate()},        {"", QDate()},                     {"#2009/3/5#", QDate()},
    };
    for (const Row &r : rows) {
        const auto d = queryvalue::date(QString::fromLatin1(r.typed));
        // An empty result becomes QDate(), and two invalid dates compare equal, so one line checks
        // accepted and refused texts alike.
        EXPECT_EQ(d.value_or(QDate()), r.expected) << r.typed;
    }
    EXPECT_EQ(queryvalue::dateLiteral(QDate(2009, 3, 5)), QStringLiteral("2009/3/5"));
}

TEST(QueryValue, NumbersCountsMonthsDays)
{
    EXPECT_TRUE(queryvalue::isWholeNumber(QStringLiteral("-12")));
    EXPECT_FALSE(queryvalue::isWholeNumber(QStringLiteral("1e3")));
    EXPECT_FALSE(queryvalue::isWholeNumber(QStringLiteral("--1")));
    // A trailing point is completed with a zero, but a missing digit before the point is refused,
    // as ".5" below shows.
    EXPECT_EQ(queryvalue::decimal(QStringLiteral("12.")).value_or(QString()), QStringLiteral("12.0"));
    EXPECT_EQ(queryvalue::decimal(QStringLiteral("-0.25")).value_or(QString()), QStringLiteral("-0.25"));
    EXPECT_FALSE(queryvalue::decimal(QStringLiteral(".5")));
    EXPECT_FALSE(queryvalue::decimal(QStringLiteral("1,5")));
    EXPECT_TRUE(queryvalue::isCount(QStringLiteral("007")));
    EXPECT_FALSE(queryvalue::isCount(QStringLiteral("-1")));
    EXPECT_FALSE(queryvalue::isCount(QString()));
    EXPECT_TRUE(queryvalue::isMonth(QStringLiteral("02")));
    EXPECT_FALSE(queryvalue::isMonth(QStringLiteral("13")));
    // The value 12 would be in range, so it is the third digit that refuses this text; isCount has
    // no such limit and takes "007".
    EXPECT_FALSE(queryvalue::isMonth(QStringLiteral("012")));
    EXPECT_TRUE(queryvalue::isDay(QStringLiteral("31")));
    EXPECT_FALSE(queryvalue::isDay(QStringLiteral("00")));
    EXPECT_FALSE(queryvalue::isDay(QStringLiteral("32")));
}

} // namespace
} // namespace tyke
