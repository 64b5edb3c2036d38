/*
 * Checks the ticks and fitted limits that TickLocator returns for linear, round and logarithmic
 * axes, comparing the vectors exactly. Linear ticks are the eleven tenths of the limits and must
 * land exactly on zero and on the limits despite rounding. Round ticks are multiples of a 1, 2 or
 * 5 step, and logarithmic ticks run through each decade. Unusable limits must give empty vectors:
 * equal, inverted, infinite, not a number, or not positive for logarithms. The extreme range of
 * ±1e308 must still give finite ticks.
 */
#include "plot/TickLocator.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>

namespace metrolog {
namespace {

// Infinity and NaN serve only as unusable limits in the empty-result cases.
const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// One tick is checked per case: index picks it out of the eleven tenths, and tick is the exact
// double it must equal under EXPECT_EQ, with no tolerance.
struct SnapCase {
    const char *name;
    double min;
    double max;
    std::size_t index;
    double tick;
};

TEST(TickLocatorTest, LinearTicksSnapOntoZeroAndTheLimitsOnly)
{
    // With limits -1.4 ... 0.6 the step is 0.2, so tick 7 is -1.4 + 7 × 0.2, which floating point
    // leaves a hair off zero; the case expects exactly 0.0. For ±1e308 the span of 2e308 is beyond
    // the largest double, yet tick 5 must be exactly 0 and tick 10 exactly 1e308.
    const SnapCase cases[] = {
        {"zero computed as -2.2e-16", -1.4000000000000001, 0.6000000000000001, 7, 0.0},
        {"maximum computed an ulp above", -3, -0.9, 10, -0.9},
        {"maximum computed two ulps below", -1.4000000000000001, 0.6000000000000001, 10,
         0.6000000000000001},
        {"middle of the double range", -1e308, 1e308, 5, 0.0},
        {"end of the double range", -1e308, 1e308, 10, 1e308},
    };
    for (const SnapCase &c : cases) {
        const std::vector<double> ticks = TickLocator(c.min, c.max).LinearTicks();
        ASSERT_EQ(ticks.size(), 11u) << c.name;
        EXPECT_EQ(ticks[c.index], c.tick) << c.name;
        EXPECT_EQ(ticks.front(), c.min) << c.name;
    }
    // A tick that really lies a little off zero stays where it is.
    const std::vector<double> offset = TickLocator(-1.0000001, 0.9999999).LinearTicks();
    // The midpoint of -1.0000001 and 0.9999999 is -1e-7, an offset far above rounding error, so it
    // must not be snapped to zero.
    EXPECT_NEAR(offset[5], -1e-7, 1e-15);
}

TEST(TickLocatorTest, MinorTicksAreTheFiftiethsBetweenTheTenths)
{
    // Four minor ticks in each of the ten intervals make 40. The first lies one fiftieth of the
    // 2e308 range above the minimum: -1e308 + 0.04e308 = -0.96e308.
    const std::vector<double> minor = TickLocator(-1e308, 1e308).LinearMinorTicks();
    ASSERT_EQ(minor.size(), 40u);
    EXPECT_NEAR(minor.front(), -0.96e308, 1e293);
    for (double tick : minor)
        EXPECT_TRUE(std::isfinite(tick)) << tick;
}

struct EmptyCase {
    const char *name;
    double min;
    double max;
};

TEST(TickLocatorTest, UnusableLimitsGiveNoTicks)
{
    // Each of these limits must give no ticks, major or minor.
    const EmptyCase linear[] = {
        {"equal", 1, 1}, {"inverted", 2, 1}, {"infinite", -kInf, 5}, {"not a number", kNaN, 1}};
    for (const EmptyCase &c : linear) {
        EXPECT_TRUE(TickLocator(c.min, c.max).LinearTicks().empty()) << c.name;
        EXPECT_TRUE(TickLocator(c.min, c.max).LinearMinorTicks().empty()) << c.name;
    }
    // Logarithmic ticks also need a positive minimum and a finite maximum.
    const EmptyCase logarithmic[] = {
        {"zero minimum", 0, 10}, {"negative minimum", -1, 10}, {"infinite maximum", 1, kInf}};
    for (const EmptyCase &c : logarithmic)
        EXPECT_TRUE(TickLocator(c.min, c.max).LogTicks(false).empty()) << c.name;
}

struct RoundCase {
    const char *name;
    double min;
    double max;
    std::vector<double> ticks;
};

TEST(TickLocatorTest, RoundTicksAreMultiplesOfOneTwoOrFiveTimesAPowerOfTen)
{
    // Every case agrees with a step that is the smallest 1, 2 or 5 times a power of ten not below
    // the range divided by the interval count. For example 163 / 10 = 16.3 gives 20, 4 / 10 = 0.4
    // gives 0.5, and 0.0018 / 10 gives 0.0002. The ticks are the step's multiples inside the
    // limits and must equal the decimal literals exactly.
    const RoundCase cases[] = {
        {"a recording of 164 seconds", 0, 163, {0, 20, 40, 60, 80, 100, 120, 140, 160}},
        {"200000 seconds", 0, 199999,
         {0, 20000, 40000, 60000, 80000, 100000, 120000, 140000, 160000, 180000}},
        {"1000000 seconds", 0, 999999,
         {0, 100000, 200000, 300000, 400000, 500000, 600000, 700000, 800000, 900000}},
        {"a page a million seconds in", 999900, 1000000,
         {999900, 999910, 999920, 999930, 999940, 999950, 999960, 999970, 999980, 999990, 1000000}},
        {"values of -2 ... 2", -2, 2, {-2, -1.5, -1, -0.5, 0, 0.5, 1, 1.5, 2}},
        {"negative limits", -0.0021, -0.0003,
         {-0.002, -0.0018, -0.0016, -0.0014, -0.0012, -0.001, -0.0008, -0.0006, -0.0004}},
        {"tenths that are not sums of 0.1", -0.3, 0.7,
         {-0.3, -0.2, -0.1, 0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7}},
    };
    for (const RoundCase &c : cases)
        EXPECT_EQ(TickLocator(c.min, c.max).RoundTicks(10), c.ticks) << c.name;
    // Fewer intervals give the next coarser step.
    EXPECT_EQ(TickLocator(0, 999999).RoundTicks(4), (std::vector<double>{0, 500000}));
    // Here 163 / 5 = 32.6 lifts the step to 50, and 999999 / 4 ≈ 250000 lifts it to 500000.
    EXPECT_EQ(TickLocator(0, 163).RoundTicks(5), (std::vector<double>{0, 50, 100, 150}));
}

TEST(TickLocatorTest, RoundMinorTicksSplitEachStep)
{
    // With one interval, 0 ... 1 has step 1 split into fifths, and 0 ... 2 has step 2 split into
    // quarters. With two intervals, -5 ... 5 has step 5 split into fifths. Minor ticks that
    // coincide with major ones (0 and 1, 0 and 2, -5, 0 and 5) are left out.
    EXPECT_EQ(TickLocator(0, 1).RoundMinorTicks(1),
              (std::vector<double>{0.2, 0.4, 0.6, 0.8}));
    EXPECT_EQ(TickLocator(0, 2).RoundMinorTicks(1), (std::vector<double>{0.5, 1, 1.5}));
    EXPECT_EQ(TickLocator(-5, 5).RoundMinorTicks(2),
              (std::vector<double>{-4, -3, -2, -1, 1, 2, 3, 4}));
}

TEST(TickLocatorTest, RoundTicksOfUnusableOrExtremeLimits)
{
    const EmptyCase unusable[] = {
        {"equal", 1, 1}, {"inverted", 2, 1}, {"infinite", -kInf, 5}, {"not a number", kNaN, 1}};
    for (const EmptyCase &c : unusable)
        EXPECT_TRUE(TickLocator(c.min, c.max).RoundTicks(10).empty()) << c.name;
    // Round ticks over ±1e308 must exist and none may overflow.
    const std::vector<double> wide = TickLocator(-1e308, 1e308).RoundTicks(10);
    ASSERT_FALSE(wide.empty());
    for (double tick : wide)
        EXPECT_TRUE(std::isfinite(tick)) << tick;
    // A range below the limits' precision has no round step that a double
    // holds apart from the limits: the tenths stand in.
    EXPECT_EQ(TickLocator(1e15, 1e15 + 1).RoundTicks(10).size(), 11u);
}

TEST(TickLocatorTest, LogTickThatCloseToALimitIsTheLimit)
{
    // The ticks 1 ... 9, 10 ... 90, 100 ... 900 and 1000 make 28. The decade tick 1000 lies within
    // 1e-7 of the maximum and comes back as the limit itself.
    const std::vector<double> ticks = TickLocator(1, 1000.0000001).LogTicks(false);
    ASSERT_EQ(ticks.size(), 28u);
    EXPECT_EQ(ticks[26], 900);
    EXPECT_EQ(ticks.back(), 1000.0000001);
    EXPECT_EQ(TickLocator(0.1, 0.3).LogTicks(false), (std::vector<double>{0.1, 0.2, 0.3}));
    EXPECT_EQ(TickLocator(1, 1000).LogTicks(true).back(), 1000);
}

struct FitCase {
    const char *name;
    bool logarithmic;
    // The data's low and high ends; for a logarithmic axis low is the
    // smallest positive value not above high (high itself when none is).
    double low;
    double high;
    double min;
    double max;
};

TEST(TickLocatorTest, FittedLimitsWidenTheDataToRoundValues)
{
    // Linear fits widen to multiples of a round step: 0.3 ... 7.9 becomes 0 ... 8 and 0.12 ...
    // 0.95 becomes 0.1 ... 1.0. A single value gets one unit either side. Logarithmic fits widen
    // to whole decades: a single positive value 5 gets 1 ... 100, and no positive value falls back
    // to 1 ... 10.
    const FitCase cases[] = {
        {"range of 7.6: whole units", false, 0.3, 7.9, 0.0, 8.0},
        {"either side of zero", false, -3.2, 5.1, -4.0, 6.0},
        {"range of 0.83: tenths", false, 0.12, 0.95, 0.1, 1.0},
        {"one value: a unit either side", false, 5.0, 5.0, 4.0, 6.0},
        {"whole decades around the data", true, 3.0, 250.0, 1.0, 1000.0},
        {"decades below one", true, 0.3, 9000.0, 0.1, 10000.0},
        {"one positive value: a decade above it", true, 5.0, 5.0, 1.0, 100.0},
        {"no positive value", true, -5.0, -5.0, 1.0, 10.0},
    };
    for (const FitCase &c : cases) {
        SCOPED_TRACE(c.name);
        // FitLogarithmic takes the high end first, while FitLinear takes the low end first.
        const TickLocator::Limits fitted = c.logarithmic
            ? TickLocator::FitLogarithmic(c.high, c.low)
            : TickLocator::FitLinear(c.low, c.high);
        // DOUBLE_EQ allows a few ulps, so fitted limits need not be bit-identical to the literals.
        EXPECT_DOUBLE_EQ(fitted.min, c.min);
        EXPECT_DOUBLE_EQ(fitted.max, c.max);
    }
}

TEST(TickLocatorTest, FittedLimitsOfHugeEqualValuesStillDiffer)
{
    // Beyond 2^53 a unit either side is lost in rounding.
    const TickLocator::Limits fitted = TickLocator::FitLinear(1e17, 1e17);
    // At 1e17 neighbouring doubles are 16 apart, so the fit must move well beyond ±1 for min to
    // fall below the value and max to rise above it.
    EXPECT_LT(fitted.min, 1e17);
    EXPECT_GT(fitted.max, 1e17);
}

} // namespace
} // namespace metrolog
