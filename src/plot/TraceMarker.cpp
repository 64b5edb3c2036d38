// A trace's marker at one pixel, in each of the marker styles.
#include "Trace.h"

#include "Graphics.h"
#include "Saturate.h"

#include <QPoint>
#include <vector>

namespace metrolog {

void Trace::DrawMarker(Graphics &graphics, int px, int py) const
{
    // h is the half-size; t and u are one and two thirds of the size, used for the triangle.
    // Example: size 7 gives h 3, t 2, u 4, so the apex is 4 above the centre and the base is 2
    // below it.
    const long long s = MarkerSize;
    const long long h = s / 2;
    const long long t = s / 3;
    const long long u = (2 * s) / 3;
    // Only the shapes listed here move by half the pen, as DrawLine does; the point, the circle
    // and filled polygons are placed at the pixel itself.
    const bool outlined = MarkerStyle == MarkerCross || MarkerStyle == MarkerPlus
                          || MarkerStyle == MarkerStar
                          || (!MarkerSolid && (MarkerStyle == MarkerSquare
                                               || MarkerStyle == MarkerDiamond
                                               || MarkerStyle == MarkerTriangle));
    const long long w = outlined ? graphics.PenWidth() / 2 : 0;
    const long long cx = static_cast<long long>(px) - w;
    const long long cy = static_cast<long long>(py) - w;
    const int l = SaturatedInt(cx - h);
    const int r = SaturatedInt(cx + h);
    const int top = SaturatedInt(cy - h);
    const int bottom = SaturatedInt(cy + h);
    const int mx = SaturatedInt(cx);
    const int my = SaturatedInt(cy);
    const int size = SaturatedInt(s);

    // MarkerSolid decides between a filled and an outlined polygon for the square, diamond and
    // triangle.
    const auto polygon = [&](const std::vector<QPoint> &points) {
        if (MarkerSolid)
            graphics.FillPolygon(points);
        else
            graphics.DrawPolygon(points);
    };
    switch (MarkerStyle) {
    case MarkerPoint:
        // A fixed 3-by-3 dot centred on the pixel, whatever MarkerSize is.
        graphics.FillOval(SaturatedInt(cx - 1), SaturatedInt(cy - 1), 3, 3);
        break;
    case MarkerCircle:
        if (MarkerSolid)
            graphics.FillOval(l, top, size, size);
        else
            graphics.DrawOval(l, top, size, size);
        break;
    case MarkerCross:
    case MarkerStar:
        graphics.DrawLine(l, top, r, bottom);
        graphics.DrawLine(l, bottom, r, top);
        if (MarkerStyle == MarkerCross)
            break;
        // A star is the cross's diagonals followed by the plus's two lines.
        [[fallthrough]];
    case MarkerPlus:
        graphics.DrawLine(mx, top, mx, bottom);
        graphics.DrawLine(l, my, r, my);
        break;
    case MarkerSquare:
        polygon({{l, top}, {l, bottom}, {r, bottom}, {r, top}});
        break;
    case MarkerDiamond:
        polygon({{mx, bottom}, {r, my}, {mx, top}, {l, my}});
        break;
    case MarkerTriangle:
        polygon({{mx, SaturatedInt(cy - u)}, {r, SaturatedInt(cy + t)}, {l, SaturatedInt(cy + t)}});
        break;
    default:
        break;
    }
}

} // namespace metrolog
