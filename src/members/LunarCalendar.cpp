/*
 * Converts a Gregorian date to a Chinese calendar date with ICU and writes it as text. lunarDateOf
 * turns the date into one instant, lets a shared calendar split it into fields and shifts these to
 * the ranges of LunarDate; the text functions then look names up by index. A failing ICU call or
 * an index out of range yields nothing or an empty string.
 */
#include "members/LunarCalendar.h"

#include <QMutex>
#include <QStringList>
#include <memory>
#include <unicode/calendar.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>

namespace tyke {

namespace {
const QString kStems = QStringLiteral("甲乙丙丁戊己庚辛壬癸");
const QString kBranches = QStringLiteral("子丑寅卯辰巳午未申酉戌亥");
const QStringList kZodiac = QStringLiteral("子鼠,丑牛,寅虎,卯兔,辰龙,巳蛇,午马,未羊,申猴,酉鸡,戌狗,亥猪").split(QLatin1Char(','));
} // namespace

std::optional<LunarDate> lunarDateOf(const QDate &gregorian)
{
    if (!gregorian.isValid())
        return std::nullopt;
    // Building a calendar is costly; one is kept and guarded.
    static QMutex mutex;
    static std::unique_ptr<icu::Calendar> chinese;
    // Held until return, since setTime and get change and read the one shared calendar.
    QMutexLocker lock(&mutex);
    UErrorCode status = U_ZERO_ERROR;
    if (!chinese) {
        chinese.reset(icu::Calendar::createInstance(icu::TimeZone::getGMT()->clone(),
                                                    icu::Locale("zh_CN@calendar=chinese"), status));
        if (U_FAILURE(status) || !chinese)
            return std::nullopt;
    }
    // Noon GMT of the date: the calendar's day boundaries are Beijing time, which noon GMT always falls in.
    icu::GregorianCalendar greg(icu::TimeZone::getGMT()->clone(), status);
    if (U_FAILURE(status))
        return std::nullopt;
    // Drops the current time the constructor filled in; set leaves the milliseconds alone.
    greg.clear();
    greg.set(gregorian.year(), gregorian.month() - 1, gregorian.day(), 12, 0, 0);
    const UDate when = greg.getTime(status);
    if (U_FAILURE(status))
        return std::nullopt;
    chinese->setTime(when, status);
    LunarDate d;
    // ICU counts the year from 1 within the 60-year cycle and the month from 0: 2023 gives 40,
    // stored as 39, which names 癸 (39 % 10 = 9) and 卯 (39 % 12 = 3).
    d.cycleYear = chinese->get(UCAL_YEAR, status) - 1;
    d.month = chinese->get(UCAL_MONTH, status) + 1;
    d.day = chinese->get(UCAL_DATE, status);
    d.leapMonth = chinese->get(UCAL_IS_LEAP_MONTH, status) != 0;
    if (U_FAILURE(status) || d.cycleYear < 0 || d.cycleYear > 59)
        return std::nullopt;
    return d;
}

QString sexagenaryYearName(int cycleYear)
{
    if (cycleYear < 0 || cycleYear > 59)
        return QString();
    return QString(kStems[cycleYear % 10]) + kBranches[cycleYear % 12];
}

QString zodiacText(int zodiac)
{
    return zodiac >= 0 && zodiac < 12 ? kZodiac[zodiac] : QString();
}

QString lunarBirthdayText(const LunarDate &d)
{
    const QString text = QStringLiteral("%1年%2月%3日").arg(sexagenaryYearName(d.cycleYear)).arg(d.month).arg(d.day);
    return d.leapMonth ? QStringLiteral("闰") + text : text;
}

} // namespace tyke
