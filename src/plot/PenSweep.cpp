/*
 * Builds the area a rectangular pen covers as its top-left corner moves along a segment, as the
 * convex hull of the pen's corners at both ends, and joins such hulls, one per edge, into a path
 * for closed outlines.
 */
#include "PenSweep.h"

#include <algorithm>
#include <array>

namespace metrolog {

namespace {

double Cross(const QPointF &o, const QPointF &a, const QPointF &b)
{
    return (a.x() - o.x()) * (b.y() - o.y()) - (a.y() - o.y()) * (b.x() - o.x());
}

} // namespace

QPolygonF SweptPen(double x1, double y1, double x2, double y2, int w, int h)
{
    std::array<QPointF, 8> corners = {
        QPointF(x1, y1), QPointF(x1 + w, y1), QPointF(x1, y1 + h), QPointF(x1 + w, y1 + h),
        QPointF(x2, y2), QPointF(x2 + w, y2), QPointF(x2, y2 + h), QPointF(x2 + w, y2 + h)};
    // Sorted by x, then y, for the monotone chain: lower hull from left to right, then upper hull
    // from right to left.
    std::sort(corners.begin(), corners.end(), [](const QPointF &a, const QPointF &b) {
        return a.x() < b.x() || (a.x() == b.x() && a.y() < b.y());
    });
    std::array<QPointF, 16> hull;
    int k = 0;
    for (const QPointF &p : corners) {
        // A cross product of zero or less drops points that do not turn left, collinear and
        // repeated corners included.
        while (k >= 2 && Cross(hull[k - 2], hull[k - 1], p) <= 0)
            --k;
        hull[k++] = p;
    }
    for (int i = static_cast<int>(corners.size()) - 2, lower = k + 1; i >= 0; --i) {
        while (k >= lower && Cross(hull[k - 2], hull[k - 1], corners[i]) <= 0)
            --k;
        hull[k++] = corners[i];
    }
    QPolygonF polygon;
    // The last hull point repeats the first and is left out.
    for (int i = 0; i < k - 1; ++i)
        polygon.append(hull[i]);
    return polygon;
}

QPainterPath SweptOutline(const QPolygonF &path, int w, int h)
{
    QPainterPath outline;
    outline.setFillRule(Qt::WindingFill);
    for (int i = 0; i < path.size(); ++i) {
        const QPointF &a = path[i];
        const QPointF &b = path[(i + 1) % path.size()];
        outline.addPolygon(SweptPen(a.x(), a.y(), b.x(), b.y(), w, h));
        outline.closeSubpath();
    }
    return outline;
}

} // namespace metrolog
