#pragma once

#include "meter/QuantityUnit.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace metrolog {

class FigureCore;
class Graph;
struct ChartState;
struct SampleRecord;

// The drawing steps that the main chart and the zoom window share.
//
// The charts draw every row in its quantity's base unit (QuantityUnit), so
// that a recording keeps one scale when the meter changes its range (150 Ω,
// then 0.2680 kΩ, is drawn as 150 and 268), under one SI prefix for the
// whole value axis, which names its unit (UnitAxis). Rows of two quantities
// (the switch turned) are never joined by a line.

// Replaces the figure's graphs by one fresh graph on the chart's light grey
// background, with the x-axis label "sec"; returns that graph.
Graph &ResetRecordChart(FigureCore &figure);

// The zoom window's chart: ResetRecordChart with round ticks (1, 2 or 5 x
// 10^n), since its x axis spans whatever length the recording has and the
// tenths of that length (16.3, 32.6 ...) read as no scale.
Graph &ResetZoomChart(FigureCore &figure);

// Plots the rows as one solid blue line with point markers, x the SECONDS
// and y the value of each row in the axis's unit, and labels the y-axis
// with that unit. A row over maxCounts is an overload and has no value: it
// is plotted as NaN, which breaks the line there and which the fitting of
// the value axis passes over. Two rows further apart than two
// recordInterval have a gap between them (the meter was silent and nothing
// was recorded), so the line breaks there too instead of bridging it, as it
// does between rows of two quantities. The rows must not be empty. Returns
// the power of ten of the axis's prefix, for SetRecordChartLimits; the
// caller sets the limits after.
std::int32_t PlotRecords(Graph &graph, const std::vector<SampleRecord> &records, std::int32_t maxCounts,
                         std::int32_t recordInterval);

// Sets the graph's limits: x as given, y the state's value limits as an
// axis of prefix 10^axisExponent counts them.
void SetRecordChartLimits(Graph &graph, double minX, double maxX, const ChartState &state,
                          std::int32_t axisExponent);

// The clock time of SECONDS 0, as SampleDate counts it, from any row with
// its SDATE and SECONDS; nothing when the SDATE is no sample date.
std::optional<std::int64_t> RecordChartClockOrigin(const SampleRecord &row);

// Turns the graph's x axis, once its limits are set, to clock time from
// `origin` (Graph::setXClockOrigin) and names it "time" with the date of
// its left end: "time (15 Dec 2026)".
void SetRecordChartClock(Graph &graph, std::int64_t origin);

// The style PlotRecords draws in.
inline constexpr const char *RecordChartStyle = "- . b 1";

// The plotted value of a row in its own unit: its value, NaN for an
// overload.
double RecordChartValue(const SampleRecord &record, std::int32_t maxCounts);

// The plotted value of a row of `quantity` as an axis of prefix
// 10^axisExponent counts it, in one step from the row's own unit: NaN for
// an overload or a value of no known size.
inline double RecordChartAxisValue(const SampleRecord &record, const QuantityUnit &quantity,
                                   std::int32_t maxCounts, std::int32_t axisExponent)
{
    return quantity.known
        ? scaleByPowerOfTen(RecordChartValue(record, maxCounts), quantity.exponent - axisExponent)
        : std::numeric_limits<double>::quiet_NaN();
}

// Whether the line breaks between two rows `previous` and `seconds`
// SECONDS: a gap of more than two recordInterval. The break is plotted as
// a NaN halfway between them.
bool RecordChartGap(std::int64_t previous, std::int64_t seconds, std::int32_t recordInterval);

// The quantity of each row of a chart in turn. Rows come by the million
// and mostly in runs of one unit, so it is worked out again only when a
// row's codes differ from the row before.
class RowQuantity
{
public:
    // The quantity of `row`; changed() tells whether it differs from the
    // quantity of the row asked about before.
    const QuantityUnit &of(const SampleRecord &row);
    bool changed() const { return mChanged; }

private:
    QuantityUnit mQuantity;
    std::int32_t mUnit = 0;
    std::int32_t mRange = 0;
    std::int32_t mStatus = 0;
    bool mAny = false;
    bool mChanged = false;
};

} // namespace metrolog
