/*
 * Keeps running statistics for the whole recording and for the chart's page, reading each stored
 * row as few times as it can. rescan builds fresh figures from every row in SDATE order. update
 * reads only the rows whose rowid is above the highest one already added, using the kept mAfter
 * statement, and falls back to a rescan when a row breaks time order. Every query's rows pass
 * through readRows, which gives each row its SECONDS from mSeconds and clears mSampleDates at the
 * first date that is not a sample date. span and setPage read a range afresh, narrowed by SDATE
 * text only while mSampleDates holds.
 */
#include "store/LiveStatistics.h"

#include "store/RecordStore.h"
#include "store/RecordingState.h"
#include "store/SampleDate.h"
#include "store/SampleRecordDecoding.h"

#include <algorithm>
#include <limits>

namespace metrolog {

namespace {

// The columns of decodeSampleRecord with ACDC, then the rowid, in the
// recording query's order.
constexpr const char *RowsAfterSql =
    "SELECT SDATE, UNIT, RANGE, AUTO, DIGITS, SIGN, MULTIPLY, ACDC, rowid FROM SampleRecords "
    "WHERE rowid > ?1 AND SDATE NOT NULL ORDER BY rowid;";
// rescan and span use this query, which orders rows by SDATE and then rowid.
constexpr const char *AllRowsSql =
    "SELECT SDATE, UNIT, RANGE, AUTO, DIGITS, SIGN, MULTIPLY, ACDC, rowid FROM SampleRecords "
    "WHERE SDATE NOT NULL ORDER BY SDATE, rowid;";
// The bounds are compared as text, which follows time order only when every SDATE is a sample
// date, so span uses this query only in that case.
constexpr const char *RowsBetweenSql =
    "SELECT SDATE, UNIT, RANGE, AUTO, DIGITS, SIGN, MULTIPLY, ACDC, rowid FROM SampleRecords "
    "WHERE SDATE >= ?1 AND SDATE <= ?2 ORDER BY SDATE, rowid;";
// The earliest SDATE, which span takes as second 0 when it turns its bounds into dates.
constexpr const char *EarliestSql = "SELECT SDATE FROM SampleRecords ORDER BY SDATE LIMIT 1;";

// a * b, held at the int64 limits; both are at least 0.
std::int64_t clampedProduct(std::int64_t a, std::int64_t b)
{
    // Dividing first avoids the overflow itself: with a = 2 and b = max / 2 + 1, b exceeds the
    // quotient, so the result is max. When a is 0 the result is 0 and no division happens.
    if (a != 0 && b > std::numeric_limits<std::int64_t>::max() / a)
        return std::numeric_limits<std::int64_t>::max();
    return a * b;
}

} // namespace

LiveStatistics::LiveStatistics(RecordStore &store, const RecordingState &recording)
    : mStore(store)
    , mRecording(recording)
    , mSeconds(store.database())
    , mWhole(recording.MaxCounts, recording.RecordInterval)
    , mPage(recording.MaxCounts, recording.RecordInterval)
{
}

RecordingStatistics LiveStatistics::fresh(std::optional<std::int64_t> from, std::optional<std::int64_t> to) const
{
    RecordingStatistics statistics(mRecording.MaxCounts, mRecording.RecordInterval);
    statistics.setSpan(from, to);
    return statistics;
}

std::pair<std::int64_t, std::int64_t> LiveStatistics::pageBounds(const PageKey &key)
{
    // A negative dataCount or interval counts as 0, and a page below 1 counts as page 1. For page
    // 3, dataCount 100 and interval 2, the width is 200 and the bounds are 400 and 600.
    const std::int64_t width = clampedProduct(std::max(key.dataCount, 0), std::max(key.recordInterval, 0));
    const std::int64_t page = std::max(key.page, 1);
    return {clampedProduct(page - 1, width), clampedProduct(page, width)};
}

void LiveStatistics::recordingChanged(RecordingUpdate::Change change)
{
    // Any other change marks the figures stale, so they are read again at the next update().
    if (change == RecordingUpdate::Change::None)
        return;
    mStale = true;
}

void LiveStatistics::readRows(SqliteStatement &rows,
                              const std::function<void(const SampleRecord &, std::int64_t)> &take)
{
    while (rows.step() == SqliteStatement::Step::Row) {
        SampleRecord row = decodeSampleRecord(rows, true);
        const std::int64_t rowid = rows.columnInt64(8);
        int size = 0;
        const char *date = rows.columnUtf8(0, &size);
        // Once a date fails to parse, the flag stays false until rescan sets it back to true.
        mSampleDates = mSampleDates && sampleSecond(date, size).has_value();
        row.SECONDS = mSeconds.of(date, size, rowid);
        take(row, rowid);
    }
    // The reset lets mAfter be bound and run again at the next update.
    rows.reset();
}

void LiveStatistics::rescan()
{
    // The revision is taken before reading, so the rows read here are not read a second time by
    // the next update().
    mStale = false;
    mRevision = mStore.revision();
    mWhole = fresh(std::nullopt, std::nullopt);
    const auto [lower, upper] = pageBounds(mPageKey);
    mPage = fresh(lower, upper);
    mLastRowid = 0;
    mLastSeconds = 0;
    mHasRow = false;
    mSampleDates = true;
    // Prepared again on the store's connection as it is now.
    mAfter = SqliteStatement();
    // If SECONDS cannot be started, the figures stay empty.
    if (!mSeconds.start())
        return;
    SqliteStatement rows = mStore.database().prepare(AllRowsSql);
    readRows(rows, [this](const SampleRecord &row, std::int64_t rowid) {
        mWhole.add(row);
        mPage.add(row);
        // Rows arrive in SDATE order, not rowid order, so the highest rowid is kept with max. The
        // last row read is still the latest in time.
        mLastRowid = std::max(mLastRowid, rowid);
        mLastSeconds = row.SECONDS;
        mHasRow = true;
    });
}

void LiveStatistics::update()
{
    if (mStale) {
        rescan();
        return;
    }
    // If the revision has not changed, there are no new rows to read.
    if (mStore.revision() == mRevision)
        return;
    mRevision = mStore.revision();
    if (!mAfter.isValid())
        mAfter = mStore.database().prepare(RowsAfterSql);
    if (!mAfter.isValid())
        return;
    // The first row of a recording sets where SECONDS count from.
    if (!mHasRow && !mSeconds.start())
        return;
    mAfter.reset();
    // Only rows inserted after the highest rowid added are read, in rowid order.
    mAfter.bindInt(1, mLastRowid);
    bool inOrder = true;
    readRows(mAfter, [&](const SampleRecord &row, std::int64_t rowid) {
        // A row before the latest (the clock went back) has its place among
        // the rows already added, and one before the first moves every
        // SECONDS: the figures are read afresh.
        if (!inOrder || row.SECONDS < 0 || (mHasRow && row.SECONDS < mLastSeconds)) {
            // After the first row out of order, the remaining rows are stepped through but not
            // added.
            inOrder = false;
            return;
        }
        mWhole.add(row);
        mPage.add(row);
        mLastRowid = rowid;
        mLastSeconds = row.SECONDS;
        mHasRow = true;
    });
    if (!inOrder)
        rescan();
}

void LiveStatistics::setPage(std::int32_t page, std::int32_t dataCount)
{
    // The interval is part of the key, so a new RecordInterval reads the page again even when the
    // page number is the same.
    const PageKey key{page, dataCount, mRecording.RecordInterval};
    if (key == mPageKey)
        return;
    mPageKey = key;
    // When stale, the coming rescan builds the page from mPageKey.
    if (mStale)
        return;
    const auto [lower, upper] = pageBounds(key);
    mPage = span(lower, upper);
}

RecordingStatistics LiveStatistics::span(std::optional<std::int64_t> from, std::optional<std::int64_t> to)
{
    RecordingStatistics statistics = fresh(from, to);
    if (!mSeconds.start())
        return statistics;
    const auto take = [&statistics](const SampleRecord &row, std::int64_t) { statistics.add(row); };
    std::optional<std::int64_t> first;
    // Dates are narrowed only when all rows have been read since the last rescan, every date was a
    // sample date, and at least one bound is given. Otherwise every row is read.
    if (!mStale && mSampleDates && (from || to)) {
        SqliteStatement earliest = mStore.database().prepare(EarliestSql);
        if (earliest.step() == SqliteStatement::Step::Row) {
            int size = 0;
            const char *date = earliest.columnUtf8(0, &size);
            first = sampleSecond(date, size);
        }
    }
    if (!first) {
        SqliteStatement rows = mStore.database().prepare(AllRowsSql);
        readRows(rows, take);
        return statistics;
    }
    // Every date is a sample date no earlier than the first, so the span's
    // rows are those between the dates at its ends.
    const std::int64_t latest = SampleDate::LastSecond - *first;
    const std::int64_t lower = std::clamp<std::int64_t>(from.value_or(0), 0, latest);
    const std::int64_t upper = std::clamp<std::int64_t>(to.value_or(latest), 0, latest);
    // For example, from 10 and to 5 give lower 10 and upper 5, so the result is empty. A span
    // lying wholly before 0 or after latest is also empty.
    if (lower > upper || (to && *to < 0) || (from && *from > latest))
        return statistics;
    SqliteStatement rows = mStore.database().prepare(RowsBetweenSql);
    // The bounds become SDATE texts, offset from the earliest date.
    rows.bindText(1, sampleDateText(*first + lower));
    rows.bindText(2, sampleDateText(*first + upper));
    readRows(rows, take);
    return statistics;
}

} // namespace metrolog
