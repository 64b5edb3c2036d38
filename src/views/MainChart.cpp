#include "views/MainChart.h"

#include "plot/Figure.h"
#include "plot/Graph.h"
#include "store/RecordStore.h"
#include "store/RecordingState.h"
#include "views/ChartState.h"
#include "views/EventMarks.h"
#include "views/RecordChart.h"

#include <algorithm>

namespace metrolog {

bool MainChart::Inputs::operator==(const Inputs &other) const
{
    return revision == other.revision && Page == other.Page && DataCount == other.DataCount
        && RecordInterval == other.RecordInterval && Interval == other.Interval
        && MaxCounts == other.MaxCounts && LineRangeMin == other.LineRangeMin
        && LineRangeMax == other.LineRangeMax && LineRangeExponent == other.LineRangeExponent
        && events == other.events && ClockTime == other.ClockTime;
}

MainChart::MainChart(Figure &figure, RecordStore &store, const RecordingState &recording, const ChartState &chart)
    : mFigure(figure), mStore(store), mRecording(recording), mChart(chart)
{
}

void MainChart::ShowEmptyChart()
{
    drawEmptyChart(mFigure);
    mFigure.Refresh();
}

void MainChart::drawEmptyChart(FigureCore &figure) const
{
    // Without rows there is no unit to name.
    Graph &graph = ResetRecordChart(figure);
    // 64-bit: both factors come from the settings file and the text field.
    const double width = static_cast<double>(static_cast<std::int64_t>(mChart.DataCount) * mRecording.Interval);
    graph.SetLimits(0.0, width, mChart.LineRangeMin, mChart.LineRangeMax);
}

void MainChart::refresh()
{
    if (mDrawn && *mDrawn == currentInputs())
        return;
    RenderLine();
}

void MainChart::RenderLine()
{
    mDrawn = currentInputs();
    DrawPage(mFigure);
    mFigure.Refresh();
}

void MainChart::DrawPage(FigureCore &figure) const
{
    const std::vector<SampleRecord> records =
        mStore.pageRecords(mChart.Page, mChart.DataCount, mRecording.RecordInterval);
    if (records.empty()) {
        drawEmptyChart(figure);
        return;
    }
    Graph &graph = ResetRecordChart(figure);
    const std::int32_t axisExponent = PlotRecords(graph, records, mChart.MaxCounts, mRecording.RecordInterval);
    // The x-axis starts at the earliest sample of the page, not at the
    // page's nominal start. That is the first row, unless the clock went
    // back during the recording and the rows come as they were taken.
    const auto earliest = std::min_element(records.begin(), records.end(),
        [](const SampleRecord &a, const SampleRecord &b) { return a.SECONDS < b.SECONDS; });
    const double x0 = static_cast<double>(earliest->SECONDS);
    const double width =
        static_cast<double>(static_cast<std::int64_t>(mChart.DataCount) * mRecording.RecordInterval);
    // A band fitted to the data has limits such as 3.87955 and 3.99945,
    // whose tenths no one reads; -/+ a full scale keeps its designed tenths.
    graph.setRoundYTicks(mChart.LineRangeMin != -mChart.LineRangeMax);
    SetRecordChartLimits(graph, x0, x0 + width, mChart, axisExponent);
    if (mChart.ClockTime)
        if (const std::optional<std::int64_t> origin = RecordChartClockOrigin(*earliest))
            SetRecordChartClock(graph, *origin);
    // The page's own span, open at its end: an event at the next page's
    // first second is that page's.
    std::vector<EventMark> marks = EventMarksOf(mStore.events());
    marks.erase(std::remove_if(marks.begin(), marks.end(),
                               [&](const EventMark &mark) {
                                   const double second = static_cast<double>(mark.SECONDS);
                                   return second < x0 || second >= x0 + width;
                               }),
                marks.end());
    DrawEventMarks(graph, marks);
}

MainChart::Inputs MainChart::currentInputs() const
{
    Inputs inputs;
    inputs.revision = mStore.revision();
    inputs.Page = mChart.Page;
    inputs.DataCount = mChart.DataCount;
    inputs.RecordInterval = mRecording.RecordInterval;
    inputs.Interval = mRecording.Interval;
    inputs.MaxCounts = mChart.MaxCounts;
    inputs.LineRangeMin = mChart.LineRangeMin;
    inputs.LineRangeMax = mChart.LineRangeMax;
    inputs.LineRangeExponent = mChart.LineRangeExponent;
    inputs.events = RecordingEventCount(mStore);
    inputs.ClockTime = mChart.ClockTime;
    return inputs;
}

} // namespace metrolog
