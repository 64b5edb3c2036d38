#include "SegmentPicturesFolder.h"

#include "display/Digit.h"
#include "display/Pictures.h"
#include "display/SegmentTable.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <climits>
#include <gtest/gtest.h>

namespace metrolog {
namespace {

// The segments that actually reach the screen: visible and with a picture.
SegmentSet paintedSegments(Digit &digit)
{
    // The image starts transparent, so a non-zero alpha at a band's centre can only come from
    // something drawn there.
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
    // -1, 14 and INT_MAX lie outside the table; the expected set is whatever litSegments gives
    // them, which SegmentTableTest pins as no segments at all.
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
    // Drawing 1 after 8 must turn off the five segments that 8 lit and 1 does not; bits 1 and 2 of
    // the expected set are b and c.
    digit.RenderDigit(1);
    EXPECT_EQ(visibleSegments(digit), SegmentSet(0b0000110));
    EXPECT_EQ(paintedSegments(digit), SegmentSet(0b0000110));
}

TEST_F(DigitTest, MissingSegmentPictureLeavesTheRestOfTheFigure)
{
    // The fixture has already made this folder the resource folder, and the digit below is created
    // only after the removal.
    ASSERT_TRUE(pictures.remove(QStringLiteral("7seg_g.png")));
    Digit digit;
    digit.RenderDigit(11);
    // Code 11 lights only g, so with g's picture gone nothing reaches the image.
    EXPECT_EQ(paintedSegments(digit), SegmentSet());
    digit.RenderDigit(8);
    EXPECT_EQ(paintedSegments(digit), litSegments(0));
    // The digit still counts g as visible: visibility follows the code, not whether a picture
    // exists.
    EXPECT_TRUE(digit.segmentVisible(6));
}

// The shipped artwork: each segment picture covers the whole cell and is
// transparent outside its segment, so dropping one leaves the others intact.
TEST(DigitArtwork, ShippedSegmentsComposeWithoutTheMissingOne)
{
    const QDir shipped(QStringLiteral(METROLOG_RESOURCES_DIR));
    if (!shipped.exists(QStringLiteral("7seg_a.png")))
        GTEST_SKIP() << "no segment pictures in " << METROLOG_RESOURCES_DIR;
    QTemporaryDir copies;
    ASSERT_TRUE(copies.isValid());
    for (const char letter : {'a', 'b', 'c', 'd', 'e', 'f', 'g'}) {
        const QString name = QStringLiteral("7seg_%1.png").arg(QLatin1Char(letter));
        ASSERT_TRUE(QFile::copy(shipped.filePath(name), QDir(copies.path()).filePath(name)));
    }
    const auto drawn = [](int code) {
        Digit digit;
        digit.RenderDigit(code);
        QImage image(Digit::kWidth, Digit::kHeight, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        digit.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    };

    setResourceFolder(copies.path());
    const QImage zero = drawn(0);
    const QImage eight = drawn(8);
    ASSERT_TRUE(QDir(copies.path()).remove(QStringLiteral("7seg_g.png")));
    // Setting the folder again after removing g comes before the second pair of drawings. The
    // expectations below need the g picture read for the first 8 to be no longer used.
    setResourceFolder(copies.path());
    const QImage dashWithoutG = drawn(11);
    const QImage eightWithoutG = drawn(8);
    setResourceFolder(QString());

    QImage blank(Digit::kWidth, Digit::kHeight, QImage::Format_ARGB32);
    blank.fill(Qt::transparent);
    EXPECT_NE(eight, zero);
    EXPECT_EQ(dashWithoutG, blank);
    // Equal images mean the other six pictures paint the same pixels with or without g beside
    // them.
    EXPECT_EQ(eightWithoutG, zero);
}

} // namespace
} // namespace metrolog
