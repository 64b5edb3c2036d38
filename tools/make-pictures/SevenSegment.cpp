#include "SevenSegment.h"

#include <QLineF>
#include <QPainter>
#include <QTransform>

#include <algorithm>

namespace metrolog::pictures {

namespace {

// Centre lines of the figure before slanting. The figure keeps to the
// right of its cell so that the decimal point, which stands in the gap to
// the next digit, reads as belonging to this digit.
constexpr qreal kLeft = 12.5;
constexpr qreal kRight = 44.3;
constexpr qreal kTop = 9.0;
constexpr qreal kMiddle = 45.0;
constexpr qreal kBottom = 81.0;
constexpr qreal kHalfWidth = 4.5;
// Each segment stops this far short of where it meets its neighbour,
// leaving a thin gap between them.
constexpr qreal kJointGap = 1.1;
// Italic lean, as a horizontal shift per pixel of height around the middle.
constexpr qreal kSlant = 0.05;

// How a segment ends: cut at 45 degrees across an outer corner of the
// figure, or pointed where three segments meet at the middle.
enum class End { Pointed, MitredOutsideNegative, MitredOutsidePositive };

struct SegmentShape {
    QPointF from;
    QPointF to;
    End start;
    End finish;
};

std::uint8_t glyphMask(char glyph)
{
    // Bit 0 is segment a, bit 6 segment g.
    switch (glyph) {
    case '0': return 0x3F;
    case '1': return 0x06;
    case '2': return 0x5B;
    case '3': return 0x4F;
    case '4': return 0x66;
    case '5': return 0x6D;
    case '6': return 0x7D;
    case '7': return 0x07;
    case '8': return 0x7F;
    case '9': return 0x6F;
    case '-': return 0x40;
    case 'L': return 0x38;
    case 'H': return 0x76;
    default: return 0x00;
    }
}

// The "negative" side lies to the left of the direction from `from` to `to`
// in screen coordinates (y down): above a left-to-right bar, right of a
// top-to-bottom one.
SegmentShape shapeOf(Segment segment)
{
    constexpr End up = End::MitredOutsideNegative;
    constexpr End down = End::MitredOutsidePositive;
    constexpr End right = End::MitredOutsideNegative;
    constexpr End left = End::MitredOutsidePositive;
    constexpr End point = End::Pointed;
    switch (segment) {
    case Segment::A: return {{kLeft, kTop}, {kRight, kTop}, up, up};
    case Segment::B: return {{kRight, kTop}, {kRight, kMiddle}, right, point};
    case Segment::C: return {{kRight, kMiddle}, {kRight, kBottom}, point, right};
    case Segment::D: return {{kLeft, kBottom}, {kRight, kBottom}, down, down};
    case Segment::E: return {{kLeft, kMiddle}, {kLeft, kBottom}, point, left};
    case Segment::F: return {{kLeft, kTop}, {kLeft, kMiddle}, left, point};
    case Segment::G: return {{kLeft, kMiddle}, {kRight, kMiddle}, point, point};
    }
    return {};
}

// Outline of one end in bar coordinates (u along the bar from its start, v
// across it), listed from the positive side to the negative side.
QPolygonF endOutline(End end, qreal at, qreal inward)
{
    const qreal h = kHalfWidth;
    const qreal g = kJointGap;
    switch (end) {
    case End::Pointed:
        return QPolygonF({QPointF(at + inward * (g + h), h), QPointF(at + inward * g, 0),
                          QPointF(at + inward * (g + h), -h)});
    case End::MitredOutsideNegative:
        return QPolygonF({QPointF(at + inward * (g + h), h), QPointF(at + inward * (g - h), -h)});
    case End::MitredOutsidePositive:
        return QPolygonF({QPointF(at + inward * (g - h), h), QPointF(at + inward * (g + h), -h)});
    }
    return {};
}

} // namespace

QColor lcdInk()
{
    return {0x1a, 0x1a, 0x1a};
}

QPolygonF hexagonalBar(QPointF from, QPointF to, qreal halfWidth)
{
    const QLineF axis(from, to);
    const QPointF along = axis.unitVector().p2() - axis.unitVector().p1();
    const QPointF across(-along.y(), along.x());
    const QPointF inset = along * halfWidth;
    const QPointF side = across * halfWidth;
    return QPolygonF({from, from + inset + side, to - inset + side,
                      to, to - inset - side, from + inset - side});
}

QPolygonF segmentOutline(Segment segment)
{
    const SegmentShape shape = shapeOf(segment);
    const QLineF axis(shape.from, shape.to);
    QPolygonF local = endOutline(shape.start, 0, 1);
    QPolygonF finish = endOutline(shape.finish, axis.length(), -1);
    std::reverse(finish.begin(), finish.end());
    local += finish;

    // Bar coordinates to the upright cell, then the italic lean.
    const QPointF along = axis.unitVector().p2() - axis.unitVector().p1();
    const QTransform toCell(along.x(), along.y(), -along.y(), along.x(), shape.from.x(),
                            shape.from.y());
    const QTransform slant(1, 0, -kSlant, 1, kSlant * kMiddle, 0);
    return (toCell * slant).map(local);
}

QString segmentFileName(Segment segment)
{
    return QStringLiteral("7seg_%1.png").arg(QChar('a' + static_cast<int>(segment)));
}

bool isLit(char glyph, Segment segment)
{
    return (glyphMask(glyph) >> static_cast<int>(segment)) & 1U;
}

void paintDecimalPoint(QPainter &painter)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(lcdInk());
    painter.drawRoundedRect(QRectF(0, 4, 6, 6), 1.2, 1.2);
}

void paintReading(QPainter &painter, const QString &reading)
{
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(lcdInk());
    for (QChar glyph : reading) {
        if (glyph == '.') {
            painter.save();
            painter.translate(kDecimalPointOffset - QPointF(kDigitPitch, 0));
            paintDecimalPoint(painter);
            painter.restore();
            continue;
        }
        for (Segment segment : kAllSegments) {
            if (isLit(glyph.toLatin1(), segment))
                painter.drawPolygon(segmentOutline(segment));
        }
        painter.translate(kDigitPitch, 0);
    }
    painter.restore();
}

} // namespace metrolog::pictures
