/*
 * Draws traces of a Graph onto RecordingGraphics, which records each drawing call as a string. The
 * recorded calls are compared with those expected when 0 ... 10 on both axes maps onto a 101 × 101
 * pixel box. The cases cover clipping to the limits, dash patterns, marker shapes and their
 * half-pen offset, skipping of repeated pixels, breaks at non-finite values, stems, the selected
 * look and the merging of solid runs into polylines. Tests that need no scaling build a Trace with
 * a null graph and call DrawLine or DrawMarker directly at pixel positions.
 */
#include "RecordingGraphics.h"

#include "plot/Graph.h"
#include "plot/Picture.h"
#include "plot/Trace.h"

#include <gtest/gtest.h>
#include <limits>

namespace metrolog {
namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Limits 0 ... 10 on both axes over a 101 x 101 pixel box at the origin: a
// data unit is 10 pixels, x = 10 v and y = 100 - 10 v.
class TraceDrawTest : public ::testing::Test
{
protected:
    // A width and height of 101 give pixels 0 ... 100 for the data range 0 ... 10.
    TraceDrawTest() : graph(nullptr)
    {
        graph.setWidth(101);
        graph.setHeight(101);
        graph.SetLimits(0, 10, 0, 10);
    }

    // Limits are set again after Plot so that the expected pixel positions hold, whatever limits
    // plotting leaves behind.
    Trace &Add(const std::vector<double> &x, const std::vector<double> &y, const char *spec)
    {
        Trace *trace = graph.Plot(x, y, spec);
        graph.SetLimits(0, 10, 0, 10);
        return *trace;
    }

    Graph graph;
    RecordingGraphics surface;
};

struct SegmentCase {
    const char *name;
    double x1, y1, x2, y2;
    QStringList lines;
};

TEST_F(TraceDrawTest, SegmentsAreClippedToTheLimitsInDataUnits)
{
    // Segments are clipped in data units before conversion to pixels. In the crossing case, the
    // line from (-5, 5) to (5, 12) enters at x = 0, y = 8.5, which is pixel (0, 15). It leaves
    // through y = 10 at x = -5 + 5 / 0.7 ≈ 2.14, which is pixel (21, 0). When the current end is
    // clipped, the line runs from that clipped end back toward the previous point. A segment lying
    // on the lower limit counts as inside.
    const SegmentCase cases[] = {
        {"inside", 1, 1, 5, 5, {"DrawLine(10,90,50,50)"}},
        {"previous end left of the box", -5, 5, 5, 5, {"DrawLine(0,50,50,50)"}},
        {"both ends left of the box", -5, -5, -1, 20, {}},
        {"current end outside: drawn from its edge back", 5, 5, 15, 15,
         {"DrawLine(100,0,50,50)"}},
        {"both ends outside, crossing", -5, 5, 5, 12, {"DrawLine(21,0,0,15)"}},
        {"both ends outside, missing the box", -5, 5, 5, 20, {}},
        {"vertical from below", 5, -5, 5, 5, {"DrawLine(50,100,50,50)"}},
        {"vertical through the box", 5, -5, 5, 15, {"DrawLine(50,0,50,100)"}},
        {"horizontal above the box", 1, 12, 5, 12, {}},
        {"along the lower limit", 1, 0, 5, 0, {"DrawLine(10,100,50,100)"}},
    };
    // Initialize runs before each case, and Trace(0) is read as that case's trace. Calls made
    // while plotting are cleared so that only Draw's calls are compared.
    for (const SegmentCase &c : cases) {
        graph.Initialize();
        Add({c.x1, c.x2}, {c.y1, c.y2}, "-");
        surface.calls.clear();
        graph.Trace(0)->Draw(surface);
        EXPECT_EQ(surface.Only("DrawLine"), c.lines) << c.name;
    }
}

struct DashCase {
    const char *name;
    int lineStyle;
    int x2;
    QStringList pieces;
};

TEST(TraceDashTest, PatternRestartsAtEverySegment)
{
    // Dotted repeats every 7 pixels with a dot from 0 to 2, so 70 pixels give ten dots and a
    // single period is drawn solid. Dash-dot repeats every 19 pixels, so 30 pixels give two whole
    // periods, the second dot reaching 33, past the end. Dashed repeats every 17 pixels, as the
    // polyline test also shows, so 20 pixels give one dash.
    const DashCase cases[] = {
        {"dotted, ten periods", Trace::LineDotted, 70,
         {"DrawLine(0,0,2,0)", "DrawLine(7,0,9,0)", "DrawLine(14,0,16,0)", "DrawLine(21,0,23,0)",
          "DrawLine(28,0,30,0)", "DrawLine(35,0,37,0)", "DrawLine(42,0,44,0)",
          "DrawLine(49,0,51,0)", "DrawLine(56,0,58,0)", "DrawLine(63,0,65,0)"}},
        {"dotted, one period is solid", Trace::LineDotted, 7, {"DrawLine(0,0,7,0)"}},
        {"dash-dot rounds the period count up", Trace::LineDashDot, 30,
         {"DrawLine(0,0,8,0)", "DrawLine(12,0,14,0)", "DrawLine(19,0,27,0)",
          "DrawLine(31,0,33,0)"}},
        {"dashed rounds down", Trace::LineDashed, 20, {"DrawLine(0,0,8,0)"}},
        {"solid", Trace::LineSolid, 70, {"DrawLine(0,0,70,0)"}},
        {"none", Trace::LineNone, 70, {}},
    };
    for (const DashCase &c : cases) {
        Trace trace(nullptr);
        trace.LineStyle = c.lineStyle;
        RecordingGraphics surface;
        trace.DrawLine(surface, 0, 0, c.x2, 0);
        EXPECT_EQ(surface.calls, c.pieces) << c.name;
    }
}

TEST(TraceDashTest, ThickPenIsCentredOnThePathButPeriodFollowsLineWidth)
{
    Trace trace(nullptr);
    trace.LineStyle = Trace::LineDotted;
    RecordingGraphics surface;
    surface.setPenWidth(3);
    // A pen of 3 moves each piece up and left by 1, half the pen rounded down. The period stays 7
    // because the trace's LineWidth is still 1.
    trace.DrawLine(surface, 10, 10, 24, 10);
    EXPECT_EQ(surface.calls, (QStringList{"DrawLine(9,9,11,9)", "DrawLine(16,9,18,9)"}));
}

struct MarkerCase {
    const char *name;
    int style;
    bool solid;
    int pen;
    QStringList calls;
};

TEST(TraceMarkerTest, MarkerGeometryAndPenOffset)
{
    // Markers are centred on (50, 50) with the default size 7, so outlines start at 47 and span 7
    // pixels. A point is 3 × 3 whatever the size. The cross drawn with a pen of 3 moves up and
    // left by 1, while the filled square keeps its place. The triangle runs from y = 46 to 52, and
    // an unknown style code draws nothing.
    const MarkerCase cases[] = {
        {"point ignores the size", Trace::MarkerPoint, false, 3, {"FillOval(49,49,3,3)"}},
        {"circle", Trace::MarkerCircle, false, 3, {"DrawOval(47,47,7,7)"}},
        {"solid circle", Trace::MarkerCircle, true, 1, {"FillOval(47,47,7,7)"}},
        {"cross", Trace::MarkerCross, false, 1, {"DrawLine(47,47,53,53)", "DrawLine(47,53,53,47)"}},
        {"cross with pen 3 moves up-left", Trace::MarkerCross, false, 3,
         {"DrawLine(46,46,52,52)", "DrawLine(46,52,52,46)"}},
        {"plus", Trace::MarkerPlus, false, 1, {"DrawLine(50,47,50,53)", "DrawLine(47,50,53,50)"}},
        {"star", Trace::MarkerStar, false, 1,
         {"DrawLine(47,47,53,53)", "DrawLine(47,53,53,47)", "DrawLine(50,47,50,53)",
          "DrawLine(47,50,53,50)"}},
        {"square", Trace::MarkerSquare, false, 1, {"DrawPolygon(47 47,47 53,53 53,53 47)"}},
        {"solid square keeps its place", Trace::MarkerSquare, true, 3,
         {"FillPolygon(47 47,47 53,53 53,53 47)"}},
        {"diamond", Trace::MarkerDiamond, false, 1, {"DrawPolygon(50 53,53 50,50 47,47 50)"}},
        {"triangle", Trace::MarkerTriangle, false, 1, {"DrawPolygon(50 46,53 52,47 52)"}},
        {"none", Trace::MarkerNone, false, 1, {}},
        {"unknown code", 12, false, 1, {}},
    };
    for (const MarkerCase &c : cases) {
        Trace trace(nullptr);
        trace.MarkerStyle = c.style;
        trace.MarkerSolid = c.solid;
        RecordingGraphics surface;
        surface.setPenWidth(c.pen);
        trace.DrawMarker(surface, 50, 50);
        EXPECT_EQ(surface.calls, c.calls) << c.name;
    }
}

// Outlined markers are moved up and left by half the pen, so the pen that
// draws them must be the thick one for the marker to stay on its point.
TEST(TraceMarkerTest, ThickOutlinedMarkersAreCentredOnTheirPoint)
{
    // A size-7 marker at 20 spans columns 17 ... 23, and the pen of 3 adds one pixel on each side.
    // The painted columns 16 ... 24 are therefore symmetric about 20.
    for (int style : {Trace::MarkerSquare, Trace::MarkerDiamond, Trace::MarkerTriangle}) {
        Trace trace(nullptr);
        trace.MarkerStyle = style;
        Picture picture(40, 40);
        picture.Graphics().setPenWidth(3);
        picture.Graphics().setPenHeight(3);
        trace.DrawMarker(picture.Graphics(), 20, 20);
        const QImage &image = picture.image();
        // Both bounds start past the image's edges, so any painted pixel replaces them. An image
        // with nothing painted keeps 40 and -1 and fails the checks.
        int left = 40;
        int right = -1;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                if (qAlpha(image.pixel(x, y)) != 0) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        EXPECT_EQ(left, 16) << style;
        EXPECT_EQ(right, 24) << style;
    }
}

TEST_F(TraceDrawTest, PointsOnOnePixelAreDrawnOnce)
{
    // The x values 1, 1.01 and 1.02 all land on pixel 10, so one marker stands for them and one
    // line runs from 10 to 50. The 3 × 3 point markers around (10, 90) and (50, 90) are drawn
    // before the line.
    Add({1, 1.01, 1.02, 5}, {1, 1, 1, 1}, "- .");
    graph.Trace(0)->Draw(surface);
    EXPECT_EQ(surface.calls, (QStringList{"FillOval(9,89,3,3)", "FillOval(49,89,3,3)",
                                          "DrawLine(10,90,50,90)"}));
}

TEST_F(TraceDrawTest, PointsOutsideTheLimitsGetNoMarker)
{
    // With no line and circle markers, only the point at x = 5 lies inside the limits.
    Add({-1, 5, 11}, {5, 5, 5}, "n o");
    graph.Trace(0)->Draw(surface);
    EXPECT_EQ(surface.calls, (QStringList{"DrawOval(47,47,7,7)"}));
}

TEST_F(TraceDrawTest, NonFiniteValuesBreakTheLine)
{
    // The NaN x and the infinite y each end the line, so only the segment from point 0 to point 1
    // is drawn. Point 4 has no finite point before it.
    Add({1, 2, kNaN, 4, 5}, {1, 2, 3, std::numeric_limits<double>::infinity(), 5}, "-");
    graph.Trace(0)->Draw(surface);
    EXPECT_EQ(surface.calls, (QStringList{"DrawLine(10,90,20,80)"}));
}

TEST_F(TraceDrawTest, StemsRiseFromZeroClampedToTheLimits)
{
    // Stems run from y = 0 (pixel 100) to each value clamped to the limits. The stem to 12 stops
    // at the top, and the stem to -3 shrinks to a zero-length line on the bottom edge. Only the
    // point at 5 lies inside the limits, so it alone gets a marker.
    graph.StemPlot({1, 2, 3}, {5, 12, -3});
    graph.SetLimits(0, 10, 0, 10);
    graph.Trace(0)->Draw(surface);
    EXPECT_EQ(surface.Only("DrawLine"), (QStringList{"DrawLine(10,100,10,50)",
                                                     "DrawLine(20,100,20,0)",
                                                     "DrawLine(30,100,30,100)"}));
    EXPECT_EQ(surface.Only("FillOval"), (QStringList{"FillOval(7,47,7,7)"}));

    // With the lower limit at 2, zero lies below the box. The stem to -3 is then wholly outside,
    // and the other two remain.
    graph.SetLimits(0, 10, 2, 10);
    surface.calls.clear();
    graph.Trace(0)->Draw(surface);
    EXPECT_EQ(surface.Only("DrawLine").size(), 2);
}

TEST_F(TraceDrawTest, SelectedTraceIsPaleAndTwoPixelsThicker)
{
    // Selection paints in 0x9FCFFF with a pen of 1 + 2 = 3, which also shifts the line up and left
    // by 1.
    Trace &trace = Add({1, 9}, {1, 1}, "- 1");
    trace.Selected = true;
    trace.Draw(surface);
    EXPECT_EQ(surface.ForeColor(), 0x9FCFFFu);
    EXPECT_EQ(surface.PenWidth(), 3);
    EXPECT_EQ(surface.calls, (QStringList{"DrawLine(9,89,89,89)"}));
}

// A surface that writes down the polylines it is handed as such.
class PolylineGraphics : public RecordingGraphics
{
public:
    // Joins the points as "x y" pairs separated by commas, so the expectations can list them.
    void DrawPolyline(const std::vector<QPoint> &points) override
    {
        QStringList parts;
        for (const QPoint &p : points)
            parts << QStringLiteral("%1 %2").arg(p.x()).arg(p.y());
        calls << QStringLiteral("DrawPolyline(%1)").arg(parts.join(','));
    }
};

// Connected solid segments inside the limits reach the surface as one
// polyline, shifted by half the pen as single lines are; a break, a clipped
// segment or a dash pattern ends the run.
TEST_F(TraceDrawTest, ConnectedSolidSegmentsAreOnePolyline)
{
    // In the clipped case, y = 12 at x = 3 lies above the box. The segment from (2, 2) leaves at y
    // = 10, x = 2.8, pixel 28, and is drawn back to (20, 80); the next segment re-enters at x =
    // 3.2, pixel 32. Points at x = 2 and 2.01 share pixel (20, 80) and appear once in the first
    // run. The dashes repeat every 17 pixels, starting at 10 and 27.
    const struct {
        const char *name;
        std::vector<double> x;
        std::vector<double> y;
        const char *spec;
        QStringList calls;
    } cases[] = {
        {"one run, a repeated pixel skipped", {1, 2, 2.01, 3, 4}, {1, 2, 2, 1, 5}, "- n",
         {"DrawPolyline(10 90,20 80,30 90,40 50)"}},
        {"a break", {1, 2, 3, kNaN, 5, 6, 7}, {1, 2, 1, 1, 5, 6, 5}, "- n",
         {"DrawPolyline(10 90,20 80,30 90)", "DrawPolyline(50 50,60 40,70 50)"}},
        {"a clipped segment between runs", {1, 2, 3, 4, 5}, {1, 2, 12, 2, 1}, "- n",
         {"DrawPolyline(10 90,20 80)", "DrawLine(28,0,20,80)", "DrawLine(32,0,40,80)",
          "DrawPolyline(40 80,50 90)"}},
        {"thick pen", {1, 2, 3}, {1, 2, 1}, "- n 3", {"DrawPolyline(9 89,19 79,29 89)"}},
        {"dashes stay segments", {1, 4}, {1, 1}, "-- n 1",
         {"DrawLine(10,90,18,90)", "DrawLine(27,90,35,90)"}},
    };
    // Each case plots on a Graph of its own, so the fixture's graph stays unused here.
    for (const auto &c : cases) {
        PolylineGraphics lines;
        Graph own(nullptr);
        own.setWidth(101);
        own.setHeight(101);
        Trace *trace = own.Plot(c.x, c.y, c.spec);
        own.SetLimits(0, 10, 0, 10);
        trace->Draw(lines);
        EXPECT_EQ(lines.calls, c.calls) << c.name << ": " << lines.calls.join(" ").toStdString();
    }
}

TEST_F(TraceDrawTest, HiddenOrStylelessTracesDrawNothing)
{
    // A line-and-marker trace with Visible false draws nothing. A trace with no line style and no
    // marker draws nothing either, even as a stem.
    Trace &hidden = Add({1, 9}, {1, 1}, "- o");
    hidden.Visible = false;
    Trace &styleless = Add({1, 9}, {1, 1}, "n");
    styleless.Stem = true;
    hidden.Draw(surface);
    styleless.Draw(surface);
    EXPECT_TRUE(surface.calls.isEmpty());
}

} // namespace
} // namespace metrolog
