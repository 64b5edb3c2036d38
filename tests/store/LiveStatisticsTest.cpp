/*
 * Checks LiveStatistics, which keeps statistics of the whole recording and of one chart page as
 * samples arrive, against a fresh RecordingStatistics pass over the store's rows. Each test
 * inserts rows as the recorder would, tells LiveStatistics how the recording changed (started,
 * cleared or restored), calls update() and setPage(), then compares whole() and page() with
 * direct(). The fixture opens the store and gives the recording the same max counts and interval
 * that direct() uses. The last test compares span() with the direct two-pass expectations of
 * ExpectStatistics.h instead.
 */
#include "ExpectStatistics.h"
#include "StatisticsRecording.h"

#include "store/LiveStatistics.h"
#include "store/RecordStore.h"
#include "store/RecordingState.h"
#include "store/RecordingStatistics.h"

#include <gtest/gtest.h>

#include <cmath>

namespace metrolog {
namespace {

// Two statistics agree in every figure; the running sums may differ from
// a pass over the same rows in their last digits only.
void expectSame(const RecordingStatistics &actual, const RecordingStatistics &expected)
{
    // Minimum and maximum each take one row's value rather than summing, so they must match
    // exactly; only the mean, the sum of squares and the integral get a relative tolerance.
    EXPECT_EQ(actual.fromTime(), expected.fromTime());
    EXPECT_EQ(actual.toTime(), expected.toTime());
    EXPECT_EQ(actual.gapCount(), expected.gapCount());
    EXPECT_EQ(actual.gapSeconds(), expected.gapSeconds());
    ASSERT_EQ(actual.quantities().size(), expected.quantities().size());
    for (std::size_t i = 0; i < expected.quantities().size(); ++i) {
        const QuantityStatistics &a = actual.quantities()[i];
        const QuantityStatistics &e = expected.quantities()[i];
        // Names the quantity's unit in every failure below.
        SCOPED_TRACE(e.unit.toStdString());
        EXPECT_EQ(a.unit, e.unit);
        EXPECT_EQ(a.samples, e.samples);
        EXPECT_EQ(a.overloads, e.overloads);
        EXPECT_EQ(a.measured, e.measured);
        EXPECT_EQ(a.minimum, e.minimum);
        EXPECT_EQ(a.maximum, e.maximum);
        EXPECT_EQ(a.minimumTime, e.minimumTime);
        EXPECT_EQ(a.maximumTime, e.maximumTime);
        EXPECT_NEAR(a.mean, e.mean, 1e-9 * std::max(1.0, std::abs(e.mean)));
        EXPECT_NEAR(a.squares, e.squares, 1e-9 * std::max(1.0, std::abs(e.squares)));
        EXPECT_EQ(a.firstTime, e.firstTime);
        EXPECT_EQ(a.lastTime, e.lastTime);
        EXPECT_EQ(a.integralUnit, e.integralUnit);
        EXPECT_NEAR(a.integral, e.integral, 1e-12 * std::max(1.0, std::abs(e.integral)));
    }
}

class LiveStatisticsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Every test needs an open store; the max counts and interval set here are the ones
        // direct() builds its statistics with.
        ASSERT_TRUE(store.open());
        recording.MaxCounts = StatisticsMaxCounts;
        recording.RecordInterval = StatisticsInterval;
    }

    // As the recorder inserts a sample.
    void insert(const SampleRecord &row)
    {
        ASSERT_TRUE(insertStatisticsRow(store, row)) << store.errorText().toStdString();
    }

    // A fresh pass over the store's rows, in the order the views read them.
    RecordingStatistics direct(std::optional<std::int64_t> from, std::optional<std::int64_t> to)
    {
        // Empty bounds leave that end of the span open, so direct(nullopt, nullopt) is the whole
        // recording.
        RecordingStatistics statistics(recording.MaxCounts, recording.RecordInterval);
        statistics.setSpan(from, to);
        for (const SampleRecord &row : store.recordingRecords())
            statistics.add(row);
        return statistics;
    }

    static std::int64_t pageStart(std::int32_t page, std::int32_t dataCount)
    {
        // Pages count from 1: with a data count of 40, page 3 starts at 2 × 40 intervals. Widening
        // to 64 bits first keeps a far page such as 500 from overflowing.
        return std::int64_t{page - 1} * dataCount * StatisticsInterval;
    }

    RecordStore store;
    RecordingState recording;
};

TEST_F(LiveStatisticsTest, AfterEverySampleTheWholeAndThePageAreThoseOfAFreshPass)
{
    // 700 rows, enough to cross many 40-sample pages.
    const std::vector<StatisticsRow> rows = statisticsRecording(700);
    constexpr std::int32_t DataCount = 40;
    LiveStatistics live(store, recording);
    live.recordingChanged(RecordingUpdate::Change::Started);
    live.setPage(1, DataCount);
    std::int32_t page = 1;
    for (const StatisticsRow &row : rows) {
        insert(row.record);
        live.update();
        // The chart follows the newest page.
        const std::int32_t newest = static_cast<std::int32_t>(row.record.SECONDS / (DataCount * StatisticsInterval)) + 1;
        if (newest != page) {
            page = newest;
            live.setPage(page, DataCount);
        }
        SCOPED_TRACE(row.record.SDATE.toStdString());
        expectSame(live.whole(), direct(std::nullopt, std::nullopt));
        expectSame(live.page(), direct(pageStart(page, DataCount), pageStart(page + 1, DataCount)));
        // Stops at the first bad sample instead of repeating the failure for every later row.
        if (HasFailure())
            return;
    }
}

TEST_F(LiveStatisticsTest, APageChangeReadsThatPageAndNewSamplesGoOnlyWhereTheyBelong)
{
    // Only the first 700 of the 1400 rows go in before the pages are visited.
    const std::vector<StatisticsRow> rows = statisticsRecording(1400);
    constexpr std::int32_t DataCount = 100;
    LiveStatistics live(store, recording);
    live.recordingChanged(RecordingUpdate::Change::Started);
    live.setPage(1, DataCount);
    for (std::size_t i = 0; i < rows.size() / 2; ++i)
        insert(rows[i].record);
    live.update();
    // Pages are visited out of order, and page 500 lies far beyond the data, so it must equal a
    // direct pass over an empty span.
    const std::int32_t pages[] = {3, 1, 2, 500};
    for (std::int32_t page : pages) {
        SCOPED_TRACE(page);
        live.setPage(page, DataCount);
        expectSame(live.page(), direct(pageStart(page, DataCount), pageStart(page + 1, DataCount)));
    }
    // Paged back to page 2 while samples go on arriving on later pages.
    live.setPage(2, DataCount);
    for (std::size_t i = rows.size() / 2; i < rows.size(); ++i)
        insert(rows[i].record);
    live.update();
    // Page 2 must be unchanged by the later rows, while the whole must include every one of them.
    expectSame(live.page(), direct(pageStart(2, DataCount), pageStart(3, DataCount)));
    expectSame(live.whole(), direct(std::nullopt, std::nullopt));
}

TEST_F(LiveStatisticsTest, ClearStartAndRestoreBeginAfresh)
{
    const std::vector<StatisticsRow> rows = statisticsRecording(700);
    LiveStatistics live(store, recording);
    live.recordingChanged(RecordingUpdate::Change::Started);
    live.setPage(1, 50);
    for (std::size_t i = 0; i < 300; ++i)
        insert(rows[i].record);
    live.update();
    ASSERT_FALSE(live.whole().quantities().empty());

    store.deleteAll();
    // The store is emptied first, so the Cleared update finds no rows; both views and the gap
    // count must be empty.
    live.recordingChanged(RecordingUpdate::Change::Cleared);
    live.update();
    EXPECT_TRUE(live.whole().quantities().empty());
    EXPECT_TRUE(live.page().quantities().empty());
    EXPECT_EQ(live.whole().gapCount(), 0);

    // A new recording whose first sample is later than any before: every
    // SECONDS counts from it.
    live.recordingChanged(RecordingUpdate::Change::Started);
    // Rows 400 to 699 arrive one update at a time under the page set before the clear.
    for (std::size_t i = 400; i < rows.size(); ++i) {
        insert(rows[i].record);
        live.update();
    }
    expectSame(live.whole(), direct(std::nullopt, std::nullopt));
    expectSame(live.page(), direct(0, 100));

    // Rows that came in without a sample (as a restore puts them) are read
    // once, whole.
    store.deleteAll();
    for (std::size_t i = 0; i < 500; ++i)
        insert(rows[i].record);
    live.recordingChanged(RecordingUpdate::Change::Restored);
    live.update();
    expectSame(live.whole(), direct(std::nullopt, std::nullopt));
    expectSame(live.page(), direct(0, 100));
}

TEST_F(LiveStatisticsTest, ASampleDatedBeforeTheLatestIsPlacedAsTheViewsPlaceIt)
{
    const std::vector<StatisticsRow> rows = statisticsRecording(700);
    LiveStatistics live(store, recording);
    live.recordingChanged(RecordingUpdate::Change::Started);
    live.setPage(1, 100);
    // Rows 100 to 199 first, so that rows 150 and 10 later arrive out of order.
    for (std::size_t i = 100; i < 200; ++i)
        insert(rows[i].record);
    live.update();
    // The clock went back: one sample among those before, then one before
    // the first, which moves every SECONDS.
    for (std::size_t i : {std::size_t{150}, std::size_t{10}, std::size_t{250}}) {
        insert(rows[i].record);
        live.update();
        SCOPED_TRACE(i);
        expectSame(live.whole(), direct(std::nullopt, std::nullopt));
        expectSame(live.page(), direct(0, 200));
    }
}

// One span for span(): a name for the trace and two bounds, where an empty bound leaves that end
// open.
struct SpanCase
{
    const char *name;
    std::optional<std::int64_t> from, to;
};

TEST_F(LiveStatisticsTest, ASpanMatchesATwoPassComputation)
{
    // Every row goes in before LiveStatistics exists, so only the Restored change below makes it
    // read them.
    const std::vector<StatisticsRow> rows = statisticsRecording();
    for (const StatisticsRow &row : rows)
        insert(row.record);
    LiveStatistics live(store, recording);
    live.recordingChanged(RecordingUpdate::Change::Restored);
    live.update();
    // Includes spans holding no rows (after the end, and ending before the start) and one of a
    // single second.
    const SpanCase spans[] = {
        {"whole", std::nullopt, std::nullopt}, {"middle", 1500, 6000}, {"from", 3001, std::nullopt},
        {"to", std::nullopt, 2500},           {"one second", 0, 0},   {"after the end", 10000000, std::nullopt},
        {"before the start", std::nullopt, -5},
    };
    for (const SpanCase &span : spans) {
        SCOPED_TRACE(span.name);
        const RecordingStatistics statistics = live.span(span.from, span.to);
        // The expectation is computed from the generated rows, not read back from the store.
        const ExpectedStatistics expected = expectedStatistics(rows, span.from, span.to);
        expectStatistics(statistics, expected);
    }
}

} // namespace
} // namespace metrolog
