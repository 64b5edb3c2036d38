#include "views/ChartNavigation.h"

#include "meter/QuantityUnit.h"
#include "meter/Reading.h"
#include "meter/UnitAxis.h"
#include "store/RecordingPlotRows.h"
#include "store/SampleRecord.h"
#include "views/ChartState.h"
#include "views/RecordChart.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace metrolog {

namespace {

std::int32_t lastPageOf(const ChartState &state, std::int32_t count)
{
    if (state.DataCount < 1)
        return 1;
    // Any 32-bit count over a DataCount of 1 or more gives a page in the
    // 32-bit range; the conversion truncates toward zero.
    const double last = static_cast<double>(static_cast<std::int64_t>(count) - 1) / state.DataCount + 1.0;
    return static_cast<std::int32_t>(last);
}

void moveBack(ChartState &state, std::int32_t page)
{
    if (page < state.Page)
        state.Follow = false;
    state.Page = page;
}

} // namespace

void FirstPage(ChartState &state)
{
    moveBack(state, 1);
}

void PreviousPage(ChartState &state)
{
    const std::int64_t previous = static_cast<std::int64_t>(state.Page) - 1;
    moveBack(state, previous < 1 ? 1 : static_cast<std::int32_t>(previous));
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
    if (state.Page == lastPageOf(state, count))
        state.Follow = true;
}

void LastPage(ChartState &state, std::int32_t count)
{
    state.Page = lastPageOf(state, count);
    state.Follow = true;
}

QString PageOfPages(const ChartState &state, std::int32_t count)
{
    return QStringLiteral("%1 of %2").arg(state.Page).arg(std::max(1, lastPageOf(state, count)));
}

void FollowNewest(ChartState &state, std::int32_t count)
{
    if (state.Follow && count > 0)
        state.Page = lastPageOf(state, count);
}

namespace {

// Limits -/+ a full scale give a centre of exactly 0 and a half span of
// exactly LineRangeMax, so that they scale as plain products; a band from
// FitToData scales about its middle and keeps the data in view.
void scaleRange(ChartState &state, double factor)
{
    const double centre = (state.LineRangeMax + state.LineRangeMin) / 2;
    const double half = (state.LineRangeMax - state.LineRangeMin) / 2;
    state.LineRangeMax = centre + half * factor;
    state.LineRangeMin = centre - half * factor;
}

double halfSpan(const ChartState &state)
{
    return (state.LineRangeMax - state.LineRangeMin) / 2;
}

} // namespace

void RangeUp(ChartState &state)
{
    if (halfSpan(state) < state.MaxCounts)
        scaleRange(state, 10);
}

void RangeDown(ChartState &state)
{
    if (state.MaxCounts / 10000.0 < halfSpan(state))
        scaleRange(state, 0.1);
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

void FitToData(ChartState &state, const std::vector<SampleRecord> &records)
{
    UnitAxis axis;
    RowQuantity quantities;
    for (const SampleRecord &record : records) {
        const QuantityUnit &quantity = quantities.of(record);
        axis.add(quantity, quantity.toBase(RecordChartValue(record, state.MaxCounts)));
    }
    const std::int32_t exponent = axis.exponent();
    quantities = RowQuantity();
    bool any = false;
    double lowest = 0.0;
    double highest = 0.0;
    double step = 0.0;
    for (const SampleRecord &record : records) {
        const QuantityUnit &quantity = quantities.of(record);
        const double value = RecordChartAxisValue(record, quantity, state.MaxCounts, exponent);
        if (!std::isfinite(value))
            continue;
        lowest = any ? std::min(lowest, value) : value;
        highest = any ? std::max(highest, value) : value;
        step = scaleByPowerOfTen(std::abs(record.MULTIPLY), quantity.exponent - exponent);
        any = true;
    }
    if (!any)
        return;
    double margin = 0.05 * (highest - lowest);
    if (!(margin > 0.0))
        margin = 0.05 * std::max(std::abs(lowest), std::abs(highest));
    if (!(margin > 0.0))
        margin = step > 0.0 ? 10.0 * step : 1.0;
    state.LineRangeMin = lowest - margin;
    state.LineRangeMax = highest + margin;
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
    state.Page = 1;
    state.Follow = true;
}

} // namespace metrolog
