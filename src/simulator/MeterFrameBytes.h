#pragma once

#include <QByteArray>

namespace metrolog {

// The digit characters the meter sends for an overload ("OL").
inline constexpr char OverloadDigits[] = "::0<:";

// Five digit characters for a count of 0 to 99999, leading zeros included.
QByteArray countDigits(int count);

// The 11 characters the meter sends for one reading: five digit characters,
// then the range, function (unit), coupling and status codes, each as the
// character "0" + code (so 10 is ":" and 12 "<"), then carriage return and
// line feed. Status bit 0 is AUTO, bit 1 MAN, bit 2 a negative reading.
QByteArray meterFrameBytes(const QByteArray &digits, int range, int unit, int coupling, int status);

} // namespace metrolog
