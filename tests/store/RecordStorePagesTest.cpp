/*
 * Checks RecordStore's page reads against RecordStore::pageQuery, the chart's SQL, both as query
 * text and as the rows that query returns. The bounds cases fix the query's SECONDS window at
 * (page-1)·count·interval to page·count·interval, with results past int64 held at its limits. The
 * row cases insert one sample per second and count what each page holds. A seeded generator builds
 * 150 recordings with duplicate seconds, gaps, clock jumps and date rollovers. For every page
 * shape tried, pageRecords must equal quotedPage's rows, put back in DIGITS order when the clock
 * went back, and this must also hold after a round trip through a file.
 */
#include "CaseName.h"
#include "RecordStoreFixture.h"
#include "Readings.h"
#include "meter/Reading.h"
#include "store/RecordStore.h"

#include <QDateTime>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace metrolog {
namespace {

TEST(PageQuery, IsTheChartQueryWithBothBounds)
{
    // Page 2 of 100 samples at 1 s: the lower bound is (2-1)·100·1 = 100 and the upper is 2·100·1
    // = 200, both inclusive. SECONDS is counted from the lowest SDATE in the table.
    EXPECT_EQ(RecordStore::pageQuery(2, 100, 1).toStdString(),
              "SELECT q.SDATE, q.UNIT, q.RANGE, q.AUTO, q.DIGITS, q.SIGN, q.MULTIPLY, "
              "strftime('%s',q.SDATE) - strftime('%s',coalesce((select r.SDATE from SampleRecords "
              "as r order by r.SDATE limit 1),q.SDATE)) as SECONDS FROM SampleRecords as q WHERE "
              "q.SDATE NOT NULL AND SECONDS >= 100 AND SECONDS <= 200 ORDER BY q.SDATE ASC; ");
}

// lower and upper are the numbers the query text must show after "SECONDS >=" and "SECONDS <=".
struct BoundsCase
{
    const char *name;
    std::int32_t page;
    std::int32_t dataCount;
    std::int32_t recordInterval;
    std::int64_t lower;
    std::int64_t upper;
};

class PageBounds : public ::testing::TestWithParam<BoundsCase> {};

TEST_P(PageBounds, AreExactOrHeldAtTheLimits)
{
    const BoundsCase &c = GetParam();
    const std::string expected = ">= " + std::to_string(c.lower) + " AND SECONDS <= "
        + std::to_string(c.upper) + " ORDER BY";
    EXPECT_NE(RecordStore::pageQuery(c.page, c.dataCount, c.recordInterval).toStdString().find(expected),
              std::string::npos) << c.name;
}

constexpr std::int32_t Int32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t Int32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t Int64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t Int64Min = std::numeric_limits<std::int64_t>::min();

// The 32-bit arguments are multiplied in 64 bits, so 100000 pages of 100000 samples at 3600 s give
// 36000000000000. Products beyond int64 show as the nearest limit. A negative page size puts the
// upper bound below the lower, so such a page cannot match any row.
INSTANTIATE_TEST_SUITE_P(
    Cases, PageBounds,
    ::testing::Values(
        BoundsCase{"first page", 1, 100, 1, 0, 100},
        BoundsCase{"empty store's page 0", 0, 100, 1, -100, 0},
        BoundsCase{"beyond 32 bits", 100000, 100000, 3600, 35999640000000, 36000000000000},
        BoundsCase{"held at the top", Int32Max, Int32Max, Int32Max, Int64Max, Int64Max},
        BoundsCase{"held at the bottom", Int32Min, Int32Max, Int32Max, Int64Min, Int64Min},
        BoundsCase{"negative page size", 2, -100, 1, -100, -200}),
    caseName<BoundsCase>);

// rows is the expected page size; firstSeconds and lastSeconds are checked only when it is not
// zero.
struct PageCase
{
    const char *name;
    int records;
    std::int32_t page;
    std::size_t rows;
    std::int64_t firstSeconds;
    std::int64_t lastSeconds;
};

class PageRows : public RecordStoreTest, public ::testing::WithParamInterface<PageCase> {};

TEST_P(PageRows, HoldTheSamplesOfTheirWindow)
{
    const PageCase &c = GetParam();
    insertEverySecond(c.records);
    // Pages of 100 samples at 1 s, so page p spans (p-1)·100 to p·100 seconds inclusive.
    const std::vector<SampleRecord> rows = store.pageRecords(c.page, 100, 1);
    ASSERT_EQ(rows.size(), c.rows) << c.name;
    if (rows.empty())
        return;
    EXPECT_EQ(rows.front().SECONDS, c.firstSeconds) << c.name;
    EXPECT_EQ(rows.back().SECONDS, c.lastSeconds) << c.name;
    // The first row's DIGITS is expected to equal its SECONDS, because each sample is made by
    // volts from its own second.
    EXPECT_EQ(rows.front().DIGITS, c.firstSeconds) << c.name;
}

// Both bounds are inclusive, so with 101 samples the one at 100 s ends page 1 and is also page 2's
// only row; with 100 samples page 2 is empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, PageRows,
    ::testing::Values(PageCase{"100 records, page 1", 100, 1, 100, 0, 99},
                      PageCase{"100 records, page 2", 100, 2, 0, 0, 0},
                      PageCase{"101 records, page 1 ends on the boundary", 101, 1, 101, 0, 100},
                      PageCase{"101 records, boundary sample on page 2", 101, 2, 1, 100, 100}),
    caseName<PageCase>);

TEST_F(RecordStoreTest, PageStartsAtItsFirstSampleNotAtItsNominalStart)
{
    insertAtSeconds({0, 12, 37, 41, 50, 51});
    // Page 3 of 5 samples at 3 s spans 30 to 45 s.
    const std::vector<SampleRecord> rows = store.pageRecords(3, 5, 3);
    // Only 37 and 41 fall within 30..45, so the page's first row is at 37 s, not at 30 s.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].SECONDS, 37);
    EXPECT_EQ(rows[1].SECONDS, 41);
    EXPECT_EQ(rows[0].UNIT, 1);
    EXPECT_EQ(rows[0].AUTO, 1);
    EXPECT_DOUBLE_EQ(rows[0].value(), 0.037);
}

TEST_F(RecordStoreTest, RecordingRowsComeInTimeOrderWithSecondsAndCoupling)
{
    Reading late = volts(7);
    late.UT_ACDC = 3;
    // This sample is inserted first but is an hour later, so time order must put it second.
    ASSERT_TRUE(store.insertSample(late, Start.addSecs(3600)));
    ASSERT_TRUE(store.insertSample(volts(5), Start));
    const std::vector<SampleRecord> rows = store.recordingRecords();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].SDATE.toStdString(), "2026-03-01 10:00:00");
    // SECONDS is measured from the earliest sample, here Start, whatever order the samples were
    // inserted in.
    EXPECT_EQ(rows[0].SECONDS, 0);
    EXPECT_EQ(rows[0].ACDC, 2);
    EXPECT_EQ(rows[1].SECONDS, 3600);
    EXPECT_EQ(rows[1].ACDC, 3);
    EXPECT_EQ(rows[1].DIGITS, 7);
}

// Stores as the program makes them: samples on an interval, several in one
// second, the meter silent for a while, the local clock going back an hour
// (summer time ending) or forward, across midnights, months and years.
struct GeneratedStore
{
    // Seconds between samples, drawn from generate's intervals table.
    std::int32_t interval = 1;
    // Seconds from the earliest stored stamp to the latest clock; it stays 0 when no row was
    // written.
    std::int64_t lastSecond = 0;
    // Set when any stamp's text sorts before the stamp written just before it.
    bool clockWentBack = false;
};

GeneratedStore generate(RecordStore &store, std::mt19937 &random)
{
    // Most of these start minutes before a day, month, leap-day, year or century rollover. All are
    // UTC, so addSecs moves the stamp text by exactly the seconds added.
    static const QDateTime starts[] = {
        QDateTime(QDate(2026, 3, 1), QTime(10, 0, 0), Qt::UTC),
        QDateTime(QDate(2026, 12, 31), QTime(23, 57, 0), Qt::UTC),
        QDateTime(QDate(2024, 2, 28), QTime(23, 58, 30), Qt::UTC),
        QDateTime(QDate(2026, 4, 30), QTime(23, 59, 0), Qt::UTC),
        QDateTime(QDate(1999, 12, 31), QTime(23, 59, 50), Qt::UTC),
        QDateTime(QDate(2026, 10, 25), QTime(2, 58, 0), Qt::UTC),
    };
    // 1 appears twice, so the one-second interval is drawn twice as often.
    static const std::int32_t intervals[] = {1, 1, 2, 3, 10, 60};
    static const double multipliers[] = {1.0, 0.1, 0.01, 0.001, 0.0001};
    auto pick = [&random](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };

    GeneratedStore made;
    made.interval = intervals[pick(6)];
    QDateTime clock = starts[pick(6)].addSecs(pick(200));
    // One recording in 20 has 0 or 1 rows; the rest have 2 to 301.
    const int rows = pick(20) == 0 ? pick(2) : 2 + pick(300);
    QString previous;
    QString earliest;
    QDateTime latest;
    for (int i = 0; i < rows; ++i) {
        Reading reading;
        // DIGITS numbers the samples in insertion order, and asRecorded relies on this.
        reading.UT_Digits = i;
        reading.UT_Unit = pick(6);
        reading.UT_Range = pick(5);
        reading.UT_AUTO = pick(2);
        reading.UT_ACDC = pick(3);
        reading.UT_Sign = pick(2) ? 1.0 : -1.0;
        reading.UT_Multiply = multipliers[pick(5)];
        EXPECT_TRUE(store.insertSample(reading, clock));
        // This format sorts as text in the same order as time, so comparing strings detects the
        // clock going back.
        const QString date = clock.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        made.clockWentBack = made.clockWentBack || date < previous;
        previous = date;
        if (earliest.isEmpty() || date < earliest)
            earliest = date;
        if (!latest.isValid() || clock > latest)
            latest = clock;
        // Out of 100 draws: 8 keep the same second, 6 leave a gap of 3 to 502 intervals, 2 go back
        // an hour less one interval, 2 go forward an hour plus one interval, 1 skips 1 to 40 days,
        // 5 step one interval plus a second, and the remaining 76 step one interval.
        const int event = pick(100);
        if (event < 8)
            continue;
        if (event < 14)
            clock = clock.addSecs(std::int64_t(made.interval) * (3 + pick(500)));
        else if (event < 16)
            clock = clock.addSecs(-3600 + made.interval);
        else if (event < 18)
            clock = clock.addSecs(3600 + made.interval);
        else if (event < 19)
            clock = clock.addDays(1 + pick(40));
        else
            clock = clock.addSecs(made.interval + (event < 24 ? 1 : 0));
    }
    if (rows > 0)
        made.lastSecond = QDateTime::fromString(earliest, QStringLiteral("yyyy-MM-dd HH:mm:ss")).secsTo(latest);
    return made;
}

// The page query's rows, in the order they were recorded (DIGITS counts
// them in the generated stores).
std::vector<SampleRecord> asRecorded(std::vector<SampleRecord> rows)
{
    // The generated DIGITS are unique within a recording, so this sort only undoes the query's
    // SDATE ordering.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const SampleRecord &a, const SampleRecord &b) { return a.DIGITS < b.DIGITS; });
    return rows;
}

void expectPagesOfThePageQuery(RecordStore &store, const GeneratedStore &made, std::mt19937 &random,
                               const std::string &name)
{
    constexpr std::int32_t Max = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t Min = std::numeric_limits<std::int32_t>::min();
    // Zero, negative and extreme sizes are included, where the width is not positive or the bounds
    // are held at the limits.
    const std::int32_t dataCounts[] = {1, 3, 10, 100, 0, -7, Max, Min};
    // The recording's own interval is listed twice so it is drawn more often; 3600, Max and -1
    // give huge or negative widths.
    const std::int32_t intervals[] = {made.interval, made.interval, 1, 2, 3600, Max, -1};
    auto pick = [&random](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    for (int shape = 0; shape < 4; ++shape) {
        const std::int32_t dataCount = dataCounts[pick(8)];
        const std::int32_t interval = intervals[pick(7)];
        const std::int64_t width = std::int64_t(dataCount) * interval;
        // For positive widths this is the page holding the last sample: lastSecond 250 at width
        // 100 gives 250/100+1 = 3. It is capped at 100000, and widths of zero or less use 1.
        const std::int64_t lastPage = width > 0 ? std::min<std::int64_t>(made.lastSecond / width + 1, 100000) : 1;
        // Pages before the first, at the edges of the last, and at the int32 limits, plus three
        // random pages in 1..lastPage+1.
        std::vector<std::int64_t> pages = {-1, 0, 1, 2, lastPage - 1, lastPage, lastPage + 1, Max, Min};
        for (int i = 0; i < 3; ++i)
            pages.push_back(1 + std::uniform_int_distribution<std::int64_t>(0, lastPage)(random));
        for (const std::int64_t page64 : pages) {
            // Narrows to the int32 page argument; clamping holds an out-of-range value at the
            // limit instead of letting it wrap.
            const std::int32_t page = static_cast<std::int32_t>(std::clamp<std::int64_t>(page64, Min, Max));
            std::vector<SampleRecord> expected = quotedPage(store, page, dataCount, interval);
            // pageRecords lists samples in the order they were taken, while the query orders them
            // by SDATE. The two orders differ only once the clock has gone back, so only then is
            // the expected list reordered.
            if (made.clockWentBack)
                expected = asRecorded(expected);
            // The pages are compared as text so that a failure prints the rows that differ.
            ASSERT_EQ(pageRows(store.pageRecords(page, dataCount, interval)), pageRows(expected))
                << name << ", page " << page << " of " << dataCount << " at " << interval << " s";
        }
    }
}

TEST(PageRead, GivesThePageQuerysRowsForManyRecordings)
{
    QTemporaryDir dir;
    // A fixed seed makes every run build the same 150 recordings.
    std::mt19937 random(20260301);
    int wentBack = 0;
    for (int n = 0; n < 150; ++n) {
        RecordStore store;
        ASSERT_TRUE(store.open());
        const GeneratedStore made = generate(store, random);
        wentBack += made.clockWentBack;
        const std::string name = "recording " + std::to_string(n);
        expectPagesOfThePageQuery(store, made, random, name);
        // Only every tenth recording, 15 in all, is also checked after a round trip through a
        // file.
        if (n % 10 != 0)
            continue;
        // The same recording restored from its file.
        const QString path = dir.filePath(QStringLiteral("r%1.db").arg(n));
        // VACUUM INTO writes a copy of the whole database to the bound path.
        SqliteStatement copy = store.database().prepare("VACUUM INTO ?1;");
        copy.bindText(1, path);
        ASSERT_EQ(copy.step(), SqliteStatement::Step::Done);
        RecordStore restored;
        ASSERT_TRUE(restored.open());
        ASSERT_EQ(restored.restoreFrom(path), QString());
        // random has moved on by now, so the restored store is checked with different page shapes.
        expectPagesOfThePageQuery(restored, made, random, name + " restored");
    }
    // Requires enough recordings with the clock going back to exercise the reordering branch.
    EXPECT_GT(wentBack, 10);
}

TEST_F(RecordStoreTest, APageAcrossTheClockGoingBackListsTheSamplesAsTaken)
{
    // Every ten minutes from 02:00 summer time; at 03:00 the clock shows
    // 02:00 again.
    const QDateTime local(QDate(2026, 10, 25), QTime(2, 0, 0), Qt::UTC);
    // The second run of 0..50 repeats the stamps 02:00 to 02:50, so sorting by SDATE would
    // interleave those samples with the first six.
    const int minutes[] = {0, 10, 20, 30, 40, 50, 0, 10, 20, 30, 40, 50, 60, 70};
    for (int i = 0; i < 14; ++i)
        ASSERT_TRUE(store.insertSample(volts(i), local.addSecs(minutes[i] * 60)));

    // One page of 100 samples at 600 s spans 0 to 60000 s, so it holds all 14 samples.
    const std::vector<SampleRecord> rows = store.pageRecords(1, 100, 600);
    ASSERT_EQ(rows.size(), 14u);
    for (int i = 0; i < 14; ++i) {
        EXPECT_EQ(rows[i].DIGITS, i);
        // The repeated stamps start SECONDS again from 0, yet the rows keep the order taken: row
        // 6, at 0 s, comes after row 5, at 3000 s.
        EXPECT_EQ(rows[i].SECONDS, minutes[i] * 60);
    }
}

// sdate is pasted into the INSERT as an SQL expression, so it carries its own quotes or is a bare
// number, NULL or a CAST.
struct OddDateCase
{
    const char *name;
    const char *sdate;
};

class OddDates : public ::testing::TestWithParam<OddDateCase> {};

// A recording file from elsewhere can hold SDATEs the program never writes;
// their pages are still the page query's.
TEST_P(OddDates, KeepThePageQuerysRows)
{
    const OddDateCase &c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("odd.db"));
    {
        SqliteDatabase file;
        ASSERT_TRUE(file.open(path));
        ASSERT_TRUE(file.exec(RecordStore::CreateTableSql));
        const QByteArray rows = QByteArray("INSERT INTO SampleRecords (SDATE, DIGITS) VALUES "
                                           "('2026-02-28 23:59:58', 1), ('2026-03-01 00:00:00', 2), (")
            + c.sdate + ", 3), ('2026-03-01 00:00:03', 4), ('2026-03-02 00:00:00', 5);";
        ASSERT_TRUE(file.exec(rows.constData())) << file.errorText().toStdString();
        // The other columns as a sample of volts has them.
        ASSERT_TRUE(file.exec("UPDATE SampleRecords SET ACDC = 2, UNIT = 1, RANGE = 1, SIGN = 1, MULTIPLY = 0.0001, "
                              "AUTO = 1;"));
    }
    RecordStore store;
    ASSERT_TRUE(store.open());
    ASSERT_EQ(store.restoreFrom(path), QString());
    ASSERT_EQ(store.GetRecordCount(), 5);
    // Pages 0 to 3 of 1, 2 and 100000 samples at 1 s: narrow one- and two-second pages, and one
    // page wide enough to reach the row a day later.
    for (std::int32_t page = 0; page <= 3; ++page)
        for (std::int32_t dataCount : {1, 2, 100000})
            EXPECT_EQ(pageRows(store.pageRecords(page, dataCount, 1)), pageRows(quotedPage(store, page, dataCount, 1)))
                << c.name << ", page " << page << " of " << dataCount;
}

// NULL sorts first in the query's subquery, so coalesce falls back to each row's own SDATE, and
// the row itself is dropped by "SDATE NOT NULL". The earliest-of-all stamp becomes the lowest
// SDATE, the zero from which SECONDS is measured.
INSTANTIATE_TEST_SUITE_P(
    Cases, OddDates,
    ::testing::Values(OddDateCase{"impossible day", "'2026-02-30 00:00:01'"},
                      OddDateCase{"hour 24", "'2026-02-28 24:00:01'"},
                      OddDateCase{"julian day number", "2461100.5"},
                      OddDateCase{"no date", "NULL"},
                      OddDateCase{"date only", "'2026-03-01'"},
                      OddDateCase{"with a T", "'2026-03-01T00:00:01'"},
                      OddDateCase{"with fractions", "'2026-03-01 00:00:01.500'"},
                      OddDateCase{"as a blob", "CAST('2026-03-01 00:00:01' AS BLOB)"},
                      OddDateCase{"earliest of all", "'2026-01-01 00:00'"}),
    caseName<OddDateCase>);

TEST_F(RecordStoreTest, ASampleWithoutAValidTimeKeepsThePageQuerysRows)
{
    insertEverySecond(3);
    // A default QDateTime is invalid; whatever SDATE the store writes for it, the pages must still
    // match the query's.
    ASSERT_TRUE(store.insertSample(volts(9), QDateTime()));
    insertAtSeconds({3, 4});
    for (std::int32_t page = 0; page <= 2; ++page)
        EXPECT_EQ(pageRows(store.pageRecords(page, 2, 1)), pageRows(quotedPage(store, page, 2, 1))) << page;
}

} // namespace
} // namespace metrolog
