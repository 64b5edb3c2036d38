#pragma once

#include "store/RecordingStatistics.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace metrolog {

class RecordingFile;

// One end of a span of a recording: a second since 1970 as
// strftime('%s') counts an SDATE, or seconds since the first sample.
struct RecordingTime
{
    std::int64_t seconds = 0;
    bool sinceFirst = true;

    // "YYYY-MM-DD HH:MM:SS" or a whole number of seconds since the first
    // sample; nothing for any other text.
    static std::optional<RecordingTime> fromText(const QString &text);
};

// The statistics of a recording file opened with openRecording(), read a
// row at a time in recording order, so that a recording of any length
// costs the same memory. Rows without a date are left out: they have no
// place in time.
class RecordingFileStatistics
{
public:
    RecordingFileStatistics(RecordingFile &file, std::int32_t maxCounts);

    // The recording's interval, where its journal tells it; else the
    // smallest step between two rows, as a restore takes it.
    void setRecordInterval(std::int32_t interval) { mInterval = interval; }
    void setSpan(std::optional<RecordingTime> from, std::optional<RecordingTime> to);

    // Nothing, with errorText(), when the rows cannot be read.
    std::optional<RecordingStatistics> read();
    QString errorText() const { return mError; }

private:
    // The smallest step between consecutive rows, at least one second.
    std::optional<std::int32_t> smallestStep();

    RecordingFile &mFile;
    std::int32_t mMaxCounts;
    std::optional<std::int32_t> mInterval;
    std::optional<RecordingTime> mFrom;
    std::optional<RecordingTime> mTo;
    QString mError;
};

} // namespace metrolog
