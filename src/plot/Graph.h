#pragma once

#include "AxisMapping.h"
#include "Color.h"
#include "TickLabelLayout.h"

#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace metrolog {

class FigureCore;
class Graphics;
class Legend;
class TextLabel;
class Trace;

// One plot of a figure: a cell holding a plot box with linear or logarithmic
// axes, ticks, texts and the traces drawn in it. The graph owns its traces,
// legend and text labels; the collections are handed out as the graph's own
// arrays. Plain settings are public fields; limits, ticks and the cell go
// through accessors because changing them has consequences. Fitted limits
// and automatic ticks come from TickLocator, every tick's label from
// TickFormatter, where the labels go (apart, inside the cell) from
// TickLabelLayout, and both axes are painted by AxisPainter. Layout and
// drawing live in GraphLayout.cpp.
//
// The mappings between values and pixels never fail (AxisMapping): equal
// limits map every value to the middle of the box, a non-positive value on a
// logarithmic axis to the box's low edge, and data far outside the limits
// saturate at the int range.
class Graph
{
public:
    static constexpr int ScaleLinear = 0;
    static constexpr int ScaleLog = 1;

    explicit Graph(FigureCore *figure);
    ~Graph();

    Graph(const Graph &) = delete;
    Graph &operator=(const Graph &) = delete;

    // Drops traces and legend and restores the default look, then fits the
    // limits. Scale types, cell, margins and text labels stay.
    void Initialize();

    double MinX() const { return mX.min; }
    void setMinX(double value) { mX.min = value; }
    double MaxX() const { return mX.max; }
    void setMaxX(double value) { mX.max = value; }
    double MinY() const { return mY.min; }
    void setMinY(double value) { mY.min = value; }
    double MaxY() const { return mY.max; }
    void setMaxY(double value) { mY.max = value; }
    void SetLimits(double minX, double maxX, double minY, double maxY);
    std::vector<double> Limits() const;
    // Only an array of exactly four values (min x, max x, min y, max y) is taken.
    void setLimits(const std::vector<double> &limits);

    int XScaleType() const { return mX.scaleType; }
    void setXScaleType(int type);
    int YScaleType() const { return mY.scaleType; }
    void setYScaleType(int type);

    int Left() const { return mLeft; }
    void setLeft(int value) { mLeft = value; }
    int Top() const { return mTop; }
    void setTop(int value) { mTop = value; }
    int Width() const { return mWidth; }
    void setWidth(int value) { mWidth = value; }
    int Height() const { return mHeight; }
    void setHeight(int value) { mHeight = value; }
    // Every drawing recomputes the margins.
    int MarginLeft() const { return mMarginLeft; }
    void setMarginLeft(int value) { mMarginLeft = value; }
    int MarginTop() const { return mMarginTop; }
    void setMarginTop(int value) { mMarginTop = value; }
    int MarginRight() const { return mMarginRight; }
    void setMarginRight(int value) { mMarginRight = value; }
    int MarginBottom() const { return mMarginBottom; }
    void setMarginBottom(int value) { mMarginBottom = value; }

    // Both edges of the cell count.
    bool Contains(int x, int y) const;
    bool BoxContains(int x, int y) const;

    // The mappings as they stand; they change with the limits, scale types,
    // cell and margins.
    AxisMapping XMapping() const;
    AxisMapping YMapping() const;
    int Value2PixelX(double value) const;
    int Value2PixelY(double value) const;
    double Pixel2ValueX(double pixel) const;
    double Pixel2ValueY(double pixel) const;

    const std::vector<double> &XTick() const { return mX.ticks; }
    // Stores the ticks and relabels them.
    void setXTick(std::vector<double> ticks);
    // 0 for a negative index.
    double XTick(int index) const;
    const std::vector<double> &YTick() const { return mY.ticks; }
    void setYTick(std::vector<double> ticks);
    double YTick(int index) const;
    const std::vector<QString> &XTickLabel() const { return mX.labels; }
    const std::vector<QString> &YTickLabel() const { return mY.labels; }
    const std::vector<double> &XMinorTick() const { return mX.minorTicks; }
    void setXMinorTick(std::vector<double> ticks) { mX.minorTicks = std::move(ticks); }
    const std::vector<double> &YMinorTick() const { return mY.minorTicks; }
    void setYMinorTick(std::vector<double> ticks) { mY.minorTicks = std::move(ticks); }

    // Automatic ticks of a linear axis on the multiples of 1, 2 or 5 x 10^n
    // instead of the eleven tenths of the limits. Each layout then takes the
    // finest such step whose labels fit the axis's length. Setting it
    // recomputes the ticks.
    bool RoundTicks() const { return mRoundTicks; }
    void setRoundTicks(bool round);
    // The same for the y axis alone: a band fitted to the data reads in
    // round values while the x axis keeps its tenths.
    bool RoundYTicks() const { return mRoundYTicks; }
    void setRoundYTicks(bool round);

    // Automatic ticks of a linear x axis at round clock times instead
    // (TickLocator::ClockTicks), x = 0 being the clock time `origin`; each
    // layout then takes the smallest clock step whose labels fit the axis's
    // length. Nothing returns to numbers. Setting it recomputes the ticks.
    const std::optional<std::int64_t> &XClockOrigin() const { return mXClockOrigin; }
    void setXClockOrigin(std::optional<std::int64_t> origin);

    void AutoFit();
    void AutoFitX();
    void AutoFitY();
    void AutoTick();
    void AutoTickX();
    void AutoTickY();

    // A trace from equally long arrays and a style spec, or nullptr when the
    // lengths differ. A spec without a colour takes the next colour of the
    // cycle. The limits are refitted.
    metrolog::Trace *Plot(const std::vector<double> &x, const std::vector<double> &y,
                          const QString &spec);
    metrolog::Trace *Plot(const std::vector<double> &y);
    // Filled circles on stems rising from zero; the y range keeps zero.
    metrolog::Trace *StemPlot(const std::vector<double> &x, const std::vector<double> &y);
    metrolog::Trace *StemPlot(const std::vector<double> &y);

    // Indices of traces and text labels must lie within their collection;
    // others throw std::out_of_range.
    metrolog::Trace *Trace(int index) const { return mTraces.at(index).get(); }
    int TraceCount() const { return static_cast<int>(mTraces.size()); }
    int IndexOfTrace(const metrolog::Trace *trace) const;
    const std::vector<std::unique_ptr<metrolog::Trace>> &Traces() const { return mTraces; }

    metrolog::Legend *Legend() const { return mLegend.get(); }
    bool ShowLegend() const;
    void setShowLegend(bool show);

    metrolog::TextLabel *AddTextLabel(const QString &text, double x, double y);
    metrolog::TextLabel *TextLabel(int index) const { return mTextLabels.at(index).get(); }
    int TextLabelCount() const { return static_cast<int>(mTextLabels.size()); }
    const std::vector<std::unique_ptr<metrolog::TextLabel>> &TextLabels() const
    {
        return mTextLabels;
    }

    // Sets the margins and places the tick labels as a drawing on this
    // surface would, from the texts, ticks and the surface's font metrics,
    // without drawing. Round automatic ticks are coarsened here until their
    // labels fit.
    void Layout(Graphics &graphics);
    // The tick labels of the last layout, with their boxes in pixels.
    const std::vector<TickLabelLayout::Label> &XTickLabelPlaces() const { return mXLabelPlaces; }
    const std::vector<TickLabelLayout::Label> &YTickLabelPlaces() const { return mYLabelPlaces; }
    void Draw(Graphics &graphics);

    bool Grid = true;
    bool MinorGrid = false;
    bool Box = true;
    Color BoxColor = 0xFFFFFF;
    bool BoxFrame = true;
    Color BoxFrameColor = 0x000000;
    Color GridColor = 0xC0C0C0;
    Color MinorGridColor = 0xDFDFDF;
    QString TextFont = QStringLiteral("Arial");
    Color TextColor = 0x000000;
    int TickLabelSize = 12;
    int TitleSize = 18;
    int AxisLabelSize = 14;
    QString Title;
    QString XLabel;
    QString YLabel;
    bool BoxSelected = false;
    bool GraphSelected = false;
    // The plot box as left, top, width, height, written by every drawing.
    std::array<int, 4> BoxDimensions = {0, 0, 0, 0};

private:
    struct Axis {
        double min = -1.0;
        double max = 1.0;
        int scaleType = ScaleLinear;
        std::vector<double> ticks;
        std::vector<QString> labels;
        std::vector<double> minorTicks;
        // Round or clock ticks from AutoTick, which the layout may change
        // to fit their labels; ticks set by a caller stay as they are.
        bool roundAutomatic = false;
    };

    void Cleanup();
    void AutoFitAxis(Axis &axis, bool isX);
    void AutoTickAxis(Axis &axis, bool isX);
    void SetTicks(Axis &axis, std::vector<double> ticks);
    TickLabelLayout::Axis LabelAxis(const Axis &axis, Graphics &graphics) const;
    // The smallest positive value of the axis's data below the axis maximum,
    // or the maximum when there is none.
    double SmallestPositive(const Axis &axis, bool isX) const;
    metrolog::Trace *AddTrace(std::unique_ptr<metrolog::Trace> trace);
    void DrawAxes(Graphics &graphics);
    int SpanX() const;
    int SpanY() const;

    Axis mX;
    Axis mY;
    int mLeft = 0;
    int mTop = 0;
    int mWidth = 0;
    int mHeight = 0;
    int mMarginLeft = 0;
    int mMarginTop = 0;
    int mMarginRight = 0;
    int mMarginBottom = 0;
    std::vector<Color> mColors;
    std::vector<std::unique_ptr<metrolog::Trace>> mTraces;
    std::unique_ptr<metrolog::Legend> mLegend;
    std::vector<std::unique_ptr<metrolog::TextLabel>> mTextLabels;
    FigureCore *mFigure;
    bool mRoundTicks = false;
    bool mRoundYTicks = false;
    std::optional<std::int64_t> mXClockOrigin;
    std::vector<TickLabelLayout::Label> mXLabelPlaces;
    std::vector<TickLabelLayout::Label> mYLabelPlaces;
};

} // namespace metrolog
