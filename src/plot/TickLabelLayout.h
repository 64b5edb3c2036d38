#pragma once

#include <QPoint>
#include <QRect>
#include <QRectF>
#include <cstddef>
#include <vector>

namespace metrolog {

// Where the tick labels of a graph go, as geometry alone: from the graph's
// cell, the margins its texts ask for, the limits, the ticks and the width
// of each tick's label, it gives the margins the graph is drawn with and
// the place and box of every label drawn.
//
// It guarantees that no two labels drawn overlap, whichever axis they
// belong to, and that every label lies inside the cell:
// - crowded labels are thinned evenly, every k-th counted from zero
//   (LabelThinning);
// - a label that would cross the cell's edge (the last x label centred on
//   the box's right edge, "1000000", sticks out beyond a margin of 20)
//   widens that margin until it fits;
// - where the first x label reaches under the lowest y label (both sit at
//   the box's bottom-left corner), the row of x labels moves down;
// - what still does not fit, in a cell too small for its labels, is left
//   out.
// A label's box is its width by the text's ascent above the baseline: tick
// labels are numbers, which have no descenders.
class TickLabelLayout
{
public:
    struct Axis {
        double min = 0.0;
        double max = 0.0;
        bool logarithmic = false;
        std::vector<double> ticks;
        // Per tick: the pixel width of its label, or a negative value for a
        // tick without a label.
        std::vector<double> widths;
    };

    struct Margins {
        int left = 0;
        int top = 0;
        int right = 0;
        int bottom = 0;
    };

    struct Label {
        std::size_t tick = 0;
        // Where the text's baseline starts.
        QPoint baseline;
        QRectF box;
    };

    // The x labels sit this far below the box unless they move down.
    static constexpr int XLabelPad = 3;
    // The y labels end this far left of the box.
    static constexpr int YLabelGap = 4;
    // Neighbouring x labels keep this far apart, so their centres are the
    // widest label plus this apart.
    static constexpr int XLabelSpacing = 4;
    // The baselines of neighbouring y labels are the ascent plus this apart.
    static constexpr int YLabelSpacing = 1;

    // `margins` already holds the room the designed layout gives the tick
    // labels (one row below the box, the widest y label left of it).
    TickLabelLayout(const QRect &cell, const Margins &margins, int ascent, const Axis &x,
                    const Axis &y);

    const Margins &margins() const { return mMargins; }
    const std::vector<Label> &xLabels() const { return mX; }
    const std::vector<Label> &yLabels() const { return mY; }

private:
    struct Placement {
        std::vector<Label> x;
        std::vector<Label> y;
        int boxBottom = 0;
    };

    Placement Place(const Axis &x, const Axis &y, int xPad) const;
    // Whether widening the margins across an axis by `more` still leaves a
    // box to draw in.
    bool Room(int more, bool horizontal) const;

    QRect mCell;
    Margins mMargins;
    int mAscent;
    std::vector<Label> mX;
    std::vector<Label> mY;
};

} // namespace metrolog
