#pragma once

#include "settings/Settings.h"

#include <cstdint>

namespace metrolog {

// The recording and chart properties of the main window. The Recorder owns
// one; the chart and its paging and range buttons read and change it
// through Recorder::state(). Initial values are those the window starts
// with; the window replaces MaxRecords, DataCount, MaxCounts and the limits
// from the settings file when it opens.
struct RecordingState
{
    // A recording runs.
    bool Record = false;
    // Interval last typed into txtInterval, in seconds; always 1 or more.
    std::int32_t Interval = 1;
    // Interval of the running (or last) recording, copied from Interval at
    // start.
    std::int32_t RecordInterval = 1;
    // Most rows the store takes.
    std::int32_t MaxRecords = Settings::DefaultMaxRecords;
    // Chart page, normally 1 or more; set to 1 by start and clear.
    std::int32_t Page = 1;
    // Samples per chart page.
    std::int32_t DataCount = Settings::DefaultDataCount;
    // Full scale of the value axis in counts.
    std::int32_t MaxCounts = Settings::DefaultMaxCounts;
    // Value axis limits; LineRangeMin is always -LineRangeMax.
    double LineRangeMax = Settings::DefaultMaxCounts * 0.01;
    double LineRangeMin = -Settings::DefaultMaxCounts * 0.01;
    // The limits count units of 10^LineRangeExponent base units: the unit
    // of the reading they were fitted to (3 after a Fit in kΩ), so that the
    // charts, which draw every row in its base unit, keep their scale when
    // the meter changes its range.
    std::int32_t LineRangeExponent = 0;
};

} // namespace metrolog
