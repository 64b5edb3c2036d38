#include "RecordingGraphics.h"

#include "plot/FigureCore.h"
#include "plot/Graph.h"
#include "plot/Trace.h"

#include <gtest/gtest.h>
#include <limits>
#include <stdexcept>

namespace metrolog {
namespace {

std::vector<std::array<int, 4>> Cells(const FigureCore &figure)
{
    std::vector<std::array<int, 4>> cells;
    for (const auto &graph : figure.Graphs())
        cells.push_back({graph->Left(), graph->Top(), graph->Width(), graph->Height()});
    return cells;
}

struct LayoutCase {
    const char *name;
    int rows;
    int columns;
    std::vector<std::array<int, 4>> cells;
};

TEST(FigureLayoutTest, InitializeWithHighestIndicesOrLastGraph)
{
    const LayoutCase cases[] = {
        {"one graph", -1, 0, {{0, 0, 400, 300}}},
        {"n = 1: one row of two", -1, 1, {{0, 0, 200, 300}, {200, 0, 200, 300}}},
        {"n = 2: 2 x 2 with an empty cell", -1, 2,
         {{0, 0, 200, 150}, {200, 0, 200, 150}, {0, 150, 200, 150}}},
        {"n = 4: 2 rows of 3", -1, 4,
         {{0, 0, 133, 150}, {133, 0, 133, 150}, {266, 0, 133, 150}, {0, 150, 133, 150},
          {133, 150, 133, 150}}},
        {"rows 0, columns 2: one row of three", 0, 2,
         {{0, 0, 133, 300}, {133, 0, 133, 300}, {266, 0, 133, 300}}},
        {"rows 1, columns 0: two rows", 1, 0, {{0, 0, 400, 150}, {0, 150, 400, 150}}},
    };
    for (const LayoutCase &c : cases) {
        FigureCore figure;
        figure.SetSize(400, 300);
        if (c.rows < 0)
            figure.Initialize(c.columns);
        else
            figure.Initialize(c.rows, c.columns);
        EXPECT_EQ(Cells(figure), c.cells) << c.name;
    }
}

TEST(FigureLayoutTest, SevenGraphsMakeThreeByThree)
{
    FigureCore figure;
    figure.SetSize(300, 300);
    figure.Initialize(6);
    EXPECT_EQ(figure.GraphCount(), 7);
    EXPECT_EQ(figure.Graph(2, 0)->Top(), 200);
    EXPECT_EQ(figure.IndexOfGraph(figure.Graph(1, 1)), 4);
}

struct CellCase {
    const char *name;
    int row;
    int column;
};

TEST(FigureLayoutTest, GraphByRowAndColumnMustLieInTheGrid)
{
    FigureCore figure;
    figure.Initialize(1, 1);
    EXPECT_EQ(figure.Graph(1, 0), figure.Graph(2));
    const CellCase outside[] = {
        {"column past the last", 0, 2},
        {"negative column", 1, -1},
        {"row past the last", 2, 0},
        {"negative row", -1, 0},
        {"negative row, column past the last", -1, 2},
        {"largest indices", std::numeric_limits<int>::max(), std::numeric_limits<int>::max()},
    };
    for (const CellCase &c : outside)
        EXPECT_THROW(figure.Graph(c.row, c.column), std::out_of_range) << c.name;
    figure.Initialize(2);
    EXPECT_THROW(figure.Graph(1, 1), std::out_of_range) << "the empty cell";
}

struct GridSizeCase {
    const char *name;
    int rows;
    int columns;
};

TEST(FigureLayoutTest, InitializeRefusesMoreGraphsThanAnIntCounts)
{
    const int most = std::numeric_limits<int>::max();
    const GridSizeCase cases[] = {
        {"last index the largest int", -1, most},
        {"rows the largest int", most, 0},
        {"columns the largest int", 0, most},
        {"65536 x 65536", 65535, 65535},
        {"both the largest int", most, most},
    };
    for (const GridSizeCase &c : cases) {
        FigureCore figure;
        figure.Initialize(1);
        if (c.rows < 0)
            EXPECT_THROW(figure.Initialize(c.columns), std::out_of_range) << c.name;
        else
            EXPECT_THROW(figure.Initialize(c.rows, c.columns), std::out_of_range) << c.name;
        EXPECT_EQ(figure.GraphCount(), 2) << c.name;
    }
}

TEST(FigureLayoutTest, InitializeRestoresDefaultColoursAndFreshGraphs)
{
    FigureCore figure;
    figure.Initialize();
    figure.setBackGroundColor(0xE7E7E7);
    figure.Graph(0)->Plot({1, 2}, {1, 2}, "");
    figure.Initialize();
    EXPECT_EQ(figure.BackGroundColor(), 0xC0C0C0u);
    EXPECT_EQ(figure.Graph(0)->TraceCount(), 0);
}

struct TickLabelCase {
    const char *name;
    int width;
    int height;
    bool round;
    std::array<double, 4> limits;
};

// With the fonts the figure really draws with, as the layout before a
// painting places them.
TEST(FigureLayoutTest, TickLabelsOfTheChartsLieApartInsideTheFigure)
{
    const TickLabelCase cases[] = {
        {"main chart a million seconds in", 450, 220, false, {999900, 1000000, -2, 2}},
        {"main chart over -20000 ... 20000", 450, 220, false, {-1000000, -999900, -20000, 20000}},
        {"zoom of 200000 samples", 668, 477, true, {0, 199999, -2, 2}},
        {"zoom of 1000000 samples", 668, 477, true, {0, 999999, -20000, 20000}},
    };
    for (const TickLabelCase &c : cases) {
        SCOPED_TRACE(c.name);
        FigureCore figure;
        figure.Initialize();
        Graph &graph = *figure.Graph(0);
        graph.XLabel = "sec";
        graph.YLabel = "V=";
        graph.setRoundTicks(c.round);
        graph.SetLimits(c.limits[0], c.limits[1], c.limits[2], c.limits[3]);
        figure.Layout(c.width, c.height);

        std::vector<QRectF> boxes;
        for (const auto &label : graph.XTickLabelPlaces())
            boxes.push_back(label.box);
        for (const auto &label : graph.YTickLabelPlaces())
            boxes.push_back(label.box);
        ASSERT_GE(graph.XTickLabelPlaces().size(), 3u);
        ASSERT_GE(graph.YTickLabelPlaces().size(), 3u);
        // Both ends of the main chart's axes keep their labels.
        if (!c.round) {
            EXPECT_EQ(graph.XTickLabelPlaces().back().tick, graph.XTick().size() - 1);
            EXPECT_EQ(graph.XTickLabelPlaces().front().tick, 0u);
            EXPECT_EQ(graph.YTickLabelPlaces().front().tick, 0u);
        }
        const QRectF inside(1, 1, c.width - 2, c.height - 2);
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            EXPECT_TRUE(inside.contains(boxes[i])) << i;
            for (std::size_t j = i + 1; j < boxes.size(); ++j)
                EXPECT_FALSE(boxes[i].intersects(boxes[j])) << i << " and " << j;
        }
    }
}

TEST(FigureLayoutTest, PaintingFillsBackgroundAndFramesTheFigure)
{
    FigureCore figure;
    figure.Initialize(2);
    figure.setBackGroundColor(0xE7E7E7);
    const QImage image = figure.Render(400, 300);
    EXPECT_EQ(image.pixelColor(300, 220), QColor(0xE7, 0xE7, 0xE7));
    EXPECT_EQ(image.pixelColor(399, 150), QColor(0, 0, 0));
    EXPECT_EQ(image.pixelColor(0, 0), QColor(0, 0, 0));
    // Inside the plot box of the first graph.
    const auto &box = figure.Graph(0)->BoxDimensions;
    EXPECT_EQ(image.pixelColor(box[0] + 3, box[1] + 3), QColor(255, 255, 255));
}

TEST(FigureLayoutTest, PaintingCopiesOnePictureOntoTheSurface)
{
    FigureCore figure;
    figure.Initialize();
    RecordingGraphics surface(450, 220);
    figure.Draw(surface);
    EXPECT_EQ(surface.calls, QStringList{"DrawPicture(0,0)"});
    EXPECT_EQ(figure.Graph(0)->Width(), 450);
}

// Two graphs side by side on a 400 x 300 figure; the left one holds a trace
// through the middle of its box. Every handler writes down its event and
// returns what the test asks of it.
class FigureMouseTest : public ::testing::Test
{
protected:
    FigureMouseTest()
    {
        figure.SetSize(400, 300);
        figure.Initialize(1);
        Graph *left = figure.Graph(0);
        trace = left->Plot({0, 10}, {5, 5}, "-");
        left->SetLimits(0, 10, 0, 10);
        figure.Render(400, 300);
        traceY = left->Value2PixelY(5);

        figure.MouseDownTrace = [this](Graph &g, Trace &, int, int, double xv, double, int i) {
            return Note("MouseDownTrace", g, QString::number(i) + " " + QString::number(xv));
        };
        figure.MouseDownBox = [this](Graph &g, int, int, double, double) {
            return Note("MouseDownBox", g);
        };
        figure.MouseDownGraph = [this](Graph &g, int, int) { return Note("MouseDownGraph", g); };
        figure.MouseDownFigure = [this](int, int) { events << "MouseDownFigure"; };
        figure.TraceClick = [this](Graph &g, Trace &, int, int, double, double, int) {
            return Note("TraceClick", g);
        };
        figure.BoxClick = [this](Graph &g, int, int, double, double) {
            return Note("BoxClick", g);
        };
        figure.GraphClick = [this](Graph &g, int, int) { return Note("GraphClick", g); };
        figure.FigureClick = [this](int, int) { events << "FigureClick"; };
        figure.MouseOverTrace = [this](Graph &g, Trace &, int, int, double, double, int) {
            return Note("MouseOverTrace", g);
        };
        figure.MouseOverBox = [this](Graph &g, int, int, double, double) {
            return Note("MouseOverBox", g);
        };
        figure.MouseOverGraph = [this](Graph &g, int, int) { return Note("MouseOverGraph", g); };
        figure.MouseMove = [this](int, int) { events << "MouseMove"; };
    }

    bool Note(const QString &event, Graph &graph, const QString &detail = QString())
    {
        QString entry = event + " " + QString::number(figure.IndexOfGraph(&graph));
        if (!detail.isEmpty())
            entry += " " + detail;
        events << entry;
        return stopAt.contains(event);
    }

    FigureCore figure;
    Trace *trace = nullptr;
    int traceY = 0;
    QStringList events;
    QStringList stopAt;
};

struct WalkCase {
    const char *name;
    int x;
    int y;
    QStringList stopAt;
    QStringList events;
};

TEST_F(FigureMouseTest, PressWalksTraceBoxGraphThenFigure)
{
    const int x = figure.Graph(0)->Value2PixelX(5);
    const WalkCase cases[] = {
        {"outside every graph", 450, 10, {}, {"MouseDownFigure"}},
        {"in a margin", 2, 2, {}, {"MouseDownGraph 0", "MouseDownFigure"}},
        {"on the trace", x, traceY, {},
         {QStringLiteral("MouseDownTrace 0 -1 %1").arg(figure.Graph(0)->Pixel2ValueX(x)),
          "MouseDownBox 0", "MouseDownGraph 0", "MouseDownFigure"}},
        {"trace handler stops the walk", x, traceY, {"MouseDownTrace"},
         {QStringLiteral("MouseDownTrace 0 -1 %1").arg(figure.Graph(0)->Pixel2ValueX(x))}},
        {"box handler stops the walk", x, traceY + 30, {"MouseDownBox"}, {"MouseDownBox 0"}},
        {"on the shared edge both graphs are asked", 200, 150, {},
         {"MouseDownGraph 0", "MouseDownGraph 1", "MouseDownFigure"}},
    };
    for (const WalkCase &c : cases) {
        events.clear();
        stopAt = c.stopAt;
        EXPECT_TRUE(figure.Event_MouseDown(c.x, c.y)) << c.name;
        EXPECT_EQ(events, c.events) << c.name;
    }
}

TEST_F(FigureMouseTest, ReleaseWalksWithClickEvents)
{
    figure.Event_MouseUp(figure.Graph(0)->Value2PixelX(5), traceY);
    EXPECT_EQ(events,
              (QStringList{"TraceClick 0", "BoxClick 0", "GraphClick 0", "FigureClick"}));
}

TEST_F(FigureMouseTest, MoveReportsOnlyTheFirstGraphUnderThePointer)
{
    const int x = figure.Graph(0)->Value2PixelX(5);
    const WalkCase cases[] = {
        {"outside every graph", 450, 10, {}, {"MouseMove"}},
        {"shared edge", 200, 150, {}, {"MouseOverGraph 0"}},
        {"on the trace", x, traceY, {}, {"MouseOverTrace 0", "MouseOverBox 0"}},
        {"trace handler stops", x, traceY, {"MouseOverTrace"}, {"MouseOverTrace 0"}},
    };
    for (const WalkCase &c : cases) {
        events.clear();
        stopAt = c.stopAt;
        figure.Event_MouseMove(c.x, c.y);
        EXPECT_EQ(events, c.events) << c.name;
    }
}

TEST_F(FigureMouseTest, DisabledMouseEventsRaiseNothing)
{
    figure.EnableMouseEvents = false;
    EXPECT_FALSE(figure.Event_MouseDown(10, 10));
    figure.Event_MouseMove(10, 10);
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(FigureMouseTest, HiddenTraceIsNotUnderThePointer)
{
    trace->Visible = false;
    figure.Event_MouseDown(figure.Graph(0)->Value2PixelX(5), traceY);
    EXPECT_EQ(events, (QStringList{"MouseDownBox 0", "MouseDownGraph 0", "MouseDownFigure"}));
}

TEST_F(FigureMouseTest, DeselectAllClearsEverySelection)
{
    trace->Selected = true;
    figure.Graph(1)->BoxSelected = true;
    figure.Graph(0)->GraphSelected = true;
    figure.DeselectAll();
    EXPECT_FALSE(trace->Selected);
    EXPECT_FALSE(figure.Graph(1)->BoxSelected);
    EXPECT_FALSE(figure.Graph(0)->GraphSelected);
}

} // namespace
} // namespace metrolog

namespace metrolog {
namespace {

struct ExtremeCase {
    const char *name;
    int scaleType;
    std::vector<double> limits;
};

// Values a caller may hand over: nothing here may crash, hang or overflow.
TEST(FigureExtremeDataTest, PaintsWhateverTheDataAndLimits)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const ExtremeCase cases[] = {
        {"fitted linear", Graph::ScaleLinear, {}},
        {"fitted log", Graph::ScaleLog, {}},
        {"equal limits", Graph::ScaleLinear, {0, 0, 3, 3}},
        {"inverted limits", Graph::ScaleLinear, {10, -10, 5, -5}},
        {"tiny range", Graph::ScaleLinear, {1, 1 + 1e-15, 0, 1e-300}},
        {"huge range", Graph::ScaleLinear, {-1e308, 1e308, -1e308, 1e308}},
        {"log with non-positive limits", Graph::ScaleLog, {-5, 0, -1, 10}},
        {"log over all of double", Graph::ScaleLog, {1e-300, 1e300, 1e-300, 1e300}},
        {"non-finite limits", Graph::ScaleLinear, {nan, inf, -inf, nan}},
    };
    const std::vector<double> x = {0, 1e308, -1e308, nan, inf, 2, 3, -0.0, 4, 5e-324};
    const std::vector<double> y = {1, -1e308, 1e308, 2, nan, -inf, 0, 3, 1e-300, 4};
    for (const ExtremeCase &c : cases) {
        FigureCore figure;
        figure.Initialize();
        Graph *graph = figure.Graph(0);
        graph->setXScaleType(c.scaleType);
        graph->setYScaleType(c.scaleType);
        for (const char *spec : {"- . 1", ": o 3", "-. s", "-- t 2", "n x"})
            graph->Plot(x, y, spec);
        graph->StemPlot(x, y);
        graph->AddTextLabel("label", 1e308, -1e308);
        graph->setShowLegend(true);
        if (!c.limits.empty())
            graph->setLimits(c.limits);
        const QImage image = figure.Render(200, 150);
        EXPECT_EQ(image.size(), QSize(200, 150)) << c.name;
        int index = 0;
        for (const auto &trace : graph->Traces())
            trace->Contains(100, 75, index);
    }
}

} // namespace
} // namespace metrolog
