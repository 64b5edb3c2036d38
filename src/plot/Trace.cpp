#include "Trace.h"

#include "Graph.h"
#include "Graphics.h"
#include "Saturate.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

namespace metrolog {

namespace {

constexpr Color kSelectedColor = 0x9FCFFF;
constexpr double kHitDistance = 3.0;
// More dash periods than any surface could show; bounds the loop for lines
// that run far beyond the picture.
constexpr long long kMostDashPeriods = 1 << 20;

struct DashPiece {
    double from;
    double to;
};

// A period is LineWidth + extra pixels long.
struct DashPattern {
    double extra;
    int pieceCount;
    std::array<DashPiece, 2> pieces;
};

constexpr DashPattern kDotted = {6.0, 1, {{{0.0, 2.0}, {0.0, 0.0}}}};
constexpr DashPattern kDashDot = {18.0, 2, {{{0.0, 8.0}, {12.0, 14.0}}}};
constexpr DashPattern kDashed = {16.0, 1, {{{0.0, 8.0}, {0.0, 0.0}}}};

template <typename Table>
int Lookup(const QString &spec, const Table &table, int fallback)
{
    for (const QString &part : spec.split(QLatin1Char(' '))) {
        const QString token = part.trimmed();
        for (const auto &entry : table)
            if (token.compare(QLatin1String(entry.first), Qt::CaseInsensitive) == 0)
                return entry.second;
    }
    return fallback;
}

bool Between(double value, double a, double b)
{
    return std::min(a, b) <= value && value <= std::max(a, b);
}

bool LineContains(double x, double y, double x1, double y1, double x2, double y2)
{
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    const double length = std::hypot(dx, dy);
    if (!(length > 0.0))
        return false;
    const double distance = std::abs(dx * (y1 - y) - dy * (x1 - x)) / length;
    if (!(distance < kHitDistance))
        return false;
    return std::hypot(x - x1, y - y1) <= length + kHitDistance
           && std::hypot(x - x2, y - y2) <= length + kHitDistance;
}

} // namespace

Trace::Trace(Graph *graph) : MarkerStyle(MarkerNone), LineWidth(1), mGraph(graph) {}

Trace::Trace(Graph *graph, const std::vector<double> &xValues, const std::vector<double> &yValues,
             const QString &spec)
    : x(xValues), y(yValues), mGraph(graph)
{
    LineStyle = GetLineStyle(spec);
    MarkerStyle = GetMarkerStyle(spec);
    LineWidth = GetLineWidth(spec);
    LineColor = GetColor(spec);
}

int Trace::GetLineStyle(const QString &spec)
{
    static const std::array<std::pair<const char *, int>, 10> table = {{
        {"-", LineSolid},     {"solid", LineSolid},    {":", LineDotted},  {"dotted", LineDotted},
        {"-.", LineDashDot},  {"dashdot", LineDashDot}, {"--", LineDashed}, {"dashed", LineDashed},
        {"n", LineNone},      {"none", LineNone},
    }};
    return Lookup(spec, table, LineSolid);
}

int Trace::GetMarkerStyle(const QString &spec)
{
    static const std::array<std::pair<const char *, int>, 15> table = {{
        {".", MarkerPoint},   {"point", MarkerPoint},     {"o", MarkerCircle},
        {"circle", MarkerCircle}, {"x", MarkerCross},     {"+", MarkerPlus},
        {"plus", MarkerPlus}, {"*", MarkerStar},          {"star", MarkerStar},
        {"s", MarkerSquare},  {"square", MarkerSquare},   {"d", MarkerDiamond},
        {"diamond", MarkerDiamond}, {"t", MarkerTriangle}, {"triangle", MarkerTriangle},
    }};
    return Lookup(spec, table, MarkerNone);
}

Color Trace::GetColor(const QString &spec)
{
    static const std::array<std::pair<const char *, int>, 12> table = {{
        {"b", 0x0000FF}, {"blue", 0x0000FF},    {"g", 0x00CC00}, {"green", 0x00CC00},
        {"r", 0xFF0000}, {"red", 0xFF0000},     {"c", 0x00CCCC}, {"cyan", 0x00CCCC},
        {"m", 0xFF00FF}, {"magenta", 0xFF00FF}, {"y", 0xDDDD00}, {"yellow", 0xDDDD00},
    }};
    return static_cast<Color>(Lookup(spec, table, 0x000000));
}

int Trace::GetLineWidth(const QString &spec)
{
    static const QRegularExpression leadingNumber(
        QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)([eE][+-]?\\d+)?"));
    for (const QString &part : spec.split(QLatin1Char(' '))) {
        const QRegularExpressionMatch match = leadingNumber.match(part.trimmed());
        const double value = match.hasMatch() ? match.captured(0).toDouble() : 0.0;
        if (value > 0.0)
            return SaturatedTrunc(value);
    }
    return 1;
}

bool Trace::Inside(double xv, double yv) const
{
    return mGraph->MinX() <= xv && xv <= mGraph->MaxX() && mGraph->MinY() <= yv
           && yv <= mGraph->MaxY();
}

void Trace::Draw(Graphics &graphics) const
{
    if (!Visible || (MarkerStyle == MarkerNone && LineStyle == LineNone))
        return;
    const int pen = Selected ? SaturatedInt(static_cast<long long>(LineWidth) + 2) : LineWidth;
    graphics.setForeColor(Selected ? kSelectedColor : LineColor);
    graphics.setPenWidth(pen);
    graphics.setPenHeight(pen);

    const AxisMapping mapX = mGraph->XMapping();
    const AxisMapping mapY = mGraph->YMapping();
    const std::size_t count = std::min(x.size(), y.size());
    bool previousDrawable = false;
    double xp = 0.0;
    double yp = 0.0;
    int pxp = 0;
    int pyp = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const double xc = x[i];
        const double yc = y[i];
        if (!std::isfinite(xc) || !std::isfinite(yc)) {
            previousDrawable = false;
            continue;
        }
        const int pxc = mapX.ToPixel(xc);
        const int pyc = mapY.ToPixel(yc);
        // A run of points on one pixel is drawn once, as its first point;
        // the next segment still starts from the run's last point.
        if (!previousDrawable || pxp != pxc || pyp != pyc) {
            if (MarkerStyle != MarkerNone && Inside(xc, yc))
                DrawMarker(graphics, pxc, pyc);
            if (Stem)
                DrawStemAt(graphics, mapX, mapY, xc, yc);
            if (previousDrawable && LineStyle != LineNone) {
                if (Inside(xp, yp) && Inside(xc, yc))
                    DrawLine(graphics, pxp, pyp, pxc, pyc);
                else
                    DrawSegment(graphics, mapX, mapY, xp, yp, xc, yc);
            }
        }
        previousDrawable = true;
        xp = xc;
        yp = yc;
        pxp = pxc;
        pyp = pyc;
    }
}

void Trace::DrawStemAt(Graphics &graphics, const AxisMapping &mapX, const AxisMapping &mapY,
                       double xc, double yc) const
{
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
                        double xp, double yp, double xc, double yc) const
{
    const double minX = mGraph->MinX();
    const double maxX = mGraph->MaxX();
    const double minY = mGraph->MinY();
    const double maxY = mGraph->MaxY();
    if ((xp < minX && xc < minX) || (xp > maxX && xc > maxX) || (yp < minY && yc < minY)
        || (yp > maxY && yc > maxY))
        return;
    double startX = xp;
    double startY = yp;
    if (!Inside(xp, yp) && !FindEdgePoint(xp, yp, xc, yc, startX, startY))
        return;
    if (!Inside(xc, yc)) {
        // Drawn from the current point's edge back to the previous end, so a
        // dash pattern starts at the edge.
        double edgeX = xc;
        double edgeY = yc;
        if (!FindEdgePoint(xc, yc, startX, startY, edgeX, edgeY))
            return;
        DrawLine(graphics, mapX.ToPixel(edgeX), mapY.ToPixel(edgeY), mapX.ToPixel(startX),
                 mapY.ToPixel(startY));
        return;
    }
    DrawLine(graphics, mapX.ToPixel(startX), mapY.ToPixel(startY), mapX.ToPixel(xc),
             mapY.ToPixel(yc));
}

bool Trace::FindEdgePoint(double x1, double y1, double x2, double y2, double &xe,
                          double &ye) const
{
    const double minX = mGraph->MinX();
    const double maxX = mGraph->MaxX();
    const double minY = mGraph->MinY();
    const double maxY = mGraph->MaxY();
    const bool vertical = x1 == x2;
    const double k = vertical ? 0.0 : (y2 - y1) / (x2 - x1);
    const double b = y1 - x1 * k;
    const auto yAt = [&](double xv) { return b + k * xv; };
    // A vertical segment meets a y limit at its own x; a horizontal one never
    // meets a y limit it does not already lie on.
    const auto xAt = [&](double yv) {
        if (vertical)
            return x1;
        return k == 0.0 ? std::numeric_limits<double>::quiet_NaN() : (yv - b) / k;
    };

    double cx = x1;
    double cy = y1;
    if (x1 < minX || x1 > maxX) {
        if (vertical)
            return false;
        cx = x1 < minX ? minX : maxX;
        cy = yAt(cx);
        if (cy < minY || cy > maxY) {
            cy = cy < minY ? minY : maxY;
            cx = xAt(cy);
            if (!(minX <= cx && cx <= maxX))
                return false;
        }
    } else if (y1 < minY || y1 > maxY) {
        cy = y1 < minY ? minY : maxY;
        cx = xAt(cy);
        if (cx < minX || cx > maxX) {
            cx = cx < minX ? minX : maxX;
            cy = yAt(cx);
            if (!(minY <= cy && cy <= maxY))
                return false;
        }
    }
    if (!Between(cx, x1, x2) || !Between(cy, y1, y2))
        return false;
    xe = cx;
    ye = cy;
    return true;
}

void Trace::DrawLine(Graphics &graphics, int x1, int y1, int x2, int y2) const
{
    const long long w = graphics.PenWidth() / 2;
    const int sx = SaturatedInt(x1 - w);
    const int sy = SaturatedInt(y1 - w);
    const int ex = SaturatedInt(x2 - w);
    const int ey = SaturatedInt(y2 - w);

    const DashPattern *pattern = nullptr;
    switch (LineStyle) {
    case LineSolid:
        graphics.DrawLine(sx, sy, ex, ey);
        return;
    case LineDotted:
        pattern = &kDotted;
        break;
    case LineDashDot:
        pattern = &kDashDot;
        break;
    case LineDashed:
        pattern = &kDashed;
        break;
    default:
        return;
    }
    const double period = LineWidth + pattern->extra;

    const double dx = static_cast<double>(x2) - x1;
    const double dy = static_cast<double>(y2) - y1;
    const double length = std::hypot(dx, dy);
    if (!(length > period) || period < 1.0) {
        graphics.DrawLine(sx, sy, ex, ey);
        return;
    }
    const long long periods = std::min(std::llround(length / period), kMostDashPeriods);
    const auto at = [&](double d, double start, double delta) {
        return SaturatedRound(start + d / length * delta);
    };
    // Each segment starts its pattern afresh; pieces are not cut at its end.
    for (long long j = 0; j < periods; ++j) {
        const double offset = period * static_cast<double>(j);
        for (int p = 0; p < pattern->pieceCount; ++p) {
            const DashPiece &piece = pattern->pieces[static_cast<std::size_t>(p)];
            graphics.DrawLine(at(offset + piece.from, sx, dx), at(offset + piece.from, sy, dy),
                              at(offset + piece.to, sx, dx), at(offset + piece.to, sy, dy));
        }
    }
}

void Trace::DrawMarker(Graphics &graphics, int px, int py) const
{
    const long long s = MarkerSize;
    const long long h = s / 2;
    const long long t = s / 3;
    const long long u = (2 * s) / 3;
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

    const auto polygon = [&](const std::vector<QPoint> &points) {
        if (MarkerSolid)
            graphics.FillPolygon(points);
        else
            graphics.DrawPolygon(points);
    };
    switch (MarkerStyle) {
    case MarkerPoint:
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

void Trace::DrawStem(Graphics &graphics, int px, int y1, int y2) const
{
    const long long w = graphics.PenWidth() / 2;
    graphics.DrawLine(SaturatedInt(px - w), SaturatedInt(y1 - w), SaturatedInt(px - w),
                      SaturatedInt(y2 - w));
}

bool Trace::MarkerContains(double px, double py, double mx, double my) const
{
    const double tolerance = MarkerStyle != MarkerNone ? std::max(3, MarkerSize / 2) : 3;
    return std::abs(mx - px) <= tolerance && std::abs(my - py) <= tolerance;
}

bool Trace::Contains(double px, double py, int &index) const
{
    if (x.empty())
        return false;
    struct Listed {
        int px;
        int py;
        int index;
        bool joined;
    };
    // Distinct pixel positions in data order; a position after a value that
    // cannot be drawn is not joined to the one before it.
    std::vector<Listed> listed;
    const AxisMapping mapX = mGraph->XMapping();
    const AxisMapping mapY = mGraph->YMapping();
    const std::size_t count = std::min(x.size(), y.size());
    bool joined = false;
    for (std::size_t i = 0; i < count; ++i) {
        if (!std::isfinite(x[i]) || !std::isfinite(y[i])) {
            joined = false;
            continue;
        }
        const int lx = mapX.ToPixel(x[i]);
        const int ly = mapY.ToPixel(y[i]);
        if (joined && listed.back().px == lx && listed.back().py == ly)
            continue;
        listed.push_back({lx, ly, static_cast<int>(i), joined});
        joined = true;
    }

    index = -1;
    for (const Listed &p : listed)
        if (MarkerContains(px, py, p.px, p.py)) {
            index = p.index;
            return true;
        }
    if (LineStyle != LineNone)
        for (std::size_t i = 1; i < listed.size(); ++i)
            if (listed[i].joined
                && LineContains(px, py, listed[i - 1].px, listed[i - 1].py, listed[i].px,
                                listed[i].py))
                return true;
    if (Stem) {
        const int zero = mapY.ToPixel(0.0);
        for (const Listed &p : listed)
            if (LineContains(px, py, p.px, zero, p.px, p.py))
                return true;
    }
    return false;
}

} // namespace metrolog
