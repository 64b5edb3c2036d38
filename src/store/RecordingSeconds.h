#pragma once

#include "store/SqliteStatement.h"

#include <cstdint>

namespace metrolog {

class SqliteDatabase;

// SECONDS of a row as RecordStore::RecordingSql computes it, the difference
// of strftime('%s') of the row's SDATE and of the earliest one, without
// asking SQLite for every row: at a million rows the two date conversions
// per row cost more than reading the rows. Dates the store writes are
// converted here; any other SDATE goes to SQLite, so every row gets exactly
// the query's value. The earliest SDATE is read once, by start().
class RecordingSeconds
{
public:
    explicit RecordingSeconds(SqliteDatabase &database);

    // Reads the earliest SDATE of the store; false when the table cannot be
    // read.
    bool start();

    // SECONDS of the row with this SDATE (its text as SQLite gives it) and
    // rowid; 0 where the query's value is NULL.
    std::int64_t of(const char *sdate, int size, std::int64_t rowid);

private:
    SqliteDatabase &mDatabase;
    SqliteStatement mOther;
    // The query gives 0 for every row: the earliest SDATE is NULL (its
    // subquery sees rows without a date first) or is no date.
    bool mAllZero = true;
    std::int64_t mEarliest = 0;
};

} // namespace metrolog
