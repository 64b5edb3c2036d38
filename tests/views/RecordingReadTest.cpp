/*
 * Checks that the two recording readers give exactly the rows, and the order, of the store's
 * recording query (`store.recordingRecords()`). `RecordingStream` is read front to back, the way
 * the zoom reads it. `RecordingRows` is read in blocks, the way the table reads it. The stores
 * used hold time ties, rows written after a clock was set back, gaps, and hand-written SDATE text
 * of other forms or none. The fixture takes its store and its writers (`open`, `insertMany`,
 * `insertAt`, `insertSeconds`) from `StoreRows`. The tests also cover when the store's plot rows
 * may stand in for the query, that `sqliteSecond` agrees with SQLite's own `strftime`, and that a
 * table reader keeps the rows it saw at `open`.
 */
#include "StoreRows.h"

#include "store/RecordingRows.h"
#include "store/RecordingStream.h"
#include "store/SampleDate.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace metrolog {
namespace {

// The readers of the table and zoom windows against the recording query
// they stand in for, on stores the program can hold: ties of SDATE, rows
// out of time order (a clock set back), gaps, and rows restored from files
// with dates of other forms or none.
class RecordingReadTest : public ::testing::Test, public StoreRows
{
protected:
    // Each test starts on a freshly opened store; the tests that run several stores call `open()`
    // again to begin each one empty.
    void SetUp() override { open(); }

    void insertRaw(const char *values)
    {
        // The caller's text goes in verbatim as the VALUES list, as parenthesised tuples in this
        // column order. This skips the store's own insert, so SDATE can be any text, a number or
        // NULL.
        const std::string sql = std::string("INSERT INTO SampleRecords (SDATE, ACDC, DIGITS, UNIT, "
                                            "RANGE, SIGN, MULTIPLY, AUTO) VALUES ")
                                + values + ";";
        // An ASSERT in a void helper ends only the helper, so the failure is reported here while
        // the calling test runs on.
        ASSERT_TRUE(store.database().exec(sql.c_str())) << store.errorText().toStdString();
    }

    // Rows with their rowid first.
    void insertWithRowid(const char *values)
    {
        // Putting rowid first lets a test hand out rowids out of time order, or the largest one.
        const std::string sql = std::string("INSERT INTO SampleRecords (rowid, SDATE, ACDC, DIGITS, "
                                            "UNIT, RANGE, SIGN, MULTIPLY, AUTO) VALUES ")
                                + values + ";";
        ASSERT_TRUE(store.database().exec(sql.c_str())) << store.errorText().toStdString();
    }

    // Every shape at once: checks below compare field by field.
    void fillAwkwardStore()
    {
        // Each pair is a second and a value for `insertMany`. The total is 700 + 300 + 3 = 1003
        // rows. The second batch (seconds -3100 to -2801) lies before all of the first yet is
        // written after it. Second 100 ends up held by three rows.
        std::vector<std::pair<std::int64_t, std::int32_t>> samples;
        for (int i = 0; i < 700; ++i)
            samples.push_back({i, i * 3});
        // The clock set back an hour, a tie, a gap.
        for (int i = 0; i < 300; ++i)
            samples.push_back({i - 3600 + 500, -i});
        samples.push_back({100, 77});
        samples.push_back({100, 78});
        samples.push_back({5000, 5});
        insertMany(samples);
    }

    // Compares every field, the stored SDATE text and the derived SECONDS alike, so a reader that
    // fills a field differently or shifts a row shows at the index where it happens.
    static void expectSameRows(const std::vector<SampleRecord> &got, const std::vector<SampleRecord> &want)
    {
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < want.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(got[i].SDATE, want[i].SDATE);
            EXPECT_EQ(got[i].SECONDS, want[i].SECONDS);
            EXPECT_EQ(got[i].DIGITS, want[i].DIGITS);
            EXPECT_EQ(got[i].UNIT, want[i].UNIT);
            EXPECT_EQ(got[i].RANGE, want[i].RANGE);
            EXPECT_EQ(got[i].AUTO, want[i].AUTO);
            EXPECT_EQ(got[i].ACDC, want[i].ACDC);
            EXPECT_EQ(got[i].SIGN, want[i].SIGN);
            EXPECT_EQ(got[i].MULTIPLY, want[i].MULTIPLY);
        }
    }

    // The columns the zoom's reader fills.
    static void expectSamePlottedColumns(const std::vector<SampleRecord> &got,
                                         const std::vector<SampleRecord> &want)
    {
        // The size assertion ends the helper before the loop could index past the end of `got`.
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < want.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(got[i].SECONDS, want[i].SECONDS);
            EXPECT_EQ(got[i].DIGITS, want[i].DIGITS);
            EXPECT_EQ(got[i].SIGN, want[i].SIGN);
            EXPECT_EQ(got[i].MULTIPLY, want[i].MULTIPLY);
            EXPECT_EQ(got[i].UNIT, want[i].UNIT);
            EXPECT_EQ(got[i].RANGE, want[i].RANGE);
            EXPECT_EQ(got[i].AUTO, want[i].AUTO);
        }
    }

    // Reads the stream to its end, then checks `empty()`, `first()` and `lastSeconds()` against
    // the query's first and last rows. A non-null `plotRows` makes the stream read from those rows
    // instead of the database.
    std::vector<SampleRecord> streamed(const std::vector<RecordStore::PlotRow> *plotRows = nullptr)
    {
        RecordingStream stream(store.database(), plotRows);
        EXPECT_TRUE(stream.open());
        std::vector<SampleRecord> rows;
        SampleRecord row;
        while (stream.next(row))
            rows.push_back(row);
        const std::vector<SampleRecord> want = store.recordingRecords();
        EXPECT_EQ(stream.empty(), want.empty());
        // An empty store has no first or last row to compare, so only `empty()` is checked then.
        if (!want.empty()) {
            EXPECT_EQ(stream.first().SDATE, want.front().SDATE);
            EXPECT_EQ(stream.first().SECONDS, want.front().SECONDS);
            EXPECT_EQ(stream.first().UNIT, want.front().UNIT);
            EXPECT_EQ(stream.lastSeconds(), want.back().SECONDS);
        }
        return rows;
    }

    // All rows through the table's reader, blocks in a scattered order so
    // that each way of finding a block's start is taken.
    std::vector<SampleRecord> readInBlocks(int block)
    {
        RecordingRows rows(store.database());
        EXPECT_TRUE(rows.open());
        // Rounds up so that a short last block is still read. For example, 1003 rows in blocks of
        // 256 gives 4 blocks, read in the order 3, 0, 1, 2.
        const std::int64_t blocks = (rows.size() + block - 1) / block;
        std::vector<std::int64_t> order;
        for (std::int64_t b = blocks - 1; b >= 0; b -= 3)
            order.push_back(b);
        for (std::int64_t b = 0; b < blocks; ++b)
            if (std::find(order.begin(), order.end(), b) == order.end())
                order.push_back(b);
        // Indexed by block number, so joining the blocks gives row order whatever order they were
        // read in.
        std::vector<std::vector<SampleRecord>> read(static_cast<std::size_t>(blocks));
        for (const std::int64_t b : order)
            read[static_cast<std::size_t>(b)] = rows.read(b * block, block);
        std::vector<SampleRecord> all;
        for (const auto &part : read)
            all.insert(all.end(), part.begin(), part.end());
        return all;
    }
};

// The stream is checked on the plotted columns only; the table reader is checked on every field.
// The block sizes run from one row per block up to one block larger than the whole store.
TEST_F(RecordingReadTest, ReadersGiveTheRecordingQuerysRowsInItsOrder)
{
    fillAwkwardStore();
    const std::vector<SampleRecord> want = store.recordingRecords();
    ASSERT_EQ(want.size(), 1003u);

    expectSamePlottedColumns(streamed(), want);
    for (const int block : {1, 7, 256, 2000}) {
        SCOPED_TRACE(block);
        expectSameRows(readInBlocks(block), want);
    }
}

// Dates not of the store's own form, and rows without a date, as a
// restored file may hold them: SQLite decides their SECONDS, and a row
// without a date makes every SECONDS 0.
TEST_F(RecordingReadTest, DatesOfOtherFormsGetTheQuerysSeconds)
{
    // Each string is one store's rows, in `insertRaw`'s column order. The last store takes dates
    // at the ends of the four-digit years and one before 1970.
    const char *const stores[] = {
        "('2026-03-01 10:00:00',2,1,1,0,1,0.001,1), ('2026-03-01T10:00:07',2,2,1,0,1,0.001,1), "
        "('2026-03-01 10:01',2,3,1,0,1,0.001,1), ('2026-03-01 10:02:03.75',2,4,1,0,1,0.001,1), "
        "('2026-03-01 24:00:00',2,5,1,0,1,0.001,1), ('2026-02-31 10:00:00',2,6,1,0,1,0.001,1), "
        "('no date',2,7,1,0,1,0.001,1), (2461100.5,2,8,1,0,1,0.001,1), ('',2,9,1,0,1,0.001,1)",
        "('2026-03-01 10:00:00',2,1,1,0,1,0.001,1), (NULL,2,2,1,0,1,0.001,1), "
        "('2026-03-01 10:00:09',2,3,1,0,1,0.001,1)",
        "('not a date',2,1,1,0,1,0.001,1), ('2026-03-01 10:00:09',2,3,1,0,1,0.001,1)",
        "('0000-01-01 00:00:00',2,1,1,0,1,0.001,1), ('9999-12-31 23:59:59',2,3,1,0,1,0.001,1), "
        "('1969-12-31 23:59:59',2,4,1,0,1,0.001,1)",
    };
    for (const char *rows : stores) {
        SCOPED_TRACE(rows);
        // A fresh store for each string, so no row of an earlier round is read in a later one.
        open();
        insertRaw(rows);
        const std::vector<SampleRecord> want = store.recordingRecords();
        const std::vector<SampleRecord> stream = streamed();
        ASSERT_EQ(stream.size(), want.size());
        for (std::size_t i = 0; i < want.size(); ++i)
            EXPECT_EQ(stream[i].SECONDS, want[i].SECONDS) << want[i].SDATE.toStdString();
        // Blocks of two over these stores (9, 3, 2 and 3 rows) end on a short block in three of
        // the four.
        expectSameRows(readInBlocks(2), want);
    }
}

// The zoom plots the rows the store keeps beside the table only while
// they are the recording query's rows in its order; each write that can
// break that must make the store give them up.
TEST_F(RecordingReadTest, PlotRowsOnlyWhileRowidOrderIsTheRecordingsOrder)
{
    // The store must offer plot rows exactly when `expected` says so. When it does, streaming over
    // them must give the query's plotted columns.
    const auto expectPlotRows = [this](bool expected) {
        const std::vector<RecordStore::PlotRow> *plotRows = store.plotRowsInTimeOrder();
        ASSERT_EQ(plotRows != nullptr, expected);
        if (expected)
            expectSamePlottedColumns(streamed(plotRows), store.recordingRecords());
    };
    // An empty store keeps plot rows.
    expectPlotRows(true);
    insertSeconds(0, 9);
    // Second 9 is written twice, a tie that still leaves rowid order and time order the same.
    insertAt(9, volts(99));
    {
        SCOPED_TRACE("values SQLite gives back otherwise");
        Reading odd = volts(5);
        odd.UT_Sign = std::numeric_limits<double>::quiet_NaN();
        insertAt(10, odd);
        odd.UT_Sign = -0.0;
        odd.UT_Multiply = 1e300;
        insertAt(11, odd);
        expectPlotRows(true);
    }
    {
        SCOPED_TRACE("the clock set back by the recorder's own insert");
        // Second 5 comes after second 11 in rowid order, so rowid order is no longer time order.
        insertAt(5, volts(55));
        expectPlotRows(false);
        // Once the plot rows are given up, a later in-order insert does not bring them back.
        insertAt(20, volts(20));
        expectPlotRows(false);
    }
    // Clearing the store brings the plot rows back.
    store.deleteAll();
    expectPlotRows(true);
    {
        SCOPED_TRACE("rows written past the store, read once to know them");
        // The pair at second 1 is a tie, and these rows are still in time order.
        insertMany({{0, 1}, {1, 2}, {1, 3}, {4, 4}});
        expectPlotRows(true);
        insertAt(6, volts(6));
        expectPlotRows(true);
        // Second 3 after second 6 breaks time order through `insertMany` just as it does through
        // `insertAt`.
        insertMany({{3, 5}});
        expectPlotRows(false);
    }
    {
        SCOPED_TRACE("a recording restored from its file");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("r.db"));
        open();
        insertSeconds(0, 30);
        // VACUUM INTO writes a copy of the whole database to the file, which is then restored into
        // a freshly opened store.
        SqliteStatement copy = store.database().prepare("VACUUM INTO ?1;");
        copy.bindText(1, path);
        ASSERT_EQ(copy.step(), SqliteStatement::Step::Done);
        open();
        // An empty error text means the restore succeeded.
        ASSERT_EQ(store.restoreFrom(path), QString());
        expectPlotRows(true);
    }
    {
        SCOPED_TRACE("rowids given out of time order");
        open();
        // Rowid 10 holds the earlier date, so rowid order runs against time order.
        insertWithRowid("(10, '2026-03-01 10:00:05',2,1,1,0,1,0.001,1), (5, '2026-03-01 10:00:06',2,2,1,0,1,0.001,1)");
        expectPlotRows(false);
    }
    {
        SCOPED_TRACE("dates of another form");
        open();
        // Time order is kept here; the 'T' separator alone is enough for the store to give up the
        // plot rows.
        insertWithRowid("(1, '2026-03-01 10:00:05',2,1,1,0,1,0.001,1), (2, '2026-03-01T10:00:06',2,2,1,0,1,0.001,1)");
        expectPlotRows(false);
    }
    {
        SCOPED_TRACE("the largest rowid taken: SQLite picks the next one at random");
        open();
        // With the largest rowid taken, SQLite picks new rowids at random, and each one is lower
        // than this row's.
        insertWithRowid("(9223372036854775807, '2026-03-01 10:00:00',2,1,1,0,1,0.001,1)");
        expectPlotRows(true);
        for (int second = 1; second <= 3; ++second)
            insertAt(second, volts(second));
        expectPlotRows(false);
    }
}

TEST_F(RecordingReadTest, StoreDatesConvertAsSqliteConvertsThem)
{
    // strftime('%s') gives the date as whole seconds from 1970, which the test reads with
    // `columnInt64`.
    SqliteStatement strftime = store.database().prepare("SELECT strftime('%s', ?1);");
    // A fixed seed makes every run draw the same 20000 dates.
    std::mt19937 random(12);
    const auto field = [&random](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    for (int i = 0; i < 20000; ++i) {
        // Days go up to 31 in every month and years from 0 to 9999. `sqliteSecond` must return a
        // value for each of these and agree with SQLite's value.
        const QString date = QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", field(0, 9999),
                                               field(1, 12), field(1, 31), field(0, 23),
                                               field(0, 59), field(0, 59));
        const QByteArray text = date.toUtf8();
        const std::optional<std::int64_t> seconds = sqliteSecond(text.constData(), text.size());
        ASSERT_TRUE(seconds) << text.constData();
        // The statement is reset before it is bound and stepped again.
        strftime.reset();
        strftime.bindText(1, date);
        ASSERT_EQ(strftime.step(), SqliteStatement::Step::Row);
        ASSERT_EQ(*seconds, strftime.columnInt64(0)) << text.constData();
    }
}

TEST_F(RecordingReadTest, TableRowsStayThoseOfOpenWhileTheRecordingGrows)
{
    // Writes seconds 0 to 99, the 100 rows the reader is opened on.
    insertSeconds(0, 99);
    RecordingRows rows(store.database());
    ASSERT_TRUE(rows.open());
    const std::vector<SampleRecord> before = store.recordingRecords();
    // A later sample, and one taken after the clock was set back.
    insertAt(200, volts(1));
    insertAt(-50, volts(2));

    // Rows added after `open` leave the reader current and its size unchanged, at the 100 rows it
    // opened on.
    EXPECT_TRUE(rows.current());
    EXPECT_EQ(rows.size(), 100);
    expectSameRows(rows.read(0, 100), before);

    // A new recording, later, with as many rows.
    store.deleteAll();
    insertSeconds(1000, 1101);
    // A cleared and refilled store makes the reader's rows stale, and `current()` reports it.
    EXPECT_FALSE(rows.current());
}

} // namespace
} // namespace metrolog
