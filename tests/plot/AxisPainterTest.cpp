#include "RecordingGraphics.h"

#include "plot/AxisPainter.h"

#include <gtest/gtest.h>

namespace metrolog {
namespace {

// Limits 0 ... 10 on both axes over a box whose outermost pixels are x 10
// ... 110 and y 20 ... 80: a data unit is 10 pixels along x (x = 10 + 10 v)
// and 6 along y (y = 80 - 6 v).
const QRect kBox(QPoint(10, 20), QPoint(110, 80));

AxisPainter Painter(AxisPainter::Side side, bool logarithmic = false)
{
    const AxisMapping mapping = side == AxisPainter::Side::Bottom
        ? AxisMapping(0, 10, logarithmic, 10, 100)
        : AxisMapping(0, 10, logarithmic, 80, -60);
    return AxisPainter(side, mapping, 0, 10, logarithmic, kBox);
}

struct SideCase {
    const char *name;
    AxisPainter::Side side;
    // Ticks 0, 5 and 10: only 5 lies strictly inside the limits.
    QStringList grid;
    QStringList marks;
    // Minor ticks 0, 2.5 and 12: the limits count, 12 lies outside.
    QStringList minorGrid;
    QStringList title;
};

TEST(AxisPainterTest, EachSideRunsItsLinesAcrossTheBoxAndMarksIntoIt)
{
    const SideCase cases[] = {
        {"bottom",
         AxisPainter::Side::Bottom,
         {"DrawLine(60,80,60,20)"},
         {"DrawLine(60,80,60,75)", "DrawLine(60,20,60,25)"},
         {"DrawLine(10,80,10,20)", "DrawLine(35,80,35,20)"},
         {"DrawString(t,58,100,0,plain)"}},
        {"left",
         AxisPainter::Side::Left,
         {"DrawLine(10,50,110,50)"},
         {"DrawLine(10,50,15,50)", "DrawLine(110,50,105,50)"},
         {"DrawLine(10,80,110,80)", "DrawLine(10,65,110,65)"},
         {"DrawObject(t,27,50)"}},
    };
    const std::vector<double> ticks = {0, 5, 10};
    for (const SideCase &c : cases) {
        SCOPED_TRACE(c.name);
        const AxisPainter painter = Painter(c.side);
        RecordingGraphics surface;
        painter.DrawGrid(surface, ticks);
        EXPECT_EQ(surface.calls, c.grid) << surface.calls.join(' ').toStdString();

        surface.calls.clear();
        painter.DrawTickMarks(surface, ticks, 5);
        EXPECT_EQ(surface.calls, c.marks) << surface.calls.join(' ').toStdString();

        surface.calls.clear();
        painter.DrawMinorGrid(surface, {0, 2.5, 12});
        EXPECT_EQ(surface.calls, c.minorGrid) << surface.calls.join(' ').toStdString();

        // Centred along the box, 20 pixels inside a 200 x 120 cell; the
        // recording surface's text "t" is 4 wide and its ascent is 14.
        surface.calls.clear();
        surface.setTextSize(14);
        painter.DrawTitle(surface, "t", QRect(0, 0, 200, 120), 20);
        painter.DrawTitle(surface, QString(), QRect(0, 0, 200, 120), 20);
        EXPECT_EQ(surface.calls, c.title) << surface.calls.join(' ').toStdString();
    }
}

TEST(AxisPainterTest, LogarithmicAxesHaveNoMinorGrid)
{
    for (AxisPainter::Side side : {AxisPainter::Side::Bottom, AxisPainter::Side::Left}) {
        RecordingGraphics surface;
        Painter(side, true).DrawMinorGrid(surface, {2, 3, 4});
        EXPECT_TRUE(surface.calls.isEmpty());
    }
}

} // namespace
} // namespace metrolog
