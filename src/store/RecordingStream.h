#pragma once

#include "store/RecordingSeconds.h"
#include "store/SampleRecord.h"
#include "store/SqliteStatement.h"

#include <cstdint>

namespace metrolog {

class SqliteDatabase;

// The whole recording read row by row, in the order and with the SECONDS
// of RecordStore::RecordingSql, without holding the rows: the zoom window
// plots a million of them through it. Reads only the columns a plot needs.
class RecordingStream
{
public:
    // `inRowidOrder`: the caller knows that rowid order is the recording's
    // time order (RecordStore::rowidOrderIsTimeOrder), so the rows are read
    // straight through the table; at a million rows the read through the
    // SDATE index, which looks up every row in the table again, takes
    // several times longer.
    explicit RecordingStream(SqliteDatabase &database, bool inRowidOrder = false);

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
    // SECONDS, DIGITS, SIGN and MULTIPLY only. False at the end or when
    // the read fails.
    bool next(SampleRecord &row);

private:
    SqliteDatabase &mDatabase;
    bool mInRowidOrder;
    RecordingSeconds mSeconds;
    SqliteStatement mRows;
    SampleRecord mFirst;
    std::int64_t mLastSeconds = 0;
    bool mEmpty = true;
};

} // namespace metrolog
