/*
 * Checks the chart's paging and value-range functions as free functions over a ChartState: each
 * test fills in the fields a function reads, calls it and compares Page or the LineRange limits
 * and exponent. Paging cases give a starting page, the row count and DataCount as the rows per
 * page. Follow cases replay samples and button presses in order to check when FollowNewest moves
 * to the newest page. The range tests build SampleRecords in the meter's digit coding and check
 * FitToData, RangeFit and the tenfold RangeUp and RangeDown steps, including int32 extremes and
 * binary rounding.
 */
#include "meter/Reading.h"
#include "store/SampleRecord.h"
#include "views/ChartNavigation.h"
#include "views/ChartState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace metrolog {
namespace {

// The int32 extremes, for pages, counts and MaxCounts that must not overflow.
constexpr std::int32_t Largest = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t Smallest = std::numeric_limits<std::int32_t>::min();

enum class Button { First, Previous, Next, Last };

// Page is the page before the press, count the rows in the store and DataCount the rows per page.
// For example, Next from page 1 with 101 rows of 100 per page goes to page 2, since 101 rows fill
// two pages.
struct PagingCase {
    std::string name;
    Button button;
    std::int32_t Page;
    std::int32_t count;
    std::int32_t DataCount;
    std::int32_t expected;
};

class PagingTest : public ::testing::TestWithParam<PagingCase>
{
};

TEST_P(PagingTest, MovesToTheExpectedPage)
{
    const PagingCase &c = GetParam();
    ChartState state;
    state.Page = c.Page;
    state.DataCount = c.DataCount;
    switch (c.button) {
    case Button::First: FirstPage(state); break;
    case Button::Previous: PreviousPage(state); break;
    case Button::Next: NextPage(state, c.count); break;
    case Button::Last: LastPage(state, c.count); break;
    }
    EXPECT_EQ(state.Page, c.expected);
}

// An empty store (count 0) or an unreadable one (count -1) puts Last on page 0, which First and
// Previous turn back into 1. A DataCount of 0 or below makes Last give page 1 and Next stay, and
// Previous from the lowest int32 page goes to 1.
INSTANTIATE_TEST_SUITE_P(
    Pages, PagingTest,
    ::testing::Values(
        PagingCase{"NextWith100RecordsStaysOnPage1", Button::Next, 1, 100, 100, 1},
        PagingCase{"NextWith101RecordsGoesToPage2", Button::Next, 1, 101, 100, 2},
        PagingCase{"NextOnTheLastPageOf101RecordsStays", Button::Next, 2, 101, 100, 2},
        PagingCase{"NextWith250RecordsReachesPage3", Button::Next, 2, 250, 100, 3},
        PagingCase{"LastWith100RecordsIsPage1", Button::Last, 4, 100, 100, 1},
        PagingCase{"LastWith101RecordsIsPage2", Button::Last, 1, 101, 100, 2},
        PagingCase{"LastOnAnEmptyStoreIsPage0", Button::Last, 1, 0, 100, 0},
        PagingCase{"NextAfterLastOnAnEmptyStoreStaysAt0", Button::Next, 0, 0, 100, 0},
        PagingCase{"PreviousFromPage0GoesTo1", Button::Previous, 0, 0, 100, 1},
        PagingCase{"FirstFromPage0GoesTo1", Button::First, 0, 0, 100, 1},
        PagingCase{"PreviousOnPage1StaysOnPage1", Button::Previous, 1, 500, 100, 1},
        PagingCase{"PreviousFromPage3GoesTo2", Button::Previous, 3, 500, 100, 2},
        PagingCase{"LastOfAnUnreadableStoreIsPage0", Button::Last, 3, -1, 100, 0},
        PagingCase{"NextWithDataCount0Stays", Button::Next, 1, 500, 0, 1},
        PagingCase{"LastWithDataCount0IsPage1", Button::Last, 3, 500, 0, 1},
        PagingCase{"LastOfAnEmptyStoreWithDataCount0IsPage1", Button::Last, 3, 0, 0, 1},
        PagingCase{"LastWithNegativeDataCountIsPage1", Button::Last, 3, 500, -100, 1},
        PagingCase{"NextAtTheLargestPageDoesNotOverflow", Button::Next, Largest, Largest, 1, Largest},
        PagingCase{"LastOfTheLargestCountFitsThePage", Button::Last, 1, Largest, 1, Largest},
        PagingCase{"PreviousFromTheSmallestPageGoesTo1", Button::Previous, Smallest, 0, 100, 1}),
    [](const ::testing::TestParamInfo<PagingCase> &info) { return info.param.name; });

// A recording's samples and the user's paging, in order: a step is a
// button, or a sample that brings the store to `count` rows.
struct FollowStep {
    enum Kind { Sample, First, Previous, Next, Last } kind;
    // Read only by Sample steps; Next and Last use the count of the latest sample.
    std::int32_t count;
};

struct FollowCase {
    std::string name;
    std::vector<FollowStep> steps;
    std::int32_t expected;
};

class FollowTest : public ::testing::TestWithParam<FollowCase>
{
};

// With ten rows a page, 25 samples follow to page 3. Previous to page 2 stops following, so 41
// samples leave it there, while Last or a Next onto the last page resumes following and 41 samples
// go to page 5.
TEST_P(FollowTest, ShowsTheNewestPageUnlessPagedBack)
{
    ChartState state;
    state.DataCount = 10;
    std::int32_t count = 0;
    for (const FollowStep &step : GetParam().steps) {
        switch (step.kind) {
        case FollowStep::Sample: count = step.count; FollowNewest(state, count); break;
        case FollowStep::First: FirstPage(state); break;
        case FollowStep::Previous: PreviousPage(state); break;
        case FollowStep::Next: NextPage(state, count); break;
        case FollowStep::Last: LastPage(state, count); break;
        }
    }
    EXPECT_EQ(state.Page, GetParam().expected);
}

using F = FollowStep;

// First on the only page is also the last page, so following goes on: 5 samples then First leave
// page 1, and 12 samples move to page 2. By contrast, 35 samples, First, Next reach page 2 of 4,
// which does not resume following.
INSTANTIATE_TEST_SUITE_P(
    Samples, FollowTest,
    ::testing::Values(
        FollowCase{"TheFirstPageFills", {{F::Sample, 1}, {F::Sample, 10}}, 1},
        FollowCase{"TheEleventhSampleOpensPage2", {{F::Sample, 10}, {F::Sample, 11}}, 2},
        FollowCase{"ManyPagesOn", {{F::Sample, 1}, {F::Sample, 95}}, 10},
        FollowCase{"PagedBackStays", {{F::Sample, 25}, {F::Previous, 0}, {F::Sample, 41}}, 2},
        FollowCase{"FirstStays", {{F::Sample, 25}, {F::First, 0}, {F::Sample, 41}}, 1},
        FollowCase{"LastFollowsAgain", {{F::Sample, 25}, {F::First, 0}, {F::Last, 0}, {F::Sample, 41}}, 5},
        FollowCase{"NextOntoTheLastPageFollowsAgain",
                   {{F::Sample, 25}, {F::Previous, 0}, {F::Next, 0}, {F::Sample, 41}}, 5},
        FollowCase{"NextShortOfTheLastPageStays",
                   {{F::Sample, 35}, {F::First, 0}, {F::Next, 0}, {F::Sample, 41}}, 2},
        FollowCase{"FirstOnTheOnlyPageKeepsFollowing", {{F::Sample, 5}, {F::First, 0}, {F::Sample, 12}}, 2}),
    [](const ::testing::TestParamInfo<FollowCase> &info) { return info.param.name; });

// 30 samples at 10 a page follow to page 3 and First stops following. A Cleared update through
// ResetChart puts the chart back on page 1, following again, so 11 samples move it to page 2.
TEST(FollowTest, AResetRecordingIsFollowedFromPage1)
{
    ChartState state;
    state.DataCount = 10;
    FollowNewest(state, 30);
    FirstPage(state);
    ASSERT_FALSE(state.Follow);
    RecordStore store;
    RecordingUpdate update;
    update.change = RecordingUpdate::Change::Cleared;
    ResetChart(state, update, Reading{}, store);
    EXPECT_EQ(state.Page, 1);
    FollowNewest(state, 11);
    EXPECT_EQ(state.Page, 2);
}

TEST(PageLabelTest, SaysThePageOfThePagesFilled)
{
    ChartState state;
    state.DataCount = 10;
    // The page count rounds up and is at least 1: 0 rows give 1 of 1, 11 rows 1 of 2, 340 rows 34
    // pages.
    EXPECT_EQ(PageOfPages(state, 0), QStringLiteral("1 of 1"));
    EXPECT_EQ(PageOfPages(state, 10), QStringLiteral("1 of 1"));
    EXPECT_EQ(PageOfPages(state, 11), QStringLiteral("1 of 2"));
    state.Page = 12;
    EXPECT_EQ(PageOfPages(state, 340), QStringLiteral("12 of 34"));
}

// Sets only unit, digits, sign and multiply; the other fields keep SampleRecord's defaults.
SampleRecord row(std::int32_t UNIT, std::int32_t DIGITS, double SIGN, double MULTIPLY)
{
    SampleRecord record;
    record.UNIT = UNIT;
    record.DIGITS = DIGITS;
    record.SIGN = SIGN;
    record.MULTIPLY = MULTIPLY;
    return record;
}

// Volts and millivolts DC as the meter codes them, 20000 counts.
SampleRecord volts(double value)
{
    // Digits carry the magnitude and SIGN the sign: -1.2 V becomes unit 1, 12000 digits, sign -1,
    // multiply 0.0001.
    return row(1, static_cast<std::int32_t>(std::lround(std::abs(value) * 1e4)), value < 0 ? -1.0 : 1.0, 0.0001);
}

SampleRecord millivolts(double value)
{
    // Unit 3 in tenths of a millivolt: 150 mV becomes 1500 digits at multiply 0.1.
    return row(3, static_cast<std::int32_t>(std::lround(std::abs(value) * 10)), value < 0 ? -1.0 : 1.0, 0.1);
}

struct DataFitCase {
    std::string name;
    std::vector<SampleRecord> records;
    double min;
    double max;
    std::int32_t exponent;
};

class DataFitTest : public ::testing::TestWithParam<DataFitCase>
{
};

// Starting limits of ±7 at exponent 3 show whether a fit happened, and MaxCounts 20000 is what
// makes 30000 digits an overload.
TEST_P(DataFitTest, BandsTheDataOfThePage)
{
    const DataFitCase &c = GetParam();
    ChartState state;
    state.MaxCounts = 20000;
    state.LineRangeMin = -7.0;
    state.LineRangeMax = 7.0;
    state.LineRangeExponent = 3;
    FitToData(state, c.records);
    EXPECT_NEAR(state.LineRangeMin, c.min, 1e-9);
    EXPECT_NEAR(state.LineRangeMax, c.max, 1e-9);
    EXPECT_EQ(state.LineRangeExponent, c.exponent);
}

// The band is the data's span widened by 5% of it on each side, so 1.0 to 1.2 V gives 0.99 to
// 1.21. A flat page widens by 5% of its value (1.5 gives 1.425 to 1.575) and a flat zero by ten
// digits, ±0.001 at multiply 0.0001. Millivolts alone stay in mV at exponent -3, and mixed with
// volts everything is in volts.
INSTANTIATE_TEST_SUITE_P(
    Pages, DataFitTest,
    ::testing::Values(
        DataFitCase{"Rising", {volts(1.0), volts(1.1), volts(1.2)}, 0.99, 1.21, 0},
        DataFitCase{"Flat", {volts(1.5), volts(1.5)}, 1.425, 1.575, 0},
        DataFitCase{"SingleSample", {volts(2.0)}, 1.9, 2.1, 0},
        DataFitCase{"FlatAtZeroGetsTenDigits", {volts(0.0), volts(0.0)}, -0.001, 0.001, 0},
        DataFitCase{"OverloadsLeftOut", {volts(1.0), row(1, 30000, 1.0, 0.0001), volts(1.2)}, 0.99, 1.21, 0},
        DataFitCase{"Negative", {volts(-1.0), volts(-0.5)}, -1.025, -0.475, 0},
        DataFitCase{"AcrossZero", {volts(-1.0), volts(1.0)}, -1.1, 1.1, 0},
        DataFitCase{"MillivoltsInTheirUnit", {millivolts(150.0), millivolts(180.0)}, 148.5, 181.5, -3},
        DataFitCase{"RangeChangeInVolts", {millivolts(500.0), volts(1.5)}, 0.45, 1.55, 0},
        DataFitCase{"NothingToFitLeavesTheLimits", {row(1, 30000, 1.0, 0.0001)}, -7.0, 7.0, 3},
        DataFitCase{"EmptyPageLeavesTheLimits", {}, -7.0, 7.0, 3}),
    [](const ::testing::TestParamInfo<DataFitCase> &info) { return info.param.name; });

// Fitted to 0.99..1.21, the band has middle 1.1 and half-width 0.11. Up widens the half-width
// tenfold to 1.1 about the same middle, and Down undoes an Up exactly.
TEST(DataFitTest, UpAndDownScaleTheBandAboutItsMiddle)
{
    ChartState state;
    state.MaxCounts = 20000;
    FitToData(state, {volts(1.0), volts(1.2)});
    RangeUp(state);
    EXPECT_NEAR(state.LineRangeMin, 1.1 - 1.1, 1e-9);
    EXPECT_NEAR(state.LineRangeMax, 1.1 + 1.1, 1e-9);
    RangeUp(state);
    RangeDown(state);
    EXPECT_NEAR(state.LineRangeMin, 1.1 - 1.1, 1e-9);
    EXPECT_NEAR(state.LineRangeMax, 1.1 + 1.1, 1e-9);
}

ChartState fittedState(std::int32_t MaxCounts, double UT_Multiply)
{
    ChartState state;
    state.MaxCounts = MaxCounts;
    RangeFit(state, UT_Multiply);
    return state;
}

TEST(ValueRangeTest, FitSpansTheFullScaleOfTheReading)
{
    // The limits are ±MaxCounts × multiply: 20000 × 0.01 = 200.
    const ChartState state = fittedState(20000, 0.01);
    EXPECT_DOUBLE_EQ(state.LineRangeMax, 200.0);
    EXPECT_DOUBLE_EQ(state.LineRangeMin, -200.0);
    EXPECT_EQ(state.LineRangeExponent, 0);
}

// Fitted to 0.2680 kΩ, the limits are 2 in kΩ: 10^3 base units.
TEST(ValueRangeTest, FitKeepsTheUnitOfTheReading)
{
    ChartState state;
    // The third argument is the exponent of the reading's unit, which the fit keeps; a fit without
    // it goes back to exponent 0.
    RangeFit(state, 0.0001, 3);
    EXPECT_DOUBLE_EQ(state.LineRangeMax, 2.0);
    EXPECT_EQ(state.LineRangeExponent, 3);
    RangeFit(state, 0.01);
    EXPECT_EQ(state.LineRangeExponent, 0);
}

struct FitCase
{
    const char *name;
    std::int32_t maxCounts;
    double multiply;
    double max;
};

class ExtremeFit : public ::testing::TestWithParam<FitCase> {};

// Any int32 from the settings file gives limits of opposite sign, even the
// lowest, whose negation has no int32.
TEST_P(ExtremeFit, LimitsAreTheFullScaleAndItsNegation)
{
    const FitCase &c = GetParam();
    const ChartState state = fittedState(c.maxCounts, c.multiply);
    EXPECT_DOUBLE_EQ(state.LineRangeMax, c.max);
    EXPECT_DOUBLE_EQ(state.LineRangeMin, -c.max);
}

// The expected max is MaxCounts × multiply even when that is negative: Smallest × 0.01 =
// -21474836.48, with min +21474836.48, and a MaxCounts of 0 gives two zero limits.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExtremeFit,
    ::testing::Values(FitCase{"LowestMaxCountsAtAHundredth", Smallest, 0.01, -21474836.48},
                      FitCase{"LowestMaxCountsAtOne", Smallest, 1.0, -2147483648.0},
                      FitCase{"HighestMaxCountsAtOne", Largest, 1.0, 2147483647.0},
                      FitCase{"NegativeMaxCounts", -20000, 0.01, -200.0},
                      FitCase{"ZeroMaxCounts", 0, 0.01, 0.0}),
    [](const ::testing::TestParamInfo<FitCase> &info) { return info.param.name; });

// Up and Down must stop at the decades 20000 and 2 whatever the reading's
// resolution was at Fit, even though the factors 0.1 and 0.001 are not
// exact in binary.
TEST(ValueRangeTest, UpStopsAtMaxCountsAndDownAtATenThousandthOfIt)
{
    // Eight presses are more than the four decades between MaxCounts × 0.0001 and MaxCounts, so
    // each loop must end on the stop. For example, multiply 0.0001 with MaxCounts 20000 goes 2,
    // 20, 200, 2000, 20000.
    for (const double multiply : {1.0, 0.1, 0.01, 0.001, 0.0001}) {
        for (const std::int32_t maxCounts : {20000, 40000}) {
            SCOPED_TRACE(testing::Message() << "multiply " << multiply << ", MaxCounts " << maxCounts);
            ChartState state = fittedState(maxCounts, multiply);
            for (int press = 0; press < 8; ++press)
                RangeUp(state);
            EXPECT_DOUBLE_EQ(state.LineRangeMax, maxCounts);
            // Compared exactly rather than near: the lower limit must be the exact negation of the
            // upper.
            EXPECT_EQ(state.LineRangeMin, -state.LineRangeMax);
            for (int press = 0; press < 8; ++press)
                RangeDown(state);
            EXPECT_DOUBLE_EQ(state.LineRangeMax, maxCounts / 10000.0);
            EXPECT_EQ(state.LineRangeMin, -state.LineRangeMax);
        }
    }
}

TEST(ValueRangeTest, FitBeforeTheFirstReadingGivesZeroLimitsThatUpAndDownKeep)
{
    // A multiply of 0 gives zero limits, which tenfold steps leave at zero; a later fit at 0.001
    // gives 20000 × 0.001 = 20.
    ChartState state = fittedState(20000, 0.0);
    EXPECT_EQ(state.LineRangeMax, 0.0);
    EXPECT_EQ(state.LineRangeMin, 0.0);
    RangeUp(state);
    EXPECT_EQ(state.LineRangeMax, 0.0);
    RangeDown(state);
    EXPECT_EQ(state.LineRangeMax, 0.0);
    EXPECT_EQ(state.LineRangeMin, 0.0);
    RangeFit(state, 0.001);
    EXPECT_DOUBLE_EQ(state.LineRangeMax, 20.0);
}

} // namespace
} // namespace metrolog
