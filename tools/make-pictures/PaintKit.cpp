/*
 * Shared drawing helpers that give every coloured shape the same look. One base colour yields a
 * top-to-bottom lighter-to-darker fill or a radial highlight, and a darker outline with round
 * joins. fillShape, fillRoundedRect and fillDisc leave their pen and brush on the painter, so flat
 * parts drawn afterwards need their own pen and brush set first. arrowPath only builds an outline;
 * strokeLine draws unfilled, round-capped lines.
 */
#include "PaintKit.h"

#include <QLineF>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

namespace metrolog::pictures {

QBrush shaded(const QRectF &area, const QColor &base)
{
    // The gradient spans the shape's own bounding box, so small and large shapes both get the full
    // shade range.
    QLinearGradient gradient(area.topLeft(), area.bottomLeft());
    gradient.setColorAt(0.0, base.lighter(135));
    gradient.setColorAt(1.0, base.darker(115));
    return gradient;
}

QBrush shinyDisc(const QPointF &centre, qreal radius, const QColor &base)
{
    // The focal point sits up and to the left of the centre, by 0.35 of the radius on each axis,
    // which places the highlight there.
    QRadialGradient gradient(centre, radius, centre - QPointF(radius, radius) * 0.35);
    gradient.setColorAt(0.0, base.lighter(165));
    gradient.setColorAt(0.7, base);
    gradient.setColorAt(1.0, base.darker(125));
    return gradient;
}

QPen outline(const QColor &base, qreal width)
{
    QPen pen(base.darker(170), width);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

QPainterPath arrowPath(QPointF from, QPointF to, qreal shaftWidth, qreal headWidth,
                       qreal headLength)
{
    const QLineF axis(from, to);
    // The unit direction from `from` to `to`, and the perpendicular to it below. For (15, 17) →
    // (31, 17) with a head length of 7, along is (1, 0), across is (0, 1) and the neck is at (24,
    // 17).
    const QPointF along = axis.unitVector().p2() - axis.unitVector().p1();
    const QPointF across(-along.y(), along.x());
    const QPointF neck = to - along * headLength;
    const QPointF shaft = across * (shaftWidth / 2);
    const QPointF head = across * (headWidth / 2);
    QPainterPath path;
    path.moveTo(from + shaft);
    path.lineTo(neck + shaft);
    path.lineTo(neck + head);
    path.lineTo(to);
    path.lineTo(neck - head);
    path.lineTo(neck - shaft);
    path.lineTo(from - shaft);
    path.closeSubpath();
    return path;
}

void fillShape(QPainter &painter, const QPainterPath &shape, const QColor &base)
{
    painter.setPen(outline(base));
    painter.setBrush(shaded(shape.boundingRect(), base));
    painter.drawPath(shape);
}

void fillRoundedRect(QPainter &painter, const QRectF &rect, qreal radius, const QColor &base)
{
    QPainterPath shape;
    shape.addRoundedRect(rect, radius, radius);
    fillShape(painter, shape, base);
}

void fillDisc(QPainter &painter, const QPointF &centre, qreal radius, const QColor &base)
{
    painter.setPen(outline(base));
    painter.setBrush(shinyDisc(centre, radius, base));
    painter.drawEllipse(centre, radius, radius);
}

void strokeLine(QPainter &painter, const QPainterPath &path, const QColor &colour, qreal width)
{
    painter.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
}

} // namespace metrolog::pictures
