/*
 * Builds a ZoomRecording either from the store (read) or from plot rows already in memory
 * (ofPlotRows). Both pass each row to add, which appends its second and value, opens a new Run
 * when the unit, range or status changes, clears the in-order flag if seconds fall, and widens the
 * value axis. Both then call finish, which sets the event marks. PlotRowsOfFile reads a recording
 * file straight into plot rows, and gives nothing when the dates are unusable or out of order.
 */
#include "views/ZoomRecording.h"

#include "store/RecordingFile.h"
#include "store/RecordingStream.h"
#include "store/SampleDate.h"
#include "store/SampleRecord.h"
#include "views/RecordChart.h"

#include <algorithm>

namespace metrolog {

ZoomRecording ZoomRecording::read(RecordStore &store, std::int32_t recordInterval, std::int32_t maxCounts)
{
    ZoomRecording recording;
    recording.mRecordInterval = recordInterval;
    RecordingStream rows(store.database(), store.plotRowsInTimeOrder());
    if (rows.open() && !rows.empty()) {
        // The arrays are reserved only when the store holds its plot rows; otherwise they grow row
        // by row.
        if (const std::vector<RecordStore::PlotRow> *plotRows = store.plotRowsInTimeOrder()) {
            recording.mSeconds.reserve(plotRows->size());
            recording.mValues.reserve(plotRows->size());
        }
        SampleRecord row;
        while (rows.next(row))
            recording.add(row.SECONDS, row, maxCounts);
        // With no rows added, first and last stay 0 and there is no clock origin.
        if (!recording.empty()) {
            recording.mFirst = rows.first().SECONDS;
            recording.mLast = rows.lastSeconds();
            recording.mClockOrigin = RecordChartClockOrigin(rows.first());
        }
    }
    // Runs even when the stream did not open or had no rows, so the marks are set in every case.
    recording.finish(store.events());
    return recording;
}

ZoomRecording ZoomRecording::ofPlotRows(const std::vector<RecordStore::PlotRow> &rows,
                                        const std::vector<RecordingEvent> &events, std::int32_t recordInterval,
                                        std::int32_t maxCounts)
{
    ZoomRecording recording;
    recording.mRecordInterval = recordInterval;
    recording.mSeconds.reserve(rows.size());
    recording.mValues.reserve(rows.size());
    SampleRecord row;
    for (const RecordStore::PlotRow &plotted : rows) {
        RecordingStream::fillFromPlotRow(plotted, row);
        // Seconds are counted from the first row. Rows at 1000, 1002 and 1005 become 0, 2 and 5,
        // and 1000 becomes the clock origin.
        recording.add(plotted.second - rows.front().second, row, maxCounts);
    }
    if (!recording.empty()) {
        recording.mFirst = recording.mSeconds.front();
        recording.mLast = recording.mSeconds.back();
        recording.mClockOrigin = rows.front().second;
    }
    recording.finish(events);
    return recording;
}

void ZoomRecording::add(std::int64_t second, const SampleRecord &row, std::int32_t maxCounts)
{
    // The first row always opens a run, so every row index has a run that begins at or before it.
    // plotLine's search for the run of a row depends on this.
    if (mRuns.empty() || row.UNIT != mRunUnit || row.RANGE != mRunRange || row.AUTO != mRunStatus) {
        // The run begins at the index of the row about to be appended.
        mRuns.push_back({mSeconds.size(), QuantityUnitOf(row.UNIT, row.RANGE, row.AUTO)});
        mRunUnit = row.UNIT;
        mRunRange = row.RANGE;
        mRunStatus = row.AUTO;
    }
    // A single fall clears the flag for good; rowsWithin's binary search is valid only while it
    // holds.
    if (!mSeconds.empty() && second < mSeconds.back())
        mInOrder = false;
    const QuantityUnit &quantity = mRuns.back().quantity;
    const double value = RecordChartValue(row, maxCounts);
    // The axis takes the value in the base unit, so rows with different prefixes compare on one
    // scale.
    mAxis.add(quantity, quantity.toBase(value));
    mSeconds.push_back(second);
    mValues.push_back(value);
}

void ZoomRecording::finish(const std::vector<RecordingEvent> &events)
{
    mMarks = EventMarksOf(events);
}

double ZoomRecording::wholeFrom() const
{
    // The earliest of the first second and every mark. With a first second of 10 and marks at 4
    // and 20, this gives 4; wholeTo gives the larger of the last second and 20.
    double from = static_cast<double>(mFirst);
    for (const EventMark &mark : mMarks)
        from = std::min(from, static_cast<double>(mark.SECONDS));
    return from;
}

double ZoomRecording::wholeTo() const
{
    double to = static_cast<double>(mLast);
    for (const EventMark &mark : mMarks)
        to = std::max(to, static_cast<double>(mark.SECONDS));
    return to;
}

std::pair<std::size_t, std::size_t> ZoomRecording::rowsWithin(double from, double to) const
{
    // lower_bound finds the first second at or after `from`, and upper_bound, searching from
    // there, finds the first second after `to`. With seconds 0, 2, 5 and 7, from 1.5 to 5 gives
    // [1, 3).
    const auto begin = std::lower_bound(mSeconds.begin(), mSeconds.end(), from,
                                        [](std::int64_t second, double value) { return static_cast<double>(second) < value; });
    const auto end = std::upper_bound(begin, mSeconds.end(), to,
                                      [](double value, std::int64_t second) { return value < static_cast<double>(second); });
    return {static_cast<std::size_t>(begin - mSeconds.begin()), static_cast<std::size_t>(end - mSeconds.begin())};
}

std::optional<std::vector<RecordStore::PlotRow>> PlotRowsOfFile(RecordingFile &file)
{
    SqliteStatement select = file.selectRows();
    // A statement that could not be prepared gives nothing, and the caller orders the rows with
    // the recording query.
    if (!select.isValid())
        return std::nullopt;
    std::vector<RecordStore::PlotRow> rows;
    // The count is clamped at 0 so that a negative count cannot turn into a huge size_t.
    rows.reserve(static_cast<std::size_t>(std::max<std::int64_t>(file.rowCount(), 0)));
    SqliteStatement::Step step;
    while ((step = select.step()) == SqliteStatement::Step::Row) {
        // For sample dates text order (the recording query's) and time
        // order agree, and ties keep the order they were recorded in; a
        // blob sorts after every text. The type is asked before the text
        // converts the value.
        const bool text = select.columnIsText(RecordStore::ColumnSDATE);
        int size = 0;
        const char *date = select.columnUtf8(RecordStore::ColumnSDATE, &size);
        const std::optional<std::int64_t> second = text ? sampleSecond(date, size) : std::nullopt;
        // A date that is not a sample date, or a second earlier than the row before it, gives up
        // on the whole file rather than return rows out of order.
        if (!second || (!rows.empty() && *second < rows.back().second))
            return std::nullopt;
        rows.push_back({*second, select.columnInt(RecordStore::ColumnDIGITS),
                        select.columnDouble(RecordStore::ColumnSIGN), select.columnDouble(RecordStore::ColumnMULTIPLY),
                        select.columnInt(RecordStore::ColumnUNIT), select.columnInt(RecordStore::ColumnRANGE),
                        select.columnInt(RecordStore::ColumnAUTO)});
    }
    // Stepping that ends in anything but Done returns nothing rather than the rows read so far.
    if (step != SqliteStatement::Step::Done)
        return std::nullopt;
    return rows;
}

} // namespace metrolog
