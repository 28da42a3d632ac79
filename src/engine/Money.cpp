/*
 * Turns doubles, text and variants into whole ten-thousandths and writes them out again. Text is
 * read digit by digit and written by integer division, without passing through a double;
 * fromDouble() and times() do use doubles and settle the result with roundHalfEven(). Ties go to
 * the even neighbour wherever a value is rounded. Only parse() reports unreadable input;
 * fromVariant() turns it into zero.
 */
#include "engine/Money.h"

#include <cmath>
#include <limits>

namespace tyke {

double roundHalfEven(double value, int places)
{
    const double scale = std::pow(10.0, places);
    const double scaled = value * scale;
    // Decide the tie on the decimal text of the value, so that 2.675 (stored as
    // 2.67499999...) is not mistaken for a tie but 0.125 is.
    double intPart;
    const double frac = std::modf(scaled, &intPart);
    // The tolerance grows with the value, as the error of a scaled double does.
    const double eps = 1e-9 * std::max(1.0, std::fabs(scaled));
    double r;
    if (std::fabs(std::fabs(frac) - 0.5) <= eps) {
        // 0.125 to two places scales to 12.5; its lower neighbour 12 is even, giving 0.12. floor()
        // makes this work below zero too: -12.5 has the odd lower neighbour -13 and goes to -12.
        const double lower = std::floor(scaled);
        const double upper = lower + 1.0;
        r = (std::fmod(lower, 2.0) == 0.0) ? lower : upper;
    } else {
        r = std::round(scaled);
    }
    return r / scale;
}

Money Money::fromDouble(double value)
{
    // Casting NaN or infinity to an integer is undefined, so they become zero.
    if (!std::isfinite(value))
        return Money();
    // The value is already in units, hence 0 places: 1.23455 gives 12345.5 and ends as 12346
    // units.
    return fromUnits(std::int64_t(roundHalfEven(value * 10000.0, 0)));
}

bool Money::parse(const QString &text, Money *out)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    int i = 0;
    bool negative = false;
    if (t[0] == QLatin1Char('-') || t[0] == QLatin1Char('+')) {
        negative = t[0] == QLatin1Char('-');
        ++i;
    }
    std::int64_t whole = 0;
    // Counts digits on both sides of the point, so .5 and 5. pass while a lone sign or point
    // fails.
    int digits = 0;
    for (; i < t.size() && t[i].isDigit(); ++i, ++digits) {
        if (whole > std::numeric_limits<std::int64_t>::max() / 100000)
            return false;
        whole = whole * 10 + (t[i].unicode() - '0');
    }
    std::int64_t frac = 0;
    int fracDigits = 0;
    // Holds the fifth decimal; beyond notes a nonzero digit after it.
    int roundDigit = -1;
    bool beyond = false;
    if (i < t.size() && t[i] == QLatin1Char('.')) {
        ++i;
        for (; i < t.size() && t[i].isDigit(); ++i, ++digits) {
            const int d = t[i].unicode() - '0';
            if (fracDigits < 4) {
                frac = frac * 10 + d;
                ++fracDigits;
            } else if (roundDigit < 0) {
                roundDigit = d;
            } else if (d != 0) {
                beyond = true;
            }
        }
    }
    if (i != t.size() || digits == 0)
        return false;
    // For 3.5 this raises frac from 5 to 5000.
    while (fracDigits < 4) {
        frac *= 10;
        ++fracDigits;
    }
    std::int64_t units = whole * 10000 + frac;
    // 0.12345 is an exact tie on the even 1234 and stays; 0.12355 goes from 1235 to 1236; 0.123451
    // lies above the tie and goes to 1235. The sign is applied afterwards, so negatives round
    // alike.
    if (roundDigit > 5 || (roundDigit == 5 && (beyond || (units % 2) != 0)))
        ++units;
    // A null out only checks the text.
    if (out)
        *out = fromUnits(negative ? -units : units);
    return true;
}

Money Money::fromVariant(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return Money();
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return fromUnits(v.toLongLong() * 10000);
    case QMetaType::Double:
    case QMetaType::Float:
        return fromDouble(v.toDouble());
    default: {
        Money m;
        if (parse(v.toString(), &m))
            return m;
        return Money();
    }
    }
}

QString Money::toSqlText() const
{
    // The sign is kept apart, since -1 / 10000 is 0 and would lose it.
    const std::int64_t a = m_units < 0 ? -m_units : m_units;
    QString s = QString::number(a / 10000);
    std::int64_t frac = a % 10000;
    if (frac != 0) {
        // 1.05 has frac 500; padded to 0500 and trimmed it gives 05, where 500 alone would read as
        // 1.5.
        QString f = QString::number(frac).rightJustified(4, QLatin1Char('0'));
        while (f.endsWith(QLatin1Char('0')))
            f.chop(1);
        s += QLatin1Char('.') + f;
    }
    return m_units < 0 ? QLatin1Char('-') + s : s;
}

QString Money::toText(int places) const
{
    places = std::clamp(places, 0, 4);
    std::int64_t div = 1;
    for (int i = places; i < 4; ++i)
        div *= 10;
    std::int64_t a = m_units < 0 ? -m_units : m_units;
    std::int64_t q = a / div;
    const std::int64_t rem = a % div;
    // For two places div is 100: 1.2350 has q 123 and rem 50, an odd tie, and becomes 1.24, while
    // 1.2250 stays at 1.22.
    if (rem * 2 > div || (rem * 2 == div && (q % 2) != 0))
        ++q;
    std::int64_t scale = 1;
    for (int i = 0; i < places; ++i)
        scale *= 10;
    QString s = QString::number(q / scale);
    if (places > 0)
        s += QLatin1Char('.') + QString::number(q % scale).rightJustified(places, QLatin1Char('0'));
    // An amount rounded to zero drops its sign: -0.0001 to two places is 0.00.
    return (m_units < 0 && q != 0) ? QLatin1Char('-') + s : s;
}

Money Money::times(double factor) const
{
    return fromDouble(toDouble() * factor);
}

} // namespace tyke
