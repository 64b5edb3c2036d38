// Pictures of the help window: the meter, the interface cable's plug that
// lies over the meter's right edge, and the program's logo.
#include "PaintKit.h"
#include "PictureRecipe.h"
#include "SevenSegment.h"

#include <QLinearGradient>
#include <QPainter>
#include <QtMath>

namespace metrolog::pictures {

namespace {

// The holster and face colours of the meter body.
const QColor kHolster(0xf2, 0xc2, 0x1a);
const QColor kFace(0x3b, 0x3f, 0x46);

void paintLcd(QPainter &painter, const QRectF &glass)
{
    // A vertical tint from the top of the glass to its bottom.
    QLinearGradient tint(glass.topLeft(), glass.bottomLeft());
    tint.setColorAt(0, QColor(0xc8, 0xd2, 0xbc));
    tint.setColorAt(1, QColor(0xa9, 0xb5, 0x9e));
    painter.setPen(QPen(QColor(0x6d, 0x75, 0x66), 1));
    painter.setBrush(tint);
    painter.drawRoundedRect(glass, 3, 3);

    // A reading drawn with the program's own segments.
    const qreal scale = 0.32;
    // The reading spans four digit pitches plus one digit cell, scaled by 0.32. This width is used
    // to centre it on the glass.
    const qreal width = (4 * kDigitPitch + kDigitCellWidth) * scale;
    // save/restore keeps the reading's translate and scale from affecting the bar drawn
    // afterwards.
    painter.save();
    painter.translate(glass.center().x() - width / 2, glass.top() + 7);
    painter.scale(scale, scale);
    paintReading(painter, "23.456");
    painter.restore();

    // The analog bar under the digits.
    const qreal barTop = glass.bottom() - 14;
    const qreal barLeft = glass.left() + 8;
    painter.setPen(Qt::NoPen);
    // There are 34 ticks at a 3-unit pitch, and every fifth one is 6 tall instead of 4. The first
    // 22 use the LCD ink and the rest are faint, drawn at alpha 40.
    for (int i = 0; i < 34; ++i) {
        const qreal height = i % 5 == 0 ? 6 : 4;
        const QColor ink = i < 22 ? lcdInk() : QColor(0, 0, 0, 40);
        painter.setBrush(ink);
        painter.drawRect(QRectF(barLeft + i * 3, barTop + 6 - height, 1.8, height));
    }
}

// Two rows of four 25 × 14 keys, with a pitch of 31 across and 21 down. The last column ends at x
// 27 + 93 + 25 = 145, inside the face, whose right edge is at 160.
void paintKeys(QPainter &painter, qreal top)
{
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 4; ++column) {
            // The first key, the function selector, stands out in blue.
            const QColor key = row == 0 && column == 0 ? QColor(0x35, 0x6a, 0xc0)
                                                       : QColor(0x6c, 0x73, 0x7e);
            fillRoundedRect(painter, QRectF(27 + column * 31, top + row * 21, 25, 14), 4, key);
        }
    }
}

void paintRotarySwitch(QPainter &painter, const QPointF &centre)
{
    painter.setPen(outline(QColor(0x90, 0x96, 0x9e)));
    painter.setBrush(QColor(0x4a, 0x4f, 0x57));
    painter.drawEllipse(centre, 56, 56);

    // One mark per switch position around the knob.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xe8, 0xe8, 0xe8));
    // Eleven marks at 30° steps from −150° to +150°. Because the offset is (sin, −cos) and y grows
    // downward, the angle 0 points straight up.
    for (int position = 0; position < 11; ++position) {
        const qreal angle = qDegreesToRadians(-150.0 + position * 30.0);
        const QPointF mark = centre + QPointF(qSin(angle), -qCos(angle)) * 50;
        painter.drawEllipse(mark, 2.2, 2.2);
    }

    // The knob covers the inner part of the ring. Its grip bar and the pointer run vertically, and
    // the pointer lies on the upper half, between y −36 and −20 from the centre.
    fillDisc(painter, centre, 42, QColor(0x5c, 0x61, 0x69));
    fillRoundedRect(painter, QRectF(centre.x() - 9, centre.y() - 40, 18, 80), 8, QColor(0x3a, 0x3e, 0x44));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xe0, 0x30, 0x30));
    painter.drawRoundedRect(QRectF(centre.x() - 2, centre.y() - 36, 4, 16), 2, 2);
}

void paintJacks(QPainter &painter, qreal y)
{
    // One ring colour per jack, from left to right. The third ring differs from the others.
    const QColor rings[] = {QColor(0xd0, 0x28, 0x28), QColor(0xd0, 0x28, 0x28),
                            QColor(0x20, 0x20, 0x20), QColor(0xd0, 0x28, 0x28)};
    for (int i = 0; i < 4; ++i) {
        // Jack centres are at x 31, 68, 105 and 142.
        const QPointF centre(31 + i * 37, y);
        fillDisc(painter, centre, 12, QColor(0x55, 0x5a, 0x62));
        fillDisc(painter, centre, 8.5, rings[i]);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        painter.drawEllipse(centre, 4, 4);
    }
}

void paintMeter(QPainter &painter)
{
    // Layers are painted from back to front. The holster leaves a 1.5 margin in the 173 × 370
    // canvas.
    fillRoundedRect(painter, QRectF(1.5, 1.5, 170, 367), 24, kHolster);
    fillRoundedRect(painter, QRectF(13, 15, 147, 340), 14, kFace);
    fillRoundedRect(painter, QRectF(22, 27, 129, 84), 7, QColor(0x22, 0x25, 0x2a));
    paintLcd(painter, QRectF(27, 32, 119, 74));
    paintKeys(painter, 122);
    paintRotarySwitch(painter, {86.5, 232});
    paintJacks(painter, 322);
}

void paintInterfacePlug(QPainter &painter)
{
    // The box clips over the meter's right edge, which lies at x = 55 here.
    QPainterPath cable;
    // The cable leaves the box at y 38 and ends at (126, 66), inside the connector body, which
    // spans y 58 to 74.
    cable.moveTo(70, 38);
    cable.cubicTo(104, 38, 100, 66, 126, 66);
    strokeLine(painter, cable, QColor(0x1c, 0x1c, 0x1e), 4.5);

    // A short stub where the cable leaves the box, centred on the cable's y 38. It is painted
    // before the box, which covers its left part.
    fillRoundedRect(painter, QRectF(66, 33, 7, 10), 1.5, kPlastic);
    fillRoundedRect(painter, QRectF(38, 12, 30, 52), 5, kPlastic);
    fillRoundedRect(painter, QRectF(42, 16, 22, 12), 2.5, QColor(0x55, 0x5b, 0x64));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x40, 0xd0, 0x60));
    painter.drawEllipse(QPointF(53, 54), 2.2, 2.2);

    fillRoundedRect(painter, QRectF(124, 58, 18, 16), 3, kPlastic);
    // The metal shell sticks out of the connector body and ends at x 153, inside the 154-wide
    // canvas.
    fillRoundedRect(painter, QRectF(142, 60.5, 11, 11), 0.8, kMetal);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kPlastic);
    painter.drawRect(QRectF(145, 62.5, 3, 2.5));
    painter.drawRect(QRectF(145, 67, 3, 2.5));
}

void paintLogo(QPainter &painter)
{
    // The gradient runs from y 2 to y 62, the top and bottom of the rounded square.
    QLinearGradient backdrop(0, 2, 0, 62);
    backdrop.setColorAt(0, QColor(0x26, 0x8c, 0xa0));
    backdrop.setColorAt(1, QColor(0x10, 0x4c, 0x66));
    painter.setPen(QPen(QColor(0x0c, 0x38, 0x4a), 1.5));
    painter.setBrush(backdrop);
    painter.drawRoundedRect(QRectF(2, 2, 60, 60), 13, 13);

    QPainterPath grid;
    // Three faint lines in each direction, each running from 8 to 56. They are drawn at alpha 45
    // so the trace stands out.
    for (qreal at : {17.0, 32.0, 47.0}) {
        grid.moveTo(at, 8);
        grid.lineTo(at, 56);
        grid.moveTo(8, at);
        grid.lineTo(56, at);
    }
    strokeLine(painter, grid, QColor(255, 255, 255, 45), 1);

    // The letter M written as a measured trace.
    QPainterPath trace;
    // Flat lead-ins at y 44, two peaks at y 16 and a middle dip to y 38.
    trace.moveTo(8, 44);
    trace.lineTo(14, 44);
    trace.lineTo(20, 16);
    trace.lineTo(32, 38);
    trace.lineTo(44, 16);
    trace.lineTo(50, 44);
    trace.lineTo(56, 44);
    strokeLine(painter, trace, Qt::white, 5);
}

} // namespace

std::vector<PictureRecipe> helpPictures()
{
    // The canvas sizes match the drawings: the meter's holster plus its 1.5 margins fills 173 ×
    // 370.
    return {
        {"UT71B_370.png", {173, 370}, paintMeter},
        {"usb_plug.png", {154, 85}, paintInterfacePlug},
        {"Logo_KW_64.png", {64, 64}, paintLogo},
    };
}

} // namespace metrolog::pictures
