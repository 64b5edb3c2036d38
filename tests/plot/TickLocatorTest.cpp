#include "plot/TickLocator.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>

namespace metrolog {
namespace {

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

struct SnapCase {
    const char *name;
    double min;
    double max;
    std::size_t index;
    double tick;
};

TEST(TickLocatorTest, LinearTicksSnapOntoZeroAndTheLimitsOnly)
{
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
    EXPECT_NEAR(offset[5], -1e-7, 1e-15);
}

TEST(TickLocatorTest, MinorTicksAreTheFiftiethsBetweenTheTenths)
{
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
    const EmptyCase linear[] = {
        {"equal", 1, 1}, {"inverted", 2, 1}, {"infinite", -kInf, 5}, {"not a number", kNaN, 1}};
    for (const EmptyCase &c : linear) {
        EXPECT_TRUE(TickLocator(c.min, c.max).LinearTicks().empty()) << c.name;
        EXPECT_TRUE(TickLocator(c.min, c.max).LinearMinorTicks().empty()) << c.name;
    }
    const EmptyCase logarithmic[] = {
        {"zero minimum", 0, 10}, {"negative minimum", -1, 10}, {"infinite maximum", 1, kInf}};
    for (const EmptyCase &c : logarithmic)
        EXPECT_TRUE(TickLocator(c.min, c.max).LogTicks(false).empty()) << c.name;
}

TEST(TickLocatorTest, LogTickThatCloseToALimitIsTheLimit)
{
    const std::vector<double> ticks = TickLocator(1, 1000.0000001).LogTicks(false);
    ASSERT_EQ(ticks.size(), 28u);
    EXPECT_EQ(ticks[26], 900);
    EXPECT_EQ(ticks.back(), 1000.0000001);
    EXPECT_EQ(TickLocator(0.1, 0.3).LogTicks(false), (std::vector<double>{0.1, 0.2, 0.3}));
    EXPECT_EQ(TickLocator(1, 1000).LogTicks(true).back(), 1000);
}

} // namespace
} // namespace metrolog
