// Axis ranges that read well: bounds and steps of 1, 2 or 5 times a power of ten
// (0, 50, 100, 150 rather than 0, 73.8, 147.5), for every chart's value axis.
#pragma once

class QValueAxis;

namespace tyke {

struct NiceAxisScale {
    double lower = 0;
    double upper = 1;
    double step = 1;
    int tickCount = 2;  // lines from lower to upper inclusive
    int decimals = 0;   // places the labels need to tell the steps apart

    // Covers [min, max] with at most maxTicks lines; with includeZero the range
    // reaches down (or up) to 0, as a bar's length must start there.
    static NiceAxisScale compute(double min, double max, int maxTicks = 6, bool includeZero = true);
    // Sets the axis's range, tick count and label format.
    void applyTo(QValueAxis *axis) const;
};

} // namespace tyke
