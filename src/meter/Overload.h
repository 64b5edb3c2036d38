#pragma once

#include <cstdint>

namespace metrolog {

// The meter reads "OL" for a count above MaxCounts; a count equal to it is
// still a number. The display, the table, the text exports and the charts
// all ask this one question, so they never disagree about a sample.
constexpr bool isOverload(std::int32_t count, std::int32_t maxCounts)
{
    return maxCounts < count;
}

} // namespace metrolog
