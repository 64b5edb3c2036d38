// Checks the committed pictures in the resource folder: the program finds
// them by name and places them by size, and it stacks the seven segment
// pictures on top of each other to compose a digit. The files are the output
// of tools/make-pictures and must stay in step with its drawing code.
#include "PictureRecipe.h"

#include <QDir>
#include <QImage>
#include <QRect>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace metrolog {
namespace {

QImage loadPicture(const QString &fileName)
{
    return QImage(QDir(METROLOG_RESOURCE_DIR).filePath(fileName));
}

bool isOpaque(const QImage &image, int x, int y)
{
    return qAlpha(image.pixel(x, y)) > 128;
}

std::vector<QPoint> opaquePixels(const QImage &image)
{
    std::vector<QPoint> pixels;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (isOpaque(image, x, y))
                pixels.emplace_back(x, y);
        }
    }
    return pixels;
}

std::optional<QPoint> firstSharedOpaquePixel(const QImage &first, const QImage &second)
{
    for (const QPoint &p : opaquePixels(first)) {
        if (isOpaque(second, p.x(), p.y()))
            return p;
    }
    return std::nullopt;
}

struct PictureCase {
    const char *fileName;
    int width;
    int height;
};

void PrintTo(const PictureCase &row, std::ostream *out)
{
    *out << row.fileName;
}

class ResourcePicture : public ::testing::TestWithParam<PictureCase> {};

// Every picture is drawn on a transparent ground, so its top-left corner is
// clear while something in it is opaque.
TEST_P(ResourcePicture, ExistsWithItsSizeOnATransparentGround)
{
    const PictureCase row = GetParam();
    const QImage image = loadPicture(row.fileName);
    ASSERT_FALSE(image.isNull()) << "missing or unreadable";
    EXPECT_EQ(image.width(), row.width);
    EXPECT_EQ(image.height(), row.height);
    EXPECT_TRUE(image.hasAlphaChannel());
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    EXPECT_FALSE(opaquePixels(image).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Resources, ResourcePicture,
    ::testing::Values(
        PictureCase{"7seg_a.png", 51, 90}, PictureCase{"7seg_b.png", 51, 90},
        PictureCase{"7seg_c.png", 51, 90}, PictureCase{"7seg_d.png", 51, 90},
        PictureCase{"7seg_e.png", 51, 90}, PictureCase{"7seg_f.png", 51, 90},
        PictureCase{"7seg_g.png", 51, 90}, PictureCase{"dot.png", 6, 10},
        PictureCase{"neg.png", 32, 8}, PictureCase{"piep_32.png", 32, 32},
        PictureCase{"diode_32.png", 32, 32},
        PictureCase{"plugs_usb_A_micro_usb-32.png", 32, 32},
        PictureCase{"exit_32.png", 32, 32}, PictureCase{"Info_32.png", 32, 32},
        PictureCase{"start_32.png", 32, 32}, PictureCase{"stop_32.png", 32, 32},
        PictureCase{"delete_32.png", 32, 32}, PictureCase{"save_32.png", 32, 32},
        PictureCase{"table_32.png", 32, 32}, PictureCase{"plus_32.png", 32, 32},
        PictureCase{"fit_32.png", 32, 32}, PictureCase{"minus_32.png", 32, 32},
        PictureCase{"zoom_in_32.png", 32, 32}, PictureCase{"rewind2_32.png", 32, 32},
        PictureCase{"rewind_32.png", 32, 32}, PictureCase{"forward_32.png", 32, 32},
        PictureCase{"forward2_32.png", 32, 32}, PictureCase{"UT71B_370.png", 173, 370},
        PictureCase{"usb_plug.png", 154, 85}, PictureCase{"Logo_KW_64.png", 64, 64}),
    [](const ::testing::TestParamInfo<PictureCase> &info) {
        std::string name;
        for (const char *c = info.param.fileName; *c != '\0' && *c != '.'; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

// Where each segment lies in the 51 x 90 cell: the cell is cut into three
// columns and five rows, and the segment's centre of mass must fall into
// its own. A swapped or misplaced file shows up as a wrong figure.
enum Column { Left, Centre, Right };
enum Row { Top, Upper, Middle, Lower, Bottom };

struct SegmentCase {
    const char *fileName;
    Column column;
    Row row;
};

const SegmentCase kSegments[] = {
    {"7seg_a.png", Centre, Top},   {"7seg_b.png", Right, Upper}, {"7seg_c.png", Right, Lower},
    {"7seg_d.png", Centre, Bottom}, {"7seg_e.png", Left, Lower},  {"7seg_f.png", Left, Upper},
    {"7seg_g.png", Centre, Middle},
};

TEST(SegmentPictures, EachSegmentLiesAtItsPlaceInTheFigure)
{
    for (const SegmentCase &segment : kSegments) {
        SCOPED_TRACE(segment.fileName);
        const QImage image = loadPicture(segment.fileName);
        const std::vector<QPoint> pixels = opaquePixels(image);
        ASSERT_FALSE(pixels.empty());
        double sumX = 0;
        double sumY = 0;
        for (const QPoint &p : pixels) {
            sumX += p.x();
            sumY += p.y();
        }
        const int column = static_cast<int>(sumX / pixels.size() * 3 / image.width());
        const int row = static_cast<int>(sumY / pixels.size() * 5 / image.height());
        EXPECT_EQ(column, segment.column);
        EXPECT_EQ(row, segment.row);
    }
}

// The pictures are stacked; a pixel lit by two segments would show up in
// figures where only one of them is meant to be on.
TEST(SegmentPictures, NoTwoSegmentsShareAnOpaquePixel)
{
    std::vector<QImage> images;
    for (const SegmentCase &segment : kSegments)
        images.push_back(loadPicture(segment.fileName));
    for (size_t i = 0; i < images.size(); ++i) {
        for (size_t j = i + 1; j < images.size(); ++j) {
            ASSERT_EQ(images[i].size(), images[j].size());
            const std::optional<QPoint> shared = firstSharedOpaquePixel(images[i], images[j]);
            EXPECT_FALSE(shared.has_value())
                << kSegments[i].fileName << " and " << kSegments[j].fileName << " overlap at "
                << shared.value_or(QPoint()).x() << "," << shared.value_or(QPoint()).y();
        }
    }
}

int channelDifference(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
}

std::optional<QPoint> firstDifferingPixel(const QImage &first, const QImage &second, int tolerance)
{
    for (int y = 0; y < first.height(); ++y) {
        for (int x = 0; x < first.width(); ++x) {
            if (channelDifference(first.pixel(x, y), second.pixel(x, y)) > tolerance)
                return QPoint(x, y);
        }
    }
    return std::nullopt;
}

// The committed files are the generator's output: a change to the drawing
// code that was not followed by `make-pictures resources` shows up here.
// The tolerance leaves room for another platform's antialiasing.
TEST(ResourcePictures, MatchWhatMakePicturesDraws)
{
    constexpr int kTolerance = 8;
    for (const pictures::PictureRecipe &recipe : pictures::allPictures()) {
        SCOPED_TRACE(recipe.fileName.toStdString());
        const QImage committed =
            loadPicture(recipe.fileName).convertToFormat(QImage::Format_ARGB32);
        const QImage drawn = pictures::render(recipe).convertToFormat(QImage::Format_ARGB32);
        if (committed.size() != drawn.size()) {
            ADD_FAILURE() << "missing or of another size";
            continue;
        }
        const std::optional<QPoint> differing = firstDifferingPixel(committed, drawn, kTolerance);
        EXPECT_FALSE(differing.has_value()) << "first differs at " << differing.value_or(QPoint()).x()
                                            << "," << differing.value_or(QPoint()).y();
    }
}

} // namespace
} // namespace metrolog
