/*
 * Checks RecordStore::restoreFrom, which replaces the store's rows with those of a recording file
 * and reports progress through an optional callback that can return false to stop. A 200000-row
 * file is built once and shared by the progress and cancellation tests, and each test opens a
 * fresh store. A cancelled restore must leave the count, rows, pages, plotted rows and revision as
 * they were, and the store must stay usable. A file with widely spread rowids must come through
 * with every row, in rowid order.
 */
#include "CaseName.h"
#include "LargeRecording.h"
#include "RecordStoreFixture.h"
#include "Readings.h"
#include "store/RecordStore.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace metrolog {
namespace {

// A recording file of 200,000 rows, the size where a restore takes long
// enough to be watched.
class LongRestore : public ::testing::Test
{
protected:
    static constexpr std::int64_t Rows = 200000;

    // The file is built once for the whole suite because writing 200000 rows is slow. The static
    // pointers let the file outlive each test until TearDownTestSuite deletes them.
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
    // The first report must fall in the first tenth and the last in the last tenth. The total must
    // stay constant, and done must never exceed it or fall.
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
    // The store gets three samples of its own, so a cancelled restore has rows to keep.
    for (int second : {0, 1, 2})
        ASSERT_TRUE(store.insertSample(volts(100 + second), Start.addSecs(second)));
    const std::vector<std::string> before = pageRows(store.recordingRecords());
    const std::uint64_t revision = store.revision();

    bool stopped = false;
    const QString why = store.restoreFrom(*path, [&](std::int64_t done, std::int64_t total) {
        // Latches once done reaches the share, for example 0.4·total. At 0.0 the very first report
        // already stops the restore, and from then on the callback returns false.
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
    // A full restore after the cancelled one replaces the four rows with the file's 200000.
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
            // Rowids are spaced 1000003 apart around 0, with the first and last replaced by the
            // int64 limits. Because DIGITS = i rises with rowid, reading in rowid order must give
            // 0, 1, 2 and so on.
            std::int64_t rowid = (std::int64_t{i} - Rows / 2) * 1000003;
            if (i == 0)
                rowid = std::numeric_limits<std::int64_t>::min();
            else if (i == Rows - 1)
                rowid = std::numeric_limits<std::int64_t>::max();
            insert.bindInt(1, rowid);
            insert.bindInt(2, i);
            ASSERT_EQ(insert.step(), SqliteStatement::Step::Done);
        }
        // Releases the prepared statement before COMMIT and before file goes out of scope.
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
    // The test expects more than two progress reports for 40000 rows.
    EXPECT_GT(reports, 2);
    SqliteStatement all = store.database().prepare("SELECT DIGITS FROM SampleRecords ORDER BY rowid;");
    int expected = 0;
    while (all.step() == SqliteStatement::Step::Row)
        EXPECT_EQ(all.columnInt(0), expected++);
    // The final count catches rows lost at the end, which the loop's per-row check alone would
    // miss.
    EXPECT_EQ(expected, Rows);
}

} // namespace
} // namespace metrolog
