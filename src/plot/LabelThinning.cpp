#include "LabelThinning.h"

#include "TickFormatter.h"
#include "TickLocator.h"

#include <cmath>
#include <cstddef>

namespace metrolog {

std::optional<LabelThinning::Ticks> LabelThinning::RoundTicksThatFit(double min, double max,
                                                                     int span, const Room &room)
{
    const TickLocator locator(min, max);
    std::optional<Ticks> chosen;
    double tried = 0.0;
    for (int most = TickLocator::MostRoundIntervals; most >= 2; --most) {
        const double step = locator.RoundStep(most);
        if (step == tried)
            continue;
        tried = step;
        std::vector<double> ticks = locator.RoundTicks(most);
        std::vector<QString> labels = TickFormatter::Labels(ticks, false);
        // Weighed limits, as the locator does, stay finite at the ends of
        // the double range.
        const double intervals = max / step - min / step;
        const bool fits = std::isfinite(intervals) && intervals > 0.0
            && span / intervals >= room(labels);
        if (fits || most == 2) {
            chosen = Ticks{std::move(ticks), std::move(labels), locator.RoundMinorTicks(most)};
            if (fits)
                return chosen;
        }
    }
    return chosen;
}

std::optional<LabelThinning::Ticks> LabelThinning::ClockTicksThatFit(double min, double max,
                                                                     std::int64_t origin, int span,
                                                                     const Room &room)
{
    if (!(min < max && std::isfinite(min) && std::isfinite(max)))
        return std::nullopt;
    const TickLocator locator(min, max);
    const std::vector<std::int64_t> &steps = TickLocator::ClockSteps();
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const double pixelsApart = span * static_cast<double>(steps[i]) / (max - min);
        const bool last = i + 1 == steps.size();
        // No label is narrower than two pixels: finer steps need no look.
        if (pixelsApart < 2.0 && !last)
            continue;
        std::vector<double> ticks = locator.ClockTicks(origin, steps[i]);
        // The room of one label is no more than that of all: a step it
        // already rules out needs no other label measured.
        if (!last && !ticks.empty()
            && pixelsApart < room(TickFormatter::ClockLabels({ticks.front()}, origin, steps[i])))
            continue;
        std::vector<QString> labels = TickFormatter::ClockLabels(ticks, origin, steps[i]);
        if (pixelsApart >= room(labels) || last)
            return Ticks{std::move(ticks), std::move(labels), {}};
    }
    return std::nullopt;
}

std::vector<bool> LabelThinning::EvenSelection(const std::vector<double> &ticks,
                                               const std::vector<int> &pixels,
                                               const std::vector<bool> &labelled, double room)
{
    std::vector<std::size_t> candidates;
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        if (labelled[i])
            candidates.push_back(i);
    }
    std::vector<bool> shown(ticks.size(), false);
    if (candidates.empty())
        return shown;

    const auto roomy = [&](std::size_t step) {
        for (std::size_t j = step; j < candidates.size(); ++j) {
            const double gap =
                std::abs(static_cast<double>(pixels[candidates[j]]) - pixels[candidates[j - step]]);
            if (gap < room)
                return false;
        }
        return true;
    };
    // Labels further apart in order are further apart on the axis, so the
    // steps that give room form a range whose first one is searched for.
    std::size_t low = 1;
    std::size_t high = candidates.size();
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (roomy(middle))
            high = middle;
        else
            low = middle + 1;
    }
    const std::size_t step = low;

    std::size_t origin = 0;
    for (std::size_t j = 0; j < candidates.size(); ++j) {
        if (ticks[candidates[j]] == 0.0)
            origin = j;
    }
    for (std::size_t j = 0; j < candidates.size(); ++j) {
        const std::size_t distance = j > origin ? j - origin : origin - j;
        if (distance % step == 0)
            shown[candidates[j]] = true;
    }
    return shown;
}

} // namespace metrolog
