#pragma once

#include <cstdint>

namespace metrolog {

// What the recording allows as it stands. Stopping is always allowed.
struct RecordingPermissions
{
    // A new recording may begin.
    bool mayStart = true;
    // The recording in the store may be deleted or saved to a file.
    bool mayClearAndSave = true;
    // The interval may change; the running recording keeps its own.
    bool intervalEditable = true;
    // Samples are taken, one every samplePeriodMs; taking them (again)
    // starts the period afresh.
    bool sampling = false;
    std::int32_t samplePeriodMs = 1000;
};

} // namespace metrolog
