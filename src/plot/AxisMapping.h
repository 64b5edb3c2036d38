#pragma once

namespace metrolog {

// The mapping of one axis between data values and pixels: the pixel of the
// low limit (origin), the signed pixel distance to the high limit (span),
// linear or base-10 logarithmic. Drawing makes one per axis and maps every
// point through it.
//
// It never fails: equal or unusable limits map every value to the middle of
// the span, a non-positive value on a logarithmic axis to the origin, and
// far-away values saturate at the int range; pixels map back to the low
// limit when the limits are unusable.
class AxisMapping
{
public:
    AxisMapping(double low, double high, bool logarithmic, int origin, int span);

    int ToPixel(double value) const;
    double ToValue(double pixel) const;

private:
    double mLow;
    double mStart;
    // Values are multiplied by this before mapping: 1, or 0.5 when the
    // limits lie further apart than a double holds.
    double mFactor = 1.0;
    double mStartScaled;
    bool mLogarithmic;
    bool mUsable;
    int mOrigin;
    int mSpan;
    double mScale;
};

} // namespace metrolog
