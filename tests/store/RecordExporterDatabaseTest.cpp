/*
 * Tests RecordExporter's database export on a fixture whose store is filled with readings. The
 * copy must hold one Records table with the raw columns and their SQLite storage classes. The
 * store must keep its cached count and rows after the export, so no whole-table query runs
 * afterwards. An existing file, even one that is not a database, is replaced, and an empty store
 * gives an empty table. SaveDB returns the number of rows written.
 */
#include "FileContents.h"
#include "RecordExporterFixture.h"
#include "store/RecordExporter.h"
#include "store/SqliteStatement.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstddef>
#include <string>
#include <vector>

namespace metrolog {
namespace {

TEST_F(RecordExporterTest, DatabaseExportCopiesTheRawColumns)
{
    fill(ThreeReadings);
    // The result is the number of rows written, and a clean export posts no message.
    EXPECT_EQ(exporter.SaveDB(path("out.db")), 3);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(folderEntries(), QStringList{"out.db"});

    SqliteDatabase copy;
    ASSERT_TRUE(copy.open(path("out.db")));
    SqliteStatement schema = copy.prepare("SELECT sql FROM sqlite_master WHERE type = 'table';");
    ASSERT_EQ(schema.step(), SqliteStatement::Step::Row);
    EXPECT_EQ(schema.columnText(0).toStdString(),
              "CREATE TABLE Records (ID INT PRIMARY KEY, SDATE Date, ACDC INT, DIGITS INT, UNIT INT, "
              "RANGE INT, SIGN Number, MULTIPLY Number, AUTO INT)");
    // The copy must hold exactly one table.
    EXPECT_EQ(schema.step(), SqliteStatement::Step::Done);

    SqliteStatement rows = copy.prepare(
        "SELECT ID, SDATE, ACDC, DIGITS, UNIT, RANGE, SIGN, MULTIPLY, AUTO, typeof(SDATE), "
        "typeof(MULTIPLY) FROM Records;");
    for (std::size_t i = 0; i < ThreeReadings.size(); ++i) {
        const Reading &r = ThreeReadings[i];
        ASSERT_EQ(rows.step(), SqliteStatement::Step::Row) << i;
        // ID stays NULL in every row.
        EXPECT_TRUE(rows.columnIsNull(0)) << i;
        // The fixture dates reading i at Start plus i seconds, and the copy keeps that date as
        // text in this form.
        EXPECT_EQ(rows.columnText(1), Start.addSecs(int(i)).toString("yyyy-MM-dd HH:mm:ss")) << i;
        EXPECT_EQ(rows.columnInt(2), r.UT_ACDC) << i;
        EXPECT_EQ(rows.columnInt(3), r.UT_Digits) << i;
        EXPECT_EQ(rows.columnInt(4), r.UT_Unit) << i;
        EXPECT_EQ(rows.columnInt(5), r.UT_Range) << i;
        EXPECT_EQ(rows.columnDouble(6), r.UT_Sign) << i;
        EXPECT_EQ(rows.columnDouble(7), r.UT_Multiply) << i;
        EXPECT_EQ(rows.columnInt(8), r.UT_AUTO) << i;
        // typeof reports the stored class: SDATE must be text and MULTIPLY real, whatever value it
        // holds.
        EXPECT_EQ(rows.columnText(9).toStdString(), "text") << i;
        EXPECT_EQ(rows.columnText(10).toStdString(), "real") << i;
    }
    EXPECT_EQ(rows.step(), SqliteStatement::Step::Done);
}

// The store keeps its count and what it knows of its rows across a
// database export, which writes through its connection: reading the whole
// table again would stall the next sample of a long recording.
TEST_F(RecordExporterTest, DatabaseExportLeavesTheStoreKnowingItsRows)
{
    fill(ThreeReadings);
    // The row list and count are loaded before the export, so afterwards they can only come from
    // what the store already holds.
    ASSERT_NE(store.plotRowsInTimeOrder(), nullptr);
    ASSERT_EQ(store.GetRecordCount(), 3);
    ASSERT_EQ(exporter.SaveDB(path("out.db")), 3);

    std::vector<std::string> statements;
    // A lambda with no captures converts to the plain function pointer sqlite3_trace_v2 expects;
    // it records the SQL of each statement run on the store's connection.
    const auto trace = [](unsigned, void *context, void *statement, void *) {
        const char *sql = sqlite3_sql(static_cast<sqlite3_stmt *>(statement));
        static_cast<std::vector<std::string> *>(context)->push_back(sql ? sql : "");
        return 0;
    };
    sqlite3_trace_v2(store.database().handle(), SQLITE_TRACE_STMT, trace, &statements);
    EXPECT_EQ(store.GetRecordCount(), 3);
    ASSERT_NE(store.plotRowsInTimeOrder(), nullptr);
    EXPECT_EQ(store.plotRowsInTimeOrder()->size(), 3u);
    EXPECT_EQ(store.pageRecords(1, 100, 1).size(), 3u);
    sqlite3_trace_v2(store.database().handle(), 0, nullptr, nullptr);
    for (const std::string &sql : statements) {
        // Neither a count(*) nor a typeof(SDATE) query may run after the export.
        EXPECT_EQ(sql.find("count(*)"), std::string::npos) << sql;
        EXPECT_EQ(sql.find("typeof(SDATE)"), std::string::npos) << sql;
    }
}

TEST_F(RecordExporterTest, DatabaseExportReplacesAnExistingFile)
{
    fill(ThreeReadings);
    ASSERT_EQ(exporter.SaveDB(path("out.db")), 3);
    // A file that is not a database must be replaced, not opened as one.
    writeFile(path("notes.db"), "not a database at all");
    store.deleteAll();
    // Only ThreeReadings[1] remains, so each copy must hold one row with a UNIT of 7.
    fill({ThreeReadings[1]});

    for (const char *name : {"out.db", "notes.db"}) {
        EXPECT_EQ(exporter.SaveDB(path(name)), 1) << name;
        SqliteDatabase copy;
        ASSERT_TRUE(copy.open(path(name)));
        SqliteStatement count = copy.prepare("SELECT count(*), max(UNIT) FROM Records;");
        ASSERT_EQ(count.step(), SqliteStatement::Step::Row) << name;
        EXPECT_EQ(count.columnInt(0), 1) << name;
        EXPECT_EQ(count.columnInt(1), 7) << name;
    }
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(RecordExporterTest, DatabaseExportOfAnEmptyStoreHoldsTheEmptyTable)
{
    // An empty store still writes the file and its table, and returns 0.
    EXPECT_EQ(exporter.SaveDB(path("empty.db")), 0);
    SqliteDatabase copy;
    ASSERT_TRUE(copy.open(path("empty.db")));
    SqliteStatement count = copy.prepare("SELECT count(*) FROM Records;");
    ASSERT_EQ(count.step(), SqliteStatement::Step::Row);
    EXPECT_EQ(count.columnInt(0), 0);
}

} // namespace
} // namespace metrolog
