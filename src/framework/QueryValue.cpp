/*
 * Tests typed values against strict patterns before they go unquoted into a condition. The numeric
 * checks and the date parser accept a value only when the pattern covers it whole; dates are also
 * checked against the calendar.
 */
#include "framework/QueryValue.h"

#include <QRegularExpression>

namespace tyke::queryvalue {

namespace {
bool matches(const QString &pattern, const QString &v)
{
    // Anchored at both ends, so "12 OR 1" fails instead of matching on its "12".
    const QRegularExpression re(QRegularExpression::anchoredPattern(pattern));
    return re.match(v).hasMatch();
}
} // namespace

bool isWholeNumber(const QString &v)
{
    return matches(QStringLiteral("-?[0-9]+"), v);
}

std::optional<QString> decimal(const QString &v)
{
    QString s = v;
    // "12." becomes "12.0"; a lone "." becomes ".0" and still fails, having no leading digit.
    if (s.endsWith(QLatin1Char('.')))
        s += QLatin1Char('0');
    if (!matches(QStringLiteral("-?[0-9]+(\\.[0-9]+)?"), s))
        return std::nullopt;
    return s;
}

bool isCount(const QString &v)
{
    return matches(QStringLiteral("[0-9]+"), v);
}

std::optional<QDate> date(const QString &v)
{
    // The \2 demands the same separator twice: "2024/3/1" passes, "2024/3-1" does not.
    static const QRegularExpression re(
        QRegularExpression::anchoredPattern(QStringLiteral("([0-9]{2}|[0-9]{4})([/-])([0-9]{1,2})\\2([0-9]{1,2})")));
    const auto m = re.match(v.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    int year = m.captured(1).toInt();
    // Two-digit years as the short date format reads them: 00-49 this century, 50-99 the last.
    if (m.captured(1).size() == 2)
        year += year < 50 ? 2000 : 1900;
    const QDate d(year, m.captured(3).toInt(), m.captured(4).toInt());
    if (!d.isValid() || d < QDate(1900, 1, 1) || d > QDate(2079, 6, 6))
        return std::nullopt;
    return d;
}

QString dateLiteral(const QDate &d)
{
    return d.toString(QStringLiteral("yyyy/M/d"));
}

bool isMonth(const QString &v)
{
    // The length limit keeps toInt() from overflowing and admits "07" but not "007".
    return isCount(v) && v.size() <= 2 && v.toInt() >= 1 && v.toInt() <= 12;
}

bool isDay(const QString &v)
{
    return isCount(v) && v.size() <= 2 && v.toInt() >= 1 && v.toInt() <= 31;
}

} // namespace tyke::queryvalue
