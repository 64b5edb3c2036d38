/*
 * Drives a Figure as a real Qt widget: it sizes, initializes and grabs it to check painting, sends
 * it synthetic left-button presses and releases to check which callbacks fire, and shows and hides
 * it to count how often Open is raised. Each test builds its own Figure, so no state passes
 * between tests.
 */
#include "plot/Figure.h"
#include "plot/Graph.h"

#include <QApplication>
#include <QMouseEvent>
#include <QStringList>
#include <gtest/gtest.h>

namespace metrolog {
namespace {

void Send(QWidget &widget, QEvent::Type type, QPoint at)
{
    // The press holds the left button and the release holds none, as a real click delivers them;
    // the global position is mapped from the widget so that both coordinates agree.
    QMouseEvent event(type, QPointF(at), widget.mapToGlobal(QPointF(at)), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

TEST(FigureWidgetTest, PaintsTheFigureAtTheWidgetsSize)
{
    Figure figure;
    figure.resize(450, 220);
    figure.Initialize();
    figure.setBackGroundColor(0xE7E7E7);
    figure.Graph(0)->XLabel = "sec";
    // Grabbing renders the whole widget, so pixel (5,5) lies in the background margin and column
    // 449, the last of 450, is expected to be black.
    const QImage image = figure.grab().toImage();
    EXPECT_EQ(figure.Graph(0)->Width(), 450);
    EXPECT_EQ(image.pixelColor(5, 5), QColor(0xE7, 0xE7, 0xE7));
    EXPECT_EQ(image.pixelColor(449, 100), QColor(0, 0, 0));
}

TEST(FigureWidgetTest, ReleaseFollowsOnlyATakenPress)
{
    Figure figure;
    figure.resize(400, 300);
    figure.Initialize();
    QStringList events;
    figure.MouseDownGraph = [&](Graph &, int x, int y) {
        events << QStringLiteral("down %1,%2").arg(x).arg(y);
        return false;
    };
    figure.GraphClick = [&](Graph &, int, int) {
        events << "click";
        return false;
    };
    Send(figure, QEvent::MouseButtonPress, {3, 4});
    Send(figure, QEvent::MouseButtonRelease, {3, 4});
    // With mouse events off, the second press and release must add nothing, so only the first
    // pair's entries appear in the list.
    figure.EnableMouseEvents = false;
    Send(figure, QEvent::MouseButtonPress, {3, 4});
    Send(figure, QEvent::MouseButtonRelease, {3, 4});
    EXPECT_EQ(events, (QStringList{"down 3,4", "click"}));
}

TEST(FigureWidgetTest, OpenIsRaisedOnceWhenFirstShown)
{
    Figure figure;
    int opened = 0;
    figure.Open = [&] { ++opened; };
    figure.show();
    figure.hide();
    figure.show();
    EXPECT_EQ(opened, 1);
}

} // namespace
} // namespace metrolog
