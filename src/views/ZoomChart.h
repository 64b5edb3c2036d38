#pragma once

#include <cstdint>
#include <optional>

namespace metrolog {

class FigureCore;
class RecordStore;
class ZoomRecording;
struct ChartState;
struct RecordingState;

// The rows a zoom chart shows, by SECONDS (RecordingStream); an end not
// given is the recording's own.
struct ZoomSpan {
    std::optional<std::int64_t> from;
    std::optional<std::int64_t> to;
};

// Fills the figure with the zoom window's chart of the recording as it
// will be drawn at width x height: the line is thinned (LineReduction) for
// that many pixel columns, so a recording of a million rows draws, and is
// written as a picture, with only the points that change the picture. The
// value axis names the units of the rows in the span. `metrolog-cli plot`
// draws it.
void PlotZoomChart(FigureCore &figure, const ZoomRecording &recording, const ChartState &state, int width,
                   int height, const ZoomSpan &span = {});
// The same of the store's recording, read for it.
void PlotZoomChart(FigureCore &figure, RecordStore &store, const RecordingState &recording,
                   const ChartState &state, int width, int height, const ZoomSpan &span = {});

// The zoom window's view of the recording from `from` to `to` seconds, the
// x axis's limits: the value axis is that of the whole recording, and the
// line runs on to the rows just outside the view, out of the plot, as it
// does through them when the whole recording is drawn. Drawn from the
// whole recording, it is PlotZoomChart's chart.
void PlotZoomView(FigureCore &figure, const ZoomRecording &recording, const ChartState &state, int width,
                  int height, double from, double to);

} // namespace metrolog
