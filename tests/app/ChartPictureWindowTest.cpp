// "Save picture…" and "Copy picture" as the windows have them: the main
// window's picture is the page its chart shows, the dialog starts in the
// export folder and then where the last picture went, and the zoom
// window's actions answer its own keys through the main window's dialog
// and messages.

#include "MainWindowFixture.h"

#include "app/MainWindowControls.h"
#include "app/winMain.h"
#include "plot/Figure.h"
#include "views/ChartPicture.h"
#include "views/ChartPictureActions.h"
#include "views/winZoom.h"

#include <QAction>
#include <QDir>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

namespace metrolog {
namespace {

QString filterOf(int index)
{
    return QString::fromLatin1(PictureFileTypes.at(static_cast<std::size_t>(index)).filter);
}

class ChartPictureWindowTest : public MainWindowFixture
{
protected:
    // Three samples on pages of two: the chart follows onto page 2.
    void recordTwoPages()
    {
        openOnMeter();
        window->chartState().DataCount = 2;
        window->bvlStart_Action();
        ASSERT_TRUE(window->state().Record);
        for (const int count : {12000, 15000, 11000}) {
            receive(meterFrameBytes(countDigits(count), 4, 1, 0, 1));
            window->UpdateUI();
            clock.time = clock.time.addSecs(1);
            window->Timer3_Interval_Action();
        }
        window->UpdateUI();
        ASSERT_EQ(window->chartState().Page, 2);
    }
};

TEST_F(ChartPictureWindowTest, TheMainChartsPictureIsThePageItShows)
{
    recordTwoPages();
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("exports")));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("pictures")));
    window->ExportFolder = dir.filePath(QStringLiteral("exports"));
    const ChartPictureActions &pictures = *window->chartPictures();
    Figure &chart = *window->controls().Figure1;
    for (QAction *action : {pictures.saveAction(), pictures.copyAction()}) {
        EXPECT_TRUE(chart.actions().contains(action)) << action->text().toStdString();
        EXPECT_TRUE(window->actions().contains(action)) << action->text().toStdString();
    }
    EXPECT_EQ(pictures.saveAction()->text(), QStringLiteral("Save picture…"));
    EXPECT_EQ(pictures.saveAction()->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+S")));
    EXPECT_EQ(pictures.copyAction()->text(), QStringLiteral("Copy picture"));
    EXPECT_EQ(pictures.copyAction()->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+C")));

    saveDialog.pictureAnswer = PictureFileAnswer{dir.filePath(QStringLiteral("pictures/page")), filterOf(0)};
    pictures.saveAction()->trigger();
    ASSERT_TRUE(messages.shown.empty()) << messages.shown.front().toStdString();
    const QImage saved(dir.filePath(QStringLiteral("pictures/page.png")));
    ASSERT_EQ(saved.size(), chart.size());
    EXPECT_TRUE(saved.convertToFormat(QImage::Format_ARGB32)
                == ChartPictureImage(chart, chart.width(), chart.height()).convertToFormat(QImage::Format_ARGB32));

    // The first picture starts in the export folder, the next where the
    // last one went.
    pictures.saveAction()->trigger();
    ASSERT_EQ(saveDialog.pictureFolders.size(), 2u);
    EXPECT_EQ(saveDialog.pictureFolders[0], window->ExportFolder);
    EXPECT_EQ(saveDialog.pictureFolders[1], dir.filePath(QStringLiteral("pictures")));
}

TEST_F(ChartPictureWindowTest, TheZoomWindowsKeysSaveItsOwnPicture)
{
    recordTwoPages();
    window->show();
    window->bvlZoom_Action();
    auto *zoom = window->findChild<winZoom *>();
    ASSERT_NE(zoom, nullptr);
    zoom->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(zoom));

    saveDialog.pictureAnswer = PictureFileAnswer{dir.filePath(QStringLiteral("zoom")), filterOf(1)};
    QTest::keyClick(zoom, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(saveDialog.pictureFolders.size(), 1u);
    EXPECT_EQ(QImage(dir.filePath(QStringLiteral("zoom.png"))).size(), 2 * zoom->Figure1->size());

    // A failure is told through the main window's messages.
    saveDialog.pictureAnswer = PictureFileAnswer{dir.filePath(QStringLiteral("no/such/zoom.svg")), filterOf(2)};
    QTest::keyClick(zoom->Figure1, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown.front().contains(dir.filePath(QStringLiteral("no/such/zoom.svg"))))
        << messages.shown.front().toStdString();
    zoom->close();
}

} // namespace
} // namespace metrolog
