#pragma once

#include "AxisMapping.h"
#include "TickLabelLayout.h"

#include <QRect>
#include <QString>
#include <vector>

namespace metrolog {

class Graphics;

// Paints one axis of a plot box: grid lines across the box, tick marks on
// both edges the axis meets, tick labels and the axis's title. One painter
// serves both axes; the side the axis lies on says which way its lines run.
// Each part is drawn on its own, with the surface's current colour, pen and
// text, so that the graph keeps the order of parts across both axes (all
// grid lines under the frame, the frame under the tick marks).
//
// Grid lines and tick marks go only where a tick lies strictly inside the
// limits: a tick on a limit would draw over the frame.
class AxisPainter
{
public:
    enum class Side { Bottom, Left };

    // `box` holds the plot box's outermost pixels, all of them inside it.
    AxisPainter(Side side, const AxisMapping &mapping, double min, double max, bool logarithmic,
                const QRect &box);

    // Minor grid lines are left out on a logarithmic axis, and so are those
    // outside the limits (left from before a change of limits without new
    // ticks), which would cross the margins.
    void DrawMinorGrid(Graphics &graphics, const std::vector<double> &minorTicks) const;
    void DrawGrid(Graphics &graphics, const std::vector<double> &ticks) const;
    // Marks `length` pixels long pointing into the box from both its edges.
    void DrawTickMarks(Graphics &graphics, const std::vector<double> &ticks, int length) const;
    // Where the labels go is the layout's (TickLabelLayout).
    void DrawTickLabels(Graphics &graphics, const std::vector<QString> &labels,
                        const std::vector<TickLabelLayout::Label> &places) const;
    // Centred along the box, `margin` pixels inside the cell's edge: below
    // the box, or left of it reading bottom to top.
    void DrawTitle(Graphics &graphics, const QString &title, const QRect &cell, int margin) const;

private:
    // A line across the axis at `along`, from `from` to `to` across it.
    void DrawAcross(Graphics &graphics, int along, int from, int to) const;

    Side mSide;
    AxisMapping mMapping;
    double mMin;
    double mMax;
    bool mLogarithmic;
    // The box's edge the axis lies on, the opposite one, and which way is
    // into the box from the axis's edge.
    int mNearEdge;
    int mFarEdge;
    int mInward;
    QRect mBox;
};

} // namespace metrolog
