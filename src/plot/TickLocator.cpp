#include "TickLocator.h"

#include <algorithm>
#include <cmath>

namespace metrolog {

namespace {

constexpr double kDecadeTolerance = 1e-6;

// Noise of the tick arithmetic is a few ulps of the limits' size; a tick
// further than this from zero or a limit is really elsewhere. Never more
// than a small part of a step, so a tiny range keeps distinct ticks.
double SnapTolerance(double min, double max, double step)
{
    return std::min(1e-12 * (std::abs(min) + std::abs(max)), 1e-3 * step);
}

} // namespace

TickLocator::TickLocator(double min, double max) : mMin(min), mMax(max) {}

bool TickLocator::IsDecadeBoundary(double value)
{
    const double l = std::log10(value);
    return std::abs(l - std::round(l)) < kDecadeTolerance;
}

double TickLocator::DecadeMultiple(int j, int e)
{
    return e >= 0 ? j * std::pow(10.0, e) : j / std::pow(10.0, -e);
}

std::vector<double> TickLocator::Fractions(int parts, int skipEvery) const
{
    std::vector<double> ticks;
    if (!(mMin < mMax && std::isfinite(mMin) && std::isfinite(mMax)))
        return ticks;
    const double range = mMax - mMin;
    // Limits of opposite sign near the end of the double range have a
    // difference that overflows; weighing the limits instead stays finite.
    const bool overflows = !std::isfinite(range);
    const double step = overflows ? mMax / parts - mMin / parts : range / parts;
    const double tolerance = SnapTolerance(mMin, mMax, step);
    for (int i = 0; i <= parts; ++i) {
        if (skipEvery > 0 && i % skipEvery == 0)
            continue;
        const double fraction = static_cast<double>(i) / parts;
        double tick = overflows ? mMin * (1.0 - fraction) + mMax * fraction : i * range / parts + mMin;
        if (std::abs(tick) <= tolerance)
            tick = 0.0;
        else if (std::abs(tick - mMin) <= tolerance)
            tick = mMin;
        else if (std::abs(tick - mMax) <= tolerance)
            tick = mMax;
        ticks.push_back(tick);
    }
    return ticks;
}

std::vector<double> TickLocator::LinearTicks() const
{
    return Fractions(10, 0);
}

std::vector<double> TickLocator::LinearMinorTicks() const
{
    return Fractions(50, 5);
}

std::vector<double> TickLocator::LogTicks(bool nearestDecades) const
{
    std::vector<double> ticks;
    if (!(0.0 < mMin && mMin < mMax && std::isfinite(mMax)))
        return ticks;
    const double lowLog = std::log10(mMin);
    const double highLog = std::log10(mMax);
    const int first = static_cast<int>(nearestDecades ? std::round(lowLog) : std::floor(lowLog));
    const int last = static_cast<int>(nearestDecades ? std::round(highLog) : std::ceil(highLog)) - 1;
    // A multiple as close to a limit as a decade boundary may be is that
    // limit; otherwise 1000 and a maximum of 1000.0000001 would be two ticks
    // on one pixel.
    const auto near = [](double a, double b) {
        return std::abs(std::log10(a) - std::log10(b)) < kDecadeTolerance;
    };
    for (int e = first; e <= last; ++e)
        for (int j = 1; j <= 9; ++j) {
            double tick = DecadeMultiple(j, e);
            if (near(tick, mMin))
                tick = mMin;
            else if (near(tick, mMax))
                tick = mMax;
            if (mMin <= tick && tick <= mMax && (ticks.empty() || tick != ticks.back()))
                ticks.push_back(tick);
        }
    if (IsDecadeBoundary(mMax) && (ticks.empty() || ticks.back() != mMax))
        ticks.push_back(mMax);
    return ticks;
}

} // namespace metrolog
