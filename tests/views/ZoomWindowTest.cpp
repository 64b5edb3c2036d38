/*
 * Drives the zoom window, `winZoom`, with mouse, wheel and key events sent to its figure. Each
 * check reads the shown seconds back from the graph's axes. The helpers turn a fraction of the
 * plot's width into a pixel column with the graph's own pixel mapping, so the tests follow
 * whatever size the figure has. The tests cover wheel zoom about the pointer, right-drag and
 * arrow-key panning, the Home key, a left-drag selection drawn as a `ZoomSpanBand`, clearing it
 * with a double click, and the right-click menu.
 */
#include "RecordWindowsFixture.h"

#include "plot/Figure.h"
#include "plot/FigureCore.h"
#include "plot/Graph.h"
#include "plot/Trace.h"
#include "views/ZoomSpanBand.h"
#include "views/winZoom.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace metrolog {
namespace {

// A zoom window on 1001 one-second samples, 0 to 1000 s.
class ZoomWindowTest : public RecordWindowsTest
{
protected:
    void SetUp() override
    {
        RecordWindowsTest::SetUp();
        recording.RecordInterval = 1;
        insertSeconds(0, 1000);
        // The samples and interval are set up before the window is made on the store, recording
        // and state.
        zoom = std::make_unique<winZoom>(store, recording, state);
    }

    void TearDown() override
    {
        // Closes any menu a test left open, so no popup is active when the next test starts.
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
    }

    const Graph &graph() const { return *zoom->Figure1->Graph(0); }
    // The middle of the plot's height, and a column a part of the way across it.
    int middleY() const { return (graph().Value2PixelY(graph().MinY()) + graph().Value2PixelY(graph().MaxY())) / 2; }
    int columnAt(double part) const
    {
        const int left = graph().Value2PixelX(graph().MinX());
        const int right = graph().Value2PixelX(graph().MaxX());
        // For example, with the plot running from pixel 40 to 640, a part of 0.25 gives column
        // 190.
        return left + static_cast<int>(std::lround(part * (right - left)));
    }

    void mouse(QEvent::Type type, Qt::MouseButton button, int x)
    {
        const QPointF at(x, middleY());
        // Qt reports which button changed on press and release but no changed button on a move.
        // The held buttons are none after a release.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent event(type, at, zoom->Figure1->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : button,
                          held, Qt::NoModifier);
        QCoreApplication::sendEvent(zoom->Figure1, &event);
    }
    void drag(Qt::MouseButton button, int from, int to)
    {
        mouse(QEvent::MouseButtonPress, button, from);
        // The drag passes through its middle before the end, so the window sees movement before
        // the release.
        mouse(QEvent::MouseMove, button, (from + to) / 2);
        mouse(QEvent::MouseMove, button, to);
        mouse(QEvent::MouseButtonRelease, button, to);
    }
    void wheel(int x, int notches)
    {
        const QPointF at(x, middleY());
        // 120 units of angle delta make one wheel notch; a positive count turns the wheel away
        // from the user.
        QWheelEvent event(at, zoom->Figure1->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(zoom->Figure1, &event);
    }
    // Seconds one pixel column spans.
    double secondsPerPixel() const
    {
        // Used as the tolerance when a drag is checked to the nearest pixel.
        return (graph().MaxX() - graph().MinX()) / (graph().Value2PixelX(graph().MaxX()) - graph().Value2PixelX(graph().MinX()));
    }

    std::unique_ptr<winZoom> zoom;
};

TEST_F(ZoomWindowTest, TheWheelZoomsAboutTheSecondUnderThePointer)
{
    const struct {
        double part;
        int notches;
    } steps[] = {{0.5, 1}, {0.1, 3}, {0.9, 2}, {0.3, -1}, {0.02, 4}};
    for (const auto &step : steps) {
        SCOPED_TRACE(step.part);
        const int x = columnAt(step.part);
        const double second = graph().Pixel2ValueX(x);
        const double width = graph().MaxX() - graph().MinX();
        wheel(x, step.notches);
        // The second under the pointer stays put, within a tolerance scaled to the view's width.
        EXPECT_NEAR(graph().Pixel2ValueX(x), second, 1e-9 * width);
        if (step.notches > 0)
            EXPECT_LT(graph().MaxX() - graph().MinX(), width);
        else
            EXPECT_GT(graph().MaxX() - graph().MinX(), width);
        EXPECT_GE(graph().MinX(), 0.0);
        EXPECT_LE(graph().MaxX(), 1000.0);
    }
    // The line is drawn from memory for the view: the samples in it, and
    // the one just outside on either side.
    const Trace &line = *graph().Trace(0);
    EXPECT_LT(line.x.front(), graph().MinX());
    EXPECT_GT(line.x.back(), graph().MaxX());
    // The bound counts the whole seconds inside the view, plus one sample outside it on each side,
    // plus one more for a fractional edge.
    EXPECT_LE(line.x.size(), static_cast<std::size_t>(graph().MaxX() - graph().MinX()) + 3);

    // A picture of the view, at another size, shows the same seconds.
    FigureCore picture;
    // Drawn at twice the window's size, the picture still covers exactly the window's seconds.
    zoom->DrawView(picture, 1336, 954);
    EXPECT_EQ(picture.Graph(0)->MinX(), graph().MinX());
    EXPECT_EQ(picture.Graph(0)->MaxX(), graph().MaxX());
}

TEST_F(ZoomWindowTest, ARightDragPansAndHomeShowsTheWholeRecording)
{
    // Zooming in first leaves room to pan in either direction.
    wheel(columnAt(0.5), 5);
    const int grabbed = columnAt(0.4);
    const double second = graph().Pixel2ValueX(grabbed);
    drag(Qt::RightButton, grabbed, grabbed + 120);
    EXPECT_NEAR(graph().Pixel2ValueX(grabbed + 120), second, secondsPerPixel());
    // A right-drag pans and does not open the context menu.
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

    // Dragged far past the start, the view stops there with its width.
    const double width = graph().MaxX() - graph().MinX();
    // Dragging far to the right pushes the view back past the recording's start, where it stops.
    drag(Qt::RightButton, columnAt(0.0), columnAt(1.0) + 2000);
    EXPECT_EQ(graph().MinX(), 0.0);
    EXPECT_NEAR(graph().MaxX(), width, 1e-9);

    zoom->show();
    zoom->activateWindow();
    // Key presses reach the window only once it is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(zoom.get()));
    const double from = graph().MinX();
    QTest::keyClick(zoom.get(), Qt::Key_Right);
    // Each arrow key moves the view by a tenth of its width.
    EXPECT_NEAR(graph().MinX(), from + width / 10, 1e-9);
    QTest::keyClick(zoom.get(), Qt::Key_Left);
    EXPECT_NEAR(graph().MinX(), from, 1e-9);
    QTest::keyClick(zoom.get(), Qt::Key_Home);
    EXPECT_EQ(graph().MinX(), 0.0);
    EXPECT_EQ(graph().MaxX(), 1000.0);
}

TEST_F(ZoomWindowTest, ALeftDragChoosesTheSecondsUnderItsEndsAsAShadedBand)
{
    QSignalSpy changed(zoom.get(), &winZoom::selectionChanged);
    const QImage before = zoom->Figure1->grab().toImage();
    const int start = columnAt(0.6);
    // The drag runs right to left. The selection must still come out as from before to, rounded to
    // whole seconds.
    const int end = columnAt(0.25);
    const long expectedFrom = std::lround(graph().Pixel2ValueX(end));
    const long expectedTo = std::lround(graph().Pixel2ValueX(start));
    drag(Qt::LeftButton, start, end);

    ASSERT_TRUE(zoom->selection().has_value());
    EXPECT_EQ(*zoom->selection()->from, expectedFrom);
    EXPECT_EQ(*zoom->selection()->to, expectedTo);
    EXPECT_EQ(changed.count(), 1);
    // Shaded across the band, nothing changed beside it.
    const QImage shaded = zoom->Figure1->grab().toImage();
    // Five pixels below the plot's top edge, where only the shading can change the colour.
    const int y = graph().Value2PixelY(graph().MaxY()) + 5;
    // Column 0.4 lies inside the band from 0.25 to 0.6; columns 0.8 and 0.1 lie outside it.
    EXPECT_NE(shaded.pixel(columnAt(0.4), y), before.pixel(columnAt(0.4), y));
    EXPECT_EQ(shaded.pixel(columnAt(0.8), y), before.pixel(columnAt(0.8), y));
    EXPECT_EQ(shaded.pixel(columnAt(0.1), y), before.pixel(columnAt(0.1), y));

    // The band stays on its seconds through a zoom and a pan.
    const ZoomSpanBand *band = zoom->Figure1->findChild<ZoomSpanBand *>();
    ASSERT_NE(band, nullptr);
    wheel(columnAt(0.4), 2);
    drag(Qt::RightButton, columnAt(0.5), columnAt(0.6));
    // After a zoom and a pan, the band's edges are recomputed from the selected seconds.
    EXPECT_EQ(band->band().left(), graph().Value2PixelX(static_cast<double>(expectedFrom)));
    EXPECT_EQ(band->band().right(), graph().Value2PixelX(static_cast<double>(expectedTo)));
    EXPECT_EQ(*zoom->selection()->from, expectedFrom);
    // Zooming and panning do not emit `selectionChanged`.
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(ZoomWindowTest, AClickChoosesNothingAndADoubleClickClearsTheSpan)
{
    QSignalSpy changed(zoom.get(), &winZoom::selectionChanged);
    // A press and release at one column selects nothing and emits nothing.
    mouse(QEvent::MouseButtonPress, Qt::LeftButton, columnAt(0.5));
    mouse(QEvent::MouseButtonRelease, Qt::LeftButton, columnAt(0.5));
    EXPECT_FALSE(zoom->selection().has_value());
    EXPECT_EQ(changed.count(), 0);

    drag(Qt::LeftButton, columnAt(0.2), columnAt(0.3));
    ASSERT_TRUE(zoom->selection().has_value());
    mouse(QEvent::MouseButtonPress, Qt::LeftButton, columnAt(0.5));
    mouse(QEvent::MouseButtonRelease, Qt::LeftButton, columnAt(0.5));
    // A single click leaves an existing selection in place.
    EXPECT_TRUE(zoom->selection().has_value());
    mouse(QEvent::MouseButtonDblClick, Qt::LeftButton, columnAt(0.5));
    mouse(QEvent::MouseButtonRelease, Qt::LeftButton, columnAt(0.5));
    EXPECT_FALSE(zoom->selection().has_value());
    // Only the drag and the double-click that cleared it emitted a change.
    EXPECT_EQ(changed.count(), 2);
    EXPECT_TRUE(zoom->Figure1->findChild<ZoomSpanBand *>()->band().isEmpty());
}

TEST_F(ZoomWindowTest, ARightClickOpensTheMenuOfTheFiguresActions)
{
    QAction other(QStringLiteral("Copy picture"));
    // An action added to the figure must appear in the right-click menu beside the window's own.
    zoom->Figure1->addAction(&other);
    zoom->show();
    wheel(columnAt(0.5), 3);
    mouse(QEvent::MouseButtonPress, Qt::RightButton, columnAt(0.5));
    // A right press and release without movement opens the menu instead of panning.
    mouse(QEvent::MouseButtonRelease, Qt::RightButton, columnAt(0.5));

    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QStringList texts;
    for (const QAction *action : menu->actions())
        texts << action->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Copy picture")));
    ASSERT_TRUE(texts.contains(QStringLiteral("Whole recording")));
    for (QAction *action : menu->actions())
        if (action->text() == QStringLiteral("Whole recording"))
            action->trigger();
    // The menu is closed before the view is checked.
    menu->close();
    // The "Whole recording" entry undoes the earlier zoom.
    EXPECT_EQ(graph().MinX(), 0.0);
    EXPECT_EQ(graph().MaxX(), 1000.0);
}

} // namespace
} // namespace metrolog
