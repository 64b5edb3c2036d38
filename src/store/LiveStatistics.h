#pragma once

#include "store/RecordingSeconds.h"
#include "store/RecordingStatistics.h"
#include "store/RecordingUpdate.h"
#include "store/SqliteStatement.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

namespace metrolog {

class RecordStore;
struct RecordingState;

// The statistics of the recording in the store, kept as it grows: of the
// whole recording and of the main chart's page. Each new row is read once
// and added to both in constant time (RecordingStatistics), so a recording
// of a million rows costs what one of a thousand does. Only a new page, a
// restored recording or a row out of time order (the local clock went back)
// reads rows again: the page's, or the recording's once.
//
//   after every sample taken:                 live.update();
//   after a start, clear or restore:          live.recordingChanged(update.change);
//   on the display tick:                      live.setPage(chart.Page, chart.DataCount);
//
// The store and the recording's state must outlive it.
class LiveStatistics
{
public:
    LiveStatistics(RecordStore &store, const RecordingState &recording);

    // A new recording, a restored one or an emptied store: the figures
    // start afresh at the next update(), a restored recording with one read
    // of its rows.
    void recordingChanged(RecordingUpdate::Change change);

    // Adds the rows the store gained since the last update.
    void update();

    // The page of the main chart: SECONDS from (page - 1) * dataCount *
    // RecordInterval to page * dataCount * RecordInterval, both included,
    // as the chart draws it. Another page than before reads that page's
    // rows, and only them; the same page again costs nothing.
    void setPage(std::int32_t page, std::int32_t dataCount);

    const RecordingStatistics &whole() const { return mWhole; }
    const RecordingStatistics &page() const { return mPage; }

    // The statistics of the rows from SECONDS `from` to `to` (both included,
    // either open), read from the store now: only the span's rows where every
    // date is one the program writes.
    RecordingStatistics span(std::optional<std::int64_t> from, std::optional<std::int64_t> to);

private:
    struct PageKey {
        std::int32_t page = 0;
        std::int32_t dataCount = 0;
        std::int32_t recordInterval = 0;
        bool operator==(const PageKey &other) const
        {
            return page == other.page && dataCount == other.dataCount && recordInterval == other.recordInterval;
        }
    };

    RecordingStatistics fresh(std::optional<std::int64_t> from, std::optional<std::int64_t> to) const;
    // Reads every row again into both.
    void rescan();
    // The page's SECONDS bounds.
    static std::pair<std::int64_t, std::int64_t> pageBounds(const PageKey &key);
    // Runs `rows` (the columns of decodeSampleRecord with ACDC, then the
    // rowid) and gives each row with its SECONDS to `take`; notes whether
    // each date is one the program writes.
    void readRows(SqliteStatement &rows, const std::function<void(const SampleRecord &, std::int64_t)> &take);

    RecordStore &mStore;
    const RecordingState &mRecording;
    RecordingSeconds mSeconds;
    SqliteStatement mAfter;
    RecordingStatistics mWhole;
    RecordingStatistics mPage;
    PageKey mPageKey;
    // The rows must be read again before the next figures.
    bool mStale = true;
    std::uint64_t mRevision = 0;
    // The highest rowid added and the SECONDS of the latest row.
    std::int64_t mLastRowid = 0;
    std::int64_t mLastSeconds = 0;
    bool mHasRow = false;
    // Every row added has a date as the program writes it, so a span's rows
    // are those between two SDATE texts.
    bool mSampleDates = true;
};

} // namespace metrolog
