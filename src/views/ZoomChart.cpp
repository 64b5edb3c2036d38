#include "views/ZoomChart.h"

#include "meter/UnitAxis.h"
#include "plot/FigureCore.h"
#include "plot/Graph.h"
#include "store/RecordStore.h"
#include "store/RecordingState.h"
#include "store/RecordingStream.h"
#include "views/ChartState.h"
#include "views/EventMarks.h"
#include "views/LineReduction.h"
#include "views/RecordChart.h"

#include <algorithm>
#include <limits>

namespace metrolog {

namespace {

bool inSpan(const ZoomSpan &span, std::int64_t seconds)
{
    return (!span.from || seconds >= *span.from) && (!span.to || seconds <= *span.to);
}

} // namespace

void PlotZoomChart(FigureCore &figure, RecordStore &store, const RecordingState &recording,
                   const ChartState &state, int width, int height, const ZoomSpan &span)
{
    Graph &graph = ResetZoomChart(figure);
    RecordingStream rows(store.database(), store.plotRowsInTimeOrder());
    // The axis's unit and prefix come from every row shown, so a first
    // reading of the rows finds them, and the first and last second.
    UnitAxis axis;
    RowQuantity quantities;
    SampleRecord row;
    std::optional<std::int64_t> firstRow;
    std::int64_t lastRow = 0;
    if (rows.open() && !rows.empty()) {
        while (rows.next(row)) {
            if (!inSpan(span, row.SECONDS))
                continue;
            if (!firstRow)
                firstRow = row.SECONDS;
            lastRow = row.SECONDS;
            const QuantityUnit &quantity = quantities.of(row);
            axis.add(quantity, quantity.toBase(RecordChartValue(row, state.MaxCounts)));
        }
    }
    if (firstRow) {
        // Rows come in time order: the ends without a span are the
        // recording's first and last second.
        if (!span.from)
            firstRow = rows.first().SECONDS;
        if (!span.to)
            lastRow = rows.lastSeconds();
    } else {
        // DataCount alone, unlike the main chart's empty frame; without rows
        // there is no unit to name.
        graph.SetLimits(0.0, state.DataCount, state.LineRangeMin, state.LineRangeMax);
        return;
    }
    // Every mark within the span is shown, one noted just after the last
    // sample (a stop) too: the axis widens to take it in.
    std::vector<EventMark> marks = EventMarksOf(store.events());
    if (span.from || span.to)
        marks.erase(std::remove_if(marks.begin(), marks.end(),
                                   [&span](const EventMark &mark) { return !inSpan(span, mark.SECONDS); }),
                    marks.end());
    double firstSecond = static_cast<double>(*firstRow);
    double lastSecond = static_cast<double>(lastRow);
    for (const EventMark &mark : marks) {
        firstSecond = std::min(firstSecond, static_cast<double>(mark.SECONDS));
        lastSecond = std::max(lastSecond, static_cast<double>(mark.SECONDS));
    }
    // The limits, the unit label and the figure's size fix the pixel
    // columns before the rows are read again, so that the line is thinned
    // as it is read and never held whole.
    graph.YLabel = axis.text();
    SetRecordChartLimits(graph, firstSecond, lastSecond, state, axis.exponent());
    // Before the layout: clock labels take their own room below the box
    // and at its ends.
    if (state.ClockTime)
        if (const std::optional<std::int64_t> origin = RecordChartClockOrigin(rows.first()))
            SetRecordChartClock(graph, *origin);
    figure.Layout(width, height);

    LineReduction line(graph);
    RecordingStream again(store.database(), store.plotRowsInTimeOrder());
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::int32_t axisExponent = axis.exponent();
    std::int64_t previous = *firstRow;
    quantities = RowQuantity();
    if (again.open()) {
        while (again.next(row)) {
            if (!inSpan(span, row.SECONDS))
                continue;
            const QuantityUnit &quantity = quantities.of(row);
            if (quantities.changed() || RecordChartGap(previous, row.SECONDS, recording.RecordInterval))
                line.add(0.5 * static_cast<double>(row.SECONDS + previous), nan);
            line.add(static_cast<double>(row.SECONDS),
                     RecordChartAxisValue(row, quantity, state.MaxCounts, axisExponent));
            previous = row.SECONDS;
        }
    }
    line.finish();
    graph.Plot(line.x(), line.y(), QString::fromLatin1(RecordChartStyle));
    // Plotting fits the limits to the points; the zoom keeps its own.
    SetRecordChartLimits(graph, firstSecond, lastSecond, state, axis.exponent());
    DrawEventMarks(graph, marks);
}

} // namespace metrolog
