/*
 * Checks how Recorder reads the interval field. SetIntervalText takes the leading whole number
 * into state().Interval, keeps it at least 1 and at most the int32 maximum, and returns
 * replacement field text only when the entry had to be mended to 1. A recording keeps the interval
 * it started with, and a new one applies from the next Start as the timer period in milliseconds.
 */
#include "CaseName.h"
#include "RecorderFixture.h"
#include "store/Recorder.h"

#include <QString>

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

namespace metrolog {
namespace {

TEST_F(RecorderTest, TheRunningRecordingKeepsItsInterval)
{
    // With interval 3 the period is 3000 ms. Setting 9 mid-run leaves RecordInterval at 3 until
    // Stop and a new Start give 9000.
    recorder.SetIntervalText(QStringLiteral("3"));
    ASSERT_TRUE(recorder.Start(true, reading).accepted);
    recorder.SetIntervalText(QStringLiteral("9"));
    EXPECT_EQ(recorder.state().RecordInterval, 3);
    EXPECT_EQ(recorder.permissions().samplePeriodMs, 3000);
    recorder.Stop();
    ASSERT_TRUE(recorder.Start(true, reading).accepted);
    EXPECT_EQ(recorder.permissions().samplePeriodMs, 9000);
}

struct IntervalCase
{
    const char *name;
    const char *text;
    std::int32_t interval;
    std::optional<QString> fieldText;
};

class IntervalText : public RecorderTest, public ::testing::WithParamInterface<IntervalCase> {};

TEST_P(IntervalText, SetsTheIntervalAndMendsTheField)
{
    const IntervalCase &c = GetParam();
    // A value no case expects, so each case shows the call wrote Interval.
    recorder.state().Interval = 42;
    // std::nullopt means the field keeps what the user typed.
    EXPECT_EQ(recorder.SetIntervalText(QString::fromUtf8(c.text)), c.fieldText) << c.name;
    EXPECT_EQ(recorder.state().Interval, c.interval) << c.name;
}

// "1" returns nullopt, unlike "0", so writing the mended "1" back into the field calls for no
// further rewrite. Text past 32 bits is clamped to 2147483647 and is not mended.
INSTANTIATE_TEST_SUITE_P(
    Cases, IntervalText,
    ::testing::Values(IntervalCase{"whole number", "15", 15, std::nullopt},
                      IntervalCase{"fraction truncated", "2.9", 2, std::nullopt},
                      IntervalCase{"trailing text ignored", "7s", 7, std::nullopt},
                      IntervalCase{"zero", "0", 1, QStringLiteral("1")},
                      IntervalCase{"below one", "0.9", 1, QStringLiteral("1")},
                      IntervalCase{"empty", "", 1, QStringLiteral("1")},
                      IntervalCase{"negative", "-5", 1, QStringLiteral("1")},
                      IntervalCase{"no number", "abc", 1, QStringLiteral("1")},
                      IntervalCase{"lone point", ".", 1, QStringLiteral("1")},
                      IntervalCase{"the field's own reset", "1", 1, std::nullopt},
                      IntervalCase{"beyond 32 bits", "99999999999", 2147483647, std::nullopt}),
    caseName<IntervalCase>);

TEST_F(RecorderTest, TheTimerPeriodStaysWithinItsRange)
{
    // 2147483647 seconds times 1000 overflows int32, so the timer period is held at 2147483647 ms.
    recorder.SetIntervalText(QStringLiteral("99999999999"));
    ASSERT_TRUE(recorder.Start(true, reading).accepted);
    EXPECT_EQ(recorder.permissions().samplePeriodMs, 2147483647);
}

} // namespace
} // namespace metrolog
