/*
 * Lays out a graph's tick labels by trial. Place positions every label for the current margins.
 * The constructor measures how far labels cross the inset cell edge or run into labels of the
 * other axis, widens the margins by that much while Room allows, and places again. Labels that
 * still overlap or stick out after the last pass are dropped.
 */
#include "TickLabelLayout.h"

#include "AxisMapping.h"
#include "LabelThinning.h"
#include "Saturate.h"

#include <algorithm>
#include <cmath>

namespace metrolog {

namespace {

// Room kept between labels of different axes.
constexpr int kCrossGap = 2;
// Labels keep off the cell's outermost pixels, where the figure draws its
// frame.
constexpr int kEdgeInset = 1;
// The smallest box the margins may shrink it to for the sake of labels; in
// a smaller cell labels are left out instead.
constexpr int kSmallestSpan = 20;
// Each pass widens the margins for the labels that stuck out in the one
// before; a few settle every case but a cell too small for its labels.
constexpr int kMostPasses = 8;

// Boxes closer than gap pixels count as overlapping; with gap 0, boxes that only share an edge do
// not.
bool Overlap(const QRectF &a, const QRectF &b, double gap)
{
    return a.left() < b.right() + gap && b.left() < a.right() + gap && a.top() < b.bottom() + gap
        && b.top() < a.bottom() + gap;
}

bool Within(const QRectF &box, const QRectF &area)
{
    return area.left() <= box.left() && box.right() <= area.right() && area.top() <= box.top()
        && box.bottom() <= area.bottom();
}

// The overshoot rounded up to whole pixels, so 3.2 asks for 4; zero or less asks for none.
int Excess(double beyond)
{
    return beyond > 0.0 ? SaturatedTrunc(std::ceil(beyond)) : 0;
}

} // namespace

TickLabelLayout::TickLabelLayout(const QRect &cell, const Margins &margins, int ascent, const Axis &x,
                                 const Axis &y)
    : mCell(cell), mMargins(margins), mAscent(ascent)
{
    // The cell less kEdgeInset on every side; every edge test below uses it.
    const QRectF inside(mCell.left() + kEdgeInset, mCell.top() + kEdgeInset,
                        mCell.width() - 2 * kEdgeInset, mCell.height() - 2 * kEdgeInset);
    int xPad = XLabelPad;
    Placement placed = Place(x, y, xPad);
    for (int pass = 0; pass < kMostPasses; ++pass) {
        // Each side keeps the largest overshoot of any label, which is enough room for all of
        // them.
        Margins more;
        int lower = 0;
        for (const Label &label : placed.x) {
            more.left = std::max(more.left, Excess(inside.left() - label.box.left()));
            more.right = std::max(more.right, Excess(label.box.right() - inside.right()));
            more.bottom = std::max(more.bottom, Excess(label.box.bottom() - inside.bottom()));
            // lower is how far the x row must drop for its top to clear an overlapping y label by
            // kCrossGap.
            for (const Label &other : placed.y)
                if (Overlap(label.box, other.box, kCrossGap))
                    lower = std::max(lower, Excess(other.box.bottom() + kCrossGap - label.box.top()));
        }
        for (const Label &label : placed.y) {
            more.left = std::max(more.left, Excess(inside.left() - label.box.left()));
            more.top = std::max(more.top, Excess(inside.top() - label.box.top()));
            more.bottom = std::max(more.bottom, Excess(label.box.bottom() - inside.bottom()));
        }
        bool changed = false;
        // Each direction is widened on its own; a widening that would leave under kSmallestSpan
        // pixels is skipped whole, and its labels may be dropped below.
        if (more.left + more.right > 0 && Room(more.left + more.right, true)) {
            mMargins.left += more.left;
            mMargins.right += more.right;
            changed = true;
        }
        if (more.top + more.bottom + lower > 0 && Room(more.top + more.bottom + lower, false)) {
            mMargins.top += more.top;
            mMargins.bottom += more.bottom + lower;
            // Adding lower to both the bottom margin and xPad keeps the x baseline in place while
            // the box bottom and the y labels rise: lower 5 turns a box bottom of 200 into 195 and
            // xPad 3 into 8, and 195 + 8 equals 200 + 3.
            xPad += lower;
            changed = true;
        }
        if (!changed)
            break;
        placed = Place(x, y, xPad);
    }

    // What still overlaps or crosses the edge is left out, the y labels
    // first since they set the left margin.
    for (const Label &label : placed.y) {
        // With gap 0 only labels that truly intersect are dropped, the earlier tick winning;
        // kCrossGap is only what the margins aim for.
        const bool clear = std::none_of(mY.begin(), mY.end(), [&](const Label &other) {
            return Overlap(label.box, other.box, 0.0);
        });
        if (clear && Within(label.box, inside))
            mY.push_back(label);
    }
    // An x label is kept only if it misses the x labels kept before it and every kept y label.
    for (const Label &label : placed.x) {
        const auto overlaps = [&](const Label &other) { return Overlap(label.box, other.box, 0.0); };
        if (Within(label.box, inside) && std::none_of(mX.begin(), mX.end(), overlaps)
            && std::none_of(mY.begin(), mY.end(), overlaps))
            mX.push_back(label);
    }
}

bool TickLabelLayout::Room(int more, bool horizontal) const
{
    const long long span = horizontal
        ? static_cast<long long>(mCell.width()) - mMargins.left - mMargins.right - 1
        : static_cast<long long>(mCell.height()) - mMargins.top - mMargins.bottom - 1;
    // span is the box size Place computes; a width of 100 with margins 40 and 30 gives 29, so 9
    // more pixels pass and 10 do not.
    return span - more >= kSmallestSpan;
}

TickLabelLayout::Placement TickLabelLayout::Place(const Axis &x, const Axis &y, int xPad) const
{
    const int bl = SaturatedInt(static_cast<long long>(mCell.left()) + mMargins.left);
    const int bt = SaturatedInt(static_cast<long long>(mCell.top()) + mMargins.top);
    const int sx = SaturatedInt(static_cast<long long>(mCell.width()) - mMargins.left - mMargins.right - 1);
    const int sy = SaturatedInt(static_cast<long long>(mCell.height()) - mMargins.top - mMargins.bottom - 1);
    Placement placed;
    placed.boxBottom = SaturatedInt(static_cast<long long>(bt) + sy);

    const auto layAxis = [](const Axis &axis, const AxisMapping &mapping, double room,
                            const auto &label) {
        std::vector<int> pixels(axis.ticks.size());
        std::vector<bool> labelled(axis.ticks.size(), false);
        for (std::size_t i = 0; i < axis.ticks.size(); ++i) {
            const double tick = axis.ticks[i];
            pixels[i] = mapping.ToPixel(tick);
            // Only a tick inside the limits with a width of zero or more is labelled; ticks past
            // the end of widths get none.
            labelled[i] = axis.min <= tick && tick <= axis.max && i < axis.widths.size()
                && axis.widths[i] >= 0.0;
        }
        // room is the centre-to-centre distance neighbouring labels need, from which LabelThinning
        // chooses which labelled ticks are shown.
        const std::vector<bool> shown =
            LabelThinning::EvenSelection(axis.ticks, pixels, labelled, room);
        std::vector<Label> labels;
        for (std::size_t i = 0; i < axis.ticks.size(); ++i)
            if (shown[i])
                labels.push_back(label(i, pixels[i], axis.widths[i]));
        return labels;
    };

    double widestX = 0.0;
    for (std::size_t i = 0; i < x.ticks.size() && i < x.widths.size(); ++i)
        if (x.min <= x.ticks[i] && x.ticks[i] <= x.max)
            widestX = std::max(widestX, x.widths[i]);
    const int xBaseline = SaturatedInt(static_cast<long long>(placed.boxBottom) + xPad + mAscent);
    placed.x = layAxis(x, AxisMapping(x.min, x.max, x.logarithmic, bl, sx), widestX + XLabelSpacing,
                       [&](std::size_t i, int px, double width) {
                           const int left = SaturatedTrunc(px - width / 2);
                           return Label{i, QPoint(left, xBaseline),
                                        QRectF(left, xBaseline - mAscent, width, mAscent)};
                       });
    placed.y = layAxis(y, AxisMapping(y.min, y.max, y.logarithmic, placed.boxBottom, -sy),
                       mAscent + YLabelSpacing, [&](std::size_t i, int py, double width) {
                           const int left = SaturatedTrunc(bl - width - YLabelGap);
                           // Half the ascent below the tick centres the digits on it: py 150 and
                           // ascent 10 give baseline 155 and a box from 145 to 155.
                           const int baseline = SaturatedTrunc(py + mAscent / 2.0);
                           return Label{i, QPoint(left, baseline),
                                        QRectF(left, baseline - mAscent, width, mAscent)};
                       });
    return placed;
}

} // namespace metrolog
