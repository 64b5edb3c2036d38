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
    const double range = end - mStart;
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
    return SaturatedRound(mOrigin + mScale * (value - mStart));
}

double AxisMapping::ToValue(double pixel) const
{
    if (!mUsable || mScale == 0.0)
        return mLow;
    const double a = pixel - mOrigin;
    const double value = (a + mScale * mStart) / mScale;
    return mLogarithmic ? std::pow(10.0, value) : value;
}

} // namespace metrolog
