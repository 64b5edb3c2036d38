#include "Graph.h"

#include "FigureCore.h"
#include "Graphics.h"
#include "Legend.h"
#include "Saturate.h"
#include "StringShape.h"
#include "TextLabel.h"
#include "TickFormatter.h"
#include "TickLocator.h"
#include "Trace.h"

#include <algorithm>
#include <cmath>

namespace metrolog {

namespace {

constexpr Color kSelectionColor = 0x9FCFFF;
constexpr int kOuterMargin = 20;
constexpr int kTickMarkLength = 5;
constexpr double kYLabelRotation = -1.5707963268;

// Round ticks divide an axis into at most this many intervals.
constexpr int kMostRoundIntervals = 10;

} // namespace

Graph::Graph(FigureCore *figure) : mFigure(figure)
{
    Initialize();
    mLegend = std::make_unique<metrolog::Legend>(this);
}

Graph::~Graph() = default;

void Graph::Cleanup()
{
    mLegend.reset();
    mTraces.clear();
}

void Graph::Initialize()
{
    Cleanup();
    mColors = {0x0000FF, 0x00CC00, 0xFF0000, 0x00CCCC, 0xFF00FF, 0xDDDD00};
    AxisLabelSize = 14;
    Box = true;
    BoxColor = 0xFFFFFF;
    BoxFrame = true;
    BoxFrameColor = 0x000000;
    BoxSelected = false;
    GraphSelected = false;
    Grid = true;
    GridColor = 0xC0C0C0;
    MinorGridColor = 0xDFDFDF;
    TextFont = QStringLiteral("Arial");
    TickLabelSize = 12;
    Title.clear();
    TitleSize = 18;
    XLabel.clear();
    YLabel.clear();
    TextColor = 0x000000;
    AutoFit();
}

void Graph::SetLimits(double minX, double maxX, double minY, double maxY)
{
    mX.min = minX;
    mX.max = maxX;
    mY.min = minY;
    mY.max = maxY;
    AutoTick();
}

std::vector<double> Graph::Limits() const
{
    return {mX.min, mX.max, mY.min, mY.max};
}

void Graph::setLimits(const std::vector<double> &limits)
{
    if (limits.size() == 4)
        SetLimits(limits[0], limits[1], limits[2], limits[3]);
}

void Graph::setXScaleType(int type)
{
    mX.scaleType = type == ScaleLog ? ScaleLog : ScaleLinear;
    AutoFitX();
}

void Graph::setYScaleType(int type)
{
    mY.scaleType = type == ScaleLog ? ScaleLog : ScaleLinear;
    AutoFitY();
}

int Graph::SpanX() const
{
    return SaturatedInt(static_cast<long long>(mWidth) - mMarginLeft - mMarginRight - 1);
}

int Graph::SpanY() const
{
    return SaturatedInt(static_cast<long long>(mHeight) - mMarginTop - mMarginBottom - 1);
}

bool Graph::Contains(int x, int y) const
{
    return mLeft <= x && static_cast<long long>(x) <= static_cast<long long>(mLeft) + mWidth
           && mTop <= y && static_cast<long long>(y) <= static_cast<long long>(mTop) + mHeight;
}

bool Graph::BoxContains(int x, int y) const
{
    const long long left = static_cast<long long>(mLeft) + mMarginLeft;
    const long long top = static_cast<long long>(mTop) + mMarginTop;
    return left <= x && x <= static_cast<long long>(mLeft) + mWidth - mMarginRight && top <= y
           && y <= static_cast<long long>(mTop) + mHeight - mMarginBottom;
}

AxisMapping Graph::XMapping() const
{
    return AxisMapping(mX.min, mX.max, mX.scaleType == ScaleLog,
                       SaturatedInt(static_cast<long long>(mLeft) + mMarginLeft), SpanX());
}

AxisMapping Graph::YMapping() const
{
    const int sy = SpanY();
    return AxisMapping(mY.min, mY.max, mY.scaleType == ScaleLog,
                       SaturatedInt(static_cast<long long>(mTop) + mMarginTop + sy), -sy);
}

int Graph::Value2PixelX(double value) const
{
    return XMapping().ToPixel(value);
}

int Graph::Value2PixelY(double value) const
{
    return YMapping().ToPixel(value);
}

double Graph::Pixel2ValueX(double pixel) const
{
    return XMapping().ToValue(pixel);
}

double Graph::Pixel2ValueY(double pixel) const
{
    return YMapping().ToValue(pixel);
}

void Graph::setXTick(std::vector<double> ticks)
{
    mX.roundAutomatic = false;
    SetTicks(mX, std::move(ticks));
}

void Graph::setYTick(std::vector<double> ticks)
{
    mY.roundAutomatic = false;
    SetTicks(mY, std::move(ticks));
}

void Graph::setRoundTicks(bool round)
{
    mRoundTicks = round;
    AutoTick();
}

double Graph::XTick(int index) const
{
    return index < 0 ? 0.0 : mX.ticks.at(static_cast<std::size_t>(index));
}

double Graph::YTick(int index) const
{
    return index < 0 ? 0.0 : mY.ticks.at(static_cast<std::size_t>(index));
}

void Graph::SetTicks(Axis &axis, std::vector<double> ticks)
{
    axis.ticks = std::move(ticks);
    axis.labels = TickFormatter::Labels(axis.ticks, axis.scaleType == ScaleLog);
}

void Graph::AutoFit()
{
    AutoFitX();
    AutoFitY();
}

void Graph::AutoFitX()
{
    AutoFitAxis(mX, true);
}

void Graph::AutoFitY()
{
    AutoFitAxis(mY, false);
}

void Graph::AutoTick()
{
    AutoTickX();
    AutoTickY();
}

void Graph::AutoTickX()
{
    AutoTickAxis(mX, true);
}

void Graph::AutoTickY()
{
    AutoTickAxis(mY, false);
}

double Graph::SmallestPositive(const Axis &axis, bool isX) const
{
    double smallest = axis.max;
    for (const auto &trace : mTraces)
        for (double v : isX ? trace->x : trace->y)
            if (v > 0.0 && v < smallest)
                smallest = v;
    return smallest;
}

void Graph::AutoFitAxis(Axis &axis, bool isX)
{
    const bool logarithmic = axis.scaleType == ScaleLog;
    bool found = false;
    double low = 0.0;
    double high = 0.0;
    for (const auto &trace : mTraces)
        for (double v : isX ? trace->x : trace->y) {
            if (!std::isfinite(v))
                continue;
            if (!found) {
                low = high = v;
                found = true;
            }
            low = std::min(low, v);
            high = std::max(high, v);
        }

    if (!found) {
        axis.min = logarithmic ? 1.0 : -1.0;
        axis.max = logarithmic ? 10.0 : 1.0;
    } else if (logarithmic) {
        axis.max = high;
        double p = SmallestPositive(axis, isX);
        if (!(p > 0.0))
            p = 1.0;
        if (!(p < high))
            high = 10.0 * p;
        const double decadeLow = std::pow(10.0, std::floor(std::log10(p)));
        const double decadeHigh = std::pow(10.0, std::ceil(std::log10(high)));
        axis.min = decadeLow > 0.0 ? decadeLow : p;
        axis.max = std::isfinite(decadeHigh) ? decadeHigh : high;
    } else {
        if (low == high) {
            low -= 1.0;
            high += 1.0;
            // Beyond 2^53 the unit step is lost in rounding.
            if (low == high) {
                low -= std::abs(low) * 1e-9;
                high += std::abs(high) * 1e-9;
            }
        }
        const double step = std::pow(10.0, std::round(std::log10(high - low)) - 1.0);
        const double roundedLow = step * std::floor(low / step);
        const double roundedHigh = step * std::ceil(high / step);
        if (std::isfinite(roundedLow) && std::isfinite(roundedHigh) && step > 0.0) {
            low = roundedLow;
            high = roundedHigh;
        }
        axis.min = low;
        axis.max = high;
    }

    AutoTickAxis(axis, isX);
    if (!mTraces.empty() && mFigure)
        mFigure->AutoScaleOccured(this, isX ? 0 : 1);
}

void Graph::AutoTickAxis(Axis &axis, bool isX)
{
    axis.ticks.clear();
    axis.roundAutomatic = false;
    if (axis.scaleType == ScaleLog) {
        if (!(axis.min > 0.0))
            axis.min = SmallestPositive(axis, isX);
        if (!(0.0 < axis.min && axis.min < axis.max && std::isfinite(axis.max)))
            return;
        // The y axis rounds its decades where the x axis floors and ceils
        // them; after a fit both agree.
        SetTicks(axis, TickLocator(axis.min, axis.max).LogTicks(!isX));
        return;
    }
    if (!(axis.min < axis.max))
        return;
    const TickLocator locator(axis.min, axis.max);
    if (mRoundTicks) {
        SetTicks(axis, locator.RoundTicks(kMostRoundIntervals));
        axis.minorTicks = locator.RoundMinorTicks(kMostRoundIntervals);
        axis.roundAutomatic = true;
        return;
    }
    SetTicks(axis, locator.LinearTicks());
    axis.minorTicks = locator.LinearMinorTicks();
}

template <typename Room>
void Graph::FitRoundTicks(Axis &axis, int span, const Room &room)
{
    const TickLocator locator(axis.min, axis.max);
    double tried = 0.0;
    for (int most = kMostRoundIntervals; most >= 2; --most) {
        const double step = locator.RoundStep(most);
        if (step == tried)
            continue;
        tried = step;
        std::vector<double> ticks = locator.RoundTicks(most);
        std::vector<QString> labels = TickFormatter::Labels(ticks, false);
        // Weighed limits, as the locator does, stay finite at the ends of
        // the double range.
        const double intervals = axis.max / step - axis.min / step;
        const bool fits = std::isfinite(intervals) && intervals > 0.0
            && span / intervals >= room(labels);
        if (fits || most == 2) {
            axis.ticks = std::move(ticks);
            axis.labels = std::move(labels);
            axis.minorTicks = locator.RoundMinorTicks(most);
            if (fits)
                return;
        }
    }
}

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

metrolog::Trace *Graph::AddTrace(std::unique_ptr<metrolog::Trace> trace)
{
    if (trace->LineColor == 0x000000 && !mColors.empty())
        trace->LineColor = mColors[mTraces.size() % mColors.size()];
    mTraces.push_back(std::move(trace));
    AutoFit();
    return mTraces.back().get();
}

metrolog::Trace *Graph::Plot(const std::vector<double> &x, const std::vector<double> &y,
                             const QString &spec)
{
    if (x.size() != y.size())
        return nullptr;
    return AddTrace(std::make_unique<metrolog::Trace>(this, x, y, spec));
}

metrolog::Trace *Graph::Plot(const std::vector<double> &y)
{
    std::vector<double> x(y.size());
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = static_cast<double>(i);
    return Plot(x, y, QString());
}

metrolog::Trace *Graph::StemPlot(const std::vector<double> &x, const std::vector<double> &y)
{
    if (x.size() != y.size())
        return nullptr;
    auto trace = std::make_unique<metrolog::Trace>(this, x, y, QStringLiteral("o n"));
    trace->Stem = true;
    trace->MarkerSolid = true;
    metrolog::Trace *added = AddTrace(std::move(trace));
    bool changed = false;
    if (mY.max < 0.0) {
        mY.max = 0.0;
        changed = true;
    }
    if (mY.min > 0.0) {
        mY.min = 0.0;
        changed = true;
    }
    if (changed)
        AutoTickY();
    return added;
}

metrolog::Trace *Graph::StemPlot(const std::vector<double> &y)
{
    std::vector<double> x(y.size());
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = static_cast<double>(i);
    return StemPlot(x, y);
}

int Graph::IndexOfTrace(const metrolog::Trace *trace) const
{
    for (std::size_t i = 0; i < mTraces.size(); ++i)
        if (mTraces[i].get() == trace)
            return static_cast<int>(i);
    return -1;
}

bool Graph::ShowLegend() const
{
    return mLegend && mLegend->Visible;
}

void Graph::setShowLegend(bool show)
{
    if (!mLegend)
        mLegend = std::make_unique<metrolog::Legend>(this);
    mLegend->Visible = show;
}

metrolog::TextLabel *Graph::AddTextLabel(const QString &text, double x, double y)
{
    mTextLabels.push_back(std::make_unique<metrolog::TextLabel>(this, text, x, y));
    return mTextLabels.back().get();
}

void Graph::Layout(Graphics &graphics)
{
    graphics.setTextFont(TextFont);
    mMarginLeft = mMarginTop = mMarginRight = mMarginBottom = kOuterMargin;
    graphics.setTextSize(TitleSize);
    if (!Title.isEmpty())
        mMarginTop += graphics.TextAscent() + 10;
    graphics.setTextSize(AxisLabelSize);
    if (!XLabel.isEmpty())
        mMarginBottom += graphics.TextAscent() + 10;
    if (!YLabel.isEmpty())
        mMarginLeft += graphics.TextAscent() + 10;
    const int textMarginLeft = mMarginLeft;
    graphics.setTextSize(TickLabelSize);
    const int ascent = graphics.TextAscent();
    const auto widest = [&graphics](const std::vector<QString> &labels) {
        int most = 0;
        for (const QString &label : labels)
            most = std::max(most, SaturatedTrunc(graphics.StringWidth(label)));
        return most;
    };
    if (mX.labels.size() > 1)
        mMarginBottom += ascent + TickLabelLayout::XLabelPad;
    const auto yLabelRoom = [&] {
        mMarginLeft = textMarginLeft;
        if (mY.labels.size() > 1)
            mMarginLeft += widest(mY.labels) + TickLabelLayout::YLabelGap;
    };
    yLabelRoom();

    // The y ticks first: their labels' width sets the length of the x axis.
    if (mY.roundAutomatic) {
        FitRoundTicks(mY, SpanY(), [ascent](const std::vector<QString> &) {
            return ascent + TickLabelLayout::YLabelSpacing;
        });
        yLabelRoom();
    }
    if (mX.roundAutomatic)
        FitRoundTicks(mX, SpanX(), [&widest](const std::vector<QString> &labels) {
            return widest(labels) + 1 + TickLabelLayout::XLabelSpacing;
        });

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

void Graph::Draw(Graphics &graphics)
{
    graphics.setPenWidth(1);
    graphics.setPenHeight(1);
    Layout(graphics);

    const int bl = mLeft + mMarginLeft;
    const int bt = mTop + mMarginTop;
    const int sx = SpanX();
    const int sy = SpanY();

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
        graphics.DrawString(Title,
                            SaturatedTrunc(mLeft + mWidth / 2.0 - graphics.StringWidth(Title) / 2),
                            bt - 10);
    }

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

void Graph::DrawAxes(Graphics &graphics)
{
    const int bl = mLeft + mMarginLeft;
    const int bt = mTop + mMarginTop;
    const int sx = SpanX();
    const int sy = SpanY();
    const int bb = bt + sy;
    const int br = bl + sx;
    const auto inside = [](double v, const Axis &axis) { return axis.min <= v && v <= axis.max; };
    const auto between = [](double v, const Axis &axis) { return axis.min < v && v < axis.max; };

    if (Grid) {
        // Minor ticks outside the limits (left from before a change of limits
        // without new ticks) would cross the margins.
        if (MinorGrid) {
            graphics.setForeColor(MinorGridColor);
            if (mX.scaleType != ScaleLog)
                for (double tick : mX.minorTicks)
                    if (inside(tick, mX)) {
                        const int px = Value2PixelX(tick);
                        graphics.DrawLine(px, bb, px, bt);
                    }
            if (mY.scaleType != ScaleLog)
                for (double tick : mY.minorTicks)
                    if (inside(tick, mY)) {
                        const int py = Value2PixelY(tick);
                        graphics.DrawLine(bl, py, br, py);
                    }
        }
        graphics.setForeColor(GridColor);
        for (double tick : mX.ticks)
            if (between(tick, mX)) {
                const int px = Value2PixelX(tick);
                graphics.DrawLine(px, bb, px, bt);
            }
        for (double tick : mY.ticks)
            if (between(tick, mY)) {
                const int py = Value2PixelY(tick);
                graphics.DrawLine(bl, py, br, py);
            }
    }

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

    for (double tick : mX.ticks)
        if (between(tick, mX)) {
            const int px = Value2PixelX(tick);
            graphics.setForeColor(BoxFrameColor);
            graphics.DrawLine(px, bb, px, bb - kTickMarkLength);
            graphics.DrawLine(px, bt, px, bt + kTickMarkLength);
        }
    for (double tick : mY.ticks)
        if (between(tick, mY)) {
            const int py = Value2PixelY(tick);
            graphics.setForeColor(BoxFrameColor);
            graphics.DrawLine(bl, py, bl + kTickMarkLength, py);
            graphics.DrawLine(br, py, br - kTickMarkLength, py);
        }
    // Which labels are drawn and where is the layout's (TickLabelLayout).
    graphics.setTextSize(TickLabelSize);
    graphics.setForeColor(TextColor);
    for (const TickLabelLayout::Label &label : mXLabelPlaces)
        graphics.DrawString(mX.labels[label.tick], label.baseline.x(), label.baseline.y());
    for (const TickLabelLayout::Label &label : mYLabelPlaces)
        graphics.DrawString(mY.labels[label.tick], label.baseline.x(), label.baseline.y());

    graphics.setTextSize(AxisLabelSize);
    graphics.setForeColor(TextColor);
    if (!XLabel.isEmpty())
        graphics.DrawString(XLabel,
                            SaturatedTrunc(bl + sx / 2.0 - graphics.StringWidth(XLabel) / 2),
                            mTop + mHeight - kOuterMargin);
    if (!YLabel.isEmpty()) {
        StringShape shape;
        shape.Text = YLabel;
        shape.TextFont = TextFont;
        shape.TextSize = AxisLabelSize;
        shape.FillColor = TextColor;
        shape.Rotation = kYLabelRotation;
        graphics.DrawObject(shape, SaturatedTrunc(mLeft + kOuterMargin + graphics.TextAscent() / 2.0),
                            SaturatedTrunc(bb - sy / 2.0));
    }
}

} // namespace metrolog
