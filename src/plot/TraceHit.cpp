// Whether a pixel position hits a trace, as a click on the graph asks.
#include "Trace.h"

#include "AxisMapping.h"
#include "Graph.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace metrolog {

namespace {

// Pixel margin for counting a hit on a line or stem, and the smallest half-size of a marker's hit
// square.
constexpr double kHitDistance = 3.0;

// Hits when the perpendicular distance to the line through both ends is under kHitDistance and the
// point lies within length + kHitDistance of each end. Example: for (0,0)-(10,0), (5,2) hits, but
// (20,0) misses because it is 20 from (0,0), more than 13. A zero-length segment never hits.
bool LineContains(double x, double y, double x1, double y1, double x2, double y2)
{
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    const double length = std::hypot(dx, dy);
    if (!(length > 0.0))
        return false;
    const double distance = std::abs(dx * (y1 - y) - dy * (x1 - x)) / length;
    if (!(distance < kHitDistance))
        return false;
    return std::hypot(x - x1, y - y1) <= length + kHitDistance
           && std::hypot(x - x2, y - y2) <= length + kHitDistance;
}

} // namespace

bool Trace::MarkerContains(double px, double py, double mx, double my) const
{
    // Half-size of the hit square is MarkerSize/2 but at least 3, so size 7 gives 3 and size 11
    // gives 5; with no marker it is still 3, so points remain clickable.
    const double tolerance = MarkerStyle != MarkerNone ? std::max(3, MarkerSize / 2) : 3;
    return std::abs(mx - px) <= tolerance && std::abs(my - py) <= tolerance;
}

bool Trace::Contains(double px, double py, int &index) const
{
    // Returns before index is written.
    if (x.empty())
        return false;
    struct Listed {
        int px;
        int py;
        int index;
        bool joined;
    };
    // Distinct pixel positions in data order; a position after a value that
    // cannot be drawn is not joined to the one before it.
    std::vector<Listed> listed;
    const AxisMapping mapX = mGraph->XMapping();
    const AxisMapping mapY = mGraph->YMapping();
    const std::size_t count = std::min(x.size(), y.size());
    bool joined = false;
    for (std::size_t i = 0; i < count; ++i) {
        if (!std::isfinite(x[i]) || !std::isfinite(y[i])) {
            joined = false;
            continue;
        }
        const int lx = mapX.ToPixel(x[i]);
        const int ly = mapY.ToPixel(y[i]);
        // Skips a repeat of the pixel just listed, the same rule Draw uses for drawing.
        if (joined && listed.back().px == lx && listed.back().py == ly)
            continue;
        listed.push_back({lx, ly, static_cast<int>(i), joined});
        joined = true;
    }

    // Markers are tested first, so a hit near a point reports its data index rather than -1 for a
    // segment.
    index = -1;
    for (const Listed &p : listed)
        if (MarkerContains(px, py, p.px, p.py)) {
            index = p.index;
            return true;
        }
    if (LineStyle != LineNone)
        for (std::size_t i = 1; i < listed.size(); ++i)
            if (listed[i].joined
                && LineContains(px, py, listed[i - 1].px, listed[i - 1].py, listed[i].px,
                                listed[i].py))
                return true;
    if (Stem) {
        // Each stem is tested from the pixel of y = 0 to the point's pixel.
        const int zero = mapY.ToPixel(0.0);
        for (const Listed &p : listed)
            if (LineContains(px, py, p.px, zero, p.px, p.py))
                return true;
    }
    return false;
}

} // namespace metrolog
