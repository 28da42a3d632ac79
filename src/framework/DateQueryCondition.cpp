/*
 * Turns a period choice and a reference day into a start and end date, and then into query text
 * for one date field. FillPeriodDates stores the choice and its dates, the setters can replace the
 * dates, and BuildDateCondition reads both. A named period takes its text from a numbered template
 * that receives only the field, while a custom range puts the dates themselves into the text.
 */
#include "framework/DateQueryCondition.h"

#include "framework/QueryTemplate.h"
#include "resources/StringTable.h"

namespace tyke {

namespace {
QDate monthEnd(const QDate &first)
{
    // Stepping to the next month and back one day copes with month lengths and leap years:
    // 2024-02-01 gives 2024-03-01, then 2024-02-29. The argument must be the first of a month.
    return first.addMonths(1).addDays(-1);
}
} // namespace

QStringList DateQueryCondition::periodChoices()
{
    return Str(QStringLiteral("DateQuery/Periods")).split(QLatin1Char(','));
}

int DateQueryCondition::presetChoice(int preset)
{
    switch (preset) {
    case 0: return Today;
    case 1: return ThisWeek;
    case 2: return ThisMonth;
    case 3: return ThisQuarter;
    case 4: return ThisYear;
    // -1 is also the initial m_choice, for which BuildDateCondition gives no condition.
    default: return -1;
    }
}

std::optional<std::pair<QDate, QDate>> DateQueryCondition::periodDates(int choice, const QDate &t)
{
    const int y = t.year();
    // Qt counts Monday as 1 and Sunday as 7. A Wednesday gives 3 % 7 + 1 = 4, so ThisWeek steps -4
    // + 1 = -3 days to Sunday.
    const int w = t.dayOfWeek() % 7 + 1; // Sunday 1 .. Saturday 7
    const QDate month(y, t.month(), 1);
    // Integer division drops to the quarter's first month: August gives (8 - 1) / 3 * 3 + 1 = 7.
    const QDate quarter(y, (t.month() - 1) / 3 * 3 + 1, 1);
    auto days = [](const QDate &a, const QDate &b) { return std::make_optional(std::make_pair(a, b)); };
    auto week = [&](int fromSunday) { const QDate s = t.addDays(fromSunday); return days(s, s.addDays(6)); };
    auto monthOf = [&](const QDate &first) { return days(first, monthEnd(first)); };
    auto quarterOf = [&](const QDate &first) { return days(first, monthEnd(first.addMonths(2))); };
    auto yearOf = [&](int year) { return days(QDate(year, 1, 1), QDate(year, 12, 31)); };
    switch (choice) {
    case Today: return days(t, t);
    case Yesterday: return days(t.addDays(-1), t.addDays(-1));
    case Tomorrow: return days(t.addDays(1), t.addDays(1));
    case ThisWeek: return week(-w + 1);
    case ThisMonth: return monthOf(month);
    case ThisQuarter: return quarterOf(quarter);
    case ThisYear: return yearOf(y);
    // Seven days before ThisWeek's start: on a Wednesday (w = 4) this steps back 10 days, again to
    // a Sunday.
    case LastWeek: return week(-w - 6);
    case LastMonth: return monthOf(month.addMonths(-1));
    case LastQuarter: return quarterOf(quarter.addMonths(-3));
    case LastYear: return yearOf(y - 1);
    case NextWeek: return week(-w + 8);
    case NextMonth: return monthOf(month.addMonths(1));
    case NextQuarter: return quarterOf(quarter.addMonths(3));
    case NextYear: return yearOf(y + 1);
    default: return std::nullopt;
    }
}

void DateQueryCondition::FillPeriodDates(int choice, const QDate &today)
{
    m_choice = choice;
    // Choices without a range leave the dates alone, so switching from a named period to Custom
    // keeps that period's dates.
    if (const auto range = periodDates(choice, today)) {
        m_start = range->first;
        m_end = range->second;
    }
}

QString DateQueryCondition::BuildDateCondition(const QString &fieldExpression)
{
    m_startAfterEnd = false;
    // This runs before the choice is looked at, so a reversed pair is reported whatever is
    // selected. Equal dates pass as a one-day range.
    if (m_start && m_end && *m_start > *m_end) {
        m_startAfterEnd = true;
        if (m_onMessage)
            m_onMessage(Str(QStringLiteral("DateQuery/StartAfterEnd")));
        return QString();
    }
    if (fieldExpression.trimmed().isEmpty() || m_choice <= All || m_choice > Custom)
        return QString();
    const QString &f = fieldExpression;
    if (m_choice != Custom) {
        if (!m_start || !m_end)
            return QString();
        // The enum value is part of the template key: ThisMonth reads DateQuery/Period5.
        // Renumbering Period would select other templates.
        return querytext::fillKey(QStringLiteral("DateQuery/Period") + QString::number(m_choice), {f});
    }
    const QString from = m_start ? m_start->toString(Str(QStringLiteral("DateQuery/StartFormat"))) : QString();
    const QString to = m_end ? m_end->toString(Str(QStringLiteral("DateQuery/EndFormat"))) : QString();
    if (m_start && m_end)
        return querytext::fillKey(QStringLiteral("DateQuery/Between"),
                                  {f, from, m_end->toString(Str(QStringLiteral("DateQuery/BetweenEndFormat")))});
    if (m_end)
        return querytext::fillKey(QStringLiteral("DateQuery/UpToEnd"), {f, to});
    if (m_start)
        return querytext::fillKey(QStringLiteral("DateQuery/FromStart"), {f, from});
    return QString();
}

} // namespace tyke
