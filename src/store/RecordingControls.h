#pragma once

#include <cstdint>

namespace metrolog {

// What the main window shows of the recording state: the window applies it
// to bvlStart, bvlClear, bvlSave, txtInterval and Timer3_Interval as it
// stands. bvlStop is always enabled.
struct RecordingControls
{
    bool startEnabled = true;
    // bvlClear and bvlSave.
    bool clearAndSaveEnabled = true;
    bool intervalReadOnly = false;
    // Timer3_Interval: when on, (re)start it with timerPeriodMs, which
    // restarts its countdown; when off, stop it.
    bool timerOn = false;
    std::int32_t timerPeriodMs = 1000;
};

} // namespace metrolog
