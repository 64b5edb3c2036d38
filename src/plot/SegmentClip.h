#pragma once

namespace metrolog {

// The limits of a graph in data units, which a trace's segments are cut to
// before they are mapped to pixels: a point far outside maps to a saturated
// pixel, and a line drawn to that would run at the wrong slope.
class SegmentClip
{
public:
    struct Segment {
        double x1;
        double y1;
        double x2;
        double y2;
    };

    SegmentClip(double minX, double maxX, double minY, double maxY)
        : mMinX(minX), mMaxX(maxX), mMinY(minY), mMaxY(maxY)
    {
    }

    // The limits count as inside.
    bool Contains(double x, double y) const
    {
        return mMinX <= x && x <= mMaxX && mMinY <= y && y <= mMaxY;
    }

    // The part inside the limits of the segment from a previous point
    // (xp, yp) to a current one (xc, yc); false when none is. When the current
    // point lies outside, the part runs from its edge back towards the
    // previous point, so that a dash pattern starts at the edge.
    bool Clip(double xp, double yp, double xc, double yc, Segment &part) const;

private:
    // Where the segment from (x1, y1) towards (x2, y2) enters the limits,
    // when it does so between its ends.
    bool EdgePoint(double x1, double y1, double x2, double y2, double &xe, double &ye) const;

    double mMinX;
    double mMaxX;
    double mMinY;
    double mMaxY;
};

} // namespace metrolog
