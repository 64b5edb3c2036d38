#pragma once

#include "store/RecordingSeconds.h"
#include "store/SampleRecord.h"
#include "store/SqliteStatement.h"

#include <QString>

#include <cstdint>
#include <map>
#include <vector>

namespace metrolog {

class SqliteDatabase;

// The recording as the table window lists it: the rows of
// RecordStore::RecordingSql, in its order and with its SECONDS, read by
// position a few at a time as they are shown, so that a million rows open
// at once. The rows are those in the store at open(): rows added later
// are not among them, as a running recording does not extend the table.
class RecordingRows
{
public:
    explicit RecordingRows(SqliteDatabase &database);

    // Takes the rows now in the store; false when the table cannot be read.
    bool open();
    std::int64_t size() const { return mSize; }

    // Up to `count` rows from position `first` on, with every column,
    // SECONDS and ACDC. Empty when the rows taken at open() are gone or the
    // read fails.
    std::vector<SampleRecord> read(std::int64_t first, int count);

    // Whether the rows taken at open() are still in the store. A new
    // recording or a restore replaces them all; the store only ever adds
    // rows otherwise.
    bool current();

private:
    // The rowids of the rows at first ... first + count - 1.
    std::vector<std::int64_t> rowids(std::int64_t first, int count);
    // The SDATE of a rowid and whether the row is there.
    bool dateOf(std::int64_t rowid, QString &date, bool &isNull);

    SqliteDatabase &mDatabase;
    RecordingSeconds mSeconds;
    SqliteStatement mAfter;
    SqliteStatement mBefore;
    SqliteStatement mFromStart;
    SqliteStatement mFromEnd;
    SqliteStatement mRow;
    SqliteStatement mDate;
    std::int64_t mSize = 0;
    // Rows added after open() have higher rowids: a store without deletes
    // gives each new row the highest rowid so far plus one.
    std::int64_t mLastRowid = 0;
    std::int64_t mFirstRowid = 0;
    QString mFirstDate;
    QString mLastDate;
    bool mFirstNull = false;
    bool mLastNull = false;
    // Rowids at positions read so far, to start the next read from a
    // neighbour instead of counting rows from an end.
    std::map<std::int64_t, std::int64_t> mKnown;
};

} // namespace metrolog
