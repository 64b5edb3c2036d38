// "Save picture…" and "Copy picture" of a chart, through the zoom window:
// what the save dialog's answer makes of the file, the four kinds written,
// a cancel, a failed write, the clipboard, and the line thinned for the
// picture as exactly as for the screen.

#include "RecordWindowsFixture.h"

#include "plot/Figure.h"
#include "plot/FigureCore.h"
#include "plot/Graph.h"
#include "plot/Trace.h"
#include "store/SampleRecord.h"
#include "views/ChartPicture.h"
#include "views/ChartPictureActions.h"
#include "views/PictureFile.h"
#include "views/RecordChart.h"
#include "views/ZoomChart.h"
#include "views/winZoom.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace metrolog {
namespace {

// Returns the filter text of the index-th entry of PictureFileTypes. The table test below shows
// index 0 giving PNG at scale 1, 1 PNG at scale 2, 2 SVG and 3 PDF. at() throws for an index past
// the table.
QString filterOf(int index)
{
    return QString::fromLatin1(PictureFileTypes.at(static_cast<std::size_t>(index)).filter);
}

// Each row pairs a dialog answer (a typed file name and the chosen filter) with the path and scale
// PictureTargetOf must give. For example, "/tmp/run 2.5" under filter 3 keeps ".5" as part of the
// name and gets ".pdf" added. A filter not in the table falls back to PNG at scale 1.
TEST(PictureTargetOf, TheFilterGivesTheScaleAndTheExtensionTheForm)
{
    struct Case {
        const char *file;
        QString filter;
        const char *path;
        double scale;
    };
    const Case cases[] = {
        {"/tmp/chart", filterOf(0), "/tmp/chart.png", 1.0},
        {"/tmp/chart", filterOf(1), "/tmp/chart.png", 2.0},
        {"/tmp/chart", filterOf(2), "/tmp/chart.svg", 1.0},
        {"/tmp/chart", filterOf(3), "/tmp/chart.pdf", 1.0},
        // An extension the user typed wins over the filter's.
        {"/tmp/chart.svg", filterOf(0), "/tmp/chart.svg", 1.0},
        {"/tmp/chart.PNG", filterOf(1), "/tmp/chart.PNG", 2.0},
        {"/tmp/chart.pdf", filterOf(2), "/tmp/chart.pdf", 1.0},
        // A dot that starts no picture extension is part of the name.
        {"/tmp/run 2.5", filterOf(3), "/tmp/run 2.5.pdf", 1.0},
        {"/tmp/chart.", filterOf(2), "/tmp/chart.svg", 1.0},
        {"/tmp/v1.2/chart", filterOf(1), "/tmp/v1.2/chart.png", 2.0},
        {"/tmp/chart", QStringLiteral("All files (*)"), "/tmp/chart.png", 1.0},
    };
    for (const Case &c : cases) {
        const PictureTarget target = PictureTargetOf({QString::fromUtf8(c.file), c.filter});
        // Every row runs in one test, so the file and filter are streamed into the failure to show
        // which row failed.
        EXPECT_EQ(target.path, QString::fromUtf8(c.path)) << c.file << " " << c.filter.toStdString();
        // Exact comparison works because the scale is chosen per filter, not computed.
        EXPECT_EQ(target.scale, c.scale) << c.file << " " << c.filter.toStdString();
    }
}

// Returns an empty array when the file cannot be opened, so callers treat isEmpty as "nothing
// written".
QByteArray bytesOf(const QString &file)
{
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

// Reads every token to the end, so it is true only when at least one text element starts and the
// whole document parsed without an XML error.
bool svgHasText(const QByteArray &svg)
{
    QXmlStreamReader xml(svg);
    bool text = false;
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("text"))
            text = true;
    return text && !xml.hasError();
}

class PictureActionsTest : public RecordWindowsTest
{
protected:
    void SetUp() override
    {
        RecordWindowsTest::SetUp();
        // Each test writes its files into this folder, which QTemporaryDir removes when the
        // fixture ends.
        ASSERT_TRUE(folder.isValid());
    }

    // A zoom window whose save dialog gives `answer` (nothing: cancelled).
    std::unique_ptr<winZoom> zoomSaving(std::optional<PictureFileAnswer> answer)
    {
        // The seams stand in for the save dialog and the message box. chooseFile counts each call
        // in asked and returns the fixed answer, while showMessage collects the texts in messages.
        // Tests can then check both without a window appearing.
        ChartPictureSeams seams;
        seams.chooseFile = [this, answer](QWidget *) {
            ++asked;
            return answer;
        };
        seams.showMessage = [this](const QString &text) { messages.push_back(text); };
        return std::make_unique<winZoom>(store, recording, state, nullptr, std::move(seams));
    }

    QString path(const char *name) const { return folder.filePath(QLatin1String(name)); }

    QTemporaryDir folder;
    // Both asked and messages accumulate over every winZoom a test makes, which is why the failure
    // test clears messages on each pass.
    int asked = 0;
    std::vector<QString> messages;
};

TEST_F(PictureActionsTest, EachKindIsWrittenAsTheDialogAsked)
{
    insertSeconds(0, 250);
    // Asserted against Figure1 in each case, so the PNG sizes below compare with a known value.
    const QSize screen(668, 477);
    struct Case {
        int type;
        const char *name;
        const char *written;
    };
    // Names without an extension get the filter's. "document.pdf" already has one and keeps it.
    const Case cases[] = {
        {0, "once", "once.png"},
        {1, "twice", "twice.png"},
        {2, "drawing", "drawing.svg"},
        {3, "document.pdf", "document.pdf"},
    };
    for (const Case &c : cases) {
        // Each case makes a new window and so asks the dialog once, which adds up to the four
        // counted at the end.
        const std::unique_ptr<winZoom> zoom = zoomSaving(PictureFileAnswer{path(c.name), filterOf(c.type)});
        ASSERT_EQ(zoom->Figure1->size(), screen);
        zoom->Pictures->saveAction()->trigger();
        // gtest streams the message only when the check fails, so front() is only reached when
        // messages is not empty.
        EXPECT_TRUE(messages.empty()) << messages.front().toStdString();
        const QByteArray bytes = bytesOf(path(c.written));
        ASSERT_FALSE(bytes.isEmpty()) << c.written;
        switch (c.type) {
        case 0:
            EXPECT_EQ(QImage::fromData(bytes, "PNG").size(), screen);
            break;
        case 1:
            // Scale 2 doubles both sides, 1336 by 954.
            EXPECT_EQ(QImage::fromData(bytes, "PNG").size(), 2 * screen);
            break;
        case 2:
            EXPECT_TRUE(svgHasText(bytes));
            // A label appears as literal bytes, so labels were written as text.
            EXPECT_TRUE(bytes.contains("mV="));
            break;
        case 3:
            EXPECT_TRUE(bytes.startsWith("%PDF"));
            break;
        }
    }
    EXPECT_EQ(asked, 4);
}

TEST_F(PictureActionsTest, ACancelWritesNothing)
{
    insertSeconds(0, 10);
    // No answer means the dialog was cancelled. The dialog is still asked once, and no file and no
    // message may follow.
    const std::unique_ptr<winZoom> zoom = zoomSaving(std::nullopt);
    zoom->Pictures->saveAction()->trigger();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    EXPECT_TRUE(messages.empty());
}

// Three failing targets: an existing read-only file, a path under folders that do not exist, and a
// file inside a folder without write permission.
TEST_F(PictureActionsTest, AFailedWriteSaysWhichFileAndWhyAndKeepsTheEarlierOne)
{
    insertSeconds(0, 10);
    // Each file gets known bytes, so the end of the test can tell whether a failed save replaced
    // or truncated it.
    const auto earlier = [this](const char *name) {
        const QString file = path(name);
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("earlier picture");
        return file;
    };
    const QString readOnly = earlier("read-only.png");
    ASSERT_TRUE(QFile::setPermissions(readOnly, QFileDevice::ReadOwner));
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("locked")));
    const QString locked = folder.filePath(QStringLiteral("locked/chart.svg"));
    {
        QFile out(locked);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("earlier picture");
    }
    // The folder keeps read and search permission but loses write permission, so nothing in it can
    // be created or replaced, while its file stays readable for the final check.
    ASSERT_TRUE(QFile::setPermissions(path("locked"), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const QString missing = path("no/such/folder/chart.pdf");

    std::vector<QString> files{readOnly, missing};
    // Root writes into any folder.
    if (::geteuid() != 0)
        files.push_back(locked);
    for (const QString &file : files) {
        messages.clear();
        const std::unique_ptr<winZoom> zoom = zoomSaving(PictureFileAnswer{file, filterOf(0)});
        zoom->Pictures->saveAction()->trigger();
        // Each failure produces exactly one message, and that message contains the full path.
        ASSERT_EQ(messages.size(), 1u) << file.toStdString();
        EXPECT_TRUE(messages.front().contains(file)) << messages.front().toStdString();
    }
    // Write permission is given back so the temporary folder can delete its contents.
    QFile::setPermissions(path("locked"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    for (const QString &kept : {readOnly, locked})
        EXPECT_EQ(bytesOf(kept), QByteArray("earlier picture")) << kept.toStdString();
    EXPECT_FALSE(QFile::exists(missing));
}

TEST_F(PictureActionsTest, CopyPutsThePictureOfTheChartsSizeOnTheClipboard)
{
    insertSeconds(0, 250);
    const std::unique_ptr<winZoom> zoom = zoomSaving(PictureFileAnswer{path("chart.png"), filterOf(0)});
    // Clearing first keeps an image left on the clipboard by an earlier copy from passing.
    QGuiApplication::clipboard()->clear();
    zoom->Pictures->copyAction()->trigger();
    const QImage copied = QGuiApplication::clipboard()->image();
    ASSERT_EQ(copied.size(), zoom->Figure1->size());
    // The very picture "Save picture…" writes as a PNG.
    zoom->Pictures->saveAction()->trigger();
    const QImage saved(path("chart.png"));
    // Converting both images to one format compares their pixels, whatever format each arrived in.
    EXPECT_EQ(copied.convertToFormat(QImage::Format_ARGB32), saved.convertToFormat(QImage::Format_ARGB32));
}

// Many samples to each pixel column: the picture twice the size is every
// sample drawn twice as large, though the line keeps only a few points a
// column.
TEST_F(PictureActionsTest, ThePictureTwiceTheSizeIsExact)
{
    // Seconds 0 to 30000 give 30001 samples.
    std::vector<std::pair<std::int64_t, std::int32_t>> samples;
    for (std::int32_t second = 0; second <= 30000; ++second) {
        // Volts wandering slowly, with a ripple of a few pixels.
        samples.emplace_back(second, static_cast<std::int32_t>(std::lround(
                                         1000 + 700 * std::sin(second / 2000.0) + 40 * std::sin(second * 1.7))));
    }
    insertMany(samples);
    const std::unique_ptr<winZoom> zoom = zoomSaving(PictureFileAnswer{path("twice"), filterOf(1)});
    // Fewer than 7500 points remain, so the saved line is really thinned.
    ASSERT_LT(zoom->Figure1->Graph(0)->Trace(0)->x.size(), samples.size() / 4);
    zoom->Pictures->saveAction()->trigger();
    const QImage saved(path("twice.png"));
    const int width = zoom->Figure1->width();
    const int height = zoom->Figure1->height();
    ASSERT_EQ(saved.size(), QSize(2 * width, 2 * height));

    // Plots every row of recordingRecords through PlotRecords and sets the limits from the first
    // and last SECONDS. It then renders this figure at Figure1's size with scale 2, and the saved
    // picture must match it pixel for pixel.
    FigureCore everySample;
    Graph &graph = ResetZoomChart(everySample);
    const std::vector<SampleRecord> records = store.recordingRecords();
    // The returned axis exponent is needed by SetRecordChartLimits.
    const std::int32_t axisExponent = PlotRecords(graph, records, state.MaxCounts, recording.RecordInterval);
    SetRecordChartLimits(graph, static_cast<double>(records.front().SECONDS),
                         static_cast<double>(records.back().SECONDS), state, axisExponent);
    const QImage every = ChartPictureImage(everySample, width, height, 2.0);
    EXPECT_TRUE(saved.convertToFormat(QImage::Format_ARGB32) == every.convertToFormat(QImage::Format_ARGB32));
}

} // namespace
} // namespace metrolog
