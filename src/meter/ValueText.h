#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace metrolog {

// A measured value as plain decimal text for people and for exported files:
// at most 15 significant digits (so the artefacts of binary fractions, such
// as 1.2345000000000002 for 12345 * 0.0001, round away), no exponent, no
// trailing zeros, "0" for zero of either sign, and "." as the decimal point
// whatever the locale. Infinities and NaN, which no reading produces, give
// "inf", "-inf" and "nan".
QString valueText(double value);

// The decimals the meter's display shows for a count worth `multiply`: 0 to
// 4 for the constants 1, 0.1, 0.01, 0.001 and 0.0001; nothing for any other
// value (0 before the first decode, or a row of a file from elsewhere).
std::optional<int> displayDecimals(double multiply);

// A reading's value DIGITS * SIGN * MULTIPLY as the meter's display shows
// it, with the decimals of its range, trailing zeros included: "1.5000",
// "0.2000", "-123.45", "20000". "." as the decimal point whatever the
// locale, no exponent, no sign on zero. A multiply without display decimals
// or a sign other than +1 or -1 gives valueText() of the product.
QString readingValueText(std::int32_t digits, double sign, double multiply);

// The number of decimals readingValueText() writes for the same reading.
int readingValueDecimals(std::int32_t digits, double sign, double multiply);

} // namespace metrolog
