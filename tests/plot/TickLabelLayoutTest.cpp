#include "plot/TickLabelLayout.h"

#include "plot/TickLocator.h"

#include <gtest/gtest.h>

namespace metrolog {
namespace {

constexpr int kAscent = 12;
constexpr double kCharWidth = 8;

// An axis with the eleven tenths of its limits as ticks and labels as wide
// as the ticks' texts.
TickLabelLayout::Axis Tenths(double min, double max)
{
    TickLabelLayout::Axis axis;
    axis.min = min;
    axis.max = max;
    axis.ticks = TickLocator(min, max).LinearTicks();
    for (double tick : axis.ticks)
        axis.widths.push_back(kCharWidth * QString::number(tick, 'g', 15).size());
    return axis;
}

std::vector<QRectF> Boxes(const TickLabelLayout &layout)
{
    std::vector<QRectF> boxes;
    for (const auto &label : layout.xLabels())
        boxes.push_back(label.box);
    for (const auto &label : layout.yLabels())
        boxes.push_back(label.box);
    return boxes;
}

TEST(TickLabelLayoutTest, TheLastLabelWidensTheRightMarginJustEnough)
{
    // "1000000" is 56 pixels centred on the box's right edge, which lies
    // one pixel inside the right margin; 28 pixels of margin hold its half
    // and keep its last pixel, 448, off the figure's frame.
    const TickLabelLayout layout(QRect(0, 0, 450, 220), {60, 20, 20, 35}, kAscent,
                                 Tenths(999900, 1000000), TickLabelLayout::Axis());
    EXPECT_EQ(layout.margins().right, 28);
    ASSERT_FALSE(layout.xLabels().empty());
    EXPECT_EQ(layout.xLabels().back().tick, 10u);
    EXPECT_EQ(layout.xLabels().back().box.right(), 449);
}

TEST(TickLabelLayoutTest, TheXLabelsMoveBelowTheLowestYLabelAtTheCorner)
{
    const TickLabelLayout::Margins designed{40, 20, 20, 35};
    const TickLabelLayout layout(QRect(0, 0, 450, 220), designed, kAscent,
                                 Tenths(999900, 1000000), Tenths(-2, 2));
    ASSERT_FALSE(layout.xLabels().empty());
    ASSERT_FALSE(layout.yLabels().empty());
    const QRectF first = layout.xLabels().front().box;
    const QRectF lowest = layout.yLabels().front().box;
    EXPECT_EQ(layout.xLabels().front().tick, 0u);
    EXPECT_EQ(layout.yLabels().front().tick, 0u);
    EXPECT_LT(first.left(), lowest.right());
    EXPECT_EQ(first.top(), lowest.bottom() + 2);
    // The box's bottom rises by as much as the labels moved down.
    const int boxBottom = 220 - layout.margins().bottom - 1;
    EXPECT_EQ(layout.margins().bottom - designed.bottom,
              first.top() - boxBottom - TickLabelLayout::XLabelPad);
}

TEST(TickLabelLayoutTest, ACellTooSmallForItsLabelsLeavesSomeOut)
{
    const QRect cell(100, 50, 70, 45);
    const TickLabelLayout layout(cell, {48, 20, 20, 35}, kAscent, Tenths(0, 1000000),
                                 Tenths(-20000, 20000));
    const QRectF inside(cell.left() + 1, cell.top() + 1, cell.width() - 2, cell.height() - 2);
    const std::vector<QRectF> boxes = Boxes(layout);
    EXPECT_LT(layout.xLabels().size() + layout.yLabels().size(), 22u);
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        EXPECT_TRUE(inside.contains(boxes[i])) << i;
        for (std::size_t j = i + 1; j < boxes.size(); ++j)
            EXPECT_FALSE(boxes[i].intersects(boxes[j])) << i << " and " << j;
    }
}

} // namespace
} // namespace metrolog
