#pragma once

#include <algorithm>
#include <cstdint>

namespace metrolog {

// Whether a recording has a gap between two rows `previous` and `seconds`
// SECONDS apart: more than two recordInterval, so the meter was silent and
// nothing was recorded. Every chart breaks its line there.
constexpr bool isRecordingGap(std::int64_t previous, std::int64_t seconds, std::int32_t recordInterval)
{
    const std::int64_t widestStep = 2 * static_cast<std::int64_t>(std::max(recordInterval, 1));
    return seconds - previous > widestStep;
}

} // namespace metrolog
