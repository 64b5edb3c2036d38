#pragma once

#include <cstdint>
#include <vector>

namespace metrolog {

class FigureCore;
class Graph;
struct SampleRecord;

// The drawing steps that the main chart and the zoom window share.

// Replaces the figure's graphs by one fresh graph on the chart's light grey
// background, with the x-axis label "sec"; returns that graph.
Graph &ResetRecordChart(FigureCore &figure);

// The zoom window's chart: ResetRecordChart with round ticks (1, 2 or 5 x
// 10^n), since its x axis spans whatever length the recording has and the
// tenths of that length (16.3, 32.6 ...) read as no scale.
Graph &ResetZoomChart(FigureCore &figure);

// Plots the rows as one solid blue line with point markers, x the SECONDS
// and y the value of each row, and labels the y-axis with the unit of the
// first row. A row over maxCounts is an overload and has no value: it is
// plotted as NaN, which breaks the line there and which the fitting of the
// value axis passes over. Two rows further apart than two recordInterval
// have a gap between them (the meter was silent and nothing was recorded),
// so the line breaks there too instead of bridging it. The rows must not be
// empty. The caller sets the limits after.
void PlotRecords(Graph &graph, const std::vector<SampleRecord> &records, std::int32_t maxCounts,
                 std::int32_t recordInterval);

// The style PlotRecords draws in.
inline constexpr const char *RecordChartStyle = "- . b 1";

// The plotted value of a row: its value, NaN for an overload.
double RecordChartValue(const SampleRecord &record, std::int32_t maxCounts);

// Whether the line breaks between two rows `previous` and `seconds`
// SECONDS: a gap of more than two recordInterval. The break is plotted as
// a NaN halfway between them.
bool RecordChartGap(std::int64_t previous, std::int64_t seconds, std::int32_t recordInterval);

} // namespace metrolog
