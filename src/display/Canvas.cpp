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
    painter.drawImage(QPointF(0, 0), backdropAt(painter.deviceTransform().m11()));
}

const QImage &Canvas::backdropAt(qreal scale)
{
    // The painter would resample a picture of another scale pixel by pixel,
    // doubling some of its rows and columns; resampled once and smoothly to
    // the device's own pixels it stays even.
    if (scale <= 0 || qFuzzyCompare(mBackdrop.devicePixelRatio(), scale))
        return mBackdrop;
    if (mScaledFrom != mBackdrop.cacheKey() || !qFuzzyCompare(mScaled.devicePixelRatio(), scale)) {
        const QSize pixels = (mBackdrop.deviceIndependentSize() * scale).toSize();
        // Premultiplied, so that transparent neighbours do not tint the edges.
        mScaled = mBackdrop.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                      .scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        mScaled.setDevicePixelRatio(scale);
        mScaledFrom = mBackdrop.cacheKey();
    }
    return mScaled;
}

} // namespace metrolog
