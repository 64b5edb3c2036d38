#pragma once

#include <cstdint>
#include <optional>

namespace metrolog {

class FigureCore;
class RecordStore;
struct ChartState;
struct RecordingState;

// The rows a zoom chart shows, by SECONDS (RecordingStream); an end not
// given is the recording's own.
struct ZoomSpan {
    std::optional<std::int64_t> from;
    std::optional<std::int64_t> to;
};

// Fills the figure with the zoom window's chart of the store's recording as
// it will be drawn at width x height: the line is thinned (LineReduction)
// for that many pixel columns as it is read, so a recording of a million
// rows draws, and is written as a picture, with only the points that
// change the picture. The window and `metrolog-cli plot` both draw it.
void PlotZoomChart(FigureCore &figure, RecordStore &store, const RecordingState &recording,
                   const ChartState &state, int width, int height, const ZoomSpan &span = {});

} // namespace metrolog
