#pragma once

#include "AlarmUnit.h"

#include <QString>

#include <cstdint>

namespace metrolog {

// One value of an alarm condition (a limit, a band's end, a hysteresis) as
// written: "4.7 kΩ" is the number 4.7, the prefix 3 and the unit Ohms.
struct AlarmValue
{
    double number = 0.0;
    // Power of ten of the SI prefix; 0 without one.
    std::int32_t prefix = 0;
    AlarmUnit unit = AlarmUnit::DisplayedNumber;
    // The value in the unit's base (or the displayed number), which
    // readings are compared with: exactly mantissa * 10^exponent, rounded
    // once.
    std::int64_t mantissa = 0;
    std::int32_t exponent = 0;
    double scaled = 0.0;

    // "4.7 kΩ", "-0.2 V", "1.5", "4.7 k", "25 °C".
    QString text() const;

    // scaled + sign * by.scaled, added as exact decimals where the digits
    // allow, so that a limit moved by its hysteresis lands on the decimal a
    // person would write (5 V less 0.1 V is the 4.9 a reading of 4.900 V is).
    double movedBy(const AlarmValue &by, int sign) const;
};

} // namespace metrolog
