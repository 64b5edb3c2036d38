#pragma once

#include "meter/Reading.h"

#include <cstdint>
#include <optional>

namespace metrolog {

// An alarm raised or cleared: when, and by which reading (none where the
// meter's silence raised it, or the port's closing cleared it).
struct AlarmTransition
{
    enum class Change { Raised, Cleared };

    Change change = Change::Raised;
    // Milliseconds on the clock the readings were fed with.
    std::int64_t timeMs = 0;
    std::optional<Reading> reading;
};

} // namespace metrolog
