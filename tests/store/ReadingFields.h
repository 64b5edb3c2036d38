#pragma once

#include "meter/Reading.h"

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

} // namespace metrolog
