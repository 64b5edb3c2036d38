/*
 * Gives access by position to the dated rows of SampleRecords, in SDATE then rowid order, without
 * loading them all. open() counts those rows and notes the lowest and highest rowid with their
 * dates. read() finds a page's rowids by an index walk and then fetches each row, with SECONDS
 * taken from mSeconds. Queries ignore rowids above the highest seen at open, so later inserts do
 * not shift positions. current() tells whether the rows at both ends still hold the dates seen at
 * open. open() must succeed before read() returns anything.
 */
#include "store/RecordingRows.h"

#include "store/SqliteDatabase.h"

#include <algorithm>

namespace metrolog {

namespace {

// The dated count is all rows minus those with a null SDATE.
constexpr const char *OpenSql =
    "SELECT (SELECT count(*) FROM SampleRecords) "
    "- (SELECT count(*) FROM SampleRecords WHERE SDATE IS NULL), "
    "(SELECT min(rowid) FROM SampleRecords), (SELECT max(rowid) FROM SampleRecords);";
// Positions follow the recording query's order: SDATE, ties in rowid
// order. Each read walks the index only, from a known neighbour or from
// the nearer end; the key's SDATE comes from its row, so that it compares
// as stored.
constexpr const char *AfterSql =
    "SELECT rowid FROM SampleRecords WHERE SDATE NOT NULL AND rowid <= ?2 "
    "AND (SDATE, rowid) > ((SELECT SDATE FROM SampleRecords WHERE rowid = ?1), ?1) "
    "ORDER BY SDATE, rowid LIMIT ?3;";
constexpr const char *BeforeSql =
    "SELECT rowid FROM SampleRecords WHERE SDATE NOT NULL AND rowid <= ?2 "
    "AND (SDATE, rowid) < ((SELECT SDATE FROM SampleRecords WHERE rowid = ?1), ?1) "
    "ORDER BY SDATE DESC, rowid DESC LIMIT ?3;";
constexpr const char *FromStartSql =
    "SELECT rowid FROM SampleRecords WHERE SDATE NOT NULL AND rowid <= ?1 "
    "ORDER BY SDATE, rowid LIMIT ?2 OFFSET ?3;";
constexpr const char *FromEndSql =
    "SELECT rowid FROM SampleRecords WHERE SDATE NOT NULL AND rowid <= ?1 "
    "ORDER BY SDATE DESC, rowid DESC LIMIT ?2 OFFSET ?3;";
constexpr const char *RowSql =
    "SELECT SDATE, UNIT, RANGE, AUTO, DIGITS, SIGN, MULTIPLY, ACDC FROM SampleRecords "
    "WHERE rowid = ?1;";
constexpr const char *DateSql = "SELECT SDATE FROM SampleRecords WHERE rowid = ?1;";

// Each statement is prepared on first use only, then reset so it can be stepped again.
SqliteStatement &prepared(SqliteDatabase &database, SqliteStatement &statement, const char *sql)
{
    if (!statement.isValid())
        statement = database.prepare(sql);
    statement.reset();
    return statement;
}

// The reset at the end leaves the statement ready for its next binding.
std::vector<std::int64_t> stepRowids(SqliteStatement &statement)
{
    std::vector<std::int64_t> rowids;
    while (statement.step() == SqliteStatement::Step::Row)
        rowids.push_back(statement.columnInt64(0));
    statement.reset();
    return rowids;
}

} // namespace

RecordingRows::RecordingRows(SqliteDatabase &database) : mDatabase(database), mSeconds(database) {}

bool RecordingRows::open()
{
    mSize = 0;
    mKnown.clear();
    if (!mSeconds.start())
        return false;
    SqliteStatement counts = mDatabase.prepare(OpenSql);
    if (counts.step() != SqliteStatement::Step::Row)
        return false;
    mSize = counts.columnInt64(0);
    mFirstRowid = counts.columnInt64(1);
    mLastRowid = counts.columnInt64(2);
    counts = SqliteStatement();
    // If either end row cannot be found, the size drops to 0, so every read returns nothing.
    if (!dateOf(mFirstRowid, mFirstDate, mFirstNull) || !dateOf(mLastRowid, mLastDate, mLastNull))
        mSize = 0;
    return true;
}

bool RecordingRows::dateOf(std::int64_t rowid, QString &date, bool &isNull)
{
    SqliteStatement &statement = prepared(mDatabase, mDate, DateSql);
    statement.bindInt(1, rowid);
    const bool found = statement.step() == SqliteStatement::Step::Row;
    isNull = found && statement.columnIsNull(0);
    date = found ? statement.columnText(0) : QString();
    statement.reset();
    return found;
}

bool RecordingRows::current()
{
    if (mSize == 0)
        return true;
    QString date;
    bool isNull = false;
    // Null-ness is compared as well as text, since a null and an empty SDATE can read back as the
    // same text.
    return dateOf(mFirstRowid, date, isNull) && isNull == mFirstNull && date == mFirstDate
           && dateOf(mLastRowid, date, isNull) && isNull == mLastNull && date == mLastDate;
}

std::vector<std::int64_t> RecordingRows::rowids(std::int64_t first, int count)
{
    // If position first-1 was read before, the walk goes forward from its rowid for `count` rows.
    const auto before = mKnown.find(first - 1);
    if (before != mKnown.end()) {
        SqliteStatement &after = prepared(mDatabase, mAfter, AfterSql);
        after.bindInt(1, before->second);
        after.bindInt(2, mLastRowid);
        after.bindInt(3, count);
        return stepRowids(after);
    }
    // If position first+count is known, the walk goes backward from it, and the result is reversed
    // below.
    const auto next = mKnown.find(first + count);
    std::vector<std::int64_t> found;
    if (next != mKnown.end()) {
        SqliteStatement &ahead = prepared(mDatabase, mBefore, BeforeSql);
        ahead.bindInt(1, next->second);
        ahead.bindInt(2, mLastRowid);
        ahead.bindInt(3, count);
        found = stepRowids(ahead);
    } else if (first <= mSize - first - count) {
        SqliteStatement &fromStart = prepared(mDatabase, mFromStart, FromStartSql);
        fromStart.bindInt(1, mLastRowid);
        fromStart.bindInt(2, count);
        fromStart.bindInt(3, first);
        return stepRowids(fromStart);
    } else {
        SqliteStatement &fromEnd = prepared(mDatabase, mFromEnd, FromEndSql);
        fromEnd.bindInt(1, mLastRowid);
        fromEnd.bindInt(2, count);
        fromEnd.bindInt(3, mSize - first - count);
        found = stepRowids(fromEnd);
    }
    std::reverse(found.begin(), found.end());
    return found;
}

std::vector<SampleRecord> RecordingRows::read(std::int64_t first, int count)
{
    std::vector<SampleRecord> records;
    if (first < 0 || first >= mSize || count <= 0)
        return records;
    // For example, with mSize 100, first 98 and count 5, only 2 rows are read.
    count = static_cast<int>(std::min<std::int64_t>(count, mSize - first));
    const std::vector<std::int64_t> ids = rowids(first, count);
    // A short rowid list means rows went away since open(), and the read then gives nothing.
    if (static_cast<int>(ids.size()) != count)
        return records;
    records.reserve(ids.size());
    SqliteStatement &row = prepared(mDatabase, mRow, RowSql);
    for (const std::int64_t rowid : ids) {
        row.reset();
        row.bindInt(1, rowid);
        // A row deleted between the two queries also gives nothing, and mKnown is left unchanged.
        if (row.step() != SqliteStatement::Step::Row) {
            row.reset();
            return {};
        }
        SampleRecord record;
        int size = 0;
        const char *date = row.columnUtf8(0, &size);
        record.SDATE = QString::fromUtf8(date, size);
        record.SECONDS = mSeconds.of(date, size, rowid);
        record.UNIT = row.columnInt(1);
        record.RANGE = row.columnInt(2);
        record.AUTO = row.columnInt(3);
        record.DIGITS = row.columnInt(4);
        record.SIGN = row.columnDouble(5);
        record.MULTIPLY = row.columnDouble(6);
        record.ACDC = row.columnInt(7);
        records.push_back(std::move(record));
    }
    row.reset();
    // Both ends are remembered so that a following page, either before or after this one, starts
    // from a known neighbour.
    mKnown[first] = ids.front();
    mKnown[first + count - 1] = ids.back();
    return records;
}

} // namespace metrolog
