// Value axes in steps of 1, 2 or 5 times a power of ten that cover the values.
#include "framework/NiceAxisScale.h"

#include <QValueAxis>
#include <cmath>
#include <gtest/gtest.h>

using tyke::NiceAxisScale;

TEST(NiceAxisScale, RoundBoundsAndSteps)
{
    // The field zero goes to compute as its last argument. Ticks count both ends: 0 to 150 in
    // steps of 50 makes 4.
    struct Case { const char *name; double min, max; int maxTicks; bool zero; double lower, upper, step; int ticks, decimals; };
    const Case cases[] = {
        {"sums of money", 0, 147.5, 6, true, 0, 150, 50, 4, 0},
        {"a small maximum", 12, 73.8, 6, true, 0, 80, 20, 5, 0},
        {"thousands", 88.88, 3789.37, 6, true, 0, 4000, 1000, 5, 0},
        {"negative and positive", -120, 300, 6, true, -200, 300, 100, 6, 0},
        {"fractions", 0.2, 0.9, 6, true, 0, 1, 0.2, 6, 1},
        {"one value", 5, 5, 6, true, 0, 5, 1, 6, 0},
        {"nothing", 0, 0, 6, true, 0, 1, 0.2, 6, 1},
        {"away from zero", 1000, 1010, 6, false, 1000, 1010, 2, 6, 0},
        {"few ticks", 0, 147.5, 3, true, 0, 200, 100, 3, 0},
        {"only negatives", -75, -3, 6, true, -80, 0, 20, 5, 0},
    };
    for (const Case &c : cases) {
        // The limit can force a coarser step: 147.5 with 6 ticks gets step 50, but with 3 ticks 0,
        // 50, 100, 150 is one too many, so step 100 and upper bound 200 are expected.
        const NiceAxisScale s = NiceAxisScale::compute(c.min, c.max, c.maxTicks, c.zero);
        EXPECT_DOUBLE_EQ(s.lower, c.lower) << c.name;
        EXPECT_DOUBLE_EQ(s.upper, c.upper) << c.name;
        EXPECT_DOUBLE_EQ(s.step, c.step) << c.name;
        EXPECT_EQ(s.tickCount, c.ticks) << c.name;
        EXPECT_EQ(s.decimals, c.decimals) << c.name;
    }
}

TEST(NiceAxisScale, EveryRangeIsCoveredWithinTheTickLimit)
{
    for (double max : {0.013, 0.7, 1.0, 9.99, 10.0, 10.01, 99.0, 101.0, 7777.0, 123456.0, 9.9e6}) {
        // Three shapes of range: from zero, wholly positive, and across zero. For max 10 they
        // start at 0, 3 and -4.
        for (double min : {0.0, max * 0.3, -max * 0.4}) {
            for (int ticks : {3, 5, 6, 8}) {
                const NiceAxisScale s = NiceAxisScale::compute(min, max, ticks, min >= 0);
                EXPECT_LE(s.lower, min) << min << ".." << max;
                EXPECT_GE(s.upper, max) << min << ".." << max;
                EXPECT_LE(s.tickCount, ticks) << min << ".." << max << " ticks " << ticks;
                // A scale of n ticks has n - 1 steps, which must end on the upper bound.
                EXPECT_NEAR(s.lower + (s.tickCount - 1) * s.step, s.upper, s.step * 1e-9);
                // Divides the step by its power of ten: 0.2 / 0.1 gives 2. The 1e-12 keeps a
                // logarithm that lands just under a whole number from being floored one too low,
                // which would turn 1 into 10.
                const double mantissa = s.step / std::pow(10.0, std::floor(std::log10(s.step) + 1e-12));
                EXPECT_TRUE(std::abs(mantissa - 1) < 1e-9 || std::abs(mantissa - 2) < 1e-9 || std::abs(mantissa - 5) < 1e-9)
                    << "step " << s.step;
            }
        }
    }
}

TEST(NiceAxisScale, AppliedToAnAxis)
{
    QValueAxis axis;
    // The tick limit and zero flag are left to their defaults, which give the same scale as the
    // first case of the table; its 0 decimals become the label format.
    NiceAxisScale::compute(0, 147.5).applyTo(&axis);
    EXPECT_DOUBLE_EQ(axis.min(), 0);
    EXPECT_DOUBLE_EQ(axis.max(), 150);
    EXPECT_EQ(axis.tickCount(), 4);
    EXPECT_EQ(axis.labelFormat(), QStringLiteral("%.0f"));
}
