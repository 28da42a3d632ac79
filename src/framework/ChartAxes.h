// Value axes of the list and analysis charts: round tick steps (1, 2 or 5 times a
// power of ten) from 0 or below, labels without needless decimals.
#pragma once

class QValueAxis;

namespace tyke {

// Spans the axis over [min(0, low), high] with nice ticks; an empty range shows 0 to 1.
void applyNiceTicks(QValueAxis *axis, double low, double high);

} // namespace tyke
