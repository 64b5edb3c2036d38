#include "TickLocator.h"

#include <algorithm>
#include <cmath>

namespace metrolog {

namespace {

constexpr double kDecadeTolerance = 1e-6;
constexpr std::int64_t kSecondsPerDay = 86400;
constexpr std::int64_t kSecondsPerWeek = 7 * kSecondsPerDay;
// 1970-01-01 was a Thursday; weeks start on the Monday four days later.
constexpr std::int64_t kFirstMonday = 4 * kSecondsPerDay;
constexpr double kMostClockTicks = 1000.0;

// Noise of the tick arithmetic is a few ulps of the limits' size; a tick
// further than this from zero or a limit is really elsewhere. Never more
// than a small part of a step, so a tiny range keeps distinct ticks.
double SnapTolerance(double min, double max, double step)
{
    return std::min(1e-12 * (std::abs(min) + std::abs(max)), 1e-3 * step);
}

} // namespace

TickLocator::TickLocator(double min, double max) : mMin(min), mMax(max) {}

TickLocator::Limits TickLocator::EmptyLimits(bool logarithmic)
{
    return logarithmic ? Limits{1.0, 10.0} : Limits{-1.0, 1.0};
}

TickLocator::Limits TickLocator::FitLinear(double low, double high)
{
    if (low == high) {
        low -= 1.0;
        high += 1.0;
        // Beyond 2^53 the unit step is lost in rounding.
        if (low == high) {
            low -= std::abs(low) * 1e-9;
            high += std::abs(high) * 1e-9;
        }
    }
    const double step = std::pow(10.0, std::round(std::log10(high - low)) - 1.0);
    const double roundedLow = step * std::floor(low / step);
    const double roundedHigh = step * std::ceil(high / step);
    if (std::isfinite(roundedLow) && std::isfinite(roundedHigh) && step > 0.0) {
        low = roundedLow;
        high = roundedHigh;
    }
    return {low, high};
}

TickLocator::Limits TickLocator::FitLogarithmic(double high, double smallestPositive)
{
    double p = smallestPositive;
    if (!(p > 0.0))
        p = 1.0;
    if (!(p < high))
        high = 10.0 * p;
    const double decadeLow = std::pow(10.0, std::floor(std::log10(p)));
    const double decadeHigh = std::pow(10.0, std::ceil(std::log10(high)));
    return {decadeLow > 0.0 ? decadeLow : p, std::isfinite(decadeHigh) ? decadeHigh : high};
}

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

double TickLocator::RoundStep(int mostIntervals) const
{
    if (!(mMin < mMax && std::isfinite(mMin) && std::isfinite(mMax) && mostIntervals > 0))
        return 0.0;
    // Weighed limits stay finite where the difference of limits of opposite
    // sign near the end of the double range overflows.
    const double least = mMax / mostIntervals - mMin / mostIntervals;
    if (!(least > 0.0) || !std::isfinite(least))
        return 0.0;
    // The logarithm may land a hair on either side of a whole power.
    const int first = static_cast<int>(std::floor(std::log10(least))) - 1;
    for (int e = first; e <= first + 2; ++e)
        for (int mantissa : {1, 2, 5}) {
            const double step = DecadeMultiple(mantissa, e);
            if (step >= least * (1.0 - 1e-12))
                return std::isfinite(step) ? step : 0.0;
        }
    return 0.0;
}

std::vector<double> TickLocator::Multiples(double step, int skipEvery) const
{
    std::vector<double> ticks;
    if (!(step > 0.0) || !std::isfinite(step))
        return ticks;
    // Limits a step or less apart in millions of steps from zero would need
    // multiples a double cannot tell apart.
    constexpr double kFarthestMultiple = 1e12;
    const double low = std::ceil(mMin / step - 1e-9);
    const double high = std::floor(mMax / step + 1e-9);
    if (!(std::abs(low) < kFarthestMultiple && std::abs(high) < kFarthestMultiple) || high - low > 1000.0)
        return ticks;
    // k x step as an integer multiple of a power of ten, so that 3 x 0.1 is
    // 0.3 and not 0.30000000000000004.
    const int e = static_cast<int>(std::floor(std::log10(step) + 1e-9));
    const double mantissa = std::round(step / DecadeMultiple(1, e) * 1e6) / 1e6;
    const double tolerance = SnapTolerance(mMin, mMax, step);
    for (double k = low; k <= high; k += 1.0) {
        if (skipEvery > 0 && std::fmod(k, skipEvery) == 0.0)
            continue;
        const double count = k * mantissa;
        double tick = e >= 0 ? count * DecadeMultiple(1, e) : count / DecadeMultiple(1, -e);
        if (std::abs(tick) <= tolerance)
            tick = 0.0;
        else if (std::abs(tick - mMin) <= tolerance)
            tick = mMin;
        else if (std::abs(tick - mMax) <= tolerance)
            tick = mMax;
        if (mMin <= tick && tick <= mMax)
            ticks.push_back(tick);
    }
    return ticks;
}

std::vector<double> TickLocator::RoundTicks(int mostIntervals) const
{
    std::vector<double> ticks = Multiples(RoundStep(mostIntervals), 0);
    return ticks.empty() ? LinearTicks() : ticks;
}

std::vector<double> TickLocator::RoundMinorTicks(int mostIntervals) const
{
    const double step = RoundStep(mostIntervals);
    if (Multiples(step, 0).empty())
        return LinearMinorTicks();
    const int e = static_cast<int>(std::floor(std::log10(step) + 1e-9));
    const bool two = std::abs(step / DecadeMultiple(1, e) - 2.0) < 1e-6;
    const int parts = two ? 4 : 5;
    return Multiples(step / parts, parts);
}

const std::vector<std::int64_t> &TickLocator::ClockSteps()
{
    static const std::vector<std::int64_t> steps = {
        1, 2, 5, 10, 15, 30,
        60, 2 * 60, 5 * 60, 10 * 60, 15 * 60, 30 * 60,
        3600, 2 * 3600, 3 * 3600, 6 * 3600, 12 * 3600,
        kSecondsPerDay, 2 * kSecondsPerDay, kSecondsPerWeek};
    return steps;
}

std::int64_t TickLocator::ClockStep(int mostIntervals) const
{
    if (!(mMin < mMax && std::isfinite(mMin) && std::isfinite(mMax) && mostIntervals > 0))
        return 0;
    const double range = mMax - mMin;
    for (std::int64_t step : ClockSteps())
        if (range / static_cast<double>(step) <= mostIntervals)
            return step;
    return ClockSteps().back();
}

std::vector<double> TickLocator::ClockTicks(std::int64_t origin, std::int64_t step) const
{
    std::vector<double> ticks;
    if (!(mMin <= mMax && std::isfinite(mMin) && std::isfinite(mMax) && step > 0))
        return ticks;
    const std::int64_t offset = step == kSecondsPerWeek ? kFirstMonday : 0;
    // The clock times of the limits stay exact doubles for any date a
    // recording has; the ticks themselves are counted in whole seconds.
    const double low = std::ceil((static_cast<double>(origin - offset) + mMin) / step - 1e-9);
    const double high = std::floor((static_cast<double>(origin - offset) + mMax) / step + 1e-9);
    if (!(high - low < kMostClockTicks && std::abs(low) < 1e15 && std::abs(high) < 1e15))
        return ticks;
    for (auto k = static_cast<std::int64_t>(low); k <= static_cast<std::int64_t>(high); ++k) {
        const double tick = static_cast<double>(offset + k * step - origin);
        if (mMin <= tick && tick <= mMax)
            ticks.push_back(tick);
    }
    return ticks;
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
