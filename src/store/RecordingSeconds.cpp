/*
 * Gives each row its SECONDS by parsing SDATE in C++ where the text has the plain form, measured
 * against an earliest value that start() reads once. Any other text goes to a reused SQLite
 * statement, one row at a time. start() must run before of().
 */
#include "store/RecordingSeconds.h"

#include "store/SampleDate.h"
#include "store/SqliteDatabase.h"

namespace metrolog {

namespace {

// The earliest SDATE exactly as RecordingSql finds it, NULLs first.
constexpr const char *EarliestSql =
    "SELECT e IS NULL, strftime('%s', e) IS NULL, strftime('%s', e) FROM "
    "(SELECT (select r.SDATE from SampleRecords as r order by r.SDATE limit 1) AS e);";
constexpr const char *OtherSql =
    "SELECT strftime('%s', q.SDATE) - ?2 FROM SampleRecords AS q WHERE q.rowid = ?1;";

} // namespace

RecordingSeconds::RecordingSeconds(SqliteDatabase &database) : mDatabase(database) {}

bool RecordingSeconds::start()
{
    SqliteStatement earliest = mDatabase.prepare(EarliestSql);
    if (earliest.step() != SqliteStatement::Step::Row)
        return false;
    // Either flag means the recording query yields 0 for every row, so of() then skips all work.
    mAllZero = earliest.columnInt(0) != 0 || earliest.columnInt(1) != 0;
    mEarliest = earliest.columnInt64(2);
    return true;
}

std::int64_t RecordingSeconds::of(const char *sdate, int size, std::int64_t rowid)
{
    if (mAllZero)
        return 0;
    // A date SQLite would roll over is rolled over here alike.
    if (const std::optional<std::int64_t> seconds = sqliteSecond(sdate, size))
        return *seconds - mEarliest;
    // Prepared only when the first odd date turns up, then rebound on each call; the reset after
    // stepping releases the read.
    if (!mOther.isValid())
        mOther = mDatabase.prepare(OtherSql);
    mOther.reset();
    mOther.bindInt(1, rowid);
    mOther.bindInt(2, mEarliest);
    const std::int64_t other = mOther.step() == SqliteStatement::Step::Row ? mOther.columnInt64(0) : 0;
    mOther.reset();
    return other;
}

} // namespace metrolog
