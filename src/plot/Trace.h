#pragma once

#include "Color.h"
#include "SegmentClip.h"

#include <QString>
#include <vector>

namespace metrolog {

class AxisMapping;
class Graph;
class Graphics;

// One data series of a graph: x and y values in data units (the trace's own
// copies) and the style they are drawn in. The style usually comes from a
// style spec, a few space-separated tokens such as "- . b 1" (line style,
// marker, colour, width); a token matches whole, ignoring letter case, and
// the first token that names a property wins.
//
// Not-a-number and infinite values are never drawn; a line breaks at them.
//
// The work is spread by concern: drawing in Trace.cpp, reading the style
// string in TraceStyle.cpp, lines and dashes in TraceLine.cpp, markers in
// TraceMarker.cpp, hit testing in TraceHit.cpp and cutting segments to the
// limits in SegmentClip.
class Trace
{
public:
    static constexpr int LineSolid = 0;
    static constexpr int LineDotted = 1;
    static constexpr int LineDashDot = 2;
    static constexpr int LineDashed = 3;
    static constexpr int LineNone = 4;

    static constexpr int MarkerPoint = 0;
    static constexpr int MarkerCircle = 1;
    static constexpr int MarkerCross = 2;
    static constexpr int MarkerPlus = 3;
    static constexpr int MarkerStar = 4;
    static constexpr int MarkerSquare = 5;
    static constexpr int MarkerDiamond = 6;
    static constexpr int MarkerTriangle = 7;
    static constexpr int MarkerNone = 8;

    // An empty trace: solid black line of width 1, no marker.
    explicit Trace(Graph *graph);
    Trace(Graph *graph, const std::vector<double> &xValues, const std::vector<double> &yValues,
          const QString &spec);

    std::vector<double> x;
    std::vector<double> y;
    Color LineColor = 0x000000;
    int LineStyle = LineSolid;
    int MarkerStyle = MarkerPoint;
    int LineWidth = 0;
    int MarkerSize = 7;
    bool Selected = false;
    QString DisplayName;
    bool MarkerSolid = false;
    bool Stem = false;
    bool Visible = true;

    // Sets the surface's colour and pen and leaves them so.
    void Draw(Graphics &graphics) const;
    // The following three draw with the surface's current colour and pen;
    // the legend uses them for its samples.
    void DrawMarker(Graphics &graphics, int px, int py) const;
    void DrawLine(Graphics &graphics, int x1, int y1, int x2, int y2) const;
    void DrawStem(Graphics &graphics, int px, int y1, int y2) const;

    // Whether the pixel position hits the trace: a marker region first (index
    // gets the data index), then a segment or a stem (index gets -1). An
    // empty trace leaves index alone.
    bool Contains(double px, double py, int &index) const;

    static int GetLineStyle(const QString &spec);
    static int GetMarkerStyle(const QString &spec);
    static int GetLineWidth(const QString &spec);
    static Color GetColor(const QString &spec);

private:
    SegmentClip Clip() const;
    void DrawSegment(Graphics &graphics, const AxisMapping &mapX, const AxisMapping &mapY,
                     const SegmentClip &clip, double xp, double yp, double xc, double yc) const;
    void DrawStemAt(Graphics &graphics, const AxisMapping &mapX, const AxisMapping &mapY,
                    double xc, double yc) const;
    bool MarkerContains(double px, double py, double mx, double my) const;

    Graph *mGraph;
};

} // namespace metrolog
