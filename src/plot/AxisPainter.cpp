/*
 * Draws one axis's grid lines, tick marks, labels and title, each by its own call, with the colour
 * and pen the surface already holds. The constructor takes from the side which box edge the axis
 * lies on, which edge is opposite and which way is inward. Each tick is mapped to a pixel along
 * the axis through the copied mapping, and DrawAcross turns that pixel into a vertical line for
 * the bottom axis or a horizontal one for the left.
 */
#include "AxisPainter.h"

#include "Graphics.h"
#include "Saturate.h"
#include "StringShape.h"

namespace metrolog {

namespace {

constexpr double kLeftTitleRotation = -1.5707963268;

} // namespace

AxisPainter::AxisPainter(Side side, const AxisMapping &mapping, double min, double max,
                         bool logarithmic, const QRect &box)
    : mSide(side),
      mMapping(mapping),
      mMin(min),
      mMax(max),
      mLogarithmic(logarithmic),
      mNearEdge(side == Side::Bottom ? box.bottom() : box.left()),
      mFarEdge(side == Side::Bottom ? box.top() : box.right()),
      mInward(side == Side::Bottom ? -1 : 1),
      mBox(box)
{
}

void AxisPainter::DrawAcross(Graphics &graphics, int along, int from, int to) const
{
    // Along the bottom axis the pixel is an x, so the line runs vertically; on the left axis it is
    // a y.
    if (mSide == Side::Bottom)
        graphics.DrawLine(along, from, along, to);
    else
        graphics.DrawLine(from, along, to, along);
}

void AxisPainter::DrawMinorGrid(Graphics &graphics, const std::vector<double> &minorTicks) const
{
    if (mLogarithmic)
        return;
    // Unlike DrawGrid, ticks lying exactly on a limit still pass here.
    for (double tick : minorTicks)
        if (mMin <= tick && tick <= mMax)
            DrawAcross(graphics, mMapping.ToPixel(tick), mNearEdge, mFarEdge);
}

void AxisPainter::DrawGrid(Graphics &graphics, const std::vector<double> &ticks) const
{
    for (double tick : ticks)
        if (mMin < tick && tick < mMax)
            DrawAcross(graphics, mMapping.ToPixel(tick), mNearEdge, mFarEdge);
}

void AxisPainter::DrawTickMarks(Graphics &graphics, const std::vector<double> &ticks,
                                int length) const
{
    for (double tick : ticks)
        if (mMin < tick && tick < mMax) {
            const int along = mMapping.ToPixel(tick);
            // Screen y grows downward, so inward is -1 for the bottom axis: with the bottom edge
            // at 300 and length 5 that mark runs from 300 to 295, and the top edge's mark runs
            // from 100 to 105.
            DrawAcross(graphics, along, mNearEdge, mNearEdge + mInward * length);
            DrawAcross(graphics, along, mFarEdge, mFarEdge - mInward * length);
        }
}

void AxisPainter::DrawTickLabels(Graphics &graphics, const std::vector<QString> &labels,
                                 const std::vector<TickLabelLayout::Label> &places) const
{
    for (const TickLabelLayout::Label &label : places)
        graphics.DrawString(labels[label.tick], label.baseline.x(), label.baseline.y());
}

void AxisPainter::DrawTitle(Graphics &graphics, const QString &title, const QRect &cell,
                            int margin) const
{
    if (title.isEmpty())
        return;
    const int sx = mBox.right() - mBox.left();
    const int sy = mBox.bottom() - mBox.top();
    if (mSide == Side::Bottom) {
        // With the box from 50 to 250 and a title 40 pixels wide, the text starts at 50 + 100 - 20
        // = 130; its baseline sits margin pixels up from the cell's lower end.
        graphics.DrawString(title,
                            SaturatedTrunc(mBox.left() + sx / 2.0 - graphics.StringWidth(title) / 2),
                            cell.top() + cell.height() - margin);
        return;
    }
    StringShape shape;
    shape.Text = title;
    shape.TextFont = graphics.TextFont();
    shape.TextSize = graphics.TextSize();
    shape.FillColor = graphics.ForeColor();
    shape.Rotation = kLeftTitleRotation;
    graphics.DrawObject(shape, SaturatedTrunc(cell.left() + margin + graphics.TextAscent() / 2.0),
                        SaturatedTrunc(mBox.bottom() - sy / 2.0));
}

} // namespace metrolog
