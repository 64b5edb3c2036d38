/*
 * Checks Trace::Contains on a trace scaled to 10 pixels per data unit. A hit near a point writes
 * that point's index; a hit on a segment or stem writes -1, and so does a miss. The cases cover
 * the marker region, the 3 pixel line tolerance, stems, the preference for earlier points, and an
 * empty trace leaving the index untouched.
 */
#include "plot/Graph.h"
#include "plot/Trace.h"

#include <gtest/gtest.h>

namespace metrolog {
namespace {

// Limits 0 ... 10 on both axes over a 101 x 101 pixel box at the origin: a
// data unit is 10 pixels, x = 10 v and y = 100 - 10 v.
Graph &Scaled(Graph &graph)
{
    graph.setWidth(101);
    graph.setHeight(101);
    graph.SetLimits(0, 10, 0, 10);
    return graph;
}

struct HitCase {
    const char *name;
    const char *spec;
    int markerSize;
    bool stem;
    double px;
    double py;
    bool hit;
    int index;
};

// A point is hit within 3 pixels for marker size 7 and within 5 for size 10, while no marker keeps
// a radius of 3. A drawn line is hit only when closer than 3 pixels: 2.9 hits and 3 misses.
TEST(TraceHitTest, MarkersThenSegmentsThenStems)
{
    // Points at pixels (20, 80), (60, 80) and (80, 40).
    const HitCase cases[] = {
        {"on a point", "- .", 7, false, 60, 80, true, 1},
        {"3 pixels right of a point", "- .", 7, false, 63, 80, true, 1},
        {"4 pixels right of a point hits the line only", "n .", 7, false, 64, 80, false, -1},
        {"big markers widen the region", "n o", 10, false, 65, 80, true, 1},
        {"no markers keep a region of 3", "n", 10, false, 64, 80, false, -1},
        {"2.9 pixels from the line", "-", 7, false, 40, 82.9, true, -1},
        {"3 pixels from the line", "-", 7, false, 40, 83, false, -1},
        {"line style none is hit only near points", "n .", 7, false, 40, 80, false, -1},
        {"on the stem of the first point", "n o", 7, true, 20, 95, true, -1},
        {"beside a stem", "n o", 7, true, 24, 95, false, -1},
    };
    for (const HitCase &c : cases) {
        Graph graph(nullptr);
        Trace *trace = graph.Plot({2, 6, 8}, {2, 2, 6}, QString::fromLatin1(c.spec));
        Scaled(graph);
        trace->MarkerSize = c.markerSize;
        trace->Stem = c.stem;
        // 99 is a sentinel that every case must overwrite, either with a point index or with -1.
        int index = 99;
        EXPECT_EQ(trace->Contains(c.px, c.py, index), c.hit) << c.name;
        EXPECT_EQ(index, c.index) << c.name;
    }
}

TEST(TraceHitTest, EarlierPointWinsAndRunsCountAsTheirFirstPoint)
{
    Graph graph(nullptr);
    Trace *trace = graph.Plot({2, 2.01, 2.3}, {2, 2, 2}, "- .");
    Scaled(graph);
    int index = -5;
    // (22, 80) is within reach of both pixel 20 and pixel 20.1, and point 0 wins. (25, 80) is 5
    // pixels from them but only 2 from point 2 at pixel 23.
    EXPECT_TRUE(trace->Contains(22, 80, index));
    EXPECT_EQ(index, 0);
    EXPECT_TRUE(trace->Contains(25, 80, index));
    EXPECT_EQ(index, 2);
}

TEST(TraceHitTest, EmptyTraceLeavesTheIndexAlone)
{
    Graph graph(nullptr);
    Trace trace(&graph);
    int index = 42;
    // With no points, the index stays 42 instead of becoming -1.
    EXPECT_FALSE(trace.Contains(0, 0, index));
    EXPECT_EQ(index, 42);
}

} // namespace
} // namespace metrolog
