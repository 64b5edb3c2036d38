/*
 * Tests for writing a chart as a PNG, SVG or PDF file through WriteChartPicture, which returns an
 * empty string on success and otherwise an error text naming the file. Before each test the
 * fixture inserts samples and plots them with PlotZoomChart into a 400 by 300 figure. Each test
 * writes files into a temporary folder and reads them back. SVG output is rendered with
 * QSvgRenderer and compared with the PNG through differingShare. PDF output is checked in its raw
 * bytes. The larger tests insert their own rows, plot a separate figure and bound the point count
 * and file size.
 */
#include "RecordWindowsFixture.h"

#include "plot/FigureCore.h"
#include "plot/Graph.h"
#include "plot/Trace.h"
#include "views/ChartPicture.h"
#include "views/ZoomChart.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <utility>
#include <vector>

namespace metrolog {
namespace {

class ChartPictureTest : public RecordWindowsTest
{
protected:
    void SetUp() override
    {
        RecordWindowsTest::SetUp();
        ASSERT_TRUE(folder.isValid());
        insertSeconds(0, 250);
        // Every test starts from the same freshly plotted figure, sized Width by Height, so sizes
        // and pixel comparisons have known expectations.
        PlotZoomChart(figure, store, recording, state, Width, Height);
    }

    QString path(const char *name) const { return folder.filePath(QLatin1String(name)); }

    // Returns an empty array when the file cannot be opened, so a missing file and an empty file
    // look the same to the checks.
    static QByteArray bytesOf(const QString &file)
    {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }

    // The PDF test also expects these two numbers as the page's MediaBox.
    static constexpr int Width = 400;
    static constexpr int Height = 300;
    QTemporaryDir folder;
    FigureCore figure;
};

// The share of pixels whose colour differs by more than a little.
double differingShare(const QImage &a, const QImage &b)
{
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)) > 96)
                ++differing;
        }
    // The cast avoids integer division, which would give zero for any share below one.
    return static_cast<double>(differing) / (a.width() * a.height());
}

TEST_F(ChartPictureTest, SvgRenderedBackMatchesThePngOfTheSameChart)
{
    // An empty QString is the success result.
    ASSERT_EQ(WriteChartPicture(figure, path("chart.png"), Width, Height), QString());
    ASSERT_EQ(WriteChartPicture(figure, path("chart.svg"), Width, Height), QString());

    const QImage png(path("chart.png"));
    ASSERT_EQ(png.size(), QSize(Width, Height));
    const QByteArray svg = bytesOf(path("chart.svg"));
    QXmlStreamReader xml(svg);
    bool hasText = false;
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("text"))
            hasText = true;
    // The reader ran to the end, so an error anywhere in the document shows here.
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    // Labels stay text, not outlines or pixels.
    EXPECT_TRUE(hasText);
    EXPECT_TRUE(svg.contains("mV="));
    // No embedded raster, so the chart was written as vector shapes and text.
    EXPECT_FALSE(svg.contains("<image"));

    QSvgRenderer renderer(svg);
    ASSERT_TRUE(renderer.isValid());
    QImage back(Width, Height, QImage::Format_ARGB32_Premultiplied);
    // QImage leaves its pixels uninitialised, so it is filled first and pixels the SVG does not
    // paint are white.
    back.fill(Qt::white);
    {
        QPainter painter(&back);
        renderer.render(&painter);
    }
    // Antialiased text and lines differ at their edges only.
    EXPECT_LT(differingShare(png.convertToFormat(QImage::Format_ARGB32_Premultiplied), back), 0.02);
}

TEST_F(ChartPictureTest, PdfIsOneVectorPage)
{
    ASSERT_EQ(WriteChartPicture(figure, path("chart.pdf"), Width, Height), QString());
    const QByteArray pdf = bytesOf(path("chart.pdf"));
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    EXPECT_TRUE(pdf.contains("/Count 1"));
    // Counting the type name followed by a newline, a carriage return or a space excludes "/Type
    // /Pages", so exactly one page object is counted.
    EXPECT_EQ(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page "), 1);
    EXPECT_FALSE(pdf.contains("/Subtype /Image"));
    // One point of the page is one unit of the figure.
    EXPECT_TRUE(pdf.contains("/MediaBox [0 0 400.000000 300.000000]"))
        << pdf.mid(pdf.indexOf("/MediaBox"), 40).toStdString();
}

TEST_F(ChartPictureTest, PngHasTheSizeAskedTimesTheScale)
{
    ASSERT_EQ(WriteChartPicture(figure, path("twice.png"), Width, Height, 2.0), QString());
    ASSERT_EQ(WriteChartPicture(figure, path("once.png"), Width, Height), QString());
    const QImage twice(path("twice.png"));
    const QImage once(path("once.png"));
    ASSERT_EQ(twice.size(), QSize(2 * Width, 2 * Height));
    // The same chart drawn twice as large, not a larger chart.
    EXPECT_LT(differingShare(twice.scaled(Width, Height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                 .convertToFormat(QImage::Format_ARGB32_Premultiplied),
                             once.convertToFormat(QImage::Format_ARGB32_Premultiplied)),
              0.05);
}

TEST_F(ChartPictureTest, AFailedWriteNamesTheFileAndKeepsAnEarlierOne)
{
    const QString kept = path("kept.svg");
    ASSERT_EQ(WriteChartPicture(figure, kept, Width, Height), QString());
    const QByteArray before = bytesOf(kept);
    // Making the written file read-only makes the second write fail. That write uses another size,
    // so unchanged bytes prove the earlier file was left alone.
    ASSERT_TRUE(QFile::setPermissions(kept, QFileDevice::ReadOwner));
    const QString error = WriteChartPicture(figure, kept, 200, 100);
    EXPECT_TRUE(error.contains(kept)) << error.toStdString();
    EXPECT_EQ(bytesOf(kept), before);

    // The error must still name the file for an extension WriteChartPicture does not write, and no
    // file may be created.
    const QString wrong = path("chart.gif");
    const QString why = WriteChartPicture(figure, wrong, Width, Height);
    EXPECT_TRUE(why.contains(wrong)) << why.toStdString();
    EXPECT_FALSE(QFile::exists(wrong));
    const QString missing = path("no/such/folder/chart.png");
    EXPECT_TRUE(WriteChartPicture(figure, missing, Width, Height).contains(missing));
}

TEST_F(ChartPictureTest, ZoomPictureThinsAMillionSamplesToItsPixelColumns)
{
    FigureCore large;
    std::vector<std::pair<std::int64_t, std::int32_t>> samples;
    // Seconds 251 to 200000 add 199750 rows after the fixture's samples.
    for (std::int32_t second = 251; second <= 200000; ++second)
        samples.emplace_back(second, static_cast<std::int32_t>(1000 + 800 * std::sin(second / 9000.0)));
    insertMany(samples);
    PlotZoomChart(large, store, recording, state, Width, Height);
    ASSERT_EQ(large.Graph(0)->TraceCount(), 1);
    // A few points per pixel column, not one per sample.
    EXPECT_LT(large.Graph(0)->Trace(0)->x.size(), 8u * Width);
    ASSERT_EQ(WriteChartPicture(large, path("large.svg"), Width, Height), QString());
    EXPECT_LT(QFile(path("large.svg")).size(), 2 * 1024 * 1024);
}

// Noise over the whole value axis: every pixel column is covered from top
// to bottom by the line and the markers of a few hundred points.
TEST_F(ChartPictureTest, SvgOfDenseNoiseIsSmallAndRendersBackAsThePng)
{
    FigureCore dense;
    // The fixed seed makes the noise, and so both pictures, the same on every run.
    std::mt19937 random(7);
    std::uniform_int_distribution<std::int32_t> digits(-1950, 1950);
    std::vector<std::pair<std::int64_t, std::int32_t>> samples;
    for (std::int32_t second = 251; second <= 200000; ++second)
        samples.emplace_back(second, digits(random));
    insertMany(samples);
    PlotZoomChart(dense, store, recording, state, Width, Height);
    ASSERT_EQ(WriteChartPicture(dense, path("dense.png"), Width, Height), QString());
    ASSERT_EQ(WriteChartPicture(dense, path("dense.svg"), Width, Height), QString());

    const QByteArray svg = bytesOf(path("dense.svg"));
    // At most 256 KiB, although the trace covers every column.
    EXPECT_LT(svg.size(), 256 * 1024);
    QSvgRenderer renderer(svg);
    ASSERT_TRUE(renderer.isValid());
    QImage back(Width, Height, QImage::Format_ARGB32_Premultiplied);
    back.fill(Qt::white);
    {
        QPainter painter(&back);
        renderer.render(&painter);
    }
    const QImage png = QImage(path("dense.png")).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    EXPECT_LT(differingShare(png, back), 0.02);
}

TEST_F(ChartPictureTest, SpanLeavesOutTheRowsAroundIt)
{
    FigureCore span;
    // Both ends of the span are kept exactly, as the graph limits and as the first and last trace
    // points, while rows outside it are left out.
    PlotZoomChart(span, store, recording, state, Width, Height, ZoomSpan{100, 150});
    const Graph &graph = *span.Graph(0);
    ASSERT_EQ(graph.TraceCount(), 1);
    EXPECT_EQ(graph.MinX(), 100.0);
    EXPECT_EQ(graph.MaxX(), 150.0);
    EXPECT_EQ(graph.Trace(0)->x.front(), 100.0);
    EXPECT_EQ(graph.Trace(0)->x.back(), 150.0);
}

} // namespace
} // namespace metrolog
