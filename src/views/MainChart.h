#pragma once

#include <cstdint>
#include <optional>

namespace metrolog {

class Figure;
class FigureCore;
class RecordStore;
struct ChartState;
struct RecordingState;

// The main window's chart in Figure1: one page of the recording,
// DataCount * RecordInterval seconds wide, drawn from the store.
//
// The main window makes one after its store and recorder, and calls
//   open handler, after the value limits are set:  chart.ShowEmptyChart();
//   display update (Timer1_UI), both branches:     chart.refresh();
// The paging and range buttons change the chart state only (ChartNavigation.h);
// the next tick redraws.
//
// The display tick comes four times a second and reading a page costs tens
// of milliseconds on a full store, so refresh() rebuilds only when the rows
// or the state the chart is drawn from changed since the last rebuild.
//
// The marks of the events (EventMarks.h) whose SECONDS lie on the page go
// on it too; a new event counts as a change.
//
// The figure, the store and both states must outlive the chart.
class MainChart
{
public:
    // Pages and limits come from `chart`, the intervals from `recording`.
    MainChart(Figure &figure, RecordStore &store, const RecordingState &recording, const ChartState &chart);

    // The chart of an empty store: x from 0 to DataCount * Interval, y over
    // the value limits, no y-axis label. Drawn when the window opens,
    // before there are any rows.
    void ShowEmptyChart();

    // RenderLine() when the store, Page, DataCount, RecordInterval, Interval,
    // MaxCounts, the value limits (or their unit), the number of events or
    // ClockTime changed since the last rebuild; otherwise nothing.
    void refresh();

    // Rebuilds the chart of the current Page from the store and asks for a
    // repaint. A page without rows shows the empty chart, in seconds
    // whatever ClockTime says: without a sample there is no clock time.
    void RenderLine();

    // Draws the chart of the current Page from the store into `figure` as
    // RenderLine draws it on the screen (for a picture of it).
    void DrawPage(FigureCore &figure) const;

private:
    // What a rebuild depends on; equal inputs give an equal chart.
    struct Inputs {
        std::uint64_t revision = 0;
        std::int32_t Page = 0;
        std::int32_t DataCount = 0;
        std::int32_t RecordInterval = 0;
        std::int32_t Interval = 0;
        std::int32_t MaxCounts = 0;
        double LineRangeMin = 0.0;
        double LineRangeMax = 0.0;
        std::int32_t LineRangeExponent = 0;
        std::int64_t events = 0;
        bool ClockTime = false;

        bool operator==(const Inputs &other) const;
    };

    Inputs currentInputs() const;
    void drawEmptyChart(FigureCore &figure) const;

    Figure &mFigure;
    RecordStore &mStore;
    const RecordingState &mRecording;
    const ChartState &mChart;
    // Unset until the first rebuild.
    std::optional<Inputs> mDrawn;
};

} // namespace metrolog
