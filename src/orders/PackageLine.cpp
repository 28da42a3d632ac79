/*
 * Turns the typed text of package lines into amounts and adds them up. linePrice and lineNumber
 * share one text check and one size limit; an empty cell reads as 0, and nullopt means the text
 * was refused. firstLineFault runs both over the counted lines, and SumPackage relies on that
 * having passed, because it takes an unreadable value as 0 without a word.
 */
#include "orders/PackageLine.h"

#include <QRegularExpression>
#include <cmath>

namespace tyke {

namespace {
// Plain decimals only: no exponent, no grouping, ASCII digits.
bool isDecimalText(const QString &t)
{
    // Accepts "5.", ".5" and "-3"; refuses "1e5", "1,000" and a lone ".".
    static const QRegularExpression re(QStringLiteral("^[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)$"));
    return re.match(t).hasMatch();
}
// Far beyond any price or count, and within what currency can hold.
constexpr double kLimit = 1e11;
} // namespace

QString linePriceText(const Money &price)
{
    return price.units() % 100 == 0 ? price.toText(2) : price.toSqlText();
}

std::optional<Money> linePrice(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return Money();
    // The limit is tested before Money::parse sees the text: 100000000000 is refused here,
    // 99999999999 goes on.
    if (!isDecimalText(t) || std::fabs(t.toDouble()) >= kLimit)
        return std::nullopt;
    Money m;
    if (!Money::parse(t, &m))
        return std::nullopt;
    return m;
}

std::optional<double> lineNumber(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0.0;
    if (!isDecimalText(t))
        return std::nullopt;
    const double v = t.toDouble();
    if (!std::isfinite(v) || std::fabs(v) >= kLimit)
        return std::nullopt;
    return v;
}

std::optional<LineFault> firstLineFault(const QList<PackageLine> &lines)
{
    for (int i = 0; i < lines.size(); ++i) {
        const PackageLine &l = lines[i];
        if (!l.counts())
            continue;
        if (!linePrice(l.price))
            return LineFault{i, LineFault::Price};
        if (!lineNumber(l.number))
            return LineFault{i, LineFault::Number};
    }
    return std::nullopt;
}

PackageSums SumPackage(const QList<PackageLine> &lines)
{
    PackageSums sums;
    Money in;
    bool inKnown = true;
    for (const PackageLine &l : lines) {
        if (!l.counts())
            continue;
        const double n = lineNumber(l.number).value_or(0.0);
        sums.price += linePrice(l.price).value_or(Money()).times(n);
        if (l.inPrice)
            in += l.inPrice->times(n);
        else
            inKnown = false;
    }
    // One counted line with no purchase price leaves the whole sum unset rather than too low. With
    // no counted lines it is set, to zero.
    if (inKnown)
        sums.inPrice = in;
    return sums;
}

} // namespace tyke
