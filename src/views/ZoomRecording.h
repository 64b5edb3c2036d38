#pragma once

#include "meter/QuantityUnit.h"
#include "meter/UnitAxis.h"
#include "store/RecordStore.h"
#include "views/EventMarks.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace metrolog {

class RecordingFile;
struct SampleRecord;

// A recording as the zoom chart draws it, read once into compact arrays:
// the SECONDS and the plotted value of every row in time order, the runs
// of rows of one quantity, and the event marks. The zoom window reads the
// store into one when it opens and draws every view from it, so that a
// wheel step at a million rows costs one pass over memory instead of a
// million rows read back from SQLite.
class ZoomRecording
{
public:
    // Consecutive rows of one unit code, range and status: one quantity.
    struct Run {
        std::size_t begin = 0;
        QuantityUnit quantity;
    };

    ZoomRecording() = default;

    // The store's recording in the recording query's order. Values over
    // maxCounts are overloads (NaN); rows further apart than two
    // recordInterval have a gap between them.
    static ZoomRecording read(RecordStore &store, std::int32_t recordInterval, std::int32_t maxCounts);
    // Rows as RecordStore::plotRowsInTimeOrder holds them, the first the
    // earliest, with the events of the recording.
    static ZoomRecording ofPlotRows(const std::vector<RecordStore::PlotRow> &rows,
                                    const std::vector<RecordingEvent> &events, std::int32_t recordInterval,
                                    std::int32_t maxCounts);

    bool empty() const { return mSeconds.empty(); }
    std::size_t size() const { return mSeconds.size(); }
    std::int64_t second(std::size_t row) const { return mSeconds[row]; }
    // In the row's own unit (Run::quantity); NaN for an overload.
    double value(std::size_t row) const { return mValues[row]; }
    const std::vector<Run> &runs() const { return mRuns; }
    const std::vector<EventMark> &marks() const { return mMarks; }
    std::int32_t recordInterval() const { return mRecordInterval; }

    // The value axis of every row.
    const UnitAxis &axis() const { return mAxis; }
    // SECONDS of the first and the last row in time order.
    std::int64_t firstSecond() const { return mFirst; }
    std::int64_t lastSecond() const { return mLast; }
    // The clock time of SECONDS 0 (RecordChartClockOrigin); nothing when the
    // first row's date is no sample date.
    std::optional<std::int64_t> clockOrigin() const { return mClockOrigin; }
    // The seconds the whole recording spans on the chart: its rows and
    // every mark, a stop noted after the last sample too.
    double wholeFrom() const;
    double wholeTo() const;

    // Whether SECONDS never fall from one row to the next, as they do not
    // for dates the program writes; a file's other dates (no date at all
    // is SECONDS 0) may.
    bool secondsInOrder() const { return mInOrder; }
    // With secondsInOrder(): the rows from the first at or after `from` to
    // the last at or before `to`, as [begin, end).
    std::pair<std::size_t, std::size_t> rowsWithin(double from, double to) const;

private:
    void add(std::int64_t second, const SampleRecord &row, std::int32_t maxCounts);
    void finish(const std::vector<RecordingEvent> &events);

    std::vector<std::int64_t> mSeconds;
    std::vector<double> mValues;
    std::vector<Run> mRuns;
    std::int32_t mRunUnit = 0;
    std::int32_t mRunRange = 0;
    std::int32_t mRunStatus = 0;
    std::vector<EventMark> mMarks;
    UnitAxis mAxis;
    std::int32_t mRecordInterval = 0;
    std::int64_t mFirst = 0;
    std::int64_t mLast = 0;
    std::optional<std::int64_t> mClockOrigin;
    bool mInOrder = true;
};

// The rows of a recording file opened with RecordingFile::openRecording as
// plot rows in time order, read straight from the file, when every SDATE is
// a sample date and the rows were recorded in time order, as the program
// records them; nothing otherwise, and when the rows cannot be read (the
// recording query must order them then).
std::optional<std::vector<RecordStore::PlotRow>> PlotRowsOfFile(RecordingFile &file);

} // namespace metrolog
