#pragma once

#include <QPainterPath>
#include <QPolygonF>

namespace metrolog {

// The area a pen of w x h pixels covers, as the drawing surface defines its
// pen: the pen's top-left corner runs along the path. QPainter's own wide
// pens are centred on the path and round or square their ends, so a thick
// line is filled as this area instead.

// The area the pen sweeps when its top-left corner runs from one point to
// the other: the convex hull of the pen's corners at both ends.
QPolygonF SweptPen(double x1, double y1, double x2, double y2, int w, int h);

// An outline's closed path, swept by a pen of more than one pixel: the union
// of every edge's swept area, each the same way round so that the winding
// rule fills overlaps once.
QPainterPath SweptOutline(const QPolygonF &path, int w, int h);

} // namespace metrolog
