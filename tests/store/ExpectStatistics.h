/*
 * Compares statistics figure by figure with values computed directly from the rows. Times, counts
 * and units must match exactly, while floating figures go through expectClose with a tolerance
 * relative to their size. Each failure names the figure and the unit, so a mismatch in one
 * quantity is told apart from another.
 */
#pragma once

#include "StatisticsRecording.h"

#include "store/RecordingStatistics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace metrolog {

// Within a billionth of the value (NaN only as NaN): the running sums and
// the direct two-pass computation round differently.
inline void expectClose(double actual, double expected, const char *what, const QString &unit)
{
    // An expected NaN needs its own check, since EXPECT_NEAR fails whenever either side is NaN.
    if (std::isnan(expected)) {
        EXPECT_TRUE(std::isnan(actual)) << what << " of " << qPrintable(unit);
        return;
    }
    // The tolerance never drops below 1e-9: an expected 5000 allows 5e-6, while an expected 0.2
    // still allows 1e-9.
    EXPECT_NEAR(actual, expected, 1e-9 * std::max(1.0, std::abs(expected))) << what << " of " << qPrintable(unit);
}

// Every figure of the statistics against the direct computation.
inline void expectStatistics(const RecordingStatistics &statistics, const ExpectedStatistics &expected)
{
    EXPECT_EQ(statistics.fromTime(), expected.from);
    EXPECT_EQ(statistics.toTime(), expected.to);
    EXPECT_EQ(statistics.gapCount(), expected.gaps);
    EXPECT_EQ(statistics.gapSeconds(), expected.gapSeconds);
    // Asserted, so the loop below never indexes past the end of a shorter list.
    ASSERT_EQ(statistics.quantities().size(), expected.quantities.size());
    for (std::size_t i = 0; i < expected.quantities.size(); ++i) {
        const QuantityStatistics &actual = statistics.quantities()[i];
        const ExpectedQuantity &wanted = expected.quantities[i];
        const QString &unit = wanted.unit;
        EXPECT_EQ(actual.unit, unit);
        EXPECT_EQ(actual.samples, wanted.samples) << qPrintable(unit);
        EXPECT_EQ(actual.overloads, wanted.overloads) << qPrintable(unit);
        expectClose(actual.minimum, wanted.minimum, "minimum", unit);
        expectClose(actual.maximum, wanted.maximum, "maximum", unit);
        EXPECT_EQ(actual.minimumTime, wanted.minimumTime) << qPrintable(unit);
        EXPECT_EQ(actual.maximumTime, wanted.maximumTime) << qPrintable(unit);
        expectClose(actual.mean, wanted.mean, "mean", unit);
        // The standard deviation comes from a method of the statistics rather than a stored field,
        // so this also checks how it is derived.
        expectClose(actual.standardDeviation(), wanted.stddev, "standard deviation", unit);
        EXPECT_EQ(actual.firstTime, wanted.first) << qPrintable(unit);
        EXPECT_EQ(actual.lastTime, wanted.last) << qPrintable(unit);
        EXPECT_EQ(actual.integralUnit, wanted.integralUnit) << qPrintable(unit);
        expectClose(actual.integral, wanted.integral, "integral", unit);
    }
}

} // namespace metrolog
