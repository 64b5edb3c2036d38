/*
 * Checks where a graph's legend box lands and what it draws, by drawing it on a recording surface
 * and comparing the recorded call strings. The fixture builds a graph with two shown traces inside
 * a plot box at (60, 40) of 400 by 300, and each test changes the location, the traces or the box
 * before drawing. Each location is 5 pixels in from the box's edges: top right is 60 + 400 - 5 -
 * 120 = 335 across and 40 + 5 = 45 down, and centre is 60 + (400 - 120) / 2 = 200.
 */
#include "RecordingGraphics.h"

#include "plot/Graph.h"
#include "plot/Legend.h"
#include "plot/Trace.h"

#include <gtest/gtest.h>

namespace metrolog {
namespace {

// With the recording surface's metrics (4 pixels a character, rows of 20)
// two traces named with 17 characters give a legend of 120 x 50.
class LegendTest : public ::testing::Test
{
protected:
    LegendTest() : graph(nullptr)
    {
        // The first name is the widest, 17 characters or 68 pixels, which sets the name column;
        // the second trace, 5 characters, draws an oval marker but no line in its row.
        graph.Plot({1, 2}, {1, 2}, "-")->DisplayName = "seventeen letters";
        graph.Plot({1, 2}, {2, 1}, "n o")->DisplayName = "short";
        graph.BoxDimensions = {60, 40, 400, 300};
        graph.setShowLegend(true);
    }

    Graph graph;
    RecordingGraphics surface;
};

struct PlaceCase {
    const char *name;
    int location;
    const char *box;
};

TEST_F(LegendTest, SitsAtEachOfTheEightPlaces)
{
    const PlaceCase cases[] = {
        {"top right", Legend::TopRight, "FillRect(335,45,120,50)"},
        {"top left", Legend::TopLeft, "FillRect(65,45,120,50)"},
        {"bottom right", Legend::BottomRight, "FillRect(335,285,120,50)"},
        {"bottom left", Legend::BottomLeft, "FillRect(65,285,120,50)"},
        {"top centre", Legend::TopCentre, "FillRect(200,45,120,50)"},
        {"bottom centre", Legend::BottomCentre, "FillRect(200,285,120,50)"},
        {"middle right", Legend::MiddleRight, "FillRect(335,165,120,50)"},
        {"middle left", Legend::MiddleLeft, "FillRect(65,165,120,50)"},
    };
    for (const PlaceCase &c : cases) {
        graph.Legend()->setLocation(c.location);
        // Clearing between locations makes the first recorded call the box fill of this draw
        // rather than of the previous location.
        surface.calls.clear();
        graph.Legend()->Draw(surface);
        // ASSERT stops this case before first() is read from an empty list.
        ASSERT_FALSE(surface.calls.isEmpty()) << c.name;
        EXPECT_EQ(surface.calls.first(), c.box) << c.name;
    }
}

TEST_F(LegendTest, RowsShowNameThenMarkerThenLine)
{
    graph.Legend()->Draw(surface);
    // Names are right-aligned in their column: "short" is 20 pixels, so it starts 48 past 341, at
    // 389. The line runs from 5 past the column (414) to 5 short of the box's right edge (450), 10
    // above the row's text position; the 7 by 7 oval is centred on that span, at 432 - 3 = 429.
    EXPECT_EQ(surface.calls,
              (QStringList{"FillRect(335,45,120,50)", "DrawRect(335,45,120,50)",
                           "DrawString(seventeen letters,341,65,120,condensed)",
                           "DrawLine(414,55,450,55)",
                           "DrawString(short,389,85,120,condensed)", "DrawOval(429,72,7,7)"}));
}

TEST_F(LegendTest, OutOfRangePlaceIsTopRight)
{
    // Seven is kept as middle left, while 9 and -1, whether set later or passed to the
    // constructor, fall back to top right.
    graph.Legend()->setLocation(9);
    EXPECT_EQ(graph.Legend()->Location(), Legend::TopRight);
    graph.Legend()->setLocation(7);
    EXPECT_EQ(graph.Legend()->Location(), Legend::MiddleLeft);
    EXPECT_EQ(Legend(&graph, -1).Location(), Legend::TopRight);
}

TEST_F(LegendTest, RowsThatDoNotFitEndInEllipsis)
{
    graph.Plot({1, 2}, {1, 1}, "-")->DisplayName = "third";
    // A 60-pixel box holds only the legend's 10 pixels of padding and two 20-pixel rows, so of
    // three traces the second row shows an ellipsis instead of its name and no oval marker is
    // drawn.
    graph.BoxDimensions = {0, 0, 400, 60};
    graph.Legend()->Draw(surface);
    EXPECT_EQ(surface.Only("FillRect"), (QStringList{"FillRect(275,5,120,50)"}));
    EXPECT_EQ(surface.Only("DrawString"),
              (QStringList{"DrawString(seventeen letters,281,25,120,condensed)",
                           "DrawString(...,329,45,120,condensed)"}));
    EXPECT_EQ(surface.Only("DrawOval"), QStringList{});
}

TEST_F(LegendTest, HiddenTracesWidenTheColumnButGetNoRow)
{
    // Trace 0 is hidden yet still sets the 120-pixel width; only one row is drawn, so the height
    // drops to 30 and "short" moves up to the first row's position, 65.
    graph.Trace(0)->Visible = false;
    graph.Legend()->Draw(surface);
    EXPECT_EQ(surface.calls.first(), "FillRect(335,45,120,30)");
    EXPECT_EQ(surface.Only("DrawString"), (QStringList{"DrawString(short,389,65,120,condensed)"}));
}

TEST(LegendEmptyTest, GraphWithoutTracesShowsAnEmptyBox)
{
    Graph graph(nullptr);
    graph.BoxDimensions = {0, 0, 400, 300};
    graph.setShowLegend(true);
    RecordingGraphics surface;
    graph.Legend()->Draw(surface);
    // With no names the box shrinks to its bare padding, 52 by 10, still 5 pixels in from the top
    // right: 400 - 5 - 52 = 343.
    EXPECT_EQ(surface.calls, (QStringList{"FillRect(343,5,52,10)", "DrawRect(343,5,52,10)"}));
}

} // namespace
} // namespace metrolog
