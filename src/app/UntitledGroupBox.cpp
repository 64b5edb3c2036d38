/*
 * Paints a group box's frame alone, shifted up by the offset at which the style would begin it.
 * The offset is measured once by drawing the frame into an image and is kept until the style or
 * the font changes.
 */
#include "UntitledGroupBox.h"

#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QStyleOptionFrame>
#include <QStyleOptionGroupBox>
#include <QStylePainter>

#include <algorithm>

namespace metrolog {

void UntitledGroupBox::paintEvent(QPaintEvent *)
{
    QStyleOptionFrame frame = frameOption();
    // A negative drop marks the offset as not yet measured.
    if (mDrop < 0)
        mDrop = styleDrop(frame);
    // Example: for a style that begins the frame at row 8, the rect starts at -8, so the frame's
    // top line lands on row 0.
    frame.rect.setTop(-mDrop);
    QStylePainter painter(this);
    painter.drawPrimitive(QStyle::PE_FrameGroupBox, frame);
}

void UntitledGroupBox::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange)
        mDrop = -1;
    QGroupBox::changeEvent(event);
}

QStyleOptionFrame UntitledGroupBox::frameOption() const
{
    QStyleOptionGroupBox box;
    initStyleOption(&box);
    QStyleOptionFrame frame;
    frame.QStyleOption::operator=(box);
    frame.features = box.features;
    frame.lineWidth = box.lineWidth;
    frame.midLineWidth = box.midLineWidth;
    frame.rect = rect();
    return frame;
}

int UntitledGroupBox::styleDrop(const QStyleOptionFrame &frame) const
{
    QImage probe(size(), QImage::Format_ARGB32_Premultiplied);
    // The transparent fill makes any pixel the style paints show as nonzero alpha.
    probe.fill(Qt::transparent);
    {
        QPainter painter(&probe);
        style()->drawPrimitive(QStyle::PE_FrameGroupBox, &frame, &painter, this);
    }
    for (int y = 0; y < probe.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(probe.constScanLine(y));
        if (std::any_of(row, row + probe.width(), [](QRgb pixel) { return qAlpha(pixel) != 0; }))
            return y;
    }
    // When the style paints nothing, the frame stays where it is.
    return 0;
}

} // namespace metrolog
