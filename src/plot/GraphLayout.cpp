// The graph's layout and drawing: margins from its texts, round or clock
// ticks chosen so that their labels fit, then the box, both axes, traces, legend
// and text labels in that order.
#include "Graph.h"

#include "AxisPainter.h"
#include "Graphics.h"
#include "LabelThinning.h"
#include "Legend.h"
#include "Saturate.h"
#include "TextLabel.h"
#include "Trace.h"

#include <algorithm>

namespace metrolog {

namespace {

constexpr Color kSelectionColor = 0x9FCFFF;
// Every margin starts from this value before texts add to it, and the axis titles are placed this
// far into the cell.
constexpr int kOuterMargin = 20;
constexpr int kTickMarkLength = 5;

} // namespace

// A tick keeps width -1 unless it has a non-empty label; that label is measured at the surface's
// current font. Layout sets TickLabelSize before calling this, so the widths match the drawn
// labels.
TickLabelLayout::Axis Graph::LabelAxis(const Axis &axis, Graphics &graphics) const
{
    TickLabelLayout::Axis labelled;
    labelled.min = axis.min;
    labelled.max = axis.max;
    labelled.logarithmic = axis.scaleType == ScaleLog;
    labelled.ticks = axis.ticks;
    labelled.widths.assign(axis.ticks.size(), -1.0);
    for (std::size_t i = 0; i < axis.ticks.size() && i < axis.labels.size(); ++i)
        if (!axis.labels[i].isEmpty())
            labelled.widths[i] = graphics.StringWidth(axis.labels[i]);
    return labelled;
}

void Graph::Layout(Graphics &graphics)
{
    graphics.setTextFont(TextFont);
    // Layout recomputes all four margins from scratch, so repeated layouts never add up.
    mMarginLeft = mMarginTop = mMarginRight = mMarginBottom = kOuterMargin;
    graphics.setTextSize(TitleSize);
    if (!Title.isEmpty())
        mMarginTop += graphics.TextAscent() + 10;
    graphics.setTextSize(AxisLabelSize);
    if (!XLabel.isEmpty())
        mMarginBottom += graphics.TextAscent() + 10;
    if (!YLabel.isEmpty())
        mMarginLeft += graphics.TextAscent() + 10;
    // This is saved so that the left margin can be rebuilt whenever the y labels change.
    const int textMarginLeft = mMarginLeft;
    graphics.setTextSize(TickLabelSize);
    const int ascent = graphics.TextAscent();
    const auto widest = [&graphics](const std::vector<QString> &labels) {
        int most = 0;
        for (const QString &label : labels)
            most = std::max(most, SaturatedTrunc(graphics.StringWidth(label)));
        return most;
    };
    // A single label or none gets no room below the axis.
    if (mX.labels.size() > 1)
        mMarginBottom += ascent + TickLabelLayout::XLabelPad;
    // The left margin is the text margin plus the widest y label and a gap. The lambda runs again
    // after the y ticks are refitted, because the new labels may be wider or narrower.
    const auto yLabelRoom = [&] {
        mMarginLeft = textMarginLeft;
        if (mY.labels.size() > 1)
            mMarginLeft += widest(mY.labels) + TickLabelLayout::YLabelGap;
    };
    yLabelRoom();

    // The axis's ticks, labels and minor ticks are replaced only when thinning returns a result;
    // otherwise the ticks from AutoTick stay. Clock ticks come with no minor ticks.
    const auto fitRoundTicks = [](Axis &axis, int span, const LabelThinning::Room &room,
                                  std::optional<std::int64_t> clockOrigin = std::nullopt) {
        if (std::optional<LabelThinning::Ticks> fitted = clockOrigin
                ? LabelThinning::ClockTicksThatFit(axis.min, axis.max, *clockOrigin, span, room)
                : LabelThinning::RoundTicksThatFit(axis.min, axis.max, span, room)) {
            axis.ticks = std::move(fitted->ticks);
            axis.labels = std::move(fitted->labels);
            axis.minorTicks = std::move(fitted->minorTicks);
        }
    };
    // The y ticks first: their labels' width sets the length of the x axis.
    if (mY.roundAutomatic) {
        // Y labels are stacked, so each needs one text line plus spacing, whatever its text.
        fitRoundTicks(mY, SpanY(), [ascent](const std::vector<QString> &) {
            return ascent + TickLabelLayout::YLabelSpacing;
        });
        yLabelRoom();
    }
    if (mX.roundAutomatic)
        fitRoundTicks(mX, SpanX(), [&widest](const std::vector<QString> &labels) {
            return widest(labels) + 1 + TickLabelLayout::XLabelSpacing;
        }, mXClockOrigin);

    // The margins and label places from TickLabelLayout replace those computed so far.
    const TickLabelLayout layout(QRect(mLeft, mTop, mWidth, mHeight),
                                 {mMarginLeft, mMarginTop, mMarginRight, mMarginBottom}, ascent,
                                 LabelAxis(mX, graphics), LabelAxis(mY, graphics));
    mMarginLeft = layout.margins().left;
    mMarginTop = layout.margins().top;
    mMarginRight = layout.margins().right;
    mMarginBottom = layout.margins().bottom;
    mXLabelPlaces = layout.xLabels();
    mYLabelPlaces = layout.yLabels();
}

// Draw lays out first, so margins, ticks and label places match the current state. Items drawn
// later paint over earlier ones.
void Graph::Draw(Graphics &graphics)
{
    // The pen is reset because earlier drawing on the surface may have left it thick.
    graphics.setPenWidth(1);
    graphics.setPenHeight(1);
    Layout(graphics);

    const int bl = mLeft + mMarginLeft;
    const int bt = mTop + mMarginTop;
    const int sx = SpanX();
    const int sy = SpanY();

    // The cell's selection frame uses a 3-pixel pen, then the pen goes back to 1.
    if (GraphSelected) {
        graphics.setForeColor(kSelectionColor);
        graphics.setPenWidth(3);
        graphics.setPenHeight(3);
        graphics.DrawRect(mLeft, mTop, mWidth, mHeight);
        graphics.setPenWidth(1);
        graphics.setPenHeight(1);
    }

    if (!Title.isEmpty()) {
        graphics.setTextSize(TitleSize);
        graphics.setForeColor(TextColor);
        // The title is centred on the cell, with its baseline 10 pixels above the box in the room
        // Layout added.
        graphics.DrawString(Title,
                            SaturatedTrunc(mLeft + mWidth / 2.0 - graphics.StringWidth(Title) / 2),
                            bt - 10);
    }

    // The box is sx + 1 wide because both edge pixels belong to it. The legend reads this value,
    // so it must be set before the legend draws.
    BoxDimensions = {bl, bt, sx + 1, sy + 1};
    if (Box) {
        graphics.setForeColor(BoxColor);
        graphics.FillRect(bl, bt, sx + 1, sy + 1);
    }

    DrawAxes(graphics);

    for (const auto &trace : mTraces)
        trace->Draw(graphics);
    if (mLegend)
        mLegend->Draw(graphics);
    for (const auto &label : mTextLabels)
        label->Draw(graphics);
}

// The grid comes before the frame and tick marks so that grid lines never cover them.
void Graph::DrawAxes(Graphics &graphics)
{
    const int bl = mLeft + mMarginLeft;
    const int bt = mTop + mMarginTop;
    const int sx = SpanX();
    const int sy = SpanY();
    // Both corner points lie inside the rectangle, which is therefore sx + 1 by sy + 1.
    const QRect box(QPoint(bl, bt), QPoint(bl + sx, bt + sy));
    const AxisPainter x(AxisPainter::Side::Bottom, XMapping(), mX.min, mX.max,
                        mX.scaleType == ScaleLog, box);
    const AxisPainter y(AxisPainter::Side::Left, YMapping(), mY.min, mY.max,
                        mY.scaleType == ScaleLog, box);

    if (Grid) {
        if (MinorGrid) {
            graphics.setForeColor(MinorGridColor);
            x.DrawMinorGrid(graphics, mX.minorTicks);
            y.DrawMinorGrid(graphics, mY.minorTicks);
        }
        graphics.setForeColor(GridColor);
        x.DrawGrid(graphics, mX.ticks);
        y.DrawGrid(graphics, mY.ticks);
    }

    // A selected box gets the thick selection frame instead of its normal frame.
    if (BoxSelected) {
        graphics.setForeColor(kSelectionColor);
        graphics.setPenWidth(3);
        graphics.setPenHeight(3);
        graphics.DrawRect(bl, bt, sx + 1, sy + 1);
        graphics.setPenWidth(1);
        graphics.setPenHeight(1);
    } else if (BoxFrame) {
        graphics.setForeColor(BoxFrameColor);
        graphics.DrawRect(bl, bt, sx + 1, sy + 1);
    }

    // Tick marks use the frame colour even when no frame is drawn.
    graphics.setForeColor(BoxFrameColor);
    x.DrawTickMarks(graphics, mX.ticks, kTickMarkLength);
    y.DrawTickMarks(graphics, mY.ticks, kTickMarkLength);

    graphics.setTextSize(TickLabelSize);
    graphics.setForeColor(TextColor);
    // The labels go at the places from the last layout, which Draw has just run.
    x.DrawTickLabels(graphics, mX.labels, mXLabelPlaces);
    y.DrawTickLabels(graphics, mY.labels, mYLabelPlaces);

    graphics.setTextSize(AxisLabelSize);
    const QRect cell(mLeft, mTop, mWidth, mHeight);
    x.DrawTitle(graphics, XLabel, cell, kOuterMargin);
    y.DrawTitle(graphics, YLabel, cell, kOuterMargin);
}

} // namespace metrolog
