/*
 * Draws one data series onto a Graphics surface by mapping each finite (x, y) pair through the
 * graph's axis mappings to pixels, then drawing markers, stems and the segments between points.
 * Solid segments that lie wholly inside the graph's limits are gathered into one polyline run. Any
 * break flushes the run: a non-finite value, a segment that leaves the limits, or a non-solid line
 * style. A segment that reaches outside the limits is cut by SegmentClip in data units before
 * mapping, and DrawStemAt clamps stems to the limits. Draw sets the colour and pen first, and
 * DrawLine, DrawMarker and DrawStem then draw with that pen.
 */
#include "Trace.h"

#include "AxisMapping.h"
#include "Graph.h"
#include "Graphics.h"
#include "Saturate.h"

#include <QPoint>

#include <algorithm>
#include <cmath>

namespace metrolog {

namespace {

// Colour drawn in place of LineColor while the trace is Selected.
constexpr Color kSelectedColor = 0x9FCFFF;

} // namespace

// Overrides the member defaults of MarkerPoint and 0 for MarkerStyle and LineWidth.
Trace::Trace(Graph *graph) : MarkerStyle(MarkerNone), LineWidth(1), mGraph(graph) {}

Trace::Trace(Graph *graph, const std::vector<double> &xValues, const std::vector<double> &yValues,
             const QString &spec)
    : x(xValues), y(yValues), mGraph(graph)
{
    // Each property is looked up separately in the same spec, so a spec that names nothing gives a
    // solid black line of width 1 with no marker, from the lookups' fallbacks.
    LineStyle = GetLineStyle(spec);
    MarkerStyle = GetMarkerStyle(spec);
    LineWidth = GetLineWidth(spec);
    LineColor = GetColor(spec);
}

SegmentClip Trace::Clip() const
{
    // Built from the graph's limits at each call, in data units, not pixels.
    return SegmentClip(mGraph->MinX(), mGraph->MaxX(), mGraph->MinY(), mGraph->MaxY());
}

void Trace::Draw(Graphics &graphics) const
{
    // Returns before the pen or colour is touched; stems are skipped too when both styles are
    // none, even with Stem set.
    if (!Visible || (MarkerStyle == MarkerNone && LineStyle == LineNone))
        return;
    // Selection widens the pen by 2; the sum is formed in long long and saturated, so a LineWidth
    // near the int maximum cannot overflow.
    const int pen = Selected ? SaturatedInt(static_cast<long long>(LineWidth) + 2) : LineWidth;
    graphics.setForeColor(Selected ? kSelectedColor : LineColor);
    graphics.setPenWidth(pen);
    graphics.setPenHeight(pen);

    const AxisMapping mapX = mGraph->XMapping();
    const AxisMapping mapY = mGraph->YMapping();
    const SegmentClip clip = Clip();
    // Values past the end of the shorter vector are ignored.
    const std::size_t count = std::min(x.size(), y.size());
    // Whether the last point was finite, so a segment may join it to the current one; xp/yp and
    // pxp/pyp hold that point.
    bool previousDrawable = false;
    double xp = 0.0;
    double yp = 0.0;
    int pxp = 0;
    int pyp = 0;
    // Connected solid segments inside the limits go to the surface as one
    // polyline, already shifted by half the pen as DrawLine shifts them.
    const long long shift = pen / 2;
    // Pixel points of the polyline being gathered, already shifted by half the pen.
    std::vector<QPoint> run;
    const auto endRun = [&] {
        // A run of one point has no segment to draw; it is cleared either way.
        if (run.size() >= 2)
            graphics.DrawPolyline(run);
        run.clear();
    };
    const auto shifted = [shift](int px, int py) {
        // Example: pen 3 gives shift 1, so pixel (10, 20) becomes (9, 19).
        return QPoint(SaturatedInt(px - shift), SaturatedInt(py - shift));
    };
    for (std::size_t i = 0; i < count; ++i) {
        const double xc = x[i];
        const double yc = y[i];
        // A non-finite value ends the polyline, and the next finite point starts afresh with no
        // segment back to the point before the gap.
        if (!std::isfinite(xc) || !std::isfinite(yc)) {
            endRun();
            previousDrawable = false;
            continue;
        }
        const int pxc = mapX.ToPixel(xc);
        const int pyc = mapY.ToPixel(yc);
        // A run of points on one pixel is drawn once, as its first point;
        // the next segment still starts from the run's last point.
        if (!previousDrawable || pxp != pxc || pyp != pyc) {
            // The marker test is made in data units against the limits, so a point outside them
            // gets no marker.
            if (MarkerStyle != MarkerNone && clip.Contains(xc, yc))
                DrawMarker(graphics, pxc, pyc);
            if (Stem)
                DrawStemAt(graphics, mapX, mapY, xc, yc);
            // The previous point here is the last point of any same-pixel run, because the point
            // fields are updated even for skipped points.
            if (previousDrawable && LineStyle != LineNone) {
                const bool inside = clip.Contains(xp, yp) && clip.Contains(xc, yc);
                // The first solid inside segment of a run also pushes its start point; later ones
                // push only their end.
                if (inside && LineStyle == LineSolid) {
                    if (run.empty())
                        run.push_back(shifted(pxp, pyp));
                    run.push_back(shifted(pxc, pyc));
                } else {
                    // A dashed or clipped segment is drawn on its own, so the polyline is flushed
                    // first and does not bridge across it.
                    endRun();
                    if (inside)
                        DrawLine(graphics, pxp, pyp, pxc, pyc);
                    else
                        DrawSegment(graphics, mapX, mapY, clip, xp, yp, xc, yc);
                }
            }
        }
        // Runs for skipped points too, so the next segment starts from the latest data point on
        // this pixel.
        previousDrawable = true;
        xp = xc;
        yp = yc;
        pxp = pxc;
        pyp = pyc;
    }
    // Flushes the run still open after the last point.
    endRun();
}

void Trace::DrawStemAt(Graphics &graphics, const AxisMapping &mapX, const AxisMapping &mapY,
                       double xc, double yc) const
{
    // The stem runs from y = 0 to the value, both clamped into the y limits. Example: with limits
    // 1..10, a value of 0.5 is skipped because both 0 and 0.5 lie below 1, while a value of 5
    // draws from 1 to 5.
    const double minY = mGraph->MinY();
    const double maxY = mGraph->MaxY();
    if (xc < mGraph->MinX() || xc > mGraph->MaxX())
        return;
    if ((0.0 < minY && yc < minY) || (maxY < 0.0 && yc > maxY))
        return;
    const double base = std::min(std::max(0.0, minY), maxY);
    const double top = std::min(std::max(yc, minY), maxY);
    DrawStem(graphics, mapX.ToPixel(xc), mapY.ToPixel(base), mapY.ToPixel(top));
}

void Trace::DrawSegment(Graphics &graphics, const AxisMapping &mapX, const AxisMapping &mapY,
                        const SegmentClip &clip, double xp, double yp, double xc, double yc) const
{
    SegmentClip::Segment part;
    // Draws nothing when Clip returns false; otherwise the parts it returns are mapped to pixels
    // and drawn with the trace's line style.
    if (clip.Clip(xp, yp, xc, yc, part))
        DrawLine(graphics, mapX.ToPixel(part.x1), mapY.ToPixel(part.y1), mapX.ToPixel(part.x2),
                 mapY.ToPixel(part.y2));
}

void Trace::DrawStem(Graphics &graphics, int px, int y1, int y2) const
{
    // Applies the same half-pen shift as DrawLine, giving a vertical line at column px - w.
    const long long w = graphics.PenWidth() / 2;
    graphics.DrawLine(SaturatedInt(px - w), SaturatedInt(y1 - w), SaturatedInt(px - w),
                      SaturatedInt(y2 - w));
}

} // namespace metrolog
