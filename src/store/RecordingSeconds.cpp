#include "store/RecordingSeconds.h"

#include "store/SqliteDatabase.h"

namespace metrolog {

namespace {

// The earliest SDATE exactly as RecordingSql finds it, NULLs first.
constexpr const char *EarliestSql =
    "SELECT e IS NULL, strftime('%s', e) IS NULL, strftime('%s', e) FROM "
    "(SELECT (select r.SDATE from SampleRecords as r order by r.SDATE limit 1) AS e);";
constexpr const char *OtherSql =
    "SELECT strftime('%s', q.SDATE) - ?2 FROM SampleRecords AS q WHERE q.rowid = ?1;";

bool digits(const char *text, int from, int count, int &value)
{
    value = 0;
    for (int i = from; i < from + count; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

} // namespace

RecordingSeconds::RecordingSeconds(SqliteDatabase &database) : mDatabase(database) {}

bool RecordingSeconds::start()
{
    SqliteStatement earliest = mDatabase.prepare(EarliestSql);
    if (earliest.step() != SqliteStatement::Step::Row)
        return false;
    mAllZero = earliest.columnInt(0) != 0 || earliest.columnInt(1) != 0;
    mEarliest = earliest.columnInt64(2);
    return true;
}

std::int64_t RecordingSeconds::of(const char *sdate, int size, std::int64_t rowid)
{
    if (mAllZero)
        return 0;
    std::int64_t seconds = 0;
    if (epochSeconds(sdate, size, seconds))
        return seconds - mEarliest;
    if (!mOther.isValid())
        mOther = mDatabase.prepare(OtherSql);
    mOther.reset();
    mOther.bindInt(1, rowid);
    mOther.bindInt(2, mEarliest);
    const std::int64_t other = mOther.step() == SqliteStatement::Step::Row ? mOther.columnInt64(0) : 0;
    mOther.reset();
    return other;
}

bool RecordingSeconds::epochSeconds(const char *sdate, int size, std::int64_t &seconds)
{
    if (size != 19 || sdate[4] != '-' || sdate[7] != '-' || sdate[10] != ' ' || sdate[13] != ':'
        || sdate[16] != ':')
        return false;
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    if (!digits(sdate, 0, 4, year) || !digits(sdate, 5, 2, month) || !digits(sdate, 8, 2, day)
        || !digits(sdate, 11, 2, hour) || !digits(sdate, 14, 2, minute)
        || !digits(sdate, 17, 2, second))
        return false;
    // SQLite's own limits; a day past the month's end counts on into the
    // next month there, and does here by the same formula.
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59)
        return false;
    // SQLite's Julian day arithmetic (computeJD), with its integer
    // divisions, in milliseconds.
    int y = year;
    int m = month;
    if (m <= 2) {
        --y;
        m += 12;
    }
    const int a = y / 100;
    const int b = 2 - a + a / 4;
    const int x1 = 36525 * (y + 4716) / 100;
    const int x2 = 306001 * (m + 1) / 10000;
    const std::int64_t julianMs = static_cast<std::int64_t>(x1 + x2 + day + b) * 86400000
                                  - 131716800000 + hour * 3600000LL + minute * 60000LL
                                  + second * 1000LL;
    seconds = julianMs / 1000 - 210866760000;
    return true;
}

} // namespace metrolog
