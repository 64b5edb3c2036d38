#include "CaseName.h"
#include "meter/Reading.h"
#include "store/RecordStore.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace metrolog {
namespace {

const QDateTime Start(QDate(2026, 3, 1), QTime(10, 0, 0));

Reading volts(int digits)
{
    Reading reading;
    reading.UT_Unit = 1;
    reading.UT_ACDC = 2;
    reading.UT_AUTO = 1;
    reading.UT_Digits = digits;
    reading.UT_Sign = 1.0;
    reading.UT_Multiply = 0.001;
    return reading;
}

class RecordStoreTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(store.open()) << store.errorText().toStdString(); }

    void insertAtSeconds(std::initializer_list<int> seconds)
    {
        for (int second : seconds)
            ASSERT_TRUE(store.insertSample(volts(second), Start.addSecs(second)));
    }

    void insertEverySecond(int count)
    {
        for (int second = 0; second < count; ++second)
            ASSERT_TRUE(store.insertSample(volts(second), Start.addSecs(second)));
    }

    RecordStore store;
};

TEST_F(RecordStoreTest, CreatesTheSampleTableWithItsExactSchema)
{
    SqliteStatement schema = store.database().prepare(
        "SELECT sql FROM sqlite_master WHERE name = 'SampleRecords';");
    ASSERT_EQ(schema.step(), SqliteStatement::Step::Row);
    EXPECT_EQ(schema.columnText(0).toStdString(),
              "CREATE TABLE SampleRecords (ID INT PRIMARY KEY, SDATE Date, ACDC INT, DIGITS INT, "
              "UNIT INT, RANGE INT, SIGN Number, MULTIPLY Number, AUTO INT)");
}

TEST_F(RecordStoreTest, StoresTheReadingWithItsTimeAndNoId)
{
    Reading reading;
    reading.UT_Range = 3;
    reading.UT_Unit = 7;
    reading.UT_ACDC = 1;
    reading.UT_AUTO = 6;
    reading.UT_Digits = 12345;
    reading.UT_Sign = -1.0;
    reading.UT_Multiply = 0.0001;
    ASSERT_TRUE(store.insertSample(reading, Start.addSecs(59)));
    ASSERT_TRUE(store.insertSample(reading, Start.addSecs(60)));

    SqliteStatement rows = store.database().prepare(RecordStore::SelectAllSql);
    ASSERT_EQ(rows.step(), SqliteStatement::Step::Row);
    EXPECT_TRUE(rows.columnIsNull(RecordStore::ColumnID));
    EXPECT_EQ(rows.columnText(RecordStore::ColumnSDATE).toStdString(), "2026-03-01 10:00:59");
    EXPECT_EQ(rows.columnInt(RecordStore::ColumnACDC), 1);
    EXPECT_EQ(rows.columnInt(RecordStore::ColumnDIGITS), 12345);
    EXPECT_EQ(rows.columnInt(RecordStore::ColumnUNIT), 7);
    EXPECT_EQ(rows.columnInt(RecordStore::ColumnRANGE), 3);
    EXPECT_EQ(rows.columnDouble(RecordStore::ColumnSIGN), -1.0);
    EXPECT_EQ(rows.columnDouble(RecordStore::ColumnMULTIPLY), 0.0001);
    EXPECT_EQ(rows.columnInt(RecordStore::ColumnAUTO), 6);
    // A second NULL ID is accepted: the key is INT, not a row-id alias.
    ASSERT_EQ(rows.step(), SqliteStatement::Step::Row);
    EXPECT_TRUE(rows.columnIsNull(RecordStore::ColumnID));
    EXPECT_EQ(store.GetRecordCount(), 2);
}

TEST_F(RecordStoreTest, DeleteAllEmptiesTheStore)
{
    insertEverySecond(5);
    store.deleteAll();
    EXPECT_EQ(store.GetRecordCount(), 0);
}

TEST(RecordStoreWithoutDatabase, CountsMinusOneAndFailsToInsert)
{
    RecordStore store;
    EXPECT_EQ(store.GetRecordCount(), -1);
    EXPECT_FALSE(store.insertSample(volts(1), Start));
    EXPECT_TRUE(store.pageRecords(1, 100, 1).empty());
    EXPECT_TRUE(store.recordingRecords().empty());
}

TEST_F(RecordStoreTest, ReportsSqliteTextWhenTheTableIsGone)
{
    ASSERT_TRUE(store.database().exec("DROP TABLE SampleRecords;"));
    EXPECT_EQ(store.GetRecordCount(), -1);
    EXPECT_FALSE(store.insertSample(volts(1), Start));
    EXPECT_EQ(store.errorText().toStdString(), "no such table: SampleRecords");
}

TEST_F(RecordStoreTest, RevisionMovesWithEveryChangeOnly)
{
    const std::uint64_t empty = store.revision();
    insertEverySecond(1);
    const std::uint64_t one = store.revision();
    EXPECT_NE(one, empty);
    store.GetRecordCount();
    store.pageRecords(1, 100, 1);
    store.recordingRecords();
    EXPECT_EQ(store.revision(), one);
    store.deleteAll();
    EXPECT_NE(store.revision(), one);
}

TEST(PageQuery, IsTheChartQueryWithBothBounds)
{
    EXPECT_EQ(RecordStore::pageQuery(2, 100, 1).toStdString(),
              "SELECT q.SDATE, q.UNIT, q.RANGE, q.AUTO, q.DIGITS, q.SIGN, q.MULTIPLY, "
              "strftime('%s',q.SDATE) - strftime('%s',coalesce((select r.SDATE from SampleRecords "
              "as r order by r.SDATE limit 1),q.SDATE)) as SECONDS FROM SampleRecords as q WHERE "
              "q.SDATE NOT NULL AND SECONDS >= 100 AND SECONDS <= 200 ORDER BY q.SDATE ASC; ");
}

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
    const std::vector<SampleRecord> rows = store.pageRecords(c.page, 100, 1);
    ASSERT_EQ(rows.size(), c.rows) << c.name;
    if (rows.empty())
        return;
    EXPECT_EQ(rows.front().SECONDS, c.firstSeconds) << c.name;
    EXPECT_EQ(rows.back().SECONDS, c.lastSeconds) << c.name;
    EXPECT_EQ(rows.front().DIGITS, c.firstSeconds) << c.name;
}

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
    ASSERT_TRUE(store.insertSample(late, Start.addSecs(3600)));
    ASSERT_TRUE(store.insertSample(volts(5), Start));
    const std::vector<SampleRecord> rows = store.recordingRecords();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].SDATE.toStdString(), "2026-03-01 10:00:00");
    EXPECT_EQ(rows[0].SECONDS, 0);
    EXPECT_EQ(rows[0].ACDC, 2);
    EXPECT_EQ(rows[1].SECONDS, 3600);
    EXPECT_EQ(rows[1].ACDC, 3);
    EXPECT_EQ(rows[1].DIGITS, 7);
}

} // namespace
} // namespace metrolog
