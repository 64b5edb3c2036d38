#pragma once

#include "meter/Reading.h"

#include <cstdint>

namespace metrolog {

// A reading with the fields a frame decodes to, in the order of a stored
// row's codes.
inline Reading reading(int acdc, int digits, int unit, int range, double sign, double multiply, int status)
{
    Reading r;
    r.UT_ACDC = acdc;
    r.UT_Digits = digits;
    r.UT_Unit = unit;
    r.UT_Range = range;
    r.UT_Sign = sign;
    r.UT_Multiply = multiply;
    r.UT_AUTO = status;
    return r;
}

// Direct volts on the auto range: value = digits * 0.001.
inline Reading volts(std::int32_t digits)
{
    return reading(2, digits, 1, 0, 1.0, 0.001, 1);
}

// Resistance on the auto range: value = digits * multiply in the unit of
// the range (Ω for range 1, kΩ for 2 to 4, MΩ for 5 to 7).
inline Reading ohmsReading(std::int32_t digits, std::int32_t range, double multiply)
{
    return reading(0, digits, 4, range, 1.0, multiply, 1);
}

} // namespace metrolog
