#include "AxisMapping.h"

#include "Saturate.h"

#include <cmath>
#include <limits>

namespace metrolog {

namespace {

double Log10OrNaN(double value)
{
    return value > 0.0 ? std::log10(value) : std::numeric_limits<double>::quiet_NaN();
}

} // namespace

AxisMapping::AxisMapping(double low, double high, bool logarithmic, int origin, int span)
    : mLow(low),
      mStart(logarithmic ? Log10OrNaN(low) : low),
      mLogarithmic(logarithmic),
      mOrigin(origin),
      mSpan(span)
{
    const double end = logarithmic ? Log10OrNaN(high) : high;
    double range = end - mStart;
    // Limits of opposite sign near the end of the double range (a fit of
    // -1e308 ... 1e308) differ by more than a double holds; halved values
    // keep their proportions and stay finite.
    if (std::isinf(range) && std::isfinite(mStart) && std::isfinite(end)) {
        mFactor = 0.5;
        range = end * mFactor - mStart * mFactor;
    }
    mStartScaled = mStart * mFactor;
    mScale = span / range;
    mUsable = std::isfinite(range) && range != 0.0 && std::isfinite(mScale);
}

int AxisMapping::ToPixel(double value) const
{
    if (!mUsable || std::isnan(value))
        return SaturatedRound(mOrigin + mSpan / 2.0);
    if (mLogarithmic) {
        if (!(value > 0.0))
            return mOrigin;
        value = std::log10(value);
    }
    return SaturatedRound(mOrigin + mScale * (value * mFactor - mStartScaled));
}

double AxisMapping::ToValue(double pixel) const
{
    if (!mUsable || mScale == 0.0)
        return mLow;
    const double a = pixel - mOrigin;
    const double value = (a + mScale * mStartScaled) / mScale / mFactor;
    return mLogarithmic ? std::pow(10.0, value) : value;
}

} // namespace metrolog
