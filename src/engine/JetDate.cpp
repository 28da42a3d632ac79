/*
 * Reads date texts into QDateTime values, writes them back, and converts them to and from Jet's
 * day serial. parse tries the fixed-width stored form first and only then the patterns for looser
 * dates and bare times; canonicalize takes the same route and hands back stored text. A text that
 * cannot be read gives an empty optional, so a caller can tell it from a real midnight. Nothing is
 * kept between calls apart from constants and compiled patterns.
 */
#include "engine/JetDate.h"

#include <QRegularExpression>
#include <cmath>

namespace tyke::jetdate {

namespace {
const QDate kEpoch(1899, 12, 30);

std::optional<QTime> parseTime(const QString &s)
{
    // A fraction of a second is accepted but not captured, so 12:30:05.9 reads as 12:30:05.
    static const QRegularExpression re(QStringLiteral(R"(^(\d{1,2}):(\d{1,2})(?::(\d{1,2})(?:\.\d+)?)?\s*(AM|PM|am|pm)?$)"));
    const auto m = re.match(s.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    int h = m.captured(1).toInt();
    const int mi = m.captured(2).toInt();
    const int se = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt();
    const QString ap = m.captured(4).toUpper();
    if (!ap.isEmpty()) {
        if (h < 1 || h > 12)
            return std::nullopt;
        // 12 is the odd hour of the twelve-hour clock: 12 PM stays 12, 12 AM becomes 0, and 1 PM
        // becomes 13.
        if (ap == QLatin1String("PM") && h != 12)
            h += 12;
        if (ap == QLatin1String("AM") && h == 12)
            h = 0;
    }
    QTime t(h, mi, se);
    if (!t.isValid())
        return std::nullopt;
    return t;
}
} // namespace

QString canonical(const QDateTime &t)
{
    return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

namespace {
// Gives -1 when a character is not a digit, so callers test the sign before use; at + n must lie
// within s.
int digitsAt(const QString &s, int at, int n)
{
    int v = 0;
    for (int i = at; i < at + n; ++i) {
        const ushort c = s[i].unicode();
        if (c < '0' || c > '9')
            return -1;
        v = v * 10 + (c - '0');
    }
    return v;
}

// The stored form "yyyy-MM-dd HH:mm:ss" (and "yyyy-MM-dd") without regular expressions:
// every date cell read goes through here.
std::optional<QDateTime> parseCanonical(const QString &s)
{
    const qsizetype n = s.size();
    // The length test comes first because it makes the fixed positions below exist.
    if ((n != 19 && n != 10) || s[4] != QLatin1Char('-') || s[7] != QLatin1Char('-'))
        return std::nullopt;
    const int y = digitsAt(s, 0, 4), mo = digitsAt(s, 5, 2), d = digitsAt(s, 8, 2);
    if (y < 0 || mo < 0 || d < 0)
        return std::nullopt;
    const QDate date(y, mo, d);
    if (!date.isValid())
        return std::nullopt;
    if (n == 10)
        return QDateTime(date, QTime(0, 0));
    if (s[10] != QLatin1Char(' ') || s[13] != QLatin1Char(':') || s[16] != QLatin1Char(':'))
        return std::nullopt;
    const int h = digitsAt(s, 11, 2), mi = digitsAt(s, 14, 2), se = digitsAt(s, 17, 2);
    const QTime time(h, mi, se);
    if (h < 0 || mi < 0 || se < 0 || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time);
}
} // namespace

std::optional<QDateTime> parse(const QString &text)
{
    if (auto fast = parseCanonical(text))
        return fast;
    const QString s = text.trimmed();
    if (s.isEmpty())
        return std::nullopt;
    // The two patterns cannot both match: here the four-digit year leads, in the US form it comes
    // last.
    static const QRegularExpression iso(QStringLiteral(R"(^(\d{4})[-/.](\d{1,2})[-/.](\d{1,2})(?:[ T]+(.+))?$)"));
    static const QRegularExpression us(QStringLiteral(R"(^(\d{1,2})/(\d{1,2})/(\d{4})(?:\s+(.+))?$)"));
    QDate d;
    QString rest;
    if (auto m = iso.match(s); m.hasMatch()) {
        d = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        rest = m.captured(4);
    } else if (auto u = us.match(s); u.hasMatch()) {
        d = QDate(u.captured(3).toInt(), u.captured(1).toInt(), u.captured(2).toInt());
        rest = u.captured(4);
    } else if (auto t = parseTime(s)) {
        // A bare time goes on day 0, so its serial is the fraction alone: 12:00 gives 0.5.
        return QDateTime(kEpoch, *t);
    } else {
        return std::nullopt;
    }
    if (!d.isValid())
        return std::nullopt;
    QTime time(0, 0, 0);
    if (!rest.trimmed().isEmpty()) {
        auto t = parseTime(rest);
        if (!t)
            return std::nullopt;
        time = *t;
    }
    return QDateTime(d, time);
}

std::optional<QString> canonicalize(const QString &text)
{
    // Text already in the stored form is kept as it is (no round trip through a date).
    if (parseCanonical(text))
        return text.size() == 19 ? text : text + QStringLiteral(" 00:00:00");
    auto t = parse(text);
    if (!t)
        return std::nullopt;
    return canonical(*t);
}

// Example: 1899-12-29 06:00 is day -1 and a quarter, written -1.25 and not -0.75.
double toSerial(const QDateTime &t)
{
    const double days = double(kEpoch.daysTo(t.date()));
    const double frac = double(t.time().msecsSinceStartOfDay() / 1000) / 86400.0;
    // Jet's negative serials keep the time as a positive fraction.
    return days >= 0 ? days + frac : days - frac;
}

QDateTime fromSerial(double serial)
{
    const double whole = std::trunc(serial);
    double frac = std::fabs(serial - whole);
    // Rounding to the nearest second absorbs the binary error of the fraction; cutting it off
    // could lose a second.
    qint64 secs = qint64(std::llround(frac * 86400.0));
    qint64 day = qint64(whole);
    if (secs >= 86400) {
        secs -= 86400;
        day += serial >= 0 ? 1 : -1;
    }
    return QDateTime(kEpoch.addDays(day), QTime(0, 0).addSecs(int(secs)));
}

} // namespace tyke::jetdate
