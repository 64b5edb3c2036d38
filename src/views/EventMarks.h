#pragma once

#include "store/RecordingEvent.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace metrolog {

class Graph;
class RecordStore;

// A mark on a chart where something happened to the recording: a dashed
// vertical line across the plot at the event's SECONDS, with a short label
// at its top. Only the events a user looks for on the curve get one: an
// alarm raised ("below 3 V") and a start or stop a condition caused
// ("start: below 3 V", "stop: below 3 V"); clears and waits do not.
struct EventMark
{
    std::int64_t SECONDS = 0;
    QString label;
};

// The marks of `events`, in their order.
std::vector<EventMark> EventMarksOf(const std::vector<RecordingEvent> &events);

// The number of the store's events, counted without reading them, so that
// the main chart's display tick can notice a new one cheaply; -1 when the
// table cannot be read.
std::int64_t RecordingEventCount(RecordStore &store);

// The style of the marks' line: dashed red, apart from the blue data line.
inline constexpr const char *EventMarkStyle = "-- r 1";

// Adds the marks as one trace, two points per mark from the graph's lowest
// to its highest value and a NaN between marks, and one TextLabel per mark
// at the top of its line, on its right, or on its left near the box's
// right edge; labels that would run into each other go a row lower. The
// graph's limits stay as they are (plotting would fit them). Nothing is
// added for no marks.
void DrawEventMarks(Graph &graph, const std::vector<EventMark> &marks);

} // namespace metrolog
