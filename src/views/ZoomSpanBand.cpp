/*
 * A child layer over the figure that shades the chosen span. setBand stores the rectangle and
 * repaints only when it changes, and paintEvent fills it translucently and draws both edges.
 */
#include "views/ZoomSpanBand.h"

#include <QPainter>

namespace metrolog {

ZoomSpanBand::ZoomSpanBand(QWidget *figure) : QWidget(figure)
{
    // Clicks and drags reach the figure beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    // Sized to the figure once, at construction.
    setGeometry(figure->rect());
}

void ZoomSpanBand::setBand(const QRect &band)
{
    // An unchanged band causes no repaint.
    if (band == mBand)
        return;
    mBand = band;
    update();
}

void ZoomSpanBand::paintEvent(QPaintEvent *)
{
    if (mBand.isEmpty())
        return;
    QPainter painter(this);
    // Light enough that the line and the marks read through it.
    painter.fillRect(mBand, QColor(0, 120, 215, 60));
    painter.setPen(QColor(0, 120, 215, 160));
    painter.drawLine(mBand.topLeft(), mBand.bottomLeft());
    painter.drawLine(mBand.topRight(), mBand.bottomRight());
}

} // namespace metrolog
