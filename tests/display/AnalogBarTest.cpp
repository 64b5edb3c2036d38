#include "display/AnalogBar.h"
#include "display/Canvas.h"
#include "plot/Picture.h"

#include <QImage>
#include <climits>
#include <gtest/gtest.h>
#include <set>
#include <vector>

namespace metrolog {
namespace {

constexpr int kWidth = 433;
constexpr int kHeight = 23;
// Where the scale's ticks fall on the designed 433-pixel canvas.
const std::set<int> kTickColumns = {0,   21,  43,  64,  86,  108, 129, 151, 172, 194, 216,
                                    237, 259, 280, 302, 324, 345, 367, 388, 410, 432};

QImage barImage(std::int32_t count, int width = kWidth, int height = kHeight)
{
    return RenderMeter(count, width, height)->image().convertToFormat(QImage::Format_ARGB32);
}

bool isBlack(QRgb pixel) { return pixel == qRgba(0, 0, 0, 255); }
bool isClear(QRgb pixel) { return qAlpha(pixel) == 0; }
// The bar over an empty pixel: mid-grey that lets the window show through.
bool isBarOverClear(QRgb pixel)
{
    return qAlpha(pixel) == 255 - 0x4F && std::abs(qRed(pixel) - 0x7F) <= 1
           && qRed(pixel) == qGreen(pixel) && qGreen(pixel) == qBlue(pixel);
}
// The bar over a tick: opaque, darker than the bar, lighter than the tick.
bool isBarOverTick(QRgb pixel)
{
    return qAlpha(pixel) == 255 && qRed(pixel) > 0 && qRed(pixel) < 0x7F;
}

// The last row a column is painted down to, -1 when it is not painted.
int lowestPainted(const QImage &image, int x)
{
    int lowest = -1;
    for (int y = 0; y < image.height(); ++y) {
        if (!isClear(image.pixel(x, y)))
            lowest = y;
    }
    return lowest;
}

TEST(AnalogBar, TicksStandAtTwentiethsOfTheWidth)
{
    const QImage image = barImage(0);
    ASSERT_EQ(image.size(), QSize(kWidth, kHeight));
    for (int x = 0; x < kWidth; ++x) {
        SCOPED_TRACE(x);
        EXPECT_TRUE(isClear(image.pixel(x, 0)));
        EXPECT_EQ(isBlack(image.pixel(x, 1)), kTickColumns.count(x) == 1);
    }
}

TEST(AnalogBar, TickLengthsMarkFifthsAndHalves)
{
    const QImage image = barImage(0);
    const struct {
        const char *name;
        int x;
        int lowestRow;
    } cases[] = {
        {"left end, long", 0, 22},
        {"first, short", 21, 11},
        {"fifth, medium", 108, 16},
        {"middle, long", 216, 22},
        {"fifteenth, medium", 324, 16},
        {"last but one, short", 410, 11},
        {"right end, long", 432, 22},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lowestPainted(image, c.x), c.lowestRow);
        for (int y = 1; y <= c.lowestRow; ++y)
            EXPECT_TRUE(isBlack(image.pixel(c.x, y))) << "row " << y;
    }
}

TEST(AnalogBar, CountZeroDrawsTheScaleAlone)
{
    const QImage image = barImage(0);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const QRgb pixel = image.pixel(x, y);
            ASSERT_TRUE(isClear(pixel) || isBlack(pixel)) << x << "," << y;
        }
    }
}

TEST(AnalogBar, HalfScaleBarEndsOnTheMiddleTick)
{
    const QImage image = barImage(10000);
    EXPECT_TRUE(isClear(image.pixel(0, 0)));
    EXPECT_TRUE(isBlack(image.pixel(0, 5))) << "the bar starts right of the left tick";
    EXPECT_TRUE(isBarOverClear(image.pixel(1, 1)));
    EXPECT_TRUE(isBarOverClear(image.pixel(215, 9)));
    EXPECT_TRUE(isBarOverTick(image.pixel(21, 5)));
    EXPECT_TRUE(isBarOverTick(image.pixel(216, 5)));
    EXPECT_TRUE(isBlack(image.pixel(216, 10))) << "the bar is 9 rows high";
    EXPECT_TRUE(isClear(image.pixel(215, 10)));
    EXPECT_TRUE(isClear(image.pixel(217, 5)));
    EXPECT_TRUE(isBlack(image.pixel(237, 5)));
}

TEST(AnalogBar, FullScaleBarCoversTheWidth)
{
    const QImage image = barImage(20000);
    EXPECT_TRUE(isBarOverClear(image.pixel(1, 1)));
    EXPECT_TRUE(isBarOverClear(image.pixel(431, 9)));
    EXPECT_TRUE(isBarOverTick(image.pixel(432, 5)));
    EXPECT_TRUE(isClear(image.pixel(431, 10)));
}

TEST(AnalogBar, CountsBeyondFullScaleDrawTheFullBar)
{
    const QImage full = barImage(20000);
    EXPECT_EQ(barImage(40000), full);
    EXPECT_EQ(barImage(166665), full);
    EXPECT_EQ(barImage(INT_MAX), full);
}

TEST(AnalogBar, HugeCountOnAWideCanvasFillsToTheEnd)
{
    // Wide enough that the bar length overflows an int before clipping.
    const int width = 40000;
    const QImage image = barImage(INT_MAX, width, 4);
    EXPECT_TRUE(isBarOverClear(image.pixel(width - 2, 1)));
}

TEST(AnalogBar, NegativeCountDrawsNoBar)
{
    EXPECT_EQ(barImage(-5000), barImage(0));
}

TEST(AnalogBar, OtherWidthScalesTicksAndBar)
{
    // step (201 - 1) / 20 = 10; short ticks to row 5, medium to 7, long to
    // the bottom; the bar is 4 rows high and 100 pixels long at half scale.
    const int width = 201;
    const int height = 10;
    const QImage image = barImage(10000, width, height);
    for (int x = 0; x < width; x += 10) {
        const int i = x / 10;
        const int expected = i % 10 == 0 ? 9 : i % 5 == 0 ? 7 : 5;
        EXPECT_EQ(lowestPainted(image, x), expected) << "tick " << i;
    }
    EXPECT_EQ(lowestPainted(image, 5), 4);
    EXPECT_TRUE(isBarOverClear(image.pixel(99, 4)));
    EXPECT_TRUE(isBarOverTick(image.pixel(100, 4)));
    EXPECT_TRUE(isClear(image.pixel(101, 4)));
}

// Widths of the runs of dark pixels along one row.
std::vector<int> darkRuns(const QImage &image, int y)
{
    std::vector<int> runs;
    int run = 0;
    for (int x = 0; x <= image.width(); ++x) {
        if (x < image.width() && qGray(image.pixel(x, y)) < 128) {
            ++run;
        } else if (run > 0) {
            runs.push_back(run);
            run = 0;
        }
    }
    return runs;
}

class AnalogBarOnScreen : public testing::TestWithParam<qreal> {};

// What a screen at a fractional or double scale shows of the bar: the
// canvas painted at that device pixel ratio. Every tick must be the same
// whole number of device pixels wide.
TEST_P(AnalogBarOnScreen, TicksAreEquallyWideInDevicePixels)
{
    const qreal ratio = GetParam();
    QImage meter = RenderMeter(0, kWidth, kHeight, ratio)->image();
    meter.setDevicePixelRatio(ratio);
    Canvas canvas;
    canvas.resize(kWidth, kHeight);
    canvas.setBackdrop(meter);

    QImage screen(qRound(kWidth * ratio), qRound(kHeight * ratio), QImage::Format_ARGB32);
    screen.setDevicePixelRatio(ratio);
    screen.fill(Qt::white);
    canvas.render(&screen);

    // A row every tick crosses, halfway down the short ones.
    const std::vector<int> runs = darkRuns(screen, qRound(6 * ratio));
    ASSERT_EQ(runs.size(), kTickColumns.size());
    for (std::size_t i = 0; i < runs.size(); ++i)
        EXPECT_EQ(runs[i], qRound(ratio)) << "tick " << i;
}

INSTANTIATE_TEST_SUITE_P(Scales, AnalogBarOnScreen, testing::Values(1.0, 1.25, 1.5, 2.0),
                         [](const testing::TestParamInfo<qreal> &info) {
                             return "Ratio" + std::to_string(qRound(info.param * 100));
                         });

} // namespace
} // namespace metrolog
