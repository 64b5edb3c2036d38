// A trace's line between two pixels, solid or in its dash pattern.
#include "Trace.h"

#include "Graphics.h"
#include "Saturate.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace metrolog {

namespace {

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

} // namespace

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

} // namespace metrolog
