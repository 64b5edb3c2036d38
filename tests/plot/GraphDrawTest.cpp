#include "RecordingGraphics.h"

#include "plot/Graph.h"
#include "plot/Trace.h"

#include <gtest/gtest.h>

namespace metrolog {
namespace {

// A graph filling a 400 x 300 cell; the recording surface's ascent equals
// the text size, so tick labels (12) and axis labels (14) have known sizes.
class GraphDrawTest : public ::testing::Test
{
protected:
    GraphDrawTest() : graph(nullptr)
    {
        graph.setWidth(400);
        graph.setHeight(300);
    }

    // The texts of the labels drawn, in drawing order.
    QStringList DrawnLabels() const
    {
        QStringList texts;
        for (const QString &call : surface.Only("DrawString"))
            texts << call.section(QLatin1Char('('), 1).section(QLatin1Char(','), 0, 0);
        return texts;
    }

    Graph graph;
    RecordingGraphics surface;
};

TEST_F(GraphDrawTest, BareGraphHasMarginsOfTwenty)
{
    graph.setXTick({});
    graph.setYTick({});
    graph.Draw(surface);
    EXPECT_EQ(graph.MarginLeft(), 20);
    EXPECT_EQ(graph.MarginTop(), 20);
    EXPECT_EQ(graph.MarginRight(), 20);
    EXPECT_EQ(graph.MarginBottom(), 20);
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
    EXPECT_EQ(graph.MarginTop(), 20 + 18 + 10);
    EXPECT_EQ(graph.MarginBottom(), 20 + 14 + 10 + 12 + 3);
    // The widest y label, "100", is 12 pixels.
    EXPECT_EQ(graph.MarginLeft(), 20 + 14 + 10 + 12 + 4);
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
    const DenseAxisCase cases[] = {
        {"a maximum just above a decade", 1, 1000.0000001, {"1", "10", "100", "1000"}},
        {"all of the double range", 1e-300, 1e300,
         {"1e-300", "1e-193", "1e-86", "1e+21", "1e+128", "1e+235"}},
    };
    for (const DenseAxisCase &c : cases) {
        surface.calls.clear();
        graph.setXScaleType(Graph::ScaleLog);
        graph.SetLimits(c.min, c.max, 0, 10);
        graph.setYTick({});
        graph.Draw(surface);
        EXPECT_EQ(DrawnLabels(), c.labels) << c.name;
    }
}

TEST_F(GraphDrawTest, NoGridWithoutGridEvenWithMinorGrid)
{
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
    const int box = surface.calls.indexOf(QStringLiteral("FillRect(%1,%2,%3,%4)")
                                              .arg(graph.BoxDimensions[0])
                                              .arg(graph.BoxDimensions[1])
                                              .arg(graph.BoxDimensions[2])
                                              .arg(graph.BoxDimensions[3]));
    const int trace = surface.calls.indexOf(
        QStringLiteral("DrawLine(%1,%2,%3,%4)")
            .arg(graph.Value2PixelX(1))
            .arg(graph.Value2PixelY(1))
            .arg(graph.Value2PixelX(2))
            .arg(graph.Value2PixelY(2)));
    ASSERT_GE(box, 0);
    ASSERT_GT(trace, box);
    EXPECT_TRUE(surface.calls.last().startsWith("DrawString(note,"));
}

} // namespace
} // namespace metrolog
