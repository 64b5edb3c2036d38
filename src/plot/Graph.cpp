/*
 * Keeps one graph's traces, text labels, legend, axis limits, ticks and labels, along with its
 * cell and margins within the figure. Data reaches the axes along one path: AddTrace refits both
 * axes, a fit turns the finite data extremes into limits through TickLocator, and each change of
 * limits or tick options reticks through AutoTickAxis, which fills the ticks, minor ticks and
 * labels. Mappings between values and pixels are built afresh on each call from the current
 * limits, position and margins. After a fit that has traces, the figure is told which axis
 * changed.
 */
#include "Graph.h"

#include "FigureCore.h"
#include "Legend.h"
#include "Saturate.h"
#include "TextLabel.h"
#include "TickFormatter.h"
#include "TickLocator.h"
#include "Trace.h"

#include <algorithm>
#include <cmath>

namespace metrolog {

Graph::Graph(FigureCore *figure) : mFigure(figure)
{
    // Initialize's Cleanup drops the legend, so the legend is made after it. A later call to
    // Initialize leaves the graph without a legend until setShowLegend makes one again.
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
    // With no traces, as after Cleanup, the fit sets each axis to TickLocator's empty limits.
    AutoFit();
}

void Graph::SetLimits(double minX, double maxX, double minY, double maxY)
{
    mX.min = minX;
    mX.max = maxX;
    mY.min = minY;
    mY.max = maxY;
    // The limits are kept exactly as given, and only the ticks are recomputed.
    AutoTick();
}

std::vector<double> Graph::Limits() const
{
    return {mX.min, mX.max, mY.min, mY.max};
}

void Graph::setLimits(const std::vector<double> &limits)
{
    // A vector of any other length is ignored.
    if (limits.size() == 4)
        SetLimits(limits[0], limits[1], limits[2], limits[3]);
}

void Graph::setXScaleType(int type)
{
    // Any value other than ScaleLog means linear. The axis is refitted because logarithmic ticking
    // needs a positive minimum.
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
    // The width of 400 with margins of 60 and 20 gives a span of 319, so the low limit maps to
    // left + 60 and the high limit to left + 379.
    return SaturatedInt(static_cast<long long>(mWidth) - mMarginLeft - mMarginRight - 1);
}

int Graph::SpanY() const
{
    return SaturatedInt(static_cast<long long>(mHeight) - mMarginTop - mMarginBottom - 1);
}

bool Graph::Contains(int x, int y) const
{
    // Right and bottom edges count as inside, so neighbouring cells share their border pixels. The
    // sums are computed in long long so that an int cannot overflow.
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
    // The origin is the box's bottom pixel and the span is negative, so larger values sit higher:
    // with top 0, a top margin of 30 and a span of 200, the low limit maps to 230 and the high
    // limit to 30.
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
    // Given ticks clear roundAutomatic and get formatted labels; the minor ticks stay as they
    // were.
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

void Graph::setRoundYTicks(bool round)
{
    mRoundYTicks = round;
    AutoTick();
}

void Graph::setXClockOrigin(std::optional<std::int64_t> origin)
{
    mXClockOrigin = origin;
    AutoTickX();
}

double Graph::XTick(int index) const
{
    // A negative index yields 0, and an index past the end throws std::out_of_range.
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
    // The search starts from the axis maximum, so values at or above it are ignored; when no
    // positive value is smaller, the result is the maximum itself.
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
            // NaN and infinite values take no part in the fit, and with no finite value at all the
            // empty limits remain.
            if (!std::isfinite(v))
                continue;
            if (!found) {
                low = high = v;
                found = true;
            }
            low = std::min(low, v);
            high = std::max(high, v);
        }

    TickLocator::Limits limits = TickLocator::EmptyLimits(logarithmic);
    if (found && logarithmic) {
        // The smallest positive value is sought below the data's maximum.
        axis.max = high;
        limits = TickLocator::FitLogarithmic(high, SmallestPositive(axis, isX));
    } else if (found) {
        limits = TickLocator::FitLinear(low, high);
    }
    axis.min = limits.min;
    axis.max = limits.max;

    AutoTickAxis(axis, isX);
    // The figure hears of the fit only when the graph holds traces; axis 0 is x and axis 1 is y.
    if (!mTraces.empty() && mFigure)
        mFigure->AutoScaleOccured(this, isX ? 0 : 1);
}

void Graph::AutoTickAxis(Axis &axis, bool isX)
{
    // Ticks are cleared first, so limits refused below leave the axis with no ticks.
    axis.ticks.clear();
    axis.roundAutomatic = false;
    if (axis.scaleType == ScaleLog) {
        // A non-positive or NaN minimum is replaced by the smallest positive data value below the
        // maximum.
        if (!(axis.min > 0.0))
            axis.min = SmallestPositive(axis, isX);
        if (!(0.0 < axis.min && axis.min < axis.max && std::isfinite(axis.max)))
            return;
        // The y axis rounds its decades where the x axis floors and ceils
        // them; after a fit both agree.
        SetTicks(axis, TickLocator(axis.min, axis.max).LogTicks(!isX));
        return;
    }
    // This test is also false when either limit is NaN.
    if (!(axis.min < axis.max))
        return;
    const TickLocator locator(axis.min, axis.max);
    // A clock origin on x takes precedence over round and linear ticking, and it leaves no minor
    // ticks.
    if (isX && mXClockOrigin) {
        const std::int64_t step = locator.ClockStep(TickLocator::MostRoundIntervals);
        axis.ticks = locator.ClockTicks(*mXClockOrigin, step);
        axis.labels = TickFormatter::ClockLabels(axis.ticks, *mXClockOrigin, step);
        axis.minorTicks.clear();
        axis.roundAutomatic = true;
        return;
    }
    // RoundTicks rounds both axes, while RoundYTicks rounds the y axis alone.
    if (mRoundTicks || (!isX && mRoundYTicks)) {
        SetTicks(axis, locator.RoundTicks(TickLocator::MostRoundIntervals));
        axis.minorTicks = locator.RoundMinorTicks(TickLocator::MostRoundIntervals);
        axis.roundAutomatic = true;
        return;
    }
    SetTicks(axis, locator.LinearTicks());
    axis.minorTicks = locator.LinearMinorTicks();
}

metrolog::Trace *Graph::AddTrace(std::unique_ptr<metrolog::Trace> trace)
{
    // Black counts as no colour chosen. The palette cycles by trace count, so the seventh trace
    // takes the first colour again.
    if (trace->LineColor == 0x000000 && !mColors.empty())
        trace->LineColor = mColors[mTraces.size() % mColors.size()];
    mTraces.push_back(std::move(trace));
    // Adding a trace refits both axes, discarding any limits set before.
    AutoFit();
    return mTraces.back().get();
}

metrolog::Trace *Graph::Plot(const std::vector<double> &x, const std::vector<double> &y,
                             const QString &spec)
{
    // Mismatched lengths add nothing and return nullptr.
    if (x.size() != y.size())
        return nullptr;
    return AddTrace(std::make_unique<metrolog::Trace>(this, x, y, spec));
}

metrolog::Trace *Graph::Plot(const std::vector<double> &y)
{
    // Each x value is its own index: 0, 1, 2 and so on.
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
    // The y limits are widened to include zero, and only y is reticked: limits of 2 to 8 become 0
    // to 8.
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
    // A legend dropped by Initialize is made again here.
    if (!mLegend)
        mLegend = std::make_unique<metrolog::Legend>(this);
    mLegend->Visible = show;
}

metrolog::TextLabel *Graph::AddTextLabel(const QString &text, double x, double y)
{
    mTextLabels.push_back(std::make_unique<metrolog::TextLabel>(this, text, x, y));
    return mTextLabels.back().get();
}

} // namespace metrolog
