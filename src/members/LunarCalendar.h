// Lunar (Chinese calendar) date, sexagenary year and zodiac of a Gregorian date, on ICU.
#pragma once
#include <QDate>
#include <QString>
#include <optional>

namespace tyke {

struct LunarDate {
    int cycleYear = 0;   // sexagenary year index 0-59, 0 = 甲子
    int month = 0;       // lunar month 1-12
    int day = 0;         // lunar day 1-30
    bool leapMonth = false;
    int zodiac() const { return cycleYear % 12; } // 0 = 子鼠
};

// Nothing for an invalid date or a date the calendar cannot place.
std::optional<LunarDate> lunarDateOf(const QDate &gregorian);
// "甲子", "乙丑", ... for index 0-59.
QString sexagenaryYearName(int cycleYear);
// "子鼠", "丑牛", ... for index 0-11.
QString zodiacText(int zodiac);
// The member's LunarBirthday text: "己丑年2月9日", or "闰癸卯年2月1日" in a leap month.
QString lunarBirthdayText(const LunarDate &d);

} // namespace tyke
