/*
 * add() holds finite points until their x pixel column changes, and flush() decides what each
 * finished group passes to keep(), which appends to mX and mY. finish() flushes whatever group is
 * left at the end. The constructor sizes mSeen to the pixel rows the y limits span. flush() reuses
 * that table across groups by stamping rows with a per-group counter instead of clearing it.
 */
#include "views/LineReduction.h"

#include "plot/Graph.h"

#include <algorithm>
#include <cmath>

namespace metrolog {

LineReduction::LineReduction(const Graph &graph)
    : mMapX(graph.XMapping()),
      mMapY(graph.YMapping()),
      mMinX(graph.MinX()),
      mMaxX(graph.MaxX()),
      mMinY(graph.MinY()),
      mMaxY(graph.MaxY())
{
    // Both limits are mapped and then ordered, since either one may land on the smaller pixel; the
    // table holds one entry per row from the lower pixel to the higher.
    const int a = mMapY.ToPixel(mMinY);
    const int b = mMapY.ToPixel(mMaxY);
    mLowPy = std::min(a, b);
    mSeen.assign(static_cast<std::size_t>(std::max(a, b)) - static_cast<std::size_t>(mLowPy) + 1, 0);
}

void LineReduction::add(double x, double y)
{
    // A non-finite point closes the open group first, so the break lands after the points that
    // came before it.
    if (!std::isfinite(x) || !std::isfinite(y)) {
        flush();
        mX.push_back(x);
        mY.push_back(y);
        return;
    }
    const int px = mMapX.ToPixel(x);
    if (!mGroup.empty() && px != mGroupPx)
        flush();
    mGroupPx = px;
    mGroup.push_back({x, y, mMapY.ToPixel(y)});
}

void LineReduction::finish()
{
    flush();
}

bool LineReduction::inside(const Point &point) const
{
    // As the trace decides whether a point's marker is drawn.
    return mMinX <= point.x && point.x <= mMaxX && mMinY <= point.y && point.y <= mMaxY;
}

void LineReduction::keep(const Point &point)
{
    mX.push_back(point.x);
    mY.push_back(point.y);
}

void LineReduction::flush()
{
    if (mGroup.size() <= 2) {
        for (const Point &point : mGroup)
            keep(point);
        mGroup.clear();
        return;
    }
    const auto above = [this](const Point &p) { return p.y > mMaxY; };
    const auto below = [this](const Point &p) { return p.y < mMinY; };
    const auto within = [this](const Point &p) { return inside(p); };
    if (std::all_of(mGroup.begin(), mGroup.end(), above)
        || std::all_of(mGroup.begin(), mGroup.end(), below)) {
        keep(mGroup.front());
        keep(mGroup.back());
    } else if (std::all_of(mGroup.begin(), mGroup.end(), within)) {
        // A fresh mark per group spares clearing the pixel rows.
        if (++mGroupMark == 0) {
            // Once the 32-bit counter wraps to 0, old stamps could equal new marks, so the table
            // is zeroed a single time and marking starts again at 1.
            std::fill(mSeen.begin(), mSeen.end(), 0);
            mGroupMark = 1;
        }
        std::size_t lastKept = 0;
        for (std::size_t i = 0; i < mGroup.size(); ++i) {
            // Every point here lies inside the limits, so its py falls within the rows the table
            // covers.
            std::uint32_t &seen = mSeen[static_cast<std::size_t>(mGroup[i].py - mLowPy)];
            if (seen != mGroupMark) {
                seen = mGroupMark;
                keep(mGroup[i]);
                lastKept = i;
            }
        }
        // Pixel rows 5, 7, 5 keep points 0 and 1; the last point is on a row already seen, so it
        // is added here to end the line.
        if (lastKept != mGroup.size() - 1)
            keep(mGroup.back());
    } else {
        for (const Point &point : mGroup)
            keep(point);
    }
    mGroup.clear();
}

} // namespace metrolog
