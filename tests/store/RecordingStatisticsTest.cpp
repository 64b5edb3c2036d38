/*
 * Checks RecordingStatistics against reference values from expectedStatistics, over several spans.
 * It runs once with rows fed in memory and once through RecordingFileStatistics reading the same
 * rows from a SQLite file. It also checks that a clock set back neither adds charge nor takes any
 * off, and how RecordingTime reads a time from text.
 */
#include "ExpectStatistics.h"
#include "StatisticsRecording.h"

#include "store/RecordingFile.h"
#include "store/RecordingFileStatistics.h"
#include "store/RecordingStatistics.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace metrolog {
namespace {

// from and to are seconds, both ends included; an empty one leaves that end open.
struct Span
{
    const char *name;
    std::optional<std::int64_t> from, to;
};

// Whole, a span cutting into segments and gaps, open at either end, one
// sample, and none.
const Span Spans[] = {
    {"whole", std::nullopt, std::nullopt},
    {"middle", 1500, 6000},
    {"from", 3001, std::nullopt},
    {"to", std::nullopt, 2500},
    {"one second", 0, 0},
    {"after the end", 10000000, std::nullopt},
};

TEST(RecordingStatistics, MatchesATwoPassComputationOverSpansInMemoryAndFromAFile)
{
    const std::vector<StatisticsRow> rows = statisticsRecording();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("statistics.db"));
    {
        SqliteDatabase database;
        ASSERT_TRUE(database.open(path));
        ASSERT_TRUE(writeStatisticsRecording(database, rows));
    }
    for (const Span &span : Spans) {
        SCOPED_TRACE(span.name);
        const ExpectedStatistics expected = expectedStatistics(rows, span.from, span.to);
        RecordingStatistics statistics(StatisticsMaxCounts, StatisticsInterval);
        statistics.setSpan(span.from, span.to);
        for (const StatisticsRow &row : rows)
            statistics.add(row.record);
        expectStatistics(statistics, expected);

        RecordingFile file;
        ASSERT_EQ(file.openRecording(path), QString());
        RecordingFileStatistics reader(file, StatisticsMaxCounts);
        // For the file reader the same numbers become times counted from the first sample, and
        // both readings must match the same expected values.
        const auto seconds = [](std::optional<std::int64_t> s) -> std::optional<RecordingTime> {
            return s ? std::optional<RecordingTime>(RecordingTime{*s, true}) : std::nullopt;
        };
        reader.setSpan(seconds(span.from), seconds(span.to));
        const std::optional<RecordingStatistics> read = reader.read();
        ASSERT_TRUE(read) << qPrintable(reader.errorText());
        expectStatistics(*read, expected);
    }
}

// An hour of 100 mA over a night when the clock went back an hour after
// the first half: the step back is no time the current flowed, and the
// rest is charge as any other.
TEST(RecordingStatistics, AClockSetBackTakesNothingOffTheCharge)
{
    // Seconds run from 0 to 1800, then the clock goes back to -1799 and runs to 0 again. That
    // gives 1800 plus 1799 one-second steps of 0.1 A, with the jump back counting as none, so 0.1
    // × 3599 / 3600 ≈ 0.09997 Ah.
    RecordingStatistics statistics(StatisticsMaxCounts, 1);
    const std::int64_t start = SampleDate{2026, 10, 25, 2, 30, 0}.secondsSince1970();
    std::vector<std::int64_t> seconds;
    for (std::int64_t s = 0; s <= 1800; ++s)
        seconds.push_back(s);
    for (std::int64_t s = -1799; s <= 0; ++s)
        seconds.push_back(s);
    for (const std::int64_t second : seconds) {
        SampleRecord row;
        row.SDATE = sampleDateText(start + second);
        row.SECONDS = second;
        row.UNIT = 8;
        row.RANGE = 1;
        row.AUTO = 1;
        row.DIGITS = 1000;
        row.SIGN = 1.0;
        row.MULTIPLY = 0.1;
        statistics.add(row);
    }
    // All rows share one unit, so a single quantity results.
    ASSERT_EQ(statistics.quantities().size(), 1u);
    const QuantityStatistics &current = statistics.quantities().front();
    EXPECT_EQ(current.integralUnit, QStringLiteral("Ah"));
    EXPECT_NEAR(current.integral, 0.1 * (1800 + 1799) / 3600.0, 1e-12);
}

// A full date and time gives seconds since 1970, and a bare count of digits gives seconds since
// the first sample. A date alone, an impossible month, a fraction, a leading space, a word or
// nothing is refused.
TEST(RecordingStatistics, TimesAreDatesOrSecondsSinceTheFirstSample)
{
    const struct {
        const char *text;
        bool valid;
        std::int64_t seconds;
        bool sinceFirst;
    } cases[] = {
        {"2026-03-01 08:00:10", true, SampleDate{2026, 3, 1, 8, 0, 10}.secondsSince1970(), false},
        {"90", true, 90, true},
        {"0", true, 0, true},
        {"2026-03-01", false, 0, false},
        {"2026-13-01 08:00:00", false, 0, false},
        {"1.5", false, 0, false},
        {" 5", false, 0, false},
        {"soon", false, 0, false},
        {"", false, 0, false},
    };
    for (const auto &c : cases) {
        const std::optional<RecordingTime> time = RecordingTime::fromText(QString::fromUtf8(c.text));
        ASSERT_EQ(time.has_value(), c.valid) << c.text;
        if (time) {
            EXPECT_EQ(time->seconds, c.seconds) << c.text;
            EXPECT_EQ(time->sinceFirst, c.sinceFirst) << c.text;
        }
    }
}

} // namespace
} // namespace metrolog
