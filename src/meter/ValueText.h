#pragma once

#include <QString>

namespace metrolog {

// A measured value as plain decimal text for people and for exported files:
// at most 15 significant digits (so the artefacts of binary fractions, such
// as 1.2345000000000002 for 12345 * 0.0001, round away), no exponent, no
// trailing zeros, "0" for zero of either sign, and "." as the decimal point
// whatever the locale. Infinities and NaN, which no reading produces, give
// "inf", "-inf" and "nan".
QString valueText(double value);

} // namespace metrolog
