/*
 * Tests the Qt painter surface behind a Picture: how colours map to QColor, how lines, outlines,
 * fills, text and rotated shapes land on exact pixels, and that extreme coordinates or an empty
 * picture do no harm. Most tests draw through Picture::Graphics() and then read Picture::image(),
 * judging pixels by their alpha since a new picture starts fully transparent. The last test
 * compares a dense trace drawn through the surface with the same shapes drawn one by one by a bare
 * QPainter, both on a raster image and written to SVG and rendered back.
 */
#include "plot/Picture.h"
#include "plot/StringShape.h"

#include <QBuffer>
#include <QPainter>
#include <QSvgGenerator>
#include <QSvgRenderer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <random>
#include <vector>

namespace metrolog {
namespace {

QRgb At(Picture &picture, int x, int y)
{
    return picture.image().pixel(x, y);
}

bool Painted(Picture &picture, int x, int y)
{
    // Any nonzero alpha counts as painted, so faint antialiased edge pixels count too.
    return qAlpha(At(picture, x, y)) != 0;
}

TEST(PainterGraphicsTest, TopByteIsTransparency)
{
    // The top byte is inverted into alpha: 0x4F gives 255 - 79 = 176, 0 gives opaque and 0xFF
    // fully transparent.
    EXPECT_EQ(ToQColor(0x4F7F7F7F), QColor(127, 127, 127, 255 - 0x4F));
    EXPECT_EQ(ToQColor(0x0000FF), QColor(0, 0, 255, 255));
    EXPECT_EQ(ToQColor(0xFF123456).alpha(), 0);
}

TEST(PainterGraphicsTest, NewPictureIsTransparent)
{
    Picture picture(5, 4);
    EXPECT_EQ(picture.image().format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(picture.Graphics().Width(), 5);
    EXPECT_EQ(picture.Graphics().Height(), 4);
    EXPECT_FALSE(Painted(picture, 2, 2));
}

TEST(PainterGraphicsTest, ThinLineDrawsBothEndPoints)
{
    Picture picture(20, 20);
    picture.Graphics().DrawLine(2, 3, 12, 3);
    // Both ends, columns 2 and 12, are painted, but nothing past them or off the line's row.
    EXPECT_FALSE(Painted(picture, 1, 3));
    EXPECT_TRUE(Painted(picture, 2, 3));
    EXPECT_TRUE(Painted(picture, 12, 3));
    EXPECT_FALSE(Painted(picture, 13, 3));
    EXPECT_FALSE(Painted(picture, 7, 4));
}

TEST(PainterGraphicsTest, ThickPenHangsRightAndBelowThePath)
{
    Picture picture(20, 20);
    Graphics &g = picture.Graphics();
    g.setPenWidth(3);
    g.setPenHeight(3);
    g.DrawLine(5, 5, 5, 10);
    // The 3 by 3 pen extends two pixels right of and below the path, covering (5, 5) to (7, 12),
    // and nothing left of or above it.
    EXPECT_FALSE(Painted(picture, 4, 7));
    EXPECT_TRUE(Painted(picture, 5, 5));
    EXPECT_TRUE(Painted(picture, 7, 12));
    EXPECT_FALSE(Painted(picture, 8, 7));
    EXPECT_FALSE(Painted(picture, 6, 13));
}

// Outlines sweep the pen along their path as lines do: a square from 5 to
// 15 with a 3 x 3 pen paints columns 5 ... 7 on its left edge and 15 ... 17
// on its right one.
TEST(PainterGraphicsTest, ThickPenOutlinesPolygonsAndOvalsLikeLines)
{
    Picture picture(30, 30);
    Graphics &g = picture.Graphics();
    g.setPenWidth(3);
    g.setPenHeight(3);
    g.DrawPolygon({{5, 5}, {5, 15}, {15, 15}, {15, 5}});
    for (int x : {5, 7, 15, 17})
        EXPECT_TRUE(Painted(picture, x, 10)) << "polygon column " << x;
    for (int x : {4, 8, 14, 18})
        EXPECT_FALSE(Painted(picture, x, 10)) << "polygon column " << x;

    Picture oval(30, 30);
    Graphics &o = oval.Graphics();
    o.setPenWidth(3);
    o.setPenHeight(3);
    o.DrawOval(5, 5, 11, 11);
    // For the 11-pixel oval from 5 the same rule gives edges at columns 5 to 7 and 15 to 17 across
    // its middle row, with 9 and 13 left unpainted inside.
    for (int x : {5, 7, 15, 17})
        EXPECT_TRUE(Painted(oval, x, 11)) << "oval column " << x;
    for (int x : {4, 9, 13, 18})
        EXPECT_FALSE(Painted(oval, x, 11)) << "oval column " << x;
}

TEST(PainterGraphicsTest, RectangleOutlineCoversExactlyItsSize)
{
    Picture picture(20, 20);
    // Width 5 and height 4 from (2, 2) paint columns 2 to 6 and rows 2 to 5, not one pixel more,
    // and leave the interior empty.
    picture.Graphics().DrawRect(2, 2, 5, 4);
    EXPECT_TRUE(Painted(picture, 2, 2));
    EXPECT_TRUE(Painted(picture, 6, 5));
    EXPECT_FALSE(Painted(picture, 7, 5));
    EXPECT_FALSE(Painted(picture, 6, 6));
    EXPECT_FALSE(Painted(picture, 4, 4));
}

TEST(PainterGraphicsTest, TranslucentFillLetsTheBackgroundShowThrough)
{
    Picture picture(10, 10);
    Graphics &g = picture.Graphics();
    g.setForeColor(0x4F7F7F7F);
    g.FillRect(0, 0, 4, 4);
    const QColor pixel = picture.image().pixelColor(1, 1);
    // pixelColor gives unpremultiplied values, so a tolerance of 1 absorbs rounding from the
    // premultiplied storage.
    EXPECT_NEAR(pixel.alpha(), 255 - 0x4F, 1);
    EXPECT_NEAR(pixel.red(), 127, 1);
    EXPECT_FALSE(Painted(picture, 4, 4));
}

TEST(PainterGraphicsTest, ImageCanBeReadBetweenDrawingSteps)
{
    Picture picture(10, 10);
    Graphics &g = picture.Graphics();
    // Reading the image while the surface is still in use must show what has been drawn so far,
    // and drawing must go on afterwards.
    g.FillRect(0, 0, 2, 2);
    EXPECT_TRUE(Painted(picture, 0, 0));
    g.FillRect(5, 5, 2, 2);
    EXPECT_TRUE(Painted(picture, 6, 6));
}

TEST(PainterGraphicsTest, FillCoversExactlyItsSize)
{
    Picture picture(10, 10);
    picture.Graphics().FillRect(2, 2, 3, 2);
    EXPECT_TRUE(Painted(picture, 2, 2));
    EXPECT_TRUE(Painted(picture, 4, 3));
    EXPECT_FALSE(Painted(picture, 5, 3));
    EXPECT_FALSE(Painted(picture, 4, 4));
}

TEST(PainterGraphicsTest, LaterColoursPaintOverEarlierOnes)
{
    Picture picture(10, 10);
    Graphics &g = picture.Graphics();
    g.setForeColor(0xFF0000);
    g.FillRect(0, 0, 5, 5);
    g.setForeColor(0x0000FF);
    g.DrawLine(0, 2, 4, 2);
    g.setForeColor(0x00FF00);
    g.FillRect(2, 0, 1, 5);
    const QImage &image = picture.image();
    EXPECT_EQ(image.pixelColor(0, 0), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(1, 2), QColor(0, 0, 255));
    EXPECT_EQ(image.pixelColor(2, 2), QColor(0, 255, 0));
}

TEST(PainterGraphicsTest, EndingTheSurfaceFinishesItsDrawing)
{
    QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The surface paints straight onto a caller's image; leaving the scope ends it, and only
        // then is the line's far end checked.
        PainterGraphics surface(&image);
        surface.DrawLine(0, 5, 9, 5);
    }
    EXPECT_NE(qAlpha(image.pixel(9, 5)), 0);
}

TEST(PainterGraphicsTest, TextStandsOnItsBaseline)
{
    Picture picture(100, 40);
    Graphics &g = picture.Graphics();
    g.setTextSize(12);
    // A loose band is allowed for the ascent, since font metrics vary from font to font.
    const int ascent = g.TextAscent();
    EXPECT_GE(ascent, 8);
    EXPECT_LE(ascent, 14);
    EXPECT_GT(g.StringWidth("Hello"), g.StringWidth("Hi"));
    // HHHH has no descenders, so with its baseline at y = 30 row 25 carries ink and row 32 carries
    // none.
    g.DrawString("HHHH", 10, 30);
    const QImage image = picture.image();
    bool above = false;
    bool below = false;
    for (int x = 0; x < 100; ++x) {
        above = above || qAlpha(image.pixel(x, 25)) != 0;
        below = below || qAlpha(image.pixel(x, 32)) != 0;
    }
    EXPECT_TRUE(above);
    EXPECT_FALSE(below);
}

TEST(PainterGraphicsTest, WrappedTextIsTallerThanOneLine)
{
    Picture picture(10, 10);
    Graphics &g = picture.Graphics();
    const QString text = "several words that cannot fit";
    // A wrap width of 40 pixels breaks the words over several lines, while 0 gives the height of
    // one line.
    EXPECT_GT(g.StringHeight(text, 40), g.StringHeight(text, 0));
}

TEST(PainterGraphicsTest, RotatedShapeIsCentredOnItsAnchor)
{
    Picture picture(60, 120);
    StringShape shape;
    shape.Text = "MMMMMM";
    // A quarter turn stands the text upright, so its inked box is taller than wide and centred
    // within 3 pixels of the anchor (30, 60).
    shape.Rotation = -1.5707963268;
    picture.Graphics().DrawObject(shape, 30, 60);
    const QImage image = picture.image();
    int top = 120;
    int bottom = -1;
    int left = 60;
    int right = -1;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 60; ++x)
            if (qAlpha(image.pixel(x, y)) != 0) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                left = std::min(left, x);
                right = std::max(right, x);
            }
    ASSERT_GE(bottom, 0);
    EXPECT_GT(bottom - top, right - left);
    EXPECT_NEAR((top + bottom) / 2.0, 60, 3);
    EXPECT_NEAR((left + right) / 2.0, 30, 3);
}

TEST(PainterGraphicsTest, FarAwayCoordinatesAreHarmless)
{
    Picture picture(10, 10);
    Graphics &g = picture.Graphics();
    // Coordinates and pen sizes near the int limits must neither crash nor leave the picture
    // blank; afterwards (5, 5) is still painted.
    g.DrawLine(-2147483647, 5, 2147483647, 5);
    g.FillRect(2147483000, 0, 2147483647, 5);
    g.DrawString("x", -2147483647, 2147483647);
    g.DrawRect(2147483000, 2147483000, 2147483647, 2147483647);
    g.setPenWidth(2147483647);
    g.setPenHeight(2147483647);
    g.DrawLine(2147483647, 0, -2147483647, 3);
    g.DrawRect(-2147483647, -2147483647, 2147483647, 2147483647);
    g.FillOval(-1073741823, -1073741823, 2147483647, 2147483647);
    g.DrawOval(-1073741823, -1073741823, 2147483647, 2147483647);
    g.FillPolygon({{-2147483647, 0}, {2147483647, 0}, {0, 2147483647}});
    EXPECT_TRUE(Painted(picture, 5, 5));
}

TEST(PainterGraphicsTest, EmptyPictureIgnoresDrawing)
{
    // A 0 by 0 picture has a null image; drawing into it does nothing and does not fail.
    Picture picture(0, 0);
    picture.Graphics().DrawLine(0, 0, 5, 5);
    picture.Graphics().FillRect(0, 0, 5, 5);
    EXPECT_TRUE(picture.image().isNull());
}

// A dense trace's points: up and down pixel columns in no order, so that
// their 3 x 3 markers overlap and touch and the thin line through them
// zigzags up and down each column and across to the next.
std::vector<QPoint> DenseTrace()
{
    // The fixed seed gives the same path on every run. Columns go 10, 14, 18, 19, 23, 27, 28, 32,
    // 36, 37, a step of 1 after each multiple of 3 and 4 otherwise, so some columns are
    // neighbours; column 10 gets 2 points, every other one 80, at rows 10 to 110.
    std::mt19937 random(3);
    std::uniform_int_distribution<int> row(10, 110);
    std::vector<QPoint> path;
    for (int column = 10; column < 40; column += column % 3 == 0 ? 1 : 4) {
        const int points = column % 5 == 0 ? 2 : 80;
        for (int k = 0; k < points; ++k)
            path.emplace_back(column, row(random));
    }
    return path;
}

QByteArray Svg(int width, int height, const std::function<void(QPaintDevice &)> &draw)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The generator lives in its own scope so that it has finished writing the SVG before the
        // buffer's bytes are read.
        QSvgGenerator generator;
        generator.setOutputDevice(&buffer);
        generator.setSize(QSize(width, height));
        generator.setViewBox(QRect(0, 0, width, height));
        draw(generator);
    }
    return buffer.data();
}

QImage OnWhite(int width, int height, const std::function<void(QPainter &)> &draw)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    draw(painter);
    return image;
}

// The share of pixels inked (a quarter of the way to black or more) in one
// picture but not in the other: antialiasing greys a thin vector line, and
// many overlapping lines grey it darker than one path does, but both ink
// the pixels the line runs through.
double InkDifference(const QImage &a, const QImage &b)
{
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if ((qGray(a.pixel(x, y)) < 192) != (qGray(b.pixel(x, y)) < 192))
                ++differing;
    return static_cast<double>(differing) / (a.width() * a.height());
}

// A dense trace's markers and line: the raster picture is that of every
// marker and every segment drawn on its own, and on a vector surface they
// are written compactly yet cover what every one written on its own does.
TEST(PainterGraphicsTest, DenseTraceIsWrittenCompactlyAndDrawsTheSamePixels)
{
    constexpr int Width = 60;
    constexpr int Height = 130;
    const std::vector<QPoint> path = DenseTrace();
    const struct {
        const char *name;
        bool markers;
        bool line;
    } drawings[] = {{"markers", true, false}, {"line", false, true}, {"both", true, true}};
    for (const auto &d : drawings) {
        SCOPED_TRACE(d.name);
        // The same drawing is replayed on a raster picture and on an SVG surface; markers are 3 by
        // 3 fills centred on each point.
        const auto draw = [&](Graphics &g) {
            if (d.markers)
                for (const QPoint &p : path)
                    g.FillRect(p.x() - 1, p.y() - 1, 3, 3);
            if (d.line)
                g.DrawPolyline(path);
        };
        // The reference makes one painter call per marker and per segment, with black fills and
        // zero-width cosmetic lines.
        const auto oneByOne = [&](QPainter &painter) {
            painter.setPen(QPen(Qt::black, 0));
            if (d.markers)
                for (const QPoint &p : path)
                    painter.fillRect(p.x() - 1, p.y() - 1, 3, 3, Qt::black);
            if (d.line)
                for (std::size_t i = 1; i < path.size(); ++i)
                    painter.drawLine(path[i - 1], path[i]);
        };

        Picture picture(Width, Height);
        draw(picture.Graphics());
        // The picture is transparent, so it is laid on white before being compared with the
        // reference drawn on white.
        const QImage raster = OnWhite(Width, Height, [&](QPainter &p) { p.drawImage(0, 0, picture.image()); });
        // Raster output must match pixel for pixel, so writing shapes compactly must not change
        // which pixels are painted.
        EXPECT_TRUE(raster == OnWhite(Width, Height, oneByOne));

        const QByteArray compact = Svg(Width, Height, [&](QPaintDevice &device) {
            PainterGraphics svg(&device);
            draw(svg);
        });
        const QByteArray full = Svg(Width, Height, [&](QPaintDevice &device) {
            QPainter painter(&device);
            oneByOne(painter);
        });
        // The surface's SVG must be under a tenth the size of one writing each marker and segment
        // separately.
        EXPECT_LT(compact.size() * 10, full.size());
        QSvgRenderer compactRenderer(compact);
        QSvgRenderer fullRenderer(full);
        ASSERT_TRUE(compactRenderer.isValid());
        const QImage back = OnWhite(Width, Height, [&](QPainter &p) { compactRenderer.render(&p); });
        const QImage fullBack = OnWhite(Width, Height, [&](QPainter &p) { fullRenderer.render(&p); });
        // Fills alone render back identically; the line is held only to the ink measure, since
        // overlapping segments grey antialiased pixels differently from one path.
        if (!d.line) {
            EXPECT_TRUE(back == fullBack);
        }
        // Below 0.005 of the 60 by 130 = 7,800 pixels means fewer than 39 may differ in ink.
        EXPECT_LT(InkDifference(back, fullBack), 0.005);
    }
}

} // namespace
} // namespace metrolog
