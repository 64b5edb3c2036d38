/*
 * Checks how a text label on a graph is placed and styled when drawn. Each graph is 101 by 101
 * with limits 0 to 10 on both axes, so one unit is 10 pixels and larger y values sit higher on
 * screen: (5, 5) lands at (50, 50) and (20, -5) at (200, 150).
 */
#include "RecordingGraphics.h"

#include "plot/Graph.h"
#include "plot/TextLabel.h"

#include <gtest/gtest.h>

namespace metrolog {
namespace {

struct AlignmentCase {
    const char *name;
    int horizontal;
    int vertical;
    const char *call;
};

// The anchor (5, 5) is pixel (50, 50); the text is 40 pixels wide and, by
// the recording surface's metrics, 20 high.
TEST(TextLabelTest, AlignsItsTextToTheAnchor)
{
    // Centre and right shift x left by half and all of the 40-pixel width; middle and top move the
    // baseline down by 10 and 20; values other than 0 to 2 draw as left and bottom.
    const AlignmentCase cases[] = {
        {"left bottom", 0, 0, "DrawString(ten chars!,50,50,0,plain)"},
        {"centre", 1, 0, "DrawString(ten chars!,30,50,0,plain)"},
        {"right", 2, 0, "DrawString(ten chars!,10,50,0,plain)"},
        {"unknown horizontal 3", 3, 0, "DrawString(ten chars!,50,50,0,plain)"},
        {"unknown horizontal -1", -1, 0, "DrawString(ten chars!,50,50,0,plain)"},
        {"middle", 0, 1, "DrawString(ten chars!,50,60,0,plain)"},
        {"top", 0, 2, "DrawString(ten chars!,50,70,0,plain)"},
        {"unknown vertical 7", 0, 7, "DrawString(ten chars!,50,50,0,plain)"},
    };
    for (const AlignmentCase &c : cases) {
        Graph graph(nullptr);
        graph.setWidth(101);
        graph.setHeight(101);
        graph.SetLimits(0, 10, 0, 10);
        TextLabel *label = graph.AddTextLabel("ten chars!", 5, 5);
        label->HorizontalAlignment = c.horizontal;
        label->VerticalAlignment = c.vertical;
        RecordingGraphics surface;
        label->Draw(surface);
        EXPECT_EQ(surface.calls, QStringList{c.call}) << c.name;
    }
}

TEST(TextLabelTest, WritesInTheGraphsFontWhereverItsAnchorFalls)
{
    Graph graph(nullptr);
    graph.setWidth(101);
    graph.setHeight(101);
    graph.SetLimits(0, 10, 0, 10);
    graph.TextFont = "Courier";
    // An anchor outside the limits is still drawn at its mapped pixel, with no clipping.
    TextLabel *label = graph.AddTextLabel("far", 20, -5);
    label->TextColor = 0xFF0000;
    RecordingGraphics surface;
    label->Draw(surface);
    EXPECT_EQ(surface.calls, QStringList{"DrawString(far,200,150,0,plain)"});
    EXPECT_EQ(surface.TextFont(), "Courier");
    EXPECT_EQ(surface.ForeColor(), 0xFF0000u);
    EXPECT_EQ(graph.TextLabelCount(), 1);

    // A hidden label records no calls at all.
    label->Visible = false;
    surface.calls.clear();
    label->Draw(surface);
    EXPECT_TRUE(surface.calls.isEmpty());
}

} // namespace
} // namespace metrolog
