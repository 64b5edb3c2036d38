/*
 * Checks Graph's scale arithmetic without drawing: limits fitted to plotted data, default and log
 * tick generation, tick label formatting, value-to-pixel mapping and back, and degenerate input
 * such as NaN, infinity, equal limits or non-positive values on log axes. PlaceInCell gives a box
 * of known pixel span so that mappings have exact expected pixels. Further tests cover trace
 * colour cycling, stem plots, legend visibility, the AutoScale callback of a FigureCore and Plot's
 * copying of data. Each case builds a fresh Graph, so no limits or ticks carry over between cases.
 */
#include "plot/FigureCore.h"
#include "plot/Graph.h"
#include "plot/Trace.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>

namespace metrolog {
namespace {

// NaN and infinity feed the fit and mapping cases that must ignore them or clamp them.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Converts labels to std::string so gtest can print mismatches.
std::vector<std::string> Texts(const std::vector<QString> &labels)
{
    std::vector<std::string> texts;
    for (const QString &label : labels)
        texts.push_back(label.toStdString());
    return texts;
}

// A graph whose cell and margins give an x span of 100 and a y span of 50
// pixels: the box covers columns 30 ... 130 and rows 15 ... 65.
void PlaceInCell(Graph &graph)
{
    // Left 10 + margin 20 puts the box at column 30; 141 - 20 - 20 = 101 columns end it at 130;
    // top 5 + 10 = 15, and 81 - 10 - 20 = 51 rows end it at 65.
    graph.setLeft(10);
    graph.setTop(5);
    graph.setWidth(141);
    graph.setHeight(81);
    graph.setMarginLeft(20);
    graph.setMarginRight(20);
    graph.setMarginTop(10);
    graph.setMarginBottom(20);
}

struct FitCase {
    const char *name;
    int scaleType;
    std::vector<double> data;
    double min;
    double max;
};

TEST(GraphScaleTest, AutoFitRoundsLimitsOutwards)
{
    // Linear fits round outward to a step, so 2 ... 47 becomes 0 ... 50 in tens; a constant value
    // gets one step on either side, so 5 becomes 4 ... 6; log fits round to whole decades and skip
    // non-positive values, so 3 ... 250 becomes 1 ... 1000.
    const FitCase cases[] = {
        {"0 ... 7.3 in steps of 1", Graph::ScaleLinear, {0, 2, 7.3}, 0, 8},
        {"2 ... 47 in steps of 10", Graph::ScaleLinear, {2, 47, 30}, 0, 50},
        {"-3.2 ... 5.1 in steps of 1", Graph::ScaleLinear, {5.1, -3.2}, -4, 6},
        {"all equal values", Graph::ScaleLinear, {5, 5, 5}, 4, 6},
        {"one value", Graph::ScaleLinear, {0}, -1, 1},
        {"non-finite values ignored", Graph::ScaleLinear, {kNaN, 0, kInf, 7.3, -kInf}, 0, 8},
        {"only non-finite values", Graph::ScaleLinear, {kNaN, kInf}, -1, 1},
        {"log 3 ... 250 in decades", Graph::ScaleLog, {3, 250, 40}, 1, 1000},
        {"log with zero and negative values", Graph::ScaleLog, {-5, 0, 0.02, 7}, 0.01, 10},
        {"log of non-positive data", Graph::ScaleLog, {-5, 0, -1}, 1, 10},
        {"log of one value", Graph::ScaleLog, {300}, 100, 10000},
    };
    for (const FitCase &c : cases) {
        Graph graph(nullptr);
        graph.setYScaleType(c.scaleType);
        // Every x is 1 because only the y fit is checked; a null trace would mean the plot was
        // refused.
        ASSERT_NE(graph.Plot(std::vector<double>(c.data.size(), 1.0), c.data, "-"), nullptr);
        EXPECT_DOUBLE_EQ(graph.MinY(), c.min) << c.name;
        EXPECT_DOUBLE_EQ(graph.MaxY(), c.max) << c.name;
    }
}

TEST(GraphScaleTest, NewGraphHasElevenLabelledTicksAndFortyMinorTicks)
{
    Graph graph(nullptr);
    // Limits come in the order x minimum, x maximum, y minimum, y maximum.
    EXPECT_EQ(graph.Limits(), (std::vector<double>{-1, 1, -1, 1}));
    const std::vector<std::string> labels = {"-1", "-0.8", "-0.6", "-0.4", "-0.2", "0",
                                             "0.2", "0.4", "0.6", "0.8", "1"};
    EXPECT_EQ(Texts(graph.XTickLabel()), labels);
    EXPECT_EQ(Texts(graph.YTickLabel()), labels);
    EXPECT_EQ(graph.XMinorTick().size(), 40u);
    // Each 0.2 step is split into five, giving four minor ticks per step and 40 over ten steps,
    // the first at -1 + 0.04.
    EXPECT_DOUBLE_EQ(graph.XMinorTick().front(), -0.96);
}

TEST(GraphScaleTest, LogAxisLabelsOnlyDecadesWhenCrowded)
{
    Graph graph(nullptr);
    graph.setXScaleType(Graph::ScaleLog);
    graph.Plot({3, 250}, {1, 2}, "");
    // Multiples 1 ... 9 in each of the three decades from 1 to 1000 give 27 ticks, plus the
    // closing 1000 for 28.
    ASSERT_EQ(graph.XTick().size(), 28u);
    EXPECT_DOUBLE_EQ(graph.XTick(0), 1);
    EXPECT_DOUBLE_EQ(graph.XTick(27), 1000);
    std::vector<std::string> labelled;
    for (const QString &label : graph.XTickLabel())
        if (!label.isEmpty())
            labelled.push_back(label.toStdString());
    // The in-between multiples carry empty labels, so only the decades remain.
    EXPECT_EQ(labelled, (std::vector<std::string>{"1", "10", "100", "1000"}));
}

TEST(GraphScaleTest, LogTicksOfHandSetLimitsDifferBetweenAxes)
{
    Graph graph(nullptr);
    graph.setXScaleType(Graph::ScaleLog);
    graph.setYScaleType(Graph::ScaleLog);
    // For the same hand-set 5 ... 300, the x axis must start and end at its limits (5 ... 9, 10
    // ... 90, 100, 200, 300: 17 ticks), while the y axis holds only 10 ... 90.
    graph.SetLimits(5, 300, 5, 300);
    EXPECT_EQ(graph.XTick().size(), 17u);
    EXPECT_DOUBLE_EQ(graph.XTick(0), 5);
    EXPECT_DOUBLE_EQ(graph.XTick(16), 300);
    ASSERT_EQ(graph.YTick().size(), 9u);
    EXPECT_DOUBLE_EQ(graph.YTick(0), 10);
    EXPECT_DOUBLE_EQ(graph.YTick(8), 90);
}

TEST(GraphScaleTest, LogTicksKeepDecimalFractionsInsideTheirLimits)
{
    Graph graph(nullptr);
    graph.setXScaleType(Graph::ScaleLog);
    graph.SetLimits(0.1, 0.3, -1, 1);
    // The ticks stay within 0.1 ... 0.3 and print as short decimals.
    EXPECT_EQ(graph.XTick(), (std::vector<double>{0.1, 0.2, 0.3}));
    EXPECT_EQ(Texts(graph.XTickLabel()), (std::vector<std::string>{"0.1", "0.2", "0.3"}));
}

TEST(GraphScaleTest, TickLabelsHideArithmeticNoise)
{
    Graph graph(nullptr);
    // The x ticks step by 0.06 from -0.3, so the sixth lands near zero through arithmetic, and its
    // label must read 0.
    graph.SetLimits(-0.3, 0.3, 0, 1.0 / 3);
    EXPECT_EQ(graph.XTickLabel()[5], "0");
    EXPECT_EQ(graph.XTickLabel()[4], "-0.06");
    EXPECT_EQ(graph.YTickLabel()[1], "0.03333");
    graph.SetLimits(0, 86399, 0, 1);
    // The last tick label must show the maximum, 86399, exactly.
    EXPECT_EQ(graph.XTickLabel()[10], "86399");
}

enum class Expected { Zero, Minimum, Maximum };

struct ExactTickCase {
    const char *name;
    bool fitted;
    double low;
    double high;
    std::size_t index;
    Expected tick;
    const char *label;
};

// Ticks computed as i x (max - min) / 10 + min land a few ulps off zero and
// the limits (a fit of -1.4 ... 0.6 gives limits an ulp beyond both values
// and a zero tick of -2.2e-16); they must be those values, or thinning loses
// the zero and a tick beyond the maximum loses its label.
TEST(GraphScaleTest, ZeroAndTheLimitsAreExactTicks)
{
    const ExactTickCase cases[] = {
        {"zero of a fit to -1.4 ... 0.6", true, -1.4, 0.6, 7, Expected::Zero, "0"},
        {"maximum of a fit to -1.4 ... 0.6", true, -1.4, 0.6, 10, Expected::Maximum, "0.6"},
        {"maximum of -3 ... -0.9", false, -3, -0.9, 10, Expected::Maximum, "-0.9"},
        {"minimum of -3 ... -0.9", false, -3, -0.9, 0, Expected::Minimum, "-3"},
        {"maximum of 0 ... 10", false, 0, 10, 10, Expected::Maximum, "10"},
    };
    for (const ExactTickCase &c : cases) {
        Graph graph(nullptr);
        if (c.fitted)
            graph.Plot({0, 1}, {c.low, c.high}, "");
        else
            graph.SetLimits(0, 1, c.low, c.high);
        // The expected tick is chosen by the enum and compared for exact equality, not nearness.
        const double tick = c.tick == Expected::Zero      ? 0.0
                            : c.tick == Expected::Minimum ? graph.MinY()
                                                          : graph.MaxY();
        ASSERT_GT(graph.YTick().size(), c.index) << c.name;
        EXPECT_EQ(graph.YTick(static_cast<int>(c.index)), tick) << c.name;
        EXPECT_EQ(graph.YTickLabel()[c.index].toStdString(), c.label) << c.name;
    }
}

struct LabelCase {
    const char *name;
    double min;
    double max;
    std::vector<std::string> labels;
};

TEST(GraphScaleTest, TickLabelsReadTheirTicksValues)
{
    // Labels keep the digits their ticks need: 86399 / 10 gives 8639.9 per step, and thirds are
    // rounded to four significant digits of their 0.0333 spacing.
    const LabelCase cases[] = {
        {"a day in seconds", 0, 86399,
         {"0", "8639.9", "17279.8", "25919.7", "34559.6", "43199.5", "51839.4", "60479.3",
          "69119.2", "77759.1", "86399"}},
        {"seven-digit tenths", 0, 1.234567,
         {"0", "0.1234567", "0.2469134", "0.3703701", "0.4938268", "0.6172835", "0.7407402",
          "0.8641969", "0.9876536", "1.1111103", "1.234567"}},
        {"thirds, to four digits of their spacing", 0, 1.0 / 3,
         {"0", "0.03333", "0.06667", "0.1", "0.13333", "0.16667", "0.2", "0.23333", "0.26667",
          "0.3", "0.33333"}},
    };
    for (const LabelCase &c : cases) {
        Graph graph(nullptr);
        graph.SetLimits(c.min, c.max, 0, 1);
        EXPECT_EQ(Texts(graph.XTickLabel()), c.labels) << c.name;
    }
}

TEST(GraphScaleTest, FitNearTheEndsOfTheDoubleRangeGivesNumbersAndPixels)
{
    Graph graph(nullptr);
    PlaceInCell(graph);
    // Data at ±1e308 spans 2e308, beyond the largest double; the expected labels, minor ticks and
    // pixels require the fit to still give finite numbers.
    graph.Plot({-1e308, 1e308}, {-1e308, 1e308}, "");
    EXPECT_EQ(Texts(graph.YTickLabel()),
              (std::vector<std::string>{"-1e+308", "-8e+307", "-6e+307", "-4e+307", "-2e+307", "0",
                                        "2e+307", "4e+307", "6e+307", "8e+307", "1e+308"}));
    EXPECT_EQ(graph.YMinorTick().size(), 40u);
    for (double tick : graph.YMinorTick())
        EXPECT_TRUE(std::isfinite(tick));
    // -1e308 maps to the bottom row 65, 0 to the middle 40 and 1e308 to the top row 15.
    EXPECT_EQ(graph.Value2PixelY(-1e308), 65);
    EXPECT_EQ(graph.Value2PixelY(0), 40);
    EXPECT_EQ(graph.Value2PixelY(1e308), 15);
    // A tolerance of 1e300 is small against the 1e308 scale.
    EXPECT_NEAR(graph.Pixel2ValueY(40), 0, 1e300);
}

struct MappingCase {
    const char *name;
    int scaleType;
    double min;
    double max;
    double value;
    int pixelX;
    int pixelY;
};

TEST(GraphScaleTest, ValuesMapToPixelsAndBack)
{
    // On 0 ... 8, value 2 is a quarter of the way: column 30 + 25 = 55, row 65 - 12.5 rounded to
    // 53. On 1 ... 100 log, value 10 is halfway: column 80.
    const MappingCase cases[] = {
        {"linear minimum", Graph::ScaleLinear, -1, 1, -1, 30, 65},
        {"linear maximum", Graph::ScaleLinear, -1, 1, 1, 130, 15},
        {"linear middle", Graph::ScaleLinear, -1, 1, 0, 80, 40},
        {"linear quarter", Graph::ScaleLinear, 0, 8, 2, 55, 53},
        {"log minimum", Graph::ScaleLog, 1, 1000, 1, 30, 65},
        {"log decade", Graph::ScaleLog, 1, 100, 10, 80, 40},
        {"log maximum", Graph::ScaleLog, 1, 1000, 1000, 130, 15},
    };
    for (const MappingCase &c : cases) {
        Graph graph(nullptr);
        graph.setXScaleType(c.scaleType);
        graph.setYScaleType(c.scaleType);
        PlaceInCell(graph);
        graph.SetLimits(c.min, c.max, c.min, c.max);
        EXPECT_EQ(graph.Value2PixelX(c.value), c.pixelX) << c.name;
        EXPECT_EQ(graph.Value2PixelY(c.value), c.pixelY) << c.name;
        // Pixels are whole numbers, so mapping back loses up to half a pixel's worth of value; on
        // log axes that error grows with the value.
        const double tolerance = c.scaleType == Graph::ScaleLog ? c.value * 0.1 : 0.1;
        EXPECT_NEAR(graph.Pixel2ValueX(c.pixelX), c.value, tolerance) << c.name;
        EXPECT_NEAR(graph.Pixel2ValueY(c.pixelY), c.value, tolerance) << c.name;
    }
}

struct DegenerateCase {
    const char *name;
    int scaleType;
    double min;
    double max;
    double value;
    int pixelX;
};

TEST(GraphScaleTest, DegenerateMappingsGiveFinitePixels)
{
    const int intMax = std::numeric_limits<int>::max();
    const int intMin = std::numeric_limits<int>::min();
    // Equal limits and NaN map to the box middle 80; values far beyond either end clamp to the int
    // range; zero or a negative value on a log axis maps to the left edge 30; with a log limit of
    // 0, value 5 maps to 80.
    const DegenerateCase cases[] = {
        {"equal limits map to the middle", Graph::ScaleLinear, 0, 0, 0, 80},
        {"equal limits, other value", Graph::ScaleLinear, 0, 0, 5, 80},
        {"not a number", Graph::ScaleLinear, 0, 10, kNaN, 80},
        {"far beyond the maximum", Graph::ScaleLinear, 0, 1, 1e300, intMax},
        {"far below the minimum", Graph::ScaleLinear, 0, 1, -1e300, intMin},
        {"infinity", Graph::ScaleLinear, 0, 1, kInf, intMax},
        {"zero on a log axis", Graph::ScaleLog, 1, 10, 0, 30},
        {"negative on a log axis", Graph::ScaleLog, 1, 10, -3, 30},
        {"log axis with a non-positive limit", Graph::ScaleLog, 0, 10, 5, 80},
    };
    for (const DegenerateCase &c : cases) {
        Graph graph(nullptr);
        PlaceInCell(graph);
        graph.setXScaleType(c.scaleType);
        // setMinX and setMaxX set the limits directly, so no fit takes part.
        graph.setMinX(c.min);
        graph.setMaxX(c.max);
        EXPECT_EQ(graph.Value2PixelX(c.value), c.pixelX) << c.name;
        EXPECT_TRUE(std::isfinite(graph.Pixel2ValueX(100))) << c.name;
    }
}

TEST(GraphScaleTest, LimitsArrayOfWrongLengthIsIgnored)
{
    Graph graph(nullptr);
    // Three values are refused and the defaults stay; four are taken in x minimum, x maximum, y
    // minimum, y maximum order.
    graph.setLimits({0, 5, 10});
    EXPECT_EQ(graph.Limits(), (std::vector<double>{-1, 1, -1, 1}));
    graph.setLimits({0, 5, 10, 20});
    EXPECT_EQ(graph.Limits(), (std::vector<double>{0, 5, 10, 20}));
    EXPECT_DOUBLE_EQ(graph.XTick(10), 5);
    // Index 10 gives the last tick, 5, and an index of -1 gives 0.
    EXPECT_DOUBLE_EQ(graph.XTick(-1), 0);
}

TEST(GraphScaleTest, UnknownScaleTypeIsLinear)
{
    Graph graph(nullptr);
    // 7 is not a known scale type, so the axis reads back as linear.
    graph.setXScaleType(7);
    EXPECT_EQ(graph.XScaleType(), Graph::ScaleLinear);
}

TEST(GraphScaleTest, PlotOfUnequalArraysChangesNothing)
{
    Graph graph(nullptr);
    graph.Plot({0, 10}, {0, 10}, "");
    const std::vector<double> before = graph.Limits();
    // Three x values against two y values: Plot returns null and leaves the trace count and limits
    // as they were.
    EXPECT_EQ(graph.Plot({1, 2, 3}, {1, 2}, ""), nullptr);
    EXPECT_EQ(graph.TraceCount(), 1);
    EXPECT_EQ(graph.Limits(), before);
}

TEST(GraphScaleTest, TracesWithoutColourCycleThroughSix)
{
    Graph graph(nullptr);
    for (int i = 0; i < 7; ++i)
        graph.Plot({1, 2}, {1, 2}, "-");
    // Six colours, the seventh repeating the first; a colour named in the style string, here r,
    // overrides the cycle.
    const std::vector<Color> expected = {0x0000FF, 0x00CC00, 0xFF0000, 0x00CCCC,
                                         0xFF00FF, 0xDDDD00, 0x0000FF};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(graph.Trace(i)->LineColor, expected[static_cast<std::size_t>(i)]) << i;
    EXPECT_EQ(graph.Plot({1}, {1}, "r")->LineColor, 0xFF0000u);
}

TEST(GraphScaleTest, StemPlotKeepsTheZeroLine)
{
    Graph positive(nullptr);
    // A stem plot of positive data fits the y axis down to 0 and of negative data up to 0, and x
    // defaults to the sample indices 0, 1, ...
    positive.StemPlot({2, 5, 9});
    EXPECT_DOUBLE_EQ(positive.MinY(), 0);
    EXPECT_DOUBLE_EQ(positive.YTick(0), 0);
    Graph negative(nullptr);
    Trace *trace = negative.StemPlot({-5, -1});
    EXPECT_DOUBLE_EQ(negative.MaxY(), 0);
    EXPECT_TRUE(trace->Stem);
    EXPECT_TRUE(trace->MarkerSolid);
    EXPECT_EQ(trace->LineStyle, Trace::LineNone);
    EXPECT_EQ(trace->MarkerStyle, Trace::MarkerCircle);
    EXPECT_EQ(trace->x, (std::vector<double>{0, 1}));
}

TEST(GraphScaleTest, LegendComesBackOnlyWhenShown)
{
    Graph graph(nullptr);
    // A new Graph has a legend object although it is not shown; after Initialize there is none and
    // ShowLegend stays false until setShowLegend(true).
    ASSERT_NE(graph.Legend(), nullptr);
    EXPECT_FALSE(graph.ShowLegend());
    graph.Initialize();
    EXPECT_EQ(graph.Legend(), nullptr);
    EXPECT_FALSE(graph.ShowLegend());
    graph.setShowLegend(true);
    EXPECT_TRUE(graph.ShowLegend());
}

TEST(GraphScaleTest, FitsRaiseAutoScaleForEachAxisOnlyWithTraces)
{
    FigureCore figure;
    std::vector<int> axes;
    figure.AutoScale = [&](Graph &, int axis) { axes.push_back(axis); };
    figure.Initialize();
    Graph *graph = figure.Graph(0);
    // AutoFit with no traces raises nothing; the first Plot raises AutoScale once for axis 0 and
    // once for axis 1.
    graph->AutoFit();
    EXPECT_TRUE(axes.empty());
    graph->Plot({1, 2}, {3, 4}, "");
    EXPECT_EQ(axes, (std::vector<int>{0, 1}));
}

TEST(GraphScaleTest, TraceKeepsItsOwnCopyOfTheData)
{
    Graph graph(nullptr);
    std::vector<double> x = {1, 2};
    std::vector<double> y = {3, 4};
    Trace *trace = graph.Plot(x, y, "");
    // Changing the caller's vectors after Plot must leave the trace's data unchanged.
    x[0] = 100;
    y[0] = 100;
    EXPECT_EQ(trace->x, (std::vector<double>{1, 2}));
    EXPECT_EQ(trace->y, (std::vector<double>{3, 4}));
}

} // namespace
} // namespace metrolog
