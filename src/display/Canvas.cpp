#include "Canvas.h"

#include <QPainter>

namespace metrolog {

Canvas::Canvas(QWidget *parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void Canvas::setBackdrop(const QImage &picture)
{
    mBackdrop = picture;
    update();
}

void Canvas::paintEvent(QPaintEvent *)
{
    if (mBackdrop.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(0, 0, mBackdrop);
}

} // namespace metrolog
