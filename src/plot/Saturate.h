#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace metrolog {

// Conversions to int that cannot overflow: data far outside the limits maps
// to pixels far outside the picture, never to undefined behaviour.
inline int SaturatedInt(long long value)
{
    if (value > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

// Drops the fraction; NaN gives 0.
inline int SaturatedTrunc(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0)
        return std::numeric_limits<int>::max();
    if (value <= -2147483648.0)
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

// Nearest integer, halves away from zero; NaN gives 0. Written out rather
// than std::round, which is a library call in the hot path of every point.
inline int SaturatedRound(double value)
{
    if (!(value > -2147483648.5 && value < 2147483647.5))
        return SaturatedTrunc(value);
    const long long whole = static_cast<long long>(value);
    const double fraction = value - static_cast<double>(whole);
    if (fraction >= 0.5)
        return SaturatedInt(whole + 1);
    if (fraction <= -0.5)
        return SaturatedInt(whole - 1);
    return static_cast<int>(whole);
}

} // namespace metrolog
