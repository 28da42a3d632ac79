#include "framework/NiceAxisScale.h"

#include <QValueAxis>
#include <algorithm>
#include <cmath>

namespace tyke {

namespace {
// The 1, 2, 5 or 10 times a power of ten nearest above (or around, when rounding) x.
double niceNumber(double x, bool round)
{
    const double exponent = std::floor(std::log10(x));
    const double power = std::pow(10.0, exponent);
    const double fraction = x / power;
    double nice;
    if (round)
        nice = fraction < 1.5 ? 1 : fraction < 3 ? 2 : fraction < 7 ? 5 : 10;
    else
        nice = fraction <= 1 ? 1 : fraction <= 2 ? 2 : fraction <= 5 ? 5 : 10;
    return nice * power;
}
} // namespace

NiceAxisScale NiceAxisScale::compute(double min, double max, int maxTicks, bool includeZero)
{
    NiceAxisScale s;
    if (!std::isfinite(min) || !std::isfinite(max))
        return s;
    if (min > max)
        std::swap(min, max);
    if (includeZero) {
        min = std::min(min, 0.0);
        max = std::max(max, 0.0);
    }
    if (max - min <= 0) {
        // One value: a range around it (or 0 to 1 for nothing at all).
        const double span = min == 0 ? 1 : std::abs(min) * 0.5;
        min -= includeZero && min >= 0 ? 0 : span;
        max += span;
        if (includeZero && max <= 0)
            max = 0;
    }
    maxTicks = std::max(maxTicks, 2);
    const double range = niceNumber(max - min, false);
    s.step = niceNumber(range / (maxTicks - 1), true);
    s.lower = std::floor(min / s.step) * s.step;
    s.upper = std::ceil(max / s.step) * s.step;
    // Rounding may leave one interval too many; widen the step once.
    while (int(std::lround((s.upper - s.lower) / s.step)) + 1 > maxTicks) {
        s.step = niceNumber(s.step * 1.5, false);
        s.lower = std::floor(min / s.step) * s.step;
        s.upper = std::ceil(max / s.step) * s.step;
    }
    s.tickCount = int(std::lround((s.upper - s.lower) / s.step)) + 1;
    s.decimals = std::max(0, int(-std::floor(std::log10(s.step) + 1e-9)));
    // -0 reads oddly on an axis.
    if (s.lower == 0)
        s.lower = 0;
    return s;
}

void NiceAxisScale::applyTo(QValueAxis *axis) const
{
    if (!axis)
        return;
    axis->setRange(lower, upper);
    axis->setTickCount(tickCount);
    axis->setMinorTickCount(0);
    axis->setLabelFormat(QStringLiteral("%.") + QString::number(decimals) + QStringLiteral("f"));
}

} // namespace tyke
