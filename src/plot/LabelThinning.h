#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace metrolog {

// The two ways an axis keeps its tick labels apart: automatic round ticks
// are coarsened until their labels fit, and labels of ticks that are still
// (or were set) too close are shown only every k-th one.
class LabelThinning
{
public:
    struct Ticks {
        std::vector<double> ticks;
        std::vector<QString> labels;
        std::vector<double> minorTicks;
    };
    // The pixels a set of labels needs from one tick to the next.
    using Room = std::function<int(const std::vector<QString> &labels)>;

    // The finest round ticks of min ... max, at most
    // TickLocator::MostRoundIntervals intervals, whose labels are room(labels)
    // pixels apart or more along span pixels; the ticks of two intervals at
    // most when none fit; nothing for limits without round ticks.
    static std::optional<Ticks> RoundTicksThatFit(double min, double max, int span,
                                                  const Room &room);

    // The ticks and labels at the smallest clock step (TickLocator::
    // ClockSteps) whose labels are room(labels) pixels apart or more along
    // span pixels; those of the largest step when none fit. `origin` is the
    // clock time of x = 0. Nothing for unusable limits.
    static std::optional<Ticks> ClockTicksThatFit(double min, double max, std::int64_t origin,
                                                  int span, const Room &room);

    // Which ticks of a crowded axis get their label: every k-th one, k the
    // smallest step at which any two labels k apart keep `room` pixels apart,
    // counted from the tick at 0 when there is one. An even step keeps the
    // axis readable and its zero labelled, where dropping each label that
    // touches the previous one leaves an irregular, zero-less scale. The step
    // is measured over the labels themselves, not derived from the closest
    // pair: on a dense axis two ticks may share a pixel while every tenth one
    // still has room.
    // `pixels` holds the position of every tick, `labelled` says which ticks
    // are inside the limits and have a text.
    static std::vector<bool> EvenSelection(const std::vector<double> &ticks,
                                           const std::vector<int> &pixels,
                                           const std::vector<bool> &labelled, double room);
};

} // namespace metrolog
