#pragma once

#include "AlarmUnit.h"

#include "meter/Reading.h"

#include <cstdint>

namespace metrolog {

// One decoded reading as alarm conditions look at it, worked out once for
// all of them: whether it is an overload, the units it counts as, the
// number on the display and the value in its quantity's base unit. Both
// numbers are rounded once from the exact decimal the meter shows (2950.0
// mV is exactly as close to 2.95 as the text "2.95" is), so a reading equal
// to a written limit compares equal to it.
struct AlarmReading
{
    Reading reading;
    bool overload = false;
    // alarmUnitBit() of every unit the reading counts as: DisplayedNumber
    // always, AnyQuantity and its own quantity's units when its size is known.
    std::uint32_t units = 0;
    double displayed = 0.0;
    // NaN where the range names no unit.
    double base = 0.0;

    static AlarmReading of(const Reading &reading, std::int32_t maxCounts);

    bool counts(AlarmUnit unit) const { return (units & alarmUnitBit(unit)) != 0; }
    // The number a condition in `unit` compares; only for a unit the reading
    // counts as.
    double valueIn(AlarmUnit unit) const { return unit == AlarmUnit::DisplayedNumber ? displayed : base; }
};

} // namespace metrolog
