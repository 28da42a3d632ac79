/*
 * Works out a print's purchase price from the two sizes in its spec text and its cost factors,
 * giving nullopt when the spec does not yield both sizes.
 */
#include "orders/PrintInPrice.h"

#include <cmath>

namespace tyke {

namespace {
std::optional<double> sizePart(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v) || v == 0)
        return std::nullopt;
    return v;
}
} // namespace

std::optional<std::pair<double, double>> printSize(const QString &spec)
{
    const QString s = spec.trimmed();
    // Splits at the first star, so "10*12*2" leaves "12*2" as the height, which is no number, and
    // the spec is refused.
    const qsizetype star = s.indexOf(QLatin1Char('*'));
    if (star < 0)
        return std::nullopt;
    const auto length = sizePart(s.left(star));
    const auto height = sizePart(s.mid(star + 1));
    if (!length || !height)
        return std::nullopt;
    return std::make_pair(*length, *height);
}

std::optional<Money> ComputePrintInPrice(const PrintCostFactors &f)
{
    const auto size = printSize(f.spec);
    if (!size)
        return std::nullopt;
    // "10*12" is 120 square inches, or 0.0774192 square metres. With published 100, 2 pages,
    // production 5 and design 3 the value is 15.48384 + 5 + 6 = 26.48384.
    const double squareMetres = size->first * size->second * 2.54 * 2.54 / 10000.0;
    const double value = squareMetres * f.published.toDouble() * f.pages + f.production.toDouble()
        + f.pages * f.design.toDouble();
    return Money::fromDouble(value);
}

} // namespace tyke
