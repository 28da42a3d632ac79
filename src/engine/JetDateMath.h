// Jet's date arithmetic on whole days and seconds, without QDate on the hot path:
// day numbers count from 1899-12-30 (Jet's day 0), so serial = day + second/86400.
#pragma once
#include <QString>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tyke::jetdate {

struct Moment {
    std::int64_t day = 0;  // days since 1899-12-30
    int second = 0;        // 0 … 86399
};

struct Civil {
    int year = 0, month = 0, day = 0;
};

std::int64_t dayFromCivil(int year, int month, int day);
Civil civilFromDay(std::int64_t day);
bool validCivil(int year, int month, int day);
int daysInMonth(int year, int month);

// The canonical text "yyyy-MM-dd HH:mm:ss" (years 100 … 9999); fast path first,
// then every form jetdate::parse reads.
std::optional<Moment> parseMoment(std::string_view utf8);
std::optional<Moment> fromSerialValue(double serial);
double toSerialValue(const Moment &m);
// Writes the canonical text into buf (at least 20 bytes); returns its length.
int writeCanonical(const Moment &m, char *buf);
QString canonicalText(const Moment &m);

// Interval letters of DATEDIFF/DATEADD/DATEPART: yyyy q m y d w ww h n s.
enum class Interval { Year, Quarter, Month, DayOfYear, Day, Weekday, Week, Hour, Minute, Second, Bad };
Interval intervalFromText(std::string_view text);

// Boundaries crossed from a to b; firstDayOfWeek 1 = Sunday … 7 = Saturday.
std::int64_t dateDiff(Interval i, const Moment &a, const Moment &b, int firstDayOfWeek);
// Month, quarter and year steps keep the day, clamped to the month's end.
std::optional<Moment> dateAdd(Interval i, std::int64_t n, const Moment &m);
std::int64_t datePart(Interval i, const Moment &m, int firstDayOfWeek);
int weekday(const Moment &m, int firstDayOfWeek);

} // namespace tyke::jetdate
