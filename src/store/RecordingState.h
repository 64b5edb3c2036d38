#pragma once

#include "settings/Settings.h"

#include <cstdint>

namespace metrolog {

// The state of the recording. The Recorder owns one; its drivers read and
// change it through Recorder::state(). Initial values are those the
// program starts with; the window and `metrolog-cli` replace MaxRecords and
// MaxCounts from the settings or the command line.
struct RecordingState
{
    // A recording runs.
    bool Record = false;
    // Interval last typed by the user, in seconds; always 1 or more.
    std::int32_t Interval = 1;
    // Interval of the running (or last) recording, copied from Interval at
    // start.
    std::int32_t RecordInterval = 1;
    // Most rows the store takes.
    std::int32_t MaxRecords = Settings::DefaultMaxRecords;
    // The meter's full scale in counts: a sample above it is exported as
    // "OL".
    std::int32_t MaxCounts = Settings::DefaultMaxCounts;
};

} // namespace metrolog
