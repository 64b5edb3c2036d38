#pragma once

#include <QString>

namespace metrolog {

// The unit, coupling and range-mode texts of a reading's codes, as shown on
// the live display and beside every stored row. The empty text is a valid
// result ("nothing to show").

// Unit text for a unit code, range code and status bits (UT_Unit, UT_Range,
// UT_AUTO or a row's UNIT, RANGE, AUTO). "?" for an unknown unit code; for
// frequency (12) a status of 4 or more (bit 2 set) names the duty cycle "%".
QString GetUNITtxt(int unit, int range, int status);

// "AC", "DC", "AC+DC" for 1, 2, 3; empty otherwise.
QString GetACDCtxt(int coupling);

// "AUTO" for 1 or 5, "MAN" for 2 or 6 (5 and 6 carry the sign bit); empty
// otherwise.
QString GetAUTOtxt(int status);

} // namespace metrolog
