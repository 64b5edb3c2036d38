#pragma once

#include "settings/Settings.h"

#include <cstdint>

namespace metrolog {

// Which page of the recording the main chart shows and over which value
// range. The main window owns one; the chart, its paging and range buttons
// and the zoom and table windows read it. Initial values are those the
// window starts with; the window replaces DataCount, MaxCounts and the
// limits from the settings file when it opens, and puts the chart back on
// page 1 with fresh limits when a recording begins, is opened or deleted
// (ResetChart).
struct ChartState
{
    // Chart page, normally 1 or more.
    std::int32_t Page = 1;
    // Samples per chart page.
    std::int32_t DataCount = Settings::DefaultDataCount;
    // Full scale of the value axis in counts; a sample above it is drawn
    // and listed as "OL".
    std::int32_t MaxCounts = Settings::DefaultMaxCounts;
    // Value axis limits: -/+ a full scale from the range buttons, or any
    // band from FitToData.
    double LineRangeMax = Settings::DefaultMaxCounts * 0.01;
    double LineRangeMin = -Settings::DefaultMaxCounts * 0.01;
    // The limits count units of 10^LineRangeExponent base units: the unit
    // of the reading they were fitted to (3 after a Fit in kΩ), so that the
    // charts, which draw every row in its base unit, keep their scale when
    // the meter changes its range.
    std::int32_t LineRangeExponent = 0;
    // The chart moves on to the newest page as samples arrive. Paging back
    // stops it; Last, or Next onto the last page, starts it again.
    bool Follow = true;
    // The x axes of the chart and the zoom window show clock time instead
    // of seconds ([Graph] clocktime).
    bool ClockTime = false;
};

} // namespace metrolog
