/*
 * Cuts a data segment to the rectangle of limits. Clip first rejects segments whose two ends lie
 * beyond the same limit, then moves each end lying outside to where EdgePoint finds the segment
 * crossing an edge. The start is found from the previous point towards the current one, and then
 * the current end is found from there back towards that start.
 */
#include "SegmentClip.h"

#include <algorithm>
#include <limits>

namespace metrolog {

namespace {

bool Between(double value, double a, double b)
{
    return std::min(a, b) <= value && value <= std::max(a, b);
}

} // namespace

bool SegmentClip::Clip(double xp, double yp, double xc, double yc, Segment &part) const
{
    if ((xp < mMinX && xc < mMinX) || (xp > mMaxX && xc > mMaxX) || (yp < mMinY && yc < mMinY)
        || (yp > mMaxY && yc > mMaxY))
        return false;
    double startX = xp;
    double startY = yp;
    if (!Contains(xp, yp) && !EdgePoint(xp, yp, xc, yc, startX, startY))
        return false;
    if (!Contains(xc, yc)) {
        double edgeX = xc;
        double edgeY = yc;
        if (!EdgePoint(xc, yc, startX, startY, edgeX, edgeY))
            return false;
        part = {edgeX, edgeY, startX, startY};
        return true;
    }
    part = {startX, startY, xc, yc};
    return true;
}

bool SegmentClip::EdgePoint(double x1, double y1, double x2, double y2, double &xe,
                            double &ye) const
{
    const bool vertical = x1 == x2;
    const double k = vertical ? 0.0 : (y2 - y1) / (x2 - x1);
    const double b = y1 - x1 * k;
    const auto yAt = [&](double xv) { return b + k * xv; };
    // A vertical segment meets a y limit at its own x; a horizontal one never
    // meets a y limit it does not already lie on.
    const auto xAt = [&](double yv) {
        if (vertical)
            return x1;
        return k == 0.0 ? std::numeric_limits<double>::quiet_NaN() : (yv - b) / k;
    };

    double cx = x1;
    double cy = y1;
    // Example, limits 0 to 10 on both axes, from (-5,30) to (15,-10): k is -2 and b 20; the x
    // limit 0 gives y 20, above 10, so y becomes 10 and x (10 - 20) / -2 = 5, giving (5,10).
    if (x1 < mMinX || x1 > mMaxX) {
        if (vertical)
            return false;
        cx = x1 < mMinX ? mMinX : mMaxX;
        cy = yAt(cx);
        if (cy < mMinY || cy > mMaxY) {
            cy = cy < mMinY ? mMinY : mMaxY;
            cx = xAt(cy);
            // A horizontal segment makes xAt NaN, which the negated test rejects.
            if (!(mMinX <= cx && cx <= mMaxX))
                return false;
        }
    } else if (y1 < mMinY || y1 > mMaxY) {
        cy = y1 < mMinY ? mMinY : mMaxY;
        cx = xAt(cy);
        if (cx < mMinX || cx > mMaxX) {
            cx = cx < mMinX ? mMinX : mMaxX;
            cy = yAt(cx);
            if (!(mMinY <= cy && cy <= mMaxY))
                return false;
        }
    }
    // The crossing must lie on the segment itself, not on its line beyond the ends.
    if (!Between(cx, x1, x2) || !Between(cy, y1, y2))
        return false;
    xe = cx;
    ye = cy;
    return true;
}

} // namespace metrolog
