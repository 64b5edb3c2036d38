#pragma once

#include "store/RecordStore.h"
#include "store/RecordingSeconds.h"
#include "store/SampleRecord.h"
#include "store/SqliteStatement.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace metrolog {

class SqliteDatabase;

// The whole recording read row by row, in the order and with the SECONDS
// of RecordStore::RecordingSql, without holding the rows: the zoom window
// plots a million of them through it. Reads only the columns a plot needs.
class RecordingStream
{
public:
    // With `plotRows` (RecordStore::plotRowsInTimeOrder) the rows come
    // from there instead of the table: the same rows, in the same order,
    // without reading them back from SQLite one by one.
    explicit RecordingStream(SqliteDatabase &database,
                             const std::vector<RecordStore::PlotRow> *plotRows = nullptr);

    // Reads the first and the last row and prepares the stream; false when
    // the table cannot be read.
    bool open();

    // No row has a date.
    bool empty() const { return mEmpty; }
    // The first row in time order with every column, SECONDS and ACDC.
    const SampleRecord &first() const { return mFirst; }
    // SECONDS of the last row in time order.
    std::int64_t lastSeconds() const { return mLastSeconds; }

    // The next row in time order, the first one at the first call: fills
    // SECONDS, DIGITS, SIGN, MULTIPLY, UNIT, RANGE and AUTO only. False at the end or when
    // the read fails.
    bool next(SampleRecord &row);

    // The value and unit columns of a plot row into `row`: DIGITS, SIGN,
    // MULTIPLY, UNIT, RANGE and AUTO.
    static void fillFromPlotRow(const RecordStore::PlotRow &plotted, SampleRecord &row);

private:
    SqliteDatabase &mDatabase;
    const std::vector<RecordStore::PlotRow> *mPlotRows;
    std::size_t mNextPlotRow = 0;
    RecordingSeconds mSeconds;
    SqliteStatement mRows;
    SampleRecord mFirst;
    std::int64_t mLastSeconds = 0;
    bool mEmpty = true;
};

} // namespace metrolog
