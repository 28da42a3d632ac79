// Day numbers, canonical text and serials of the date functions, against QDate.
#include "engine/JetDateMath.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace tyke::jetdate;

TEST(JetDateMath, DayNumbersAgreeWithTheCalendar)
{
    // Day 0 of the serial numbers; earlier dates have negative day numbers.
    const QDate epoch(1899, 12, 30);
    // Goes day by day from 1850 to 2150 and in steps of 97 days outside, so the whole range up to
    // year 9999 is sampled without visiting each day.
    for (QDate d(100, 1, 1); d.year() <= 9999; d = d.addDays(d.year() < 1850 || d.year() > 2150 ? 97 : 1)) {
        const std::int64_t n = dayFromCivil(d.year(), d.month(), d.day());
        // An assertion, so the loop stops at the first wrong day and does not report thousands.
        ASSERT_EQ(n, epoch.daysTo(d)) << d.toString(Qt::ISODate).toStdString();
        const Civil c = civilFromDay(n);
        ASSERT_EQ(QDate(c.year, c.month, c.day), d);
    }
}

TEST(JetDateMath, CanonicalTextAndSerials)
{
    struct Case {
        const char *text;
        double serial;
        const char *canonical;
    } cases[] = {
        {"1899-12-30 00:00:00", 0.0, "1899-12-30 00:00:00"},
        {"1899-12-31 12:00:00", 1.5, "1899-12-31 12:00:00"},
        {"2009-03-05 06:00:00", 39877.25, "2009-03-05 06:00:00"},
        {"2009-03-05", 39877.0, "2009-03-05 00:00:00"},
        {"3/5/2009 6:00", 39877.25, "2009-03-05 06:00:00"},
        // Before day 0 the time is still added forwards: -1.25 is 1899-12-29 06:00.
        {"1899-12-29 06:00:00", -1.25, "1899-12-29 06:00:00"},
    };
    // Goes from text to moment to serial, then from the serial back to text. In 39877.25 the
    // fraction is a quarter of a day, 06:00.
    for (const Case &c : cases) {
        const auto m = parseMoment(c.text);
        ASSERT_TRUE(m.has_value()) << c.text;
        EXPECT_DOUBLE_EQ(toSerialValue(*m), c.serial) << c.text;
        EXPECT_EQ(canonicalText(*m).toStdString(), c.canonical) << c.text;
        const auto back = fromSerialValue(c.serial);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(canonicalText(*back).toStdString(), c.canonical) << c.serial;
    }
    // Covers a leap day in a common year, month 13, hour 24, a year below 100, empty text, and
    // trailing characters after a date.
    for (const char *bad : {"2009-02-29", "2009-13-01", "2009-03-05 24:00:00", "0099-01-01", "", "abc", "2009-3-5x"})
        EXPECT_FALSE(parseMoment(bad).has_value()) << bad;
}
