/*
 * Reads the dated rows in SDATE, rowid order and derives SECONDS through RecordingSeconds. The
 * rows come either from stepping a SQLite query or from walking a vector of plot rows. open() must
 * come first: it starts the seconds, reads the first and last rows and prepares the row query.
 * next() then yields one row per call until it returns false.
 */
#include "store/RecordingStream.h"

#include "store/SqliteDatabase.h"

namespace metrolog {

namespace {

// Ties of SDATE come in rowid order, as the index hands them to the
// recording query.
constexpr const char *RowsSql =
    "SELECT SDATE, DIGITS, SIGN, MULTIPLY, rowid, UNIT, RANGE, AUTO FROM SampleRecords "
    "WHERE SDATE NOT NULL "
    "ORDER BY SDATE, rowid;";
// The only query here that reads ACDC, so first() alone carries the coupling.
constexpr const char *FirstSql =
    "SELECT SDATE, UNIT, RANGE, AUTO, DIGITS, SIGN, MULTIPLY, ACDC, rowid FROM SampleRecords "
    "WHERE SDATE NOT NULL ORDER BY SDATE, rowid LIMIT 1;";
constexpr const char *LastSql =
    "SELECT SDATE, rowid FROM SampleRecords WHERE SDATE NOT NULL ORDER BY SDATE DESC, rowid DESC "
    "LIMIT 1;";

} // namespace

RecordingStream::RecordingStream(SqliteDatabase &database,
                                 const std::vector<RecordStore::PlotRow> *plotRows)
    : mDatabase(database), mPlotRows(plotRows), mSeconds(database)
{
}

bool RecordingStream::open()
{
    // Cleared first, so a failed or row-less open leaves the stream reporting empty.
    mEmpty = true;
    if (!mSeconds.start())
        return false;
    SqliteStatement first = mDatabase.prepare(FirstSql);
    const SqliteStatement::Step firstStep = first.step();
    // No dated row: success with the stream empty, and no row query is prepared.
    if (firstStep == SqliteStatement::Step::Done)
        return true;
    SqliteStatement last = mDatabase.prepare(LastSql);
    mNextPlotRow = 0;
    if (!mPlotRows)
        mRows = mDatabase.prepare(RowsSql);
    // An error step from either query, or a failed prepare, reports failure with mEmpty still
    // true.
    if (firstStep != SqliteStatement::Step::Row || last.step() != SqliteStatement::Step::Row
        || (!mPlotRows && !mRows.isValid()))
        return false;
    int size = 0;
    const char *date = first.columnUtf8(0, &size);
    mFirst.SDATE = QString::fromUtf8(date, size);
    mFirst.SECONDS = mSeconds.of(date, size, first.columnInt64(8));
    mFirst.UNIT = first.columnInt(1);
    mFirst.RANGE = first.columnInt(2);
    mFirst.AUTO = first.columnInt(3);
    mFirst.DIGITS = first.columnInt(4);
    mFirst.SIGN = first.columnDouble(5);
    mFirst.MULTIPLY = first.columnDouble(6);
    mFirst.ACDC = first.columnInt(7);
    date = last.columnUtf8(0, &size);
    mLastSeconds = mSeconds.of(date, size, last.columnInt64(1));
    mEmpty = false;
    return true;
}

bool RecordingStream::next(SampleRecord &row)
{
    if (mPlotRows) {
        if (mNextPlotRow >= mPlotRows->size())
            return false;
        const RecordStore::PlotRow &plotted = (*mPlotRows)[mNextPlotRow++];
        // Every SDATE is a sample date, the first the earliest.
        row.SECONDS = plotted.second - mPlotRows->front().second;
        fillFromPlotRow(plotted, row);
        return true;
    }
    if (mRows.step() != SqliteStatement::Step::Row) {
        // Release the read so the table is not held by a finished query.
        mRows.reset();
        return false;
    }
    int size = 0;
    const char *date = mRows.columnUtf8(0, &size);
    // SDATE and ACDC in `row` keep whatever they held; only the columns of RowsSql are filled.
    row.SECONDS = mSeconds.of(date, size, mRows.columnInt64(4));
    row.DIGITS = mRows.columnInt(1);
    row.SIGN = mRows.columnDouble(2);
    row.MULTIPLY = mRows.columnDouble(3);
    row.UNIT = mRows.columnInt(5);
    row.RANGE = mRows.columnInt(6);
    row.AUTO = mRows.columnInt(7);
    return true;
}

void RecordingStream::fillFromPlotRow(const RecordStore::PlotRow &plotted, SampleRecord &row)
{
    row.DIGITS = plotted.DIGITS;
    row.SIGN = plotted.SIGN;
    row.MULTIPLY = plotted.MULTIPLY;
    row.UNIT = plotted.UNIT;
    row.RANGE = plotted.RANGE;
    row.AUTO = plotted.AUTO;
}

} // namespace metrolog
