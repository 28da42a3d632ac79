/*
 * Does calendar arithmetic on plain integers: a date becomes a day number, a time a second within
 * that day. dayFromCivil and civilFromDay convert between day numbers and calendar fields, and the
 * rest builds on that pair: month steps go to fields and back, while day and clock steps stay in
 * numbers. Days before 1899-12-30 are negative, so week, hour and minute boundaries are found with
 * division that rounds down. The functions share no state and expect a second between 0 and 86399.
 */
#include "engine/JetDateMath.h"

#include "engine/JetDate.h"
#include <cmath>

namespace tyke::jetdate {

namespace {
// Day 0 of Jet (1899-12-30) counted from 1970-01-01.
constexpr std::int64_t kEpochShift = -25569;

// C++ division truncates toward zero; this corrects it when the signs differ and there is a
// remainder: -1 by 7 gives -1, while -14 by 7 stays -2.
std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}
std::int64_t floorMod(std::int64_t a, std::int64_t b) { return a - floorDiv(a, b) * b; }

int digits(const char *p, int n)
{
    int v = 0;
    for (int i = 0; i < n; ++i) {
        const int d = p[i] - '0';
        if (d < 0 || d > 9)
            return -1;
        v = v * 10 + d;
    }
    return v;
}

std::int64_t totalSeconds(const Moment &m) { return m.day * 86400 + m.second; }
// floorMod keeps the second in range for negative totals: -1 becomes day -1, second 86399.
Moment fromTotal(std::int64_t s) { return Moment{floorDiv(s, 86400), int(floorMod(s, 86400))}; }
} // namespace

std::int64_t dayFromCivil(int y, int m, int d)
{
    // Howard Hinnant's days_from_civil.
    y -= m <= 2;
    // An era is 400 years, or 146097 days; the -399 rounds negative years down.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    // The year is counted from March, so the leap day falls at its end and February needs no
    // special case. May is month 2 on that count: (153 * 2 + 2) / 5 is 61, the days of March and
    // April.
    const unsigned doy = (153 * unsigned(m + (m > 2 ? -3 : 9)) + 2) / 5 + unsigned(d) - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + std::int64_t(doe) - 719468 - kEpochShift;
}

Civil civilFromDay(std::int64_t day)
{
    const std::int64_t z = day + kEpochShift + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    // Takes out the leap days before dividing by 365. On the last day of an era, 146096, this is
    // (146096 - 100 + 4 - 1) / 365 = 399, where plain division would give 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = std::int64_t(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    // January and February belong to the March-based year before, so one year is added back.
    return Civil{int(y + (m <= 2)), int(m), int(d)};
}

// m must be at least 1; validCivil tests the month before it calls this, and dateAdd passes 1 to
// 12.
int daysInMonth(int y, int m)
{
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m == 2)
        return ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0) ? 29 : 28;
    return kDays[(m - 1) % 12];
}

bool validCivil(int y, int m, int d)
{
    return y >= 100 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= daysInMonth(y, m);
}

std::optional<Moment> parseMoment(std::string_view s)
{
    // "yyyy-MM-dd HH:mm:ss" and "yyyy-MM-dd" without allocating.
    if ((s.size() == 19 || s.size() == 10) && s[4] == '-' && s[7] == '-') {
        const int y = digits(s.data(), 4), mo = digits(s.data() + 5, 2), d = digits(s.data() + 8, 2);
        // A failed check is not final here: control falls through to jetdate::parse below.
        if (y >= 0 && mo >= 0 && d >= 0 && validCivil(y, mo, d)) {
            if (s.size() == 10)
                return Moment{dayFromCivil(y, mo, d), 0};
            if (s[10] == ' ' && s[13] == ':' && s[16] == ':') {
                const int h = digits(s.data() + 11, 2), mi = digits(s.data() + 14, 2), se = digits(s.data() + 17, 2);
                if (h >= 0 && h < 24 && mi >= 0 && mi < 60 && se >= 0 && se < 60)
                    return Moment{dayFromCivil(y, mo, d), h * 3600 + mi * 60 + se};
            }
        }
    }
    const auto t = jetdate::parse(QString::fromUtf8(s.data(), qsizetype(s.size())));
    if (!t)
        return std::nullopt;
    const QDate d = t->date();
    // jetdate::parse accepts years below 100, which the fast path refuses, so the range is tested
    // again.
    if (!validCivil(d.year(), d.month(), d.day()))
        return std::nullopt;
    return Moment{dayFromCivil(d.year(), d.month(), d.day()), t->time().msecsSinceStartOfDay() / 1000};
}

std::optional<Moment> fromSerialValue(double serial)
{
    // The limits are the day numbers of 0100-01-01 and 9999-12-31. The upper fraction stops short
    // so that rounding gives second 86399 at most and cannot spill into year 10000. NaN and
    // infinities are refused before llround sees them.
    if (!std::isfinite(serial) || serial < -657434.0 || serial > 2958465.99999)
        return std::nullopt;
    // Jet's negative serials keep the time as a positive fraction after the whole day.
    const double whole = std::trunc(serial);
    const double frac = std::fabs(serial - whole);
    std::int64_t secs = std::llround(frac * 86400.0);
    std::int64_t day = std::int64_t(whole);
    if (secs >= 86400) {
        secs -= 86400;
        day += serial >= 0 ? 1 : -1;
    }
    return Moment{day, int(secs)};
}

// Day -1 at 06:00 gives -1.25 and at 18:00 gives -1.75, so serials below zero do not sort in time
// order.
double toSerialValue(const Moment &m)
{
    const double frac = m.second / 86400.0;
    return m.day >= 0 ? double(m.day) + frac : double(m.day) - frac;
}

// The year must fit four digits, as put writes the lowest digits and no more. The closing zero
// byte is not counted in the returned 19.
int writeCanonical(const Moment &m, char *buf)
{
    const Civil c = civilFromDay(m.day);
    const int h = m.second / 3600, mi = (m.second / 60) % 60, se = m.second % 60;
    auto put = [](char *p, int v, int w) {
        for (int i = w - 1; i >= 0; --i) {
            p[i] = char('0' + v % 10);
            v /= 10;
        }
    };
    put(buf, c.year, 4);
    buf[4] = '-';
    put(buf + 5, c.month, 2);
    buf[7] = '-';
    put(buf + 8, c.day, 2);
    buf[10] = ' ';
    put(buf + 11, h, 2);
    buf[13] = ':';
    put(buf + 14, mi, 2);
    buf[16] = ':';
    put(buf + 17, se, 2);
    buf[19] = 0;
    return 19;
}

QString canonicalText(const Moment &m)
{
    char buf[24];
    const int n = writeCanonical(m, buf);
    return QString::fromLatin1(buf, n);
}

Interval intervalFromText(std::string_view t)
{
    // The whole text must match, which keeps w and ww apart; s has to be lower case, since only t
    // is folded.
    auto eq = [&](const char *s) {
        const size_t n = std::char_traits<char>::length(s);
        if (t.size() != n)
            return false;
        for (size_t i = 0; i < n; ++i) {
            char c = t[i];
            if (c >= 'A' && c <= 'Z')
                c = char(c + 32);
            if (c != s[i])
                return false;
        }
        return true;
    };
    if (eq("yyyy")) return Interval::Year;
    if (eq("q")) return Interval::Quarter;
    if (eq("m")) return Interval::Month;
    if (eq("y")) return Interval::DayOfYear;
    if (eq("d")) return Interval::Day;
    if (eq("w")) return Interval::Weekday;
    if (eq("ww")) return Interval::Week;
    if (eq("h")) return Interval::Hour;
    if (eq("n")) return Interval::Minute;
    if (eq("s")) return Interval::Second;
    return Interval::Bad;
}

std::int64_t dateDiff(Interval i, const Moment &a, const Moment &b, int fdw)
{
    switch (i) {
    case Interval::Year:
        // Counts year changes, not elapsed years: 2023-12-31 to 2024-01-01 gives 1.
        return civilFromDay(b.day).year - civilFromDay(a.day).year;
    case Interval::Quarter: {
        const Civil x = civilFromDay(a.day), y = civilFromDay(b.day);
        return (std::int64_t(y.year) * 4 + (y.month - 1) / 3) - (std::int64_t(x.year) * 4 + (x.month - 1) / 3);
    }
    case Interval::Month: {
        const Civil x = civilFromDay(a.day), y = civilFromDay(b.day);
        return (std::int64_t(y.year) * 12 + y.month) - (std::int64_t(x.year) * 12 + x.month);
    }
    case Interval::DayOfYear:
    case Interval::Day:
        return b.day - a.day;
    case Interval::Weekday:
        return (b.day - a.day) / 7;   // whole weeks, truncated toward zero
    // With fdw 1, Saturday day 7 gives 0 and Sunday day 8 gives 1, so going from one to the other
    // counts one week.
    case Interval::Week:
        // Sundays (or the chosen first days) crossed; day 1 (1899-12-31) is a Sunday.
        return floorDiv(b.day - fdw, 7) - floorDiv(a.day - fdw, 7);
    case Interval::Hour:
        return floorDiv(totalSeconds(b), 3600) - floorDiv(totalSeconds(a), 3600);
    case Interval::Minute:
        return floorDiv(totalSeconds(b), 60) - floorDiv(totalSeconds(a), 60);
    case Interval::Second:
        return totalSeconds(b) - totalSeconds(a);
    case Interval::Bad:
        break;
    }
    return 0;
}

std::optional<Moment> dateAdd(Interval i, std::int64_t n, const Moment &m)
{
    std::int64_t months = 0;
    switch (i) {
    case Interval::Year: months = n * 12; break;
    case Interval::Quarter: months = n * 3; break;
    case Interval::Month: months = n; break;
    case Interval::DayOfYear:
    case Interval::Day:
    case Interval::Weekday: return Moment{m.day + n, m.second};
    case Interval::Week: return Moment{m.day + 7 * n, m.second};
    // Clock steps carry over midnight through the total: 23:30 plus one hour is 00:30 on the next
    // day.
    case Interval::Hour: return fromTotal(totalSeconds(m) + n * 3600);
    case Interval::Minute: return fromTotal(totalSeconds(m) + n * 60);
    case Interval::Second: return fromTotal(totalSeconds(m) + n);
    case Interval::Bad: return std::nullopt;
    }
    const Civil c = civilFromDay(m.day);
    const std::int64_t total = std::int64_t(c.year) * 12 + (c.month - 1) + months;
    const std::int64_t y = floorDiv(total, 12);
    const int mo = int(floorMod(total, 12)) + 1;
    if (y < 100 || y > 9999)
        return std::nullopt;
    // 2024-01-31 plus one month has total 24289, so year 2024 and month 2, and the day drops from
    // 31 to 29. Such a step cannot always be undone: taking the month off again gives 29 January.
    const int d = std::min(c.day, daysInMonth(int(y), mo));
    return Moment{dayFromCivil(int(y), mo, d), m.second};
}

int weekday(const Moment &m, int fdw)
{
    // Day 0 is a Saturday: with fdw 1, floorMod(-1, 7) + 1 is 7.
    return int(floorMod(m.day - fdw, 7)) + 1;
}

std::int64_t datePart(Interval i, const Moment &m, int fdw)
{
    const Civil c = civilFromDay(m.day);
    switch (i) {
    case Interval::Year: return c.year;
    case Interval::Quarter: return (c.month - 1) / 3 + 1;
    case Interval::Month: return c.month;
    case Interval::DayOfYear: return m.day - dayFromCivil(c.year, 1, 1) + 1;
    case Interval::Day: return c.day;
    case Interval::Weekday: return weekday(m, fdw);
    case Interval::Week: {
        // Week 1 is the week holding 1 January.
        const std::int64_t jan1 = dayFromCivil(c.year, 1, 1);
        // lead is how many days of the first week fall before 1 January. In 2024 that day is a
        // Monday, so with fdw 1 lead is 1: 6 January gives (5 + 1) / 7 + 1 = 1 and 7 January gives
        // 2.
        const std::int64_t lead = floorMod(jan1 - fdw, 7);
        return (m.day - jan1 + lead) / 7 + 1;
    }
    case Interval::Hour: return m.second / 3600;
    case Interval::Minute: return (m.second / 60) % 60;
    case Interval::Second: return m.second % 60;
    case Interval::Bad: break;
    }
    return 0;
}

} // namespace tyke::jetdate
