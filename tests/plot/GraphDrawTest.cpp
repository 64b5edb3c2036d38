/*
 * Checks how Graph lays itself out and draws onto a RecordingGraphics surface, which logs each
 * drawing call as text such as DrawString(text,x,y,...), so tests can search or filter the log.
 * The fixture's graph fills a 400 x 300 cell; each test sets limits, ticks or labels, calls Draw
 * once and then reads margins, BoxDimensions, tick vectors or the filtered calls. Helpers parse
 * DrawString entries back into texts and boxes. The layout tests check that tick labels stay
 * inside the figure, never overlap, stay centred on their ticks and keep the labels that must
 * survive thinning.
 */
#include "RecordingGraphics.h"

#include "plot/Graph.h"
#include "plot/Trace.h"

#include <gtest/gtest.h>

#include <cmath>

namespace metrolog {
namespace {

// A graph filling a 400 x 300 cell; the recording surface's ascent equals
// the text size, so tick labels (12) and axis labels (14) have known sizes.
class GraphDrawTest : public ::testing::Test
{
protected:
    // Only the cell size is set here; limits, ticks and texts are left to each test.
    GraphDrawTest() : graph(nullptr)
    {
        graph.setWidth(400);
        graph.setHeight(300);
    }

    // The texts of the labels drawn, in drawing order.
    QStringList DrawnLabels() const
    {
        QStringList texts;
        // Each recorded call reads DrawString(text,x,y,...), so the text is whatever lies between
        // the opening parenthesis and the first comma.
        for (const QString &call : surface.Only("DrawString"))
            texts << call.section(QLatin1Char('('), 1).section(QLatin1Char(','), 0, 0);
        return texts;
    }

    Graph graph;
    RecordingGraphics surface;
};

TEST_F(GraphDrawTest, BareGraphHasMarginsOfTwenty)
{
    // Empty tick lists give no tick labels, so only the base margin of 20 remains on every side.
    graph.setXTick({});
    graph.setYTick({});
    graph.Draw(surface);
    EXPECT_EQ(graph.MarginLeft(), 20);
    EXPECT_EQ(graph.MarginTop(), 20);
    EXPECT_EQ(graph.MarginRight(), 20);
    EXPECT_EQ(graph.MarginBottom(), 20);
    // The box is the cell less the margins: 400 - 20 - 20 = 360 wide and 300 - 20 - 20 = 260 high.
    EXPECT_EQ(graph.BoxDimensions, (std::array<int, 4>{20, 20, 360, 260}));
    EXPECT_TRUE(surface.calls.contains("FillRect(20,20,360,260)"));
}

TEST_F(GraphDrawTest, TextsWidenTheMargins)
{
    graph.Title = "Title";
    graph.XLabel = "sec";
    graph.YLabel = "Unit";
    graph.SetLimits(0, 10, 0, 100);
    graph.Draw(surface);
    // Top margin: base 20, the title's height of 18 and a gap of 10; bottom: base 20, axis label
    // 14, gap 10, tick labels 12 and a further 3; left adds the widest y label instead of the tick
    // label height and a further 4.
    EXPECT_EQ(graph.MarginTop(), 20 + 18 + 10);
    EXPECT_EQ(graph.MarginBottom(), 20 + 14 + 10 + 12 + 3);
    // The widest y label, "100", is 12 pixels.
    EXPECT_EQ(graph.MarginLeft(), 20 + 14 + 10 + 12 + 4);
    // The y label is drawn through DrawObject rather than DrawString, and the expected positions
    // pin where each text is placed.
    EXPECT_TRUE(surface.calls.contains("DrawString(Title,190,38,0,plain)"));
    EXPECT_TRUE(surface.calls.contains("DrawString(sec,213,280,0,plain)"));
    EXPECT_TRUE(surface.calls.contains("DrawObject(Unit,27,144)"));
}

TEST_F(GraphDrawTest, OneTickLabelGetsNoRoomButIsDrawn)
{
    graph.SetLimits(0, 10, 0, 10);
    graph.setXTick({5});
    graph.setYTick({});
    graph.Draw(surface);
    // A single tick label does not widen the bottom margin, yet it is still drawn below the box
    // with its baseline at 294.
    EXPECT_EQ(graph.MarginBottom(), 20);
    EXPECT_EQ(surface.Only("DrawString"), QStringList{"DrawString(5,198,294,0,plain)"});
}

TEST_F(GraphDrawTest, TicksOnALimitGetALabelButNoMarkOrGridLine)
{
    graph.SetLimits(0, 10, 0, 10);
    graph.setXTick({-1, 0, 5, 10, 11});
    graph.setYTick({});
    graph.Draw(surface);
    // Box columns 20 ... 379, rows 20 ... 264.
    EXPECT_EQ(surface.Only("DrawLine"),
              (QStringList{"DrawLine(200,264,200,20)", "DrawLine(200,264,200,259)",
                           "DrawLine(200,20,200,25)"}));
    EXPECT_EQ(surface.Only("DrawString"),
              (QStringList{"DrawString(0,18,279,0,plain)", "DrawString(5,198,279,0,plain)",
                           "DrawString(10,375,279,0,plain)"}));
}

TEST_F(GraphDrawTest, OverlappingTickLabelsAreLeftOut)
{
    // A 60-pixel cell over 0 ... 1000 cannot hold all 11 default tick labels, so some are left out
    // while the first, 0, is still drawn.
    graph.setWidth(60);
    graph.SetLimits(0, 1000, 0, 10);
    graph.setYTick({});
    graph.Draw(surface);
    const QStringList labels = surface.Only("DrawString");
    ASSERT_GE(labels.size(), 1);
    EXPECT_LT(labels.size(), 11);
    EXPECT_EQ(labels.first(), "DrawString(0,18,279,0,plain)");
}

TEST_F(GraphDrawTest, CrowdedLabelsAreThinnedEvenlyAroundZero)
{
    // 11 ticks 0.4 apart on a box about 100 pixels high: 12-pixel labels
    // fit on every other tick, and the scale keeps its zero.
    graph.setHeight(140);
    graph.SetLimits(0, 10, -2, 2);
    graph.setXTick({});
    graph.setYTick({-2, -1.6, -1.2, -0.8, -0.4, 0, 0.4, 0.8, 1.2, 1.6, 2});
    graph.Draw(surface);
    QStringList texts;
    for (const QString &call : surface.Only("DrawString"))
        texts << call.section(QLatin1Char('('), 1).section(QLatin1Char(','), 0, 0);
    // Thinning from -2 in steps of 0.8 would give -2, -1.2, -0.4, 0.4, ... and lose zero;
    // anchoring at zero gives -1.6, -0.8, 0, 0.8, 1.6.
    EXPECT_EQ(texts, (QStringList{"-1.6", "-0.8", "0", "0.8", "1.6"}));
}

TEST_F(GraphDrawTest, ThinningKeepsTheZeroOfComputedTicks)
{
    // Fitted limits of -1.4 ... 0.6 lie an ulp beyond both values, and the
    // zero tick is computed as -2.2e-16.
    graph.setHeight(140);
    graph.Plot({0, 10}, {-1.4, 0.6}, "");
    graph.setXTick({});
    graph.Draw(surface);
    // Ticks lie 0.2 apart from -1.4 to 0.6; keeping every other one anchored at zero gives -1.2
    // ... 0.4 and drops both ends.
    EXPECT_EQ(DrawnLabels(), (QStringList{"-1.2", "-0.8", "-0.4", "0", "0.4"}));
}

struct DenseAxisCase {
    const char *name;
    double min;
    double max;
    QStringList labels;
};

TEST_F(GraphDrawTest, TicksSharingAPixelLeaveTheOtherLabelsEvenlyThinned)
{
    // The expected labels stay evenly spaced even where ticks share a pixel: across the full
    // double range they fall every 107 decades, from 1e-300 to 1e+235.
    const DenseAxisCase cases[] = {
        {"a maximum just above a decade", 1, 1000.0000001, {"1", "10", "100", "1000"}},
        {"all of the double range", 1e-300, 1e300,
         {"1e-300", "1e-193", "1e-86", "1e+21", "1e+128", "1e+235"}},
    };
    for (const DenseAxisCase &c : cases) {
        // The fixture's surface is shared across the loop, so each case clears the log before
        // drawing.
        surface.calls.clear();
        graph.setXScaleType(Graph::ScaleLog);
        graph.SetLimits(c.min, c.max, 0, 10);
        graph.setYTick({});
        graph.Draw(surface);
        EXPECT_EQ(DrawnLabels(), c.labels) << c.name;
    }
}

// The charts of the program as their users meet them: the main window's
// 450 x 220 chart over a page of 100 seconds, the zoom window's 668 x 477
// chart over a whole recording, both with the axis titles they carry.
struct LabelLayoutCase {
    const char *name;
    int width;
    int height;
    // Passed to setRoundTicks before the limits are set.
    bool round;
    // In SetLimits order: x minimum, x maximum, y minimum, y maximum.
    std::array<double, 4> limits;
    // Labels that must be drawn, whatever else is left out.
    QStringList kept;
};

// A tick label as drawn: its text, value and box.
struct DrawnLabel {
    QString text;
    double value;
    QRectF box;
};

// Rebuilds the box of each numeric tick label from its DrawString call: x is the left edge, the
// baseline minus the ascent is the top, and the width is CharWidth per character, so "100" at
// CharWidth 8 is 24 wide. Texts that do not parse as numbers, such as axis titles, are skipped.
std::vector<DrawnLabel> DrawnTickLabels(const RecordingGraphics &surface, int ascent)
{
    std::vector<DrawnLabel> drawn;
    for (const QString &call : surface.Only("DrawString")) {
        const QStringList parts = call.section(QLatin1Char('('), 1).split(QLatin1Char(','));
        bool number = false;
        const double value = parts[0].toDouble(&number);
        if (!number)
            continue;
        const double x = parts[1].toDouble();
        const double baseline = parts[2].toDouble();
        drawn.push_back({parts[0], value,
                         QRectF(x, baseline - ascent, surface.CharWidth * parts[0].size(), ascent)});
    }
    return drawn;
}

bool Overlap(const QRectF &a, const QRectF &b)
{
    // Strict comparisons, so boxes that only share an edge do not count as overlapping.
    return a.left() < b.right() && b.left() < a.right() && a.top() < b.bottom() && b.top() < a.bottom();
}

TEST_F(GraphDrawTest, TickLabelsNeitherOverlapNorLeaveTheFigure)
{
    const LabelLayoutCase cases[] = {
        {"main chart, first page", 450, 220, false, {0, 100, -2, 2}, {"0", "100", "-2", "2"}},
        {"main chart a million seconds in", 450, 220, false, {999900, 1000000, -2, 2},
         {"999900", "1000000", "-2", "2"}},
        {"main chart over -20000 ... 20000", 450, 220, false, {100, 200, -20000, 20000},
         {"100", "200", "-20000", "20000"}},
        {"negative seconds and values", 450, 220, false, {-1000000, -999900, -5, -1},
         {"-1000000", "-999900", "-5", "-1"}},
        {"zoom of 200000 samples", 668, 477, true, {0, 199999, -2, 2}, {"0", "-2", "2"}},
        {"zoom of 1000000 samples", 668, 477, true, {0, 999999, -20000, 20000},
         {"0", "-20000", "20000"}},
        {"zoom of negative values", 668, 477, true, {0, 999999, -0.002, -0.001},
         {"0", "-0.002", "-0.001"}},
    };
    // About the width of Arial's digits at the tick labels' 12 points.
    surface.CharWidth = 8;
    for (const LabelLayoutCase &c : cases) {
        SCOPED_TRACE(c.name);
        surface.calls.clear();
        // A fresh Graph for each case, so ticks and margins from the previous case cannot carry
        // over.
        Graph chart(nullptr);
        chart.setWidth(c.width);
        chart.setHeight(c.height);
        chart.XLabel = "sec";
        chart.YLabel = "V=";
        chart.setRoundTicks(c.round);
        chart.SetLimits(c.limits[0], c.limits[1], c.limits[2], c.limits[3]);
        chart.Draw(surface);

        // TickLabelSize serves as the ascent because the surface's ascent equals the text size.
        const std::vector<DrawnLabel> drawn = DrawnTickLabels(surface, chart.TickLabelSize);
        QStringList texts;
        for (const DrawnLabel &label : drawn)
            texts << label.text;
        for (const QString &kept : c.kept)
            EXPECT_TRUE(texts.contains(kept)) << kept.toStdString() << " in " << texts.join(' ').toStdString();

        // The figure less a 1-pixel border on every side.
        const QRectF figure(1, 1, c.width - 2, c.height - 2);
        // The last pixel row of the box; labels whose top lies below it are x tick labels.
        const int boxBottom = chart.BoxDimensions[1] + chart.BoxDimensions[3] - 1;
        for (std::size_t i = 0; i < drawn.size(); ++i) {
            const QRectF &box = drawn[i].box;
            EXPECT_TRUE(figure.contains(box)) << drawn[i].text.toStdString();
            for (std::size_t j = i + 1; j < drawn.size(); ++j)
                EXPECT_FALSE(Overlap(box, drawn[j].box))
                    << drawn[i].text.toStdString() << " and " << drawn[j].text.toStdString();
            // An x label stays centred on its tick.
            if (box.top() > boxBottom) {
                // One pixel of tolerance allows for rounding of the label's left edge.
                EXPECT_NEAR(box.center().x(), chart.Value2PixelX(drawn[i].value), 1.0)
                    << drawn[i].text.toStdString();
            }
        }
    }
}

// The main chart with its value axis fitted to 3.88 ... 3.99 V: the y
// labels go to round values that fit its height, the x axis keeps its
// eleven tenths of the page.
TEST_F(GraphDrawTest, RoundYTicksLeaveTheXAxisItsTenths)
{
    surface.CharWidth = 8;
    graph.setWidth(450);
    graph.setHeight(220);
    graph.setRoundYTicks(true);
    graph.SetLimits(0, 10, 3.87955, 3.99945);
    graph.Draw(surface);

    // Limits 0 ... 10 give one tick per unit, eleven in all.
    EXPECT_EQ(graph.XTick(), (std::vector<double>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    ASSERT_GE(graph.YTick().size(), 3u);
    const double step = graph.YTick()[1] - graph.YTick()[0];
    for (const double tick : graph.YTick()) {
        EXPECT_GE(tick, 3.87955);
        EXPECT_LE(tick, 3.99945);
        // Every tick must be a whole multiple of the step, and the step itself a whole multiple of
        // 0.01, both checked with a tolerance for floating-point error.
        EXPECT_NEAR(tick / step, std::round(tick / step), 1e-6) << tick;
    }
    EXPECT_NEAR(step * 100, std::round(step * 100), 1e-6) << step;
}

TEST_F(GraphDrawTest, RoundTicksCoarsenUntilEveryLabelFits)
{
    // The box of about 320 pixels holds 48-pixel labels 200000 apart but
    // not 100000 apart.
    surface.CharWidth = 8;
    graph.setRoundTicks(true);
    graph.SetLimits(0, 999999, -2, 2);
    // Before Draw the x axis has 10 round ticks 100000 apart; the labels such as "200000" are 6 x
    // 8 = 48 pixels wide, and drawing coarsens the step until they fit.
    EXPECT_EQ(graph.XTick().size(), 10u);
    graph.Draw(surface);

    EXPECT_EQ(graph.XTick(), (std::vector<double>{0, 200000, 400000, 600000, 800000}));
    // The tick label places shrink together with the ticks.
    EXPECT_EQ(graph.XTickLabelPlaces().size(), graph.XTick().size());
    // Minor ticks follow the coarser step: the first lies at 50000, a quarter of 200000.
    EXPECT_EQ(graph.XMinorTick().front(), 50000);
    // The y axis has room for its finest round step.
    EXPECT_EQ(graph.YTick(), (std::vector<double>{-2, -1.5, -1, -0.5, 0, 0.5, 1, 1.5, 2}));
}

TEST_F(GraphDrawTest, TicksSetByHandStayAsTheyAre)
{
    surface.CharWidth = 8;
    graph.setWidth(300);
    graph.setRoundTicks(true);
    graph.SetLimits(0, 999999, -2, 2);
    // These hand-set ticks must be kept as given, even with round ticks on and labels too crowded
    // for a 300-pixel cell.
    const std::vector<double> byHand = {0, 16.3, 32.6, 999999};
    graph.setXTick(byHand);
    graph.Draw(surface);
    EXPECT_EQ(graph.XTick(), byHand);
}

TEST_F(GraphDrawTest, NoGridWithoutGridEvenWithMinorGrid)
{
    // With Grid off, the minor grid is not drawn either, and with no ticks there are no marks, so
    // no lines are drawn at all.
    graph.Grid = false;
    graph.MinorGrid = true;
    graph.setXTick({});
    graph.setYTick({});
    graph.Draw(surface);
    EXPECT_TRUE(surface.Only("DrawLine").isEmpty());
}

TEST_F(GraphDrawTest, MinorGridOnlyOnLinearAxes)
{
    graph.MinorGrid = true;
    graph.setXScaleType(Graph::ScaleLog);
    graph.setXTick({});
    // Minor ticks on the log x axis would give vertical lines if the minor grid applied there.
    graph.setXMinorTick({2, 3});
    graph.setYTick({});
    graph.setYMinorTick({0.5});
    graph.Draw(surface);
    // Only the horizontal line of the y minor tick.
    const int py = graph.Value2PixelY(0.5);
    EXPECT_EQ(surface.Only("DrawLine"),
              QStringList{QStringLiteral("DrawLine(20,%1,379,%1)").arg(py)});
}

TEST_F(GraphDrawTest, TracesComeAfterTheBoxAndTextLabelsLast)
{
    graph.Plot({1, 2}, {1, 2}, "-");
    graph.AddTextLabel("note", 1, 1);
    graph.setShowLegend(true);
    graph.Draw(surface);
    // The position of the box fill in the log, or -1 if the fill is absent.
    const int box = surface.calls.indexOf(QStringLiteral("FillRect(%1,%2,%3,%4)")
                                              .arg(graph.BoxDimensions[0])
                                              .arg(graph.BoxDimensions[1])
                                              .arg(graph.BoxDimensions[2])
                                              .arg(graph.BoxDimensions[3]));
    // The trace's single segment, from (1,1) to (2,2) in pixels.
    const int trace = surface.calls.indexOf(
        QStringLiteral("DrawLine(%1,%2,%3,%4)")
            .arg(graph.Value2PixelX(1))
            .arg(graph.Value2PixelY(1))
            .arg(graph.Value2PixelX(2))
            .arg(graph.Value2PixelY(2)));
    ASSERT_GE(box, 0);
    ASSERT_GT(trace, box);
    // The text label must be the very last call, after the trace and the legend that
    // setShowLegend(true) turns on.
    EXPECT_TRUE(surface.calls.last().startsWith("DrawString(note,"));
}

} // namespace
} // namespace metrolog
