#include "views/ZoomChart.h"

#include "meter/UnitAxis.h"
#include "plot/FigureCore.h"
#include "plot/Graph.h"
#include "store/RecordingState.h"
#include "views/ChartState.h"
#include "views/EventMarks.h"
#include "views/LineReduction.h"
#include "views/RecordChart.h"
#include "views/ZoomRecording.h"

#include <algorithm>
#include <limits>
#include <tuple>

namespace metrolog {

namespace {

bool inSpan(const ZoomSpan &span, std::int64_t seconds)
{
    return (!span.from || seconds >= *span.from) && (!span.to || seconds <= *span.to);
}

// The rows from `begin` to `end` that `taken` takes, in their order, as
// the line PlotRecords draws through them, thinned for the graph.
template <typename Taken>
void plotLine(Graph &graph, const ZoomRecording &recording, std::size_t begin, std::size_t end,
              std::int32_t axisExponent, Taken taken)
{
    LineReduction line(graph);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<ZoomRecording::Run> &runs = recording.runs();
    // The run of the row at `begin`, then moved along as the rows pass its end.
    std::size_t run = static_cast<std::size_t>(
        std::upper_bound(runs.begin(), runs.end(), begin,
                         [](std::size_t row, const ZoomRecording::Run &r) { return row < r.begin; })
        - runs.begin() - 1);
    const QuantityUnit *previousQuantity = nullptr;
    std::int64_t previous = 0;
    // Rows of one run share the power of ten from their unit to the axis's.
    std::int32_t shift = runs[run].quantity.exponent - axisExponent;
    bool known = runs[run].quantity.known;
    for (std::size_t row = begin; row < end; ++row) {
        if (run + 1 < runs.size() && row >= runs[run + 1].begin) {
            while (run + 1 < runs.size() && row >= runs[run + 1].begin)
                ++run;
            shift = runs[run].quantity.exponent - axisExponent;
            known = runs[run].quantity.known;
        }
        if (!taken(row))
            continue;
        const std::int64_t second = recording.second(row);
        const QuantityUnit &quantity = runs[run].quantity;
        if (previousQuantity
            && ((&quantity != previousQuantity && quantity.base != previousQuantity->base)
                || RecordChartGap(previous, second, recording.recordInterval())))
            line.add(0.5 * static_cast<double>(second + previous), nan);
        line.add(static_cast<double>(second), known ? scaleByPowerOfTen(recording.value(row), shift) : nan);
        previousQuantity = &quantity;
        previous = second;
    }
    line.finish();
    graph.Plot(line.x(), line.y(), QString::fromLatin1(RecordChartStyle));
}

std::vector<EventMark> marksWithin(const ZoomRecording &recording, double from, double to)
{
    std::vector<EventMark> marks;
    for (const EventMark &mark : recording.marks())
        if (static_cast<double>(mark.SECONDS) >= from && static_cast<double>(mark.SECONDS) <= to)
            marks.push_back(mark);
    return marks;
}

} // namespace

void PlotZoomChart(FigureCore &figure, const ZoomRecording &recording, const ChartState &state, int width,
                   int height, const ZoomSpan &span)
{
    Graph &graph = ResetZoomChart(figure);
    const bool whole = !span.from && !span.to;
    // Rows in time order hold a span's rows together.
    std::size_t begin = 0;
    std::size_t end = recording.size();
    if (!whole && recording.secondsInOrder()) {
        const double low = span.from ? static_cast<double>(*span.from) : -std::numeric_limits<double>::infinity();
        const double high = span.to ? static_cast<double>(*span.to) : std::numeric_limits<double>::infinity();
        std::tie(begin, end) = recording.rowsWithin(low, high);
    }
    const auto taken = [&recording, &span](std::size_t row) { return inSpan(span, recording.second(row)); };
    // The axis's unit and prefix come from every row shown, and so do the
    // first and last second of a span.
    UnitAxis spanAxis;
    std::optional<std::int64_t> firstRow;
    std::int64_t lastRow = 0;
    if (whole) {
        if (!recording.empty())
            firstRow = recording.firstSecond();
        lastRow = recording.lastSecond();
    } else {
        const std::vector<ZoomRecording::Run> &runs = recording.runs();
        std::size_t run = 0;
        for (std::size_t row = begin; row < end; ++row) {
            if (!taken(row))
                continue;
            while (run + 1 < runs.size() && row >= runs[run + 1].begin)
                ++run;
            if (!firstRow)
                firstRow = recording.second(row);
            lastRow = recording.second(row);
            const QuantityUnit &quantity = runs[run].quantity;
            spanAxis.add(quantity, quantity.toBase(recording.value(row)));
        }
        if (firstRow) {
            if (!span.from)
                firstRow = recording.firstSecond();
            if (!span.to)
                lastRow = recording.lastSecond();
        }
    }
    if (!firstRow) {
        // DataCount alone, unlike the main chart's empty frame; without rows
        // there is no unit to name.
        graph.SetLimits(0.0, state.DataCount, state.LineRangeMin, state.LineRangeMax);
        return;
    }
    const UnitAxis &axis = whole ? recording.axis() : spanAxis;
    // Every mark within the span is shown, one noted just after the last
    // sample (a stop) too: the axis widens to take it in.
    std::vector<EventMark> marks;
    for (const EventMark &mark : recording.marks())
        if (inSpan(span, mark.SECONDS))
            marks.push_back(mark);
    double firstSecond = static_cast<double>(*firstRow);
    double lastSecond = static_cast<double>(lastRow);
    for (const EventMark &mark : marks) {
        firstSecond = std::min(firstSecond, static_cast<double>(mark.SECONDS));
        lastSecond = std::max(lastSecond, static_cast<double>(mark.SECONDS));
    }
    // The limits, the unit label and the figure's size fix the pixel
    // columns before the line is thinned.
    graph.YLabel = axis.text();
    SetRecordChartLimits(graph, firstSecond, lastSecond, state, axis.exponent());
    // Before the layout: clock labels take their own room below the box
    // and at its ends.
    if (state.ClockTime && recording.clockOrigin())
        SetRecordChartClock(graph, *recording.clockOrigin());
    figure.Layout(width, height);
    plotLine(graph, recording, begin, end, axis.exponent(), taken);
    // Plotting fits the limits to the points; the zoom keeps its own.
    SetRecordChartLimits(graph, firstSecond, lastSecond, state, axis.exponent());
    DrawEventMarks(graph, marks);
}

void PlotZoomChart(FigureCore &figure, RecordStore &store, const RecordingState &recording,
                   const ChartState &state, int width, int height, const ZoomSpan &span)
{
    PlotZoomChart(figure, ZoomRecording::read(store, recording.RecordInterval, state.MaxCounts), state, width,
                  height, span);
}

void PlotZoomView(FigureCore &figure, const ZoomRecording &recording, const ChartState &state, int width,
                  int height, double from, double to)
{
    if (recording.empty()) {
        PlotZoomChart(figure, recording, state, width, height);
        return;
    }
    Graph &graph = ResetZoomChart(figure);
    const UnitAxis &axis = recording.axis();
    graph.YLabel = axis.text();
    SetRecordChartLimits(graph, from, to, state, axis.exponent());
    if (state.ClockTime && recording.clockOrigin())
        SetRecordChartClock(graph, *recording.clockOrigin());
    figure.Layout(width, height);
    if (recording.secondsInOrder()) {
        // The line to the first row on either side outside the view is all
        // of the rows beyond that crosses into the plot.
        std::size_t begin = 0;
        std::size_t end = 0;
        std::tie(begin, end) = recording.rowsWithin(from, to);
        begin = begin > 0 ? begin - 1 : 0;
        end = std::min(end + 1, recording.size());
        plotLine(graph, recording, begin, end, axis.exponent(), [](std::size_t) { return true; });
    } else {
        plotLine(graph, recording, 0, recording.size(), axis.exponent(), [](std::size_t) { return true; });
    }
    SetRecordChartLimits(graph, from, to, state, axis.exponent());
    DrawEventMarks(graph, marksWithin(recording, from, to));
}

} // namespace metrolog
