/*
 * Builds SQL text for a member's touch dates from templates in the string table. Nothing is run
 * here; the caller executes the result.
 */
#include "members/TouchDates.h"

#include "resources/StringTable.h"

namespace tyke {

namespace {

QString s(const char *key) { return Str(QStringLiteral("Touch/") + QLatin1String(key)); }

QString dateLiteral(const QDate &d)
{
    return QLatin1Char('#') + d.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('#');
}

} // namespace

// Two statements joined by GO, both given the same date and member.
QString touchDatesWidenSql(qint64 memberId, const QDate &touchTime)
{
    const QString id = QString::number(memberId);
    const QString d = dateLiteral(touchTime);
    return s("FirstWidenSql").arg(d, id) + QStringLiteral(" GO ") + s("LatestWidenSql").arg(d, id);
}

QString touchDatesRecomputeSql(qint64 memberId)
{
    return s("RecomputeSql").arg(memberId);
}

// An invalid date writes NULL, and a valid one a literal such as #2024-03-05#.
QString nextTouchDateSql(qint64 memberId, const QDate &next)
{
    return s("NextSql").arg(next.isValid() ? dateLiteral(next) : QStringLiteral("NULL")).arg(memberId);
}

QString nextTouchDateReadSql(qint64 memberId)
{
    return s("NextReadSql").arg(memberId);
}

} // namespace tyke
