#include "views/ChartNavigation.h"

#include "store/RecordingState.h"

#include <cstdint>

namespace metrolog {

void FirstPage(RecordingState &state)
{
    state.Page = 1;
}

void PreviousPage(RecordingState &state)
{
    const std::int64_t previous = static_cast<std::int64_t>(state.Page) - 1;
    state.Page = previous < 1 ? 1 : static_cast<std::int32_t>(previous);
}

void NextPage(RecordingState &state, std::int32_t count)
{
    if (state.DataCount < 1)
        return;
    const std::int64_t next = static_cast<std::int64_t>(state.Page) + 1;
    const double pageLimit = static_cast<double>(count) / state.DataCount + 1.0;
    // An accepted step stays below count / DataCount + 1 <= 2^31, so it
    // fits the 32-bit page.
    if (static_cast<double>(next) < pageLimit)
        state.Page = static_cast<std::int32_t>(next);
}

void LastPage(RecordingState &state, std::int32_t count)
{
    if (state.DataCount < 1) {
        state.Page = 1;
        return;
    }
    // Any 32-bit count over a DataCount of 1 or more gives a page in the
    // 32-bit range; the conversion truncates toward zero.
    const double last = static_cast<double>(static_cast<std::int64_t>(count) - 1) / state.DataCount + 1.0;
    state.Page = static_cast<std::int32_t>(last);
}

void RangeUp(RecordingState &state)
{
    if (state.LineRangeMax < state.MaxCounts) {
        state.LineRangeMax *= 10;
        state.LineRangeMin *= 10;
    }
}

void RangeDown(RecordingState &state)
{
    if (state.MaxCounts / 10000.0 < state.LineRangeMax) {
        state.LineRangeMax *= 0.1;
        state.LineRangeMin *= 0.1;
    }
}

void RangeFit(RecordingState &state, double UT_Multiply, std::int32_t unitExponent)
{
    // Negated as a double: the settings file may hold the lowest int32,
    // whose negation does not fit an int32.
    const double limit = static_cast<double>(state.MaxCounts) * UT_Multiply;
    state.LineRangeMin = -limit;
    state.LineRangeMax = limit;
    state.LineRangeExponent = unitExponent;
}

} // namespace metrolog
