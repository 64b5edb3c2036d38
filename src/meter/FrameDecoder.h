#pragma once

#include "Reading.h"

namespace metrolog {

// Turns one frame into the reading fields. Every frame decodes: digit
// positions holding 10 to 15 simply add that many times their weight, and a
// count above the display's limit is left for the display to show as
// overload.
//
// For the frequency function (unit code 12) bit 2 of the status byte selects
// the duty-cycle ("%") reading, which is never negative, so UT_Sign stays
// +1.0 there; UT_AUTO still keeps bit 2 so the unit text reads "%".
Reading DecodeStream(const MeterFrame &data);

// True for the values UT_Multiply can take: exactly 1, 0.1, 0.01, 0.001 or
// 0.0001. The display compares UT_Multiply with these constants for
// equality to place the decimal point.
bool isMultiplierConstant(double multiplier);

} // namespace metrolog
