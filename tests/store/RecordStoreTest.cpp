/*
 * Checks RecordStore against a real SQLite table through its fixture. The tests cover the exact
 * schema text, the columns an inserted sample fills, the -1 and empty answers when there is no
 * database or no table, and a revision counter that moves only on writes. One long test runs a
 * chain of writes that includes refused ones, restores, transactions and raw SQL. After each write
 * it checks the store's count and first page against direct queries. A size test counts SQLite
 * virtual machine instructions to show that one more sample, its count and its last page cost
 * about the same in small and large stores.
 */
#include "RecordStoreFixture.h"
#include "Readings.h"
#include "meter/Reading.h"
#include "store/RecordStore.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <functional>

namespace metrolog {
namespace {

TEST_F(RecordStoreTest, CreatesTheSampleTableWithItsExactSchema)
{
    SqliteStatement schema = store.database().prepare(
        "SELECT sql FROM sqlite_master WHERE name = 'SampleRecords';");
    ASSERT_EQ(schema.step(), SqliteStatement::Step::Row);
    // The comparison is on the exact stored text, so any change of spacing, column order or type
    // in CreateTableSql fails here.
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
    // The same reading is stored twice, one second apart. The expected SDATE text below implies
    // the fixture's Start is 10:00:00 that day, stored as yyyy-MM-dd HH:mm:ss.
    ASSERT_TRUE(store.insertSample(reading, Start.addSecs(59)));
    ASSERT_TRUE(store.insertSample(reading, Start.addSecs(60)));

    // The checks below expect SelectAllSql to give the earlier of the two rows first.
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
    // A count of 2 shows that both rows were kept although their keys are equal.
    EXPECT_EQ(store.GetRecordCount(), 2);
}

TEST_F(RecordStoreTest, DeleteAllEmptiesTheStore)
{
    insertEverySecond(5);
    store.deleteAll();
    EXPECT_EQ(store.GetRecordCount(), 0);
}

// A store that was never opened: count answers the -1 sentinel, and insert and both reads fail
// quietly rather than touching a database.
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
    // The table is dropped underneath the store. errorText then carries SQLite's own message for
    // the failed insert.
    ASSERT_TRUE(store.database().exec("DROP TABLE SampleRecords;"));
    EXPECT_EQ(store.GetRecordCount(), -1);
    EXPECT_FALSE(store.insertSample(volts(1), Start));
    EXPECT_EQ(store.errorText().toStdString(), "no such table: SampleRecords");
}

TEST_F(RecordStoreTest, RevisionMovesWithEveryChangeOnly)
{
    // Only inequality is checked, so no particular step size of the revision is assumed.
    const std::uint64_t empty = store.revision();
    insertEverySecond(1);
    const std::uint64_t one = store.revision();
    EXPECT_NE(one, empty);
    // Reads of every kind must leave the revision unchanged.
    store.GetRecordCount();
    store.pageRecords(1, 100, 1);
    store.recordingRecords();
    EXPECT_EQ(store.revision(), one);
    store.deleteAll();
    EXPECT_NE(store.revision(), one);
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
        // The four rows carry no ID, so this file restores cleanly.
        ASSERT_TRUE(file.exec("INSERT INTO SampleRecords (SDATE, DIGITS, ACDC, UNIT, RANGE, SIGN, MULTIPLY, AUTO) "
                              "VALUES ('2026-03-01 10:00:00', 1, 2, 1, 1, 1, 0.0001, 1), "
                              "('2026-03-01 10:00:01', 2, 2, 1, 1, 1, 0.0001, 1), "
                              "('2026-03-01 10:00:02', 3, 2, 1, 1, 1, 0.0001, 1), "
                              "('2026-03-01 10:00:03', 4, 2, 1, 1, 1, 0.0001, 1);"));
        // Repeated IDs break the copy off after its first row.
        SqliteDatabase other;
        ASSERT_TRUE(other.open(broken));
        // A table named Records holding two rows with ID 1. By the comment above, its restore
        // stops after the first row and reports an error.
        ASSERT_TRUE(other.exec("CREATE TABLE Records (ID INT, SDATE Date, ACDC INT, DIGITS INT, UNIT INT, "
                               "RANGE INT, SIGN Number, MULTIPLY Number, AUTO INT);"
                               "INSERT INTO Records (ID, SDATE, DIGITS, ACDC, UNIT, RANGE, SIGN, MULTIPLY, AUTO) "
                               "VALUES (1, '2026-03-01 10:00:00', 1, 2, 1, 1, 1, 0.0001, 1), "
                               "(1, '2026-03-01 10:00:01', 2, 2, 1, 1, 1, 0.0001, 1);"));
        // A text file with a .db name, which is not SQLite, so restoring it must fail.
        QFile notes(text);
        ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
        notes.write("DATE;ACDC;VALUE;UNIT;AUTO\n");
    }
    // Writing through the raw database lets steps change the table behind the store's back.
    SqliteDatabase &db = store.database();
    int second = 0;
    // Each call moves one second on, so every sample has its own time and value.
    auto insert = [&] {
        ++second;
        return store.insertSample(volts(second), Start.addSecs(second));
    };

    struct Write {
        const char *name;
        std::function<void()> write;
    };
    // The steps share state and run in order. query_only stays on from "insert refused" to
    // "writable again", so the delete and restore between them are refused too. "the transaction
    // rolled back" undoes the insert of the step before it, and the raw insert adds a row whose
    // SDATE is NULL.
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
    // Whatever the store caches for its count and pages, after every step both must match a direct
    // query (selectAllCount, quotedPage) of what the table holds.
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
    // With N = 1 the handler runs about once per VM instruction. The comma expression bumps count
    // and returns 0, and any nonzero return would interrupt the query.
    sqlite3_progress_handler(
        store.database().handle(), 1, [](void *n) { return ++*static_cast<std::int64_t *>(n), 0; }, &count);
    read();
    // The handler is removed before count goes out of scope, so later statements neither touch a
    // dead pointer nor get counted.
    sqlite3_progress_handler(store.database().handle(), 0, nullptr, nullptr);
    return count;
}

TEST(RecordStoreSize, ANewSampleCostsTheSameInASmallAndALargeStore)
{
    // Each size gets its own opened store filled with one sample a second.
    auto perSample = [](int rows) {
        RecordStore store;
        EXPECT_TRUE(store.open());
        for (int second = 0; second < rows; ++second)
            EXPECT_TRUE(store.insertSample(volts(second % 900), Start.addSecs(second)));
        // A count and a page are read once before measuring, so any first-call work falls outside
        // the counted part.
        store.GetRecordCount();
        store.pageRecords(1, 100, 1);
        return instructions(store, [&] {
            store.insertSample(volts(1), Start.addSecs(rows));
            EXPECT_EQ(store.GetRecordCount(), rows + 1);
            // Pages are 100 rows, counted from 1. With rows = 350 the store holds 351 rows, so
            // page 350/100+1 = 4 must hold 350%100+1 = 51 of them.
            EXPECT_EQ(store.pageRecords(rows / 100 + 1, 100, 1).size(), std::size_t(rows % 100 + 1));
        });
    };
    const std::int64_t small = perSample(350);
    const std::int64_t large = perSample(30050);
    // The large store has about 86 times the rows of the small one. A count or page that scanned
    // the table would cost far more than twice as much.
    EXPECT_LT(large, small * 2) << small << " instructions at 350 rows";
}

} // namespace
} // namespace metrolog
