#include "SegmentPicturesFolder.h"

#include "display/Digit.h"
#include "display/SegmentTable.h"

#include <QImage>
#include <climits>
#include <gtest/gtest.h>

namespace metrolog {
namespace {

// The segments that actually reach the screen: visible and with a picture.
SegmentSet paintedSegments(Digit &digit)
{
    QImage image(Digit::kWidth, Digit::kHeight, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    digit.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    SegmentSet painted;
    for (std::size_t index = 0; index < 7; ++index) {
        const QPoint centre = SegmentPicturesFolder::segmentArea(static_cast<int>(index)).center();
        painted.set(index, qAlpha(image.pixel(centre)) != 0);
    }
    return painted;
}

SegmentSet visibleSegments(const Digit &digit)
{
    SegmentSet visible;
    for (int index = 0; index < 7; ++index)
        visible.set(static_cast<std::size_t>(index), digit.segmentVisible(index));
    return visible;
}

class DigitTest : public ::testing::Test {
protected:
    SegmentPicturesFolder pictures;
};

TEST_F(DigitTest, FreshDigitShowsEight)
{
    Digit digit;
    EXPECT_EQ(digit.size(), QSize(51, 90));
    EXPECT_EQ(paintedSegments(digit), litSegments(8));
    EXPECT_EQ(visibleSegments(digit), litSegments(8));
}

TEST_F(DigitTest, ShowsEachCodeWithItsOwnSegmentPictures)
{
    Digit digit;
    for (int code : {-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, INT_MAX}) {
        SCOPED_TRACE(code);
        digit.RenderDigit(code);
        EXPECT_EQ(paintedSegments(digit), litSegments(code));
        EXPECT_EQ(visibleSegments(digit), litSegments(code));
    }
}

TEST_F(DigitTest, EachCallSetsAllSegments)
{
    Digit digit;
    digit.RenderDigit(8);
    digit.RenderDigit(1);
    EXPECT_EQ(visibleSegments(digit), SegmentSet(0b0000110));
    EXPECT_EQ(paintedSegments(digit), SegmentSet(0b0000110));
}

TEST_F(DigitTest, MissingSegmentPictureLeavesTheRestOfTheFigure)
{
    ASSERT_TRUE(pictures.remove(QStringLiteral("7seg_g.png")));
    Digit digit;
    digit.RenderDigit(11);
    EXPECT_EQ(paintedSegments(digit), SegmentSet());
    digit.RenderDigit(8);
    EXPECT_EQ(paintedSegments(digit), litSegments(0));
    EXPECT_TRUE(digit.segmentVisible(6));
}

} // namespace
} // namespace metrolog
