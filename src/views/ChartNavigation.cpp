#include "views/ChartNavigation.h"

#include "meter/QuantityUnit.h"
#include "meter/Reading.h"
#include "store/RecordingPlotRows.h"
#include "views/ChartState.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace metrolog {

void FirstPage(ChartState &state)
{
    state.Page = 1;
}

void PreviousPage(ChartState &state)
{
    const std::int64_t previous = static_cast<std::int64_t>(state.Page) - 1;
    state.Page = previous < 1 ? 1 : static_cast<std::int32_t>(previous);
}

void NextPage(ChartState &state, std::int32_t count)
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

void LastPage(ChartState &state, std::int32_t count)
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

void RangeUp(ChartState &state)
{
    if (state.LineRangeMax < state.MaxCounts) {
        state.LineRangeMax *= 10;
        state.LineRangeMin *= 10;
    }
}

void RangeDown(ChartState &state)
{
    if (state.MaxCounts / 10000.0 < state.LineRangeMax) {
        state.LineRangeMax *= 0.1;
        state.LineRangeMin *= 0.1;
    }
}

void RangeFit(ChartState &state, double UT_Multiply, std::int32_t unitExponent)
{
    // Negated as a double: the settings file may hold the lowest int32,
    // whose negation does not fit an int32.
    const double limit = static_cast<double>(state.MaxCounts) * UT_Multiply;
    state.LineRangeMin = -limit;
    state.LineRangeMax = limit;
    state.LineRangeExponent = unitExponent;
}

void RangeFitRows(ChartState &state, const std::vector<RecordStore::PlotRow> &rows)
{
    // The steps the range buttons take from the full scale of the first
    // sample's range, so that Up, Down and Fit go on from here as usual.
    // The largest value counts in that sample's unit, whatever range the
    // meter switched to later.
    double largest = 0.0;
    double multiply = 0.0;
    std::int32_t exponent = 0;
    if (!rows.empty())
        exponent = QuantityUnitOf(rows.front().UNIT, rows.front().RANGE, rows.front().AUTO).exponent;
    for (const RecordStore::PlotRow &row : rows) {
        if (row.DIGITS > state.MaxCounts)
            continue;
        const QuantityUnit quantity = QuantityUnitOf(row.UNIT, row.RANGE, row.AUTO);
        if (multiply == 0.0) {
            multiply = row.MULTIPLY;
            exponent = quantity.exponent;
        }
        const double value = static_cast<double>(row.DIGITS) * row.SIGN * row.MULTIPLY;
        largest = std::max(largest, std::abs(scaleByPowerOfTen(quantity.toBase(value), -exponent)));
    }
    if (multiply == 0.0 && !rows.empty())
        multiply = rows.front().MULTIPLY;
    const double maxCounts = static_cast<double>(state.MaxCounts);
    double limit = maxCounts * multiply;
    for (int i = 0; i < 12 && limit > 0.0 && largest > limit && limit < maxCounts; ++i)
        limit *= 10.0;
    for (int i = 0; i < 12 && limit > 0.0 && largest <= limit * 0.1 && limit > maxCounts / 10000.0; ++i)
        limit *= 0.1;
    state.LineRangeMax = limit;
    state.LineRangeMin = -limit;
    state.LineRangeExponent = exponent;
}

void ResetChart(ChartState &state, const RecordingUpdate &update, const Reading &reading, RecordStore &store)
{
    switch (update.change) {
    case RecordingUpdate::Change::None:
        return;
    case RecordingUpdate::Change::Started:
        RangeFit(state, reading.UT_Multiply,
                 QuantityUnitOf(reading.UT_Unit, reading.UT_Range, reading.UT_AUTO).exponent);
        break;
    case RecordingUpdate::Change::Restored: {
        std::vector<RecordStore::PlotRow> read;
        RangeFitRows(state, RecordingPlotRows(store, read));
        break;
    }
    case RecordingUpdate::Change::Cleared:
        break;
    }
    FirstPage(state);
}

} // namespace metrolog
