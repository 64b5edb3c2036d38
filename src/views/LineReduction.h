#pragma once

#include "plot/AxisMapping.h"

#include <cstdint>
#include <vector>

namespace metrolog {

class Graph;

// Thins a line for one graph so that drawing it in the record charts'
// style (solid line of width 1, a point marker per sample, no stems) gives
// the very picture that drawing every point gives: the pixel-column
// reduction of M4 (Jugel et al., VLDB 2014), made exact for the markers.
//
// Points come in drawing order; a point that cannot be drawn (NaN) is a
// break and is kept. Between breaks, the points on one pixel column form a
// group. Within a group whose points all lie inside the limits, the line
// only runs up and down the column, so it covers the column from the
// group's lowest to its highest pixel whichever way it goes, and a marker
// stands on every pixel a point maps to: the group keeps its first point,
// its last point (where the lines to the neighbouring columns start and
// end) and the first point on each pixel it reaches, in their order. A
// group wholly above or wholly below the limits draws nothing inside its
// column and keeps its first and last point. A group that crosses a limit
// is clipped by values, not pixels, and keeps every point.
class LineReduction
{
public:
    // Maps as the graph will draw: its limits and its layout (margins
    // included) must be final.
    explicit LineReduction(const Graph &graph);

    void add(double x, double y);
    // Ends the last group; call before reading the points.
    void finish();

    const std::vector<double> &x() const { return mX; }
    const std::vector<double> &y() const { return mY; }

private:
    struct Point {
        double x;
        double y;
        int py;
    };

    void flush();
    void keep(const Point &point);
    bool inside(const Point &point) const;

    AxisMapping mMapX;
    AxisMapping mMapY;
    double mMinX;
    double mMaxX;
    double mMinY;
    double mMaxY;
    // Pixel rows a point inside the limits can map to.
    int mLowPy;
    std::vector<std::uint32_t> mSeen;
    std::uint32_t mGroupMark = 0;
    std::vector<Point> mGroup;
    int mGroupPx = 0;
    std::vector<double> mX;
    std::vector<double> mY;
};

} // namespace metrolog
