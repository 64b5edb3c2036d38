#pragma once

#include <QBrush>
#include <QColor>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QRectF>

class QPainter;

namespace metrolog::pictures {

// Materials that appear in several drawings: plug shells and dark plastic.
inline const QColor kMetal(0xb8, 0xbe, 0xc6);
inline const QColor kPlastic(0x34, 0x38, 0x3e);

// Light-from-above shading shared by every coloured drawing, so the icons
// read as one set.
QBrush shaded(const QRectF &area, const QColor &base);
QBrush shinyDisc(const QPointF &centre, qreal radius, const QColor &base);
QPen outline(const QColor &base, qreal width = 1.0);

// A straight arrow whose tip lies at `to`.
QPainterPath arrowPath(QPointF from, QPointF to, qreal shaftWidth, qreal headWidth,
                       qreal headLength);

void fillShape(QPainter &painter, const QPainterPath &shape, const QColor &base);
void fillRoundedRect(QPainter &painter, const QRectF &rect, qreal radius, const QColor &base);
void fillDisc(QPainter &painter, const QPointF &centre, qreal radius, const QColor &base);

// A round-capped stroke, for cables, handles and wave lines.
void strokeLine(QPainter &painter, const QPainterPath &path, const QColor &colour, qreal width);

} // namespace metrolog::pictures
