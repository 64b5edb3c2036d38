/*
 * Connects Qt's widget events to FigureCore: size changes re-lay the graphs, paints go through the
 * core's off-screen Draw, and mouse presses, releases and moves become the core's mouse events.
 */
#include "Figure.h"

#include "PainterGraphics.h"

#include <QMouseEvent>

namespace metrolog {

Figure::Figure(QWidget *parent) : QWidget(parent)
{
    // Draw covers every pixel, so Qt need not erase the widget first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Moves arrive even with no button held, which the mouse-over events need.
    setMouseTracking(true);
    SetSize(width(), height());
}

void Figure::Refresh()
{
    update();
}

void Figure::paintEvent(QPaintEvent *)
{
    PainterGraphics surface(this);
    Draw(surface);
}

void Figure::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    SetSize(width(), height());
}

void Figure::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!mOpened) {
        mOpened = true;
        Event_Open();
    }
}

void Figure::mousePressEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    mPressTaken = Event_MouseDown(at.x(), at.y());
    event->setAccepted(mPressTaken);
}

void Figure::mouseReleaseEvent(QMouseEvent *event)
{
    // Only a press that the core took gets its release passed on.
    if (!mPressTaken)
        return;
    mPressTaken = false;
    const QPoint at = event->position().toPoint();
    Event_MouseUp(at.x(), at.y());
}

void Figure::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    Event_MouseMove(at.x(), at.y());
}

} // namespace metrolog
