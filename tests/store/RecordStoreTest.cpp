#include "CaseName.h"
#include "LargeRecording.h"
#include "Readings.h"
#include "StoreRows.h"
#include "meter/Reading.h"
#include "store/RecordStore.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace metrolog {
namespace {

const QDateTime Start(QDate(2026, 3, 1), QTime(10, 0, 0));

// What stepping "SELECT * FROM SampleRecords;" counts, -1 when it fails.
std::int64_t selectAllCount(RecordStore &store)
{
    SqliteStatement all = store.database().prepare(RecordStore::SelectAllSql);
    if (!all.isValid())
        return -1;
    std::int64_t rows = 0;
    SqliteStatement::Step step;
    while ((step = all.step()) == SqliteStatement::Step::Row)
        ++rows;
    return step == SqliteStatement::Step::Done ? rows : -1;
}

// One row of a page as text, every column the page has.
std::string pageRow(const SampleRecord &r)
{
    return r.SDATE.toStdString() + " unit " + std::to_string(r.UNIT) + " range " + std::to_string(r.RANGE)
        + " auto " + std::to_string(r.AUTO) + " digits " + std::to_string(r.DIGITS) + " sign "
        + std::to_string(r.SIGN) + " x " + std::to_string(r.MULTIPLY) + " s " + std::to_string(r.SECONDS);
}

std::vector<std::string> pageRows(const std::vector<SampleRecord> &records)
{
    std::vector<std::string> rows;
    for (const SampleRecord &record : records)
        rows.push_back(pageRow(record));
    return rows;
}

// The page as the chart's own query gives it, run as it is written.
std::vector<SampleRecord> quotedPage(RecordStore &store, std::int32_t page, std::int32_t dataCount,
                                     std::int32_t recordInterval)
{
    const QByteArray sql = RecordStore::pageQuery(page, dataCount, recordInterval);
    SqliteStatement query = store.database().prepare(sql.constData());
    std::vector<SampleRecord> records;
    while (query.step() == SqliteStatement::Step::Row) {
        SampleRecord r;
        r.SDATE = query.columnText(0);
        r.UNIT = query.columnInt(1);
        r.RANGE = query.columnInt(2);
        r.AUTO = query.columnInt(3);
        r.DIGITS = query.columnInt(4);
        r.SIGN = query.columnDouble(5);
        r.MULTIPLY = query.columnDouble(6);
        r.SECONDS = query.columnInt64(7);
        records.push_back(r);
    }
    return records;
}

class RecordStoreTest : public ::testing::Test, public StoreRows
{
protected:
    void SetUp() override { open(); }

    void insertAtSeconds(std::initializer_list<int> seconds)
    {
        for (int second : seconds)
            insertAt(second, volts(second));
    }

    void insertEverySecond(int count) { insertSeconds(0, count - 1); }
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

TEST_F(RecordStoreTest, CountIsWhatTheTableHoldsAfterEveryKindOfWrite)
{
    QTemporaryDir dir;
    const QString recording = dir.filePath(QStringLiteral("recording.db"));
    const QString broken = dir.filePath(QStringLiteral("broken.db"));
    const QString text = dir.filePath(QStringLiteral("notes.db"));
    {
        SqliteDatabase file;
        ASSERT_TRUE(file.open(recording));
        ASSERT_TRUE(file.exec(RecordStore::CreateTableSql));
        ASSERT_TRUE(file.exec("INSERT INTO SampleRecords (SDATE, DIGITS, ACDC, UNIT, RANGE, SIGN, MULTIPLY, AUTO) "
                              "VALUES ('2026-03-01 10:00:00', 1, 2, 1, 1, 1, 0.0001, 1), "
                              "('2026-03-01 10:00:01', 2, 2, 1, 1, 1, 0.0001, 1), "
                              "('2026-03-01 10:00:02', 3, 2, 1, 1, 1, 0.0001, 1), "
                              "('2026-03-01 10:00:03', 4, 2, 1, 1, 1, 0.0001, 1);"));
        // Repeated IDs break the copy off after its first row.
        SqliteDatabase other;
        ASSERT_TRUE(other.open(broken));
        ASSERT_TRUE(other.exec("CREATE TABLE Records (ID INT, SDATE Date, ACDC INT, DIGITS INT, UNIT INT, "
                               "RANGE INT, SIGN Number, MULTIPLY Number, AUTO INT);"
                               "INSERT INTO Records (ID, SDATE, DIGITS, ACDC, UNIT, RANGE, SIGN, MULTIPLY, AUTO) "
                               "VALUES (1, '2026-03-01 10:00:00', 1, 2, 1, 1, 1, 0.0001, 1), "
                               "(1, '2026-03-01 10:00:01', 2, 2, 1, 1, 1, 0.0001, 1);"));
        QFile notes(text);
        ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
        notes.write("DATE;ACDC;VALUE;UNIT;AUTO\n");
    }
    SqliteDatabase &db = store.database();
    int second = 0;
    auto insert = [&] {
        ++second;
        return store.insertSample(volts(second), Start.addSecs(second));
    };

    struct Write {
        const char *name;
        std::function<void()> write;
    };
    const Write writes[] = {
        {"inserts", [&] { for (int i = 0; i < 3; ++i) ASSERT_TRUE(insert()); }},
        {"insert refused", [&] { db.exec("PRAGMA query_only = ON;"); EXPECT_FALSE(insert()); }},
        {"delete refused", [&] { store.deleteAll(); }},
        {"restore refused", [&] { EXPECT_FALSE(store.restoreFrom(recording).isEmpty()); }},
        {"writable again", [&] { db.exec("PRAGMA query_only = OFF;"); ASSERT_TRUE(insert()); }},
        {"restore", [&] { EXPECT_TRUE(store.restoreFrom(recording).isEmpty()); }},
        {"restore broken off", [&] { EXPECT_FALSE(store.restoreFrom(broken).isEmpty()); }},
        {"restore of no recording", [&] { EXPECT_FALSE(store.restoreFrom(text).isEmpty()); }},
        {"insert after restores", [&] { ASSERT_TRUE(insert()); }},
        {"rows written past the store",
         [&] { db.exec("INSERT INTO SampleRecords (SDATE) VALUES ('2026-03-02 00:00:00'), (NULL);"); }},
        {"insert in an open transaction", [&] { db.exec("BEGIN;"); ASSERT_TRUE(insert()); }},
        {"the transaction rolled back", [&] { db.exec("ROLLBACK;"); }},
        {"delete inside a transaction rolled back",
         [&] { db.exec("BEGIN;"); store.deleteAll(); db.exec("ROLLBACK;"); }},
        {"delete", [&] { store.deleteAll(); }},
        {"insert after delete", [&] { ASSERT_TRUE(insert()); }},
        {"table dropped", [&] { db.exec("DROP TABLE SampleRecords;"); }},
        {"insert without a table", [&] { EXPECT_FALSE(insert()); }},
        {"table made again", [&] { db.exec(RecordStore::CreateTableSql); }},
        {"insert into the new table", [&] { ASSERT_TRUE(insert()); }},
        {"store opened again", [&] { ASSERT_TRUE(store.open()); }},
    };
    for (const Write &w : writes) {
        w.write();
        EXPECT_EQ(store.GetRecordCount(), selectAllCount(store)) << w.name;
        EXPECT_EQ(pageRows(store.pageRecords(1, 100, 1)), pageRows(quotedPage(store, 1, 100, 1))) << w.name;
    }
}

// SQLite's virtual machine instructions for `read`: the work a query does,
// the same on any machine.
template <typename Read>
std::int64_t instructions(RecordStore &store, Read read)
{
    std::int64_t count = 0;
    sqlite3_progress_handler(
        store.database().handle(), 1, [](void *n) { return ++*static_cast<std::int64_t *>(n), 0; }, &count);
    read();
    sqlite3_progress_handler(store.database().handle(), 0, nullptr, nullptr);
    return count;
}

TEST(RecordStoreSize, ANewSampleCostsTheSameInASmallAndALargeStore)
{
    auto perSample = [](int rows) {
        RecordStore store;
        EXPECT_TRUE(store.open());
        for (int second = 0; second < rows; ++second)
            EXPECT_TRUE(store.insertSample(volts(second % 900), Start.addSecs(second)));
        store.GetRecordCount();
        store.pageRecords(1, 100, 1);
        return instructions(store, [&] {
            store.insertSample(volts(1), Start.addSecs(rows));
            EXPECT_EQ(store.GetRecordCount(), rows + 1);
            EXPECT_EQ(store.pageRecords(rows / 100 + 1, 100, 1).size(), std::size_t(rows % 100 + 1));
        });
    };
    const std::int64_t small = perSample(350);
    const std::int64_t large = perSample(30050);
    EXPECT_LT(large, small * 2) << small << " instructions at 350 rows";
}

// Stores as the program makes them: samples on an interval, several in one
// second, the meter silent for a while, the local clock going back an hour
// (summer time ending) or forward, across midnights, months and years.
struct GeneratedStore
{
    std::int32_t interval = 1;
    std::int64_t lastSecond = 0;
    bool clockWentBack = false;
};

GeneratedStore generate(RecordStore &store, std::mt19937 &random)
{
    static const QDateTime starts[] = {
        QDateTime(QDate(2026, 3, 1), QTime(10, 0, 0), Qt::UTC),
        QDateTime(QDate(2026, 12, 31), QTime(23, 57, 0), Qt::UTC),
        QDateTime(QDate(2024, 2, 28), QTime(23, 58, 30), Qt::UTC),
        QDateTime(QDate(2026, 4, 30), QTime(23, 59, 0), Qt::UTC),
        QDateTime(QDate(1999, 12, 31), QTime(23, 59, 50), Qt::UTC),
        QDateTime(QDate(2026, 10, 25), QTime(2, 58, 0), Qt::UTC),
    };
    static const std::int32_t intervals[] = {1, 1, 2, 3, 10, 60};
    static const double multipliers[] = {1.0, 0.1, 0.01, 0.001, 0.0001};
    auto pick = [&random](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };

    GeneratedStore made;
    made.interval = intervals[pick(6)];
    QDateTime clock = starts[pick(6)].addSecs(pick(200));
    const int rows = pick(20) == 0 ? pick(2) : 2 + pick(300);
    QString previous;
    QString earliest;
    QDateTime latest;
    for (int i = 0; i < rows; ++i) {
        Reading reading;
        reading.UT_Digits = i;
        reading.UT_Unit = pick(6);
        reading.UT_Range = pick(5);
        reading.UT_AUTO = pick(2);
        reading.UT_ACDC = pick(3);
        reading.UT_Sign = pick(2) ? 1.0 : -1.0;
        reading.UT_Multiply = multipliers[pick(5)];
        EXPECT_TRUE(store.insertSample(reading, clock));
        const QString date = clock.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        made.clockWentBack = made.clockWentBack || date < previous;
        previous = date;
        if (earliest.isEmpty() || date < earliest)
            earliest = date;
        if (!latest.isValid() || clock > latest)
            latest = clock;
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
    std::stable_sort(rows.begin(), rows.end(),
                     [](const SampleRecord &a, const SampleRecord &b) { return a.DIGITS < b.DIGITS; });
    return rows;
}

void expectPagesOfThePageQuery(RecordStore &store, const GeneratedStore &made, std::mt19937 &random,
                               const std::string &name)
{
    constexpr std::int32_t Max = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t Min = std::numeric_limits<std::int32_t>::min();
    const std::int32_t dataCounts[] = {1, 3, 10, 100, 0, -7, Max, Min};
    const std::int32_t intervals[] = {made.interval, made.interval, 1, 2, 3600, Max, -1};
    auto pick = [&random](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    for (int shape = 0; shape < 4; ++shape) {
        const std::int32_t dataCount = dataCounts[pick(8)];
        const std::int32_t interval = intervals[pick(7)];
        const std::int64_t width = std::int64_t(dataCount) * interval;
        const std::int64_t lastPage = width > 0 ? std::min<std::int64_t>(made.lastSecond / width + 1, 100000) : 1;
        std::vector<std::int64_t> pages = {-1, 0, 1, 2, lastPage - 1, lastPage, lastPage + 1, Max, Min};
        for (int i = 0; i < 3; ++i)
            pages.push_back(1 + std::uniform_int_distribution<std::int64_t>(0, lastPage)(random));
        for (const std::int64_t page64 : pages) {
            const std::int32_t page = static_cast<std::int32_t>(std::clamp<std::int64_t>(page64, Min, Max));
            std::vector<SampleRecord> expected = quotedPage(store, page, dataCount, interval);
            if (made.clockWentBack)
                expected = asRecorded(expected);
            ASSERT_EQ(pageRows(store.pageRecords(page, dataCount, interval)), pageRows(expected))
                << name << ", page " << page << " of " << dataCount << " at " << interval << " s";
        }
    }
}

TEST(PageRead, GivesThePageQuerysRowsForManyRecordings)
{
    QTemporaryDir dir;
    std::mt19937 random(20260301);
    int wentBack = 0;
    for (int n = 0; n < 150; ++n) {
        RecordStore store;
        ASSERT_TRUE(store.open());
        const GeneratedStore made = generate(store, random);
        wentBack += made.clockWentBack;
        const std::string name = "recording " + std::to_string(n);
        expectPagesOfThePageQuery(store, made, random, name);
        if (n % 10 != 0)
            continue;
        // The same recording restored from its file.
        const QString path = dir.filePath(QStringLiteral("r%1.db").arg(n));
        SqliteStatement copy = store.database().prepare("VACUUM INTO ?1;");
        copy.bindText(1, path);
        ASSERT_EQ(copy.step(), SqliteStatement::Step::Done);
        RecordStore restored;
        ASSERT_TRUE(restored.open());
        ASSERT_EQ(restored.restoreFrom(path), QString());
        expectPagesOfThePageQuery(restored, made, random, name + " restored");
    }
    EXPECT_GT(wentBack, 10);
}

TEST_F(RecordStoreTest, APageAcrossTheClockGoingBackListsTheSamplesAsTaken)
{
    // Every ten minutes from 02:00 summer time; at 03:00 the clock shows
    // 02:00 again.
    const QDateTime local(QDate(2026, 10, 25), QTime(2, 0, 0), Qt::UTC);
    const int minutes[] = {0, 10, 20, 30, 40, 50, 0, 10, 20, 30, 40, 50, 60, 70};
    for (int i = 0; i < 14; ++i)
        ASSERT_TRUE(store.insertSample(volts(i), local.addSecs(minutes[i] * 60)));

    const std::vector<SampleRecord> rows = store.pageRecords(1, 100, 600);
    ASSERT_EQ(rows.size(), 14u);
    for (int i = 0; i < 14; ++i) {
        EXPECT_EQ(rows[i].DIGITS, i);
        EXPECT_EQ(rows[i].SECONDS, minutes[i] * 60);
    }
}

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
    for (std::int32_t page = 0; page <= 3; ++page)
        for (std::int32_t dataCount : {1, 2, 100000})
            EXPECT_EQ(pageRows(store.pageRecords(page, dataCount, 1)), pageRows(quotedPage(store, page, dataCount, 1)))
                << c.name << ", page " << page << " of " << dataCount;
}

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
    ASSERT_TRUE(store.insertSample(volts(9), QDateTime()));
    insertAtSeconds({3, 4});
    for (std::int32_t page = 0; page <= 2; ++page)
        EXPECT_EQ(pageRows(store.pageRecords(page, 2, 1)), pageRows(quotedPage(store, page, 2, 1))) << page;
}

// A recording file of 200,000 rows, the size where a restore takes long
// enough to be watched.
class LongRestore : public ::testing::Test
{
protected:
    static constexpr std::int64_t Rows = 200000;

    static void SetUpTestSuite()
    {
        folder = new QTemporaryDir;
        path = new QString(folder->filePath(QStringLiteral("long.db")));
        SqliteDatabase file;
        ASSERT_TRUE(file.open(*path));
        ASSERT_TRUE(file.exec(RecordStore::CreateTableSql));
        ASSERT_TRUE(writeLargeRecording(file, Rows));
    }
    static void TearDownTestSuite()
    {
        delete path;
        delete folder;
    }
    void SetUp() override { ASSERT_TRUE(store.open()); }

    static QTemporaryDir *folder;
    static QString *path;
    RecordStore store;
};
QTemporaryDir *LongRestore::folder = nullptr;
QString *LongRestore::path = nullptr;

TEST_F(LongRestore, TellsItsProgressThroughout)
{
    std::vector<std::pair<std::int64_t, std::int64_t>> told;
    ASSERT_EQ(store.restoreFrom(*path,
                                [&](std::int64_t done, std::int64_t total) {
                                    told.emplace_back(done, total);
                                    return true;
                                }),
              QString());
    EXPECT_EQ(store.GetRecordCount(), Rows);
    // Every few thousand rows, rising to the end.
    ASSERT_GE(told.size(), 20u);
    EXPECT_LT(told.front().first, told.front().second / 10);
    EXPECT_GT(told.back().first, told.back().second * 9 / 10);
    for (std::size_t i = 0; i < told.size(); ++i) {
        EXPECT_EQ(told[i].second, told.front().second);
        EXPECT_LE(told[i].first, told[i].second);
        if (i > 0) {
            EXPECT_GE(told[i].first, told[i - 1].first);
        }
    }
}

struct StopCase
{
    const char *name;
    // The share of the progress at which the restore is stopped: the copy
    // takes the first three quarters, the look at the new rows the last.
    double at;
};

class StoppedRestore : public LongRestore, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StoppedRestore, LeavesTheRowsAsTheyWere)
{
    for (int second : {0, 1, 2})
        ASSERT_TRUE(store.insertSample(volts(100 + second), Start.addSecs(second)));
    const std::vector<std::string> before = pageRows(store.recordingRecords());
    const std::uint64_t revision = store.revision();

    bool stopped = false;
    const QString why = store.restoreFrom(*path, [&](std::int64_t done, std::int64_t total) {
        stopped = stopped || done >= total * GetParam().at;
        return !stopped;
    });
    EXPECT_TRUE(stopped);
    EXPECT_EQ(why, QString::fromLatin1(RecordStore::RestoreCancelled));
    EXPECT_EQ(store.revision(), revision);
    EXPECT_EQ(store.GetRecordCount(), 3);
    EXPECT_EQ(selectAllCount(store), 3);
    EXPECT_EQ(pageRows(store.recordingRecords()), before);
    EXPECT_EQ(pageRows(store.pageRecords(1, 100, 1)), before);
    const std::vector<RecordStore::PlotRow> *plotted = store.plotRowsInTimeOrder();
    ASSERT_NE(plotted, nullptr);
    EXPECT_EQ(plotted->size(), 3u);
    // The store goes on as before.
    ASSERT_TRUE(store.insertSample(volts(103), Start.addSecs(3)));
    EXPECT_EQ(store.GetRecordCount(), 4);
    EXPECT_EQ(store.restoreFrom(*path), QString());
    EXPECT_EQ(store.GetRecordCount(), Rows);
}

INSTANTIATE_TEST_SUITE_P(Cases, StoppedRestore,
                         ::testing::Values(StopCase{"at the start", 0.0}, StopCase{"while copying", 0.4},
                                           StopCase{"while looking at the new rows", 0.8}),
                         caseName<StopCase>);

// Rowids far apart, negative or the largest there is lose no row and
// change no order.
TEST(RestoreFrom, KeepsEveryRowOfSparseRowidsInOrder)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sparse.db"));
    constexpr int Rows = 40000;
    {
        SqliteDatabase file;
        ASSERT_TRUE(file.open(path));
        ASSERT_TRUE(file.exec(RecordStore::CreateTableSql));
        ASSERT_TRUE(file.exec("BEGIN;"));
        SqliteStatement insert =
            file.prepare("INSERT INTO SampleRecords (rowid, SDATE, ACDC, DIGITS, UNIT, RANGE, SIGN, MULTIPLY, AUTO) "
                         "VALUES (?1, '2026-03-01 10:00:00', 0, ?2, 0, 0, 1, 1, 0);");
        for (int i = 0; i < Rows; ++i) {
            insert.reset();
            std::int64_t rowid = (std::int64_t{i} - Rows / 2) * 1000003;
            if (i == 0)
                rowid = std::numeric_limits<std::int64_t>::min();
            else if (i == Rows - 1)
                rowid = std::numeric_limits<std::int64_t>::max();
            insert.bindInt(1, rowid);
            insert.bindInt(2, i);
            ASSERT_EQ(insert.step(), SqliteStatement::Step::Done);
        }
        insert = SqliteStatement();
        ASSERT_TRUE(file.exec("COMMIT;"));
    }
    RecordStore store;
    ASSERT_TRUE(store.open());
    int reports = 0;
    ASSERT_EQ(store.restoreFrom(path,
                                [&](std::int64_t, std::int64_t) {
                                    ++reports;
                                    return true;
                                }),
              QString());
    EXPECT_GT(reports, 2);
    SqliteStatement all = store.database().prepare("SELECT DIGITS FROM SampleRecords ORDER BY rowid;");
    int expected = 0;
    while (all.step() == SqliteStatement::Step::Row)
        EXPECT_EQ(all.columnInt(0), expected++);
    EXPECT_EQ(expected, Rows);
}

} // namespace
} // namespace metrolog
