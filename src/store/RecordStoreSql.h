#pragma once

#include <QByteArray>

// The SQL texts of the record store, its table SampleRecords and the
// recording files it restores from.
namespace metrolog::RecordStoreSql {

// The columns of SampleRecords in table order, as SelectAll gives them.
constexpr const char *Columns = "ID, SDATE, ACDC, DIGITS, UNIT, RANGE, SIGN, MULTIPLY, AUTO";

constexpr const char *CreateTable =
    "CREATE TABLE SampleRecords (ID INT PRIMARY KEY, SDATE Date, ACDC INT, DIGITS INT, "
    "UNIT INT, RANGE INT, SIGN Number, MULTIPLY Number, AUTO INT);";
// Spares the views' queries the sort by SDATE and the search for the
// earliest sample: some 15 % of the whole-recording query at 50,000 rows
// and of the page query at 10,000; the page query's cost is otherwise its
// per-row date arithmetic.
constexpr const char *CreateIndex = "CREATE INDEX SampleRecordsBySDATE ON SampleRecords (SDATE);";
// Recording files are attached to be read: nothing in their schemas is
// trusted to run.
constexpr const char *DistrustSchemas = "PRAGMA trusted_schema=OFF;";
// Changes with every change of the schema, also one through database().
constexpr const char *SchemaVersion = "PRAGMA schema_version;";

constexpr const char *SelectAll = "SELECT * FROM SampleRecords;";
constexpr const char *DeleteAll = "DELETE FROM SampleRecords;";
constexpr const char *DeleteEarlier =
    "DELETE FROM SampleRecords WHERE rowid < (SELECT max(rowid) FROM SampleRecords);";
constexpr const char *Count = "SELECT count(*) FROM SampleRecords;";
// Every row in rowid order with what tells a sample date and the columns
// the zoom window plots.
constexpr const char *Survey =
    "SELECT SDATE, typeof(SDATE) = 'text', rowid, DIGITS, SIGN, MULTIPLY, UNIT, RANGE, AUTO "
    "FROM SampleRecords "
    "ORDER BY rowid;";
constexpr const char *LastRecord =
    "SELECT SDATE, UNIT, RANGE, AUTO, DIGITS, SIGN, MULTIPLY, ACDC FROM SampleRecords "
    "ORDER BY rowid DESC LIMIT 1;";

// The whole recording in time order with SECONDS, as the table and zoom
// windows list and plot it.
constexpr const char *Recording =
    "SELECT q.SDATE, q.UNIT, q.RANGE, q.AUTO, q.DIGITS, q.SIGN, q.MULTIPLY, q.ACDC, "
    "strftime('%s',q.SDATE) - strftime('%s',coalesce((select r.SDATE from SampleRecords as r "
    "order by r.SDATE limit 1),q.SDATE)) as SECONDS FROM SampleRecords as q "
    "WHERE q.SDATE NOT NULL ORDER BY q.SDATE ASC ";
// The page query up to its lower SECONDS bound.
constexpr const char *PageHead =
    "SELECT q.SDATE, q.UNIT, q.RANGE, q.AUTO, q.DIGITS, q.SIGN, q.MULTIPLY, "
    "strftime('%s',q.SDATE) - strftime('%s',coalesce((select r.SDATE from SampleRecords as r "
    "order by r.SDATE limit 1),q.SDATE)) as SECONDS FROM SampleRecords as q "
    "WHERE q.SDATE NOT NULL AND SECONDS >= ";
constexpr const char *PageMiddle = " AND SECONDS <= ";
constexpr const char *PageTail = " ORDER BY q.SDATE ASC; ";
// The page read for a store of sample dates: the rows between two SDATE
// texts come straight from the index, and only they get the date
// arithmetic. SECONDS is computed as in the page query, with the earliest
// SDATE bound instead of looked up per statement; the SECONDS bounds stay
// as a guard.
constexpr const char *IndexedPage =
    "SELECT q.SDATE, q.UNIT, q.RANGE, q.AUTO, q.DIGITS, q.SIGN, q.MULTIPLY, "
    "strftime('%s',q.SDATE) - strftime('%s',?1) as SECONDS, q.rowid FROM SampleRecords as q "
    "WHERE q.SDATE >= ?2 AND q.SDATE <= ?3 AND SECONDS >= ?4 AND SECONDS <= ?5 "
    "ORDER BY q.SDATE ASC;";
constexpr const char *Earliest = "SELECT SDATE FROM SampleRecords ORDER BY SDATE LIMIT 1;";

// A recording file is read as the schema "recording" of the store's
// connection.
constexpr const char *AttachRecording = "ATTACH DATABASE ?1 AS recording;";
constexpr const char *DetachRecording = "DETACH DATABASE recording;";
constexpr const char *RecordingHasTable =
    "SELECT 1 FROM recording.sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE;";

// The rows of the attached file's table `table`.
inline QByteArray countRecording(const QByteArray &table)
{
    return "SELECT count(*) FROM recording." + table + ";";
}
// Copies the rows of the attached file's table `table` that meet `rowCondition`
// into SampleRecords, in their order.
inline QByteArray copyRecording(const QByteArray &table, const char *rowCondition)
{
    const QByteArray columns(Columns);
    return "INSERT INTO main.SampleRecords (" + columns + ") SELECT " + columns + " FROM recording." + table
        + " WHERE " + rowCondition + " ORDER BY rowid;";
}

} // namespace metrolog::RecordStoreSql
