/*
 * Fits a value axis around zero and the given bounds, then matches the label format to the tick
 * step.
 */
#include "framework/ChartAxes.h"

#include <QValueAxis>
#include <cmath>

namespace tyke {

void applyNiceTicks(QValueAxis *axis, double low, double high)
{
    if (!axis)
        return;
    // Bounds of -20 and -5 give -20 to 0; a NaN bound compares false and leaves 0.
    double lo = std::min(0.0, low);
    double hi = std::max(0.0, high);
    if (!(hi > lo)) // empty, or not numbers
        hi = lo + 1;
    axis->setRange(lo, hi);
    axis->applyNiceNumbers();
    // 0, 50, 100 rather than 0.00, 50.00, 100.00; 0.5 steps keep their decimal.
    const double step = (axis->max() - axis->min()) / std::max(1, axis->tickCount() - 1);
    axis->setLabelFormat(std::fabs(step - std::round(step)) < 1e-9 ? QStringLiteral("%.0f") : QStringLiteral("%g"));
}

} // namespace tyke
