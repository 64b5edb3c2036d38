#pragma once

#include <QString>

#include <cstdint>

namespace metrolog {

// A duration of an alarm condition ("for 5 s", "silent 2 min") as written,
// with its length in milliseconds.
struct AlarmDuration
{
    enum class Unit { Milliseconds, Seconds, Minutes, Hours };

    double number = 0.0;
    Unit unit = Unit::Seconds;
    std::int64_t ms = 0;

    // "500 ms", "5 s", "2 min", "1 h".
    QString text() const;

    // Milliseconds per unit.
    static std::int64_t msPer(Unit unit);
};

} // namespace metrolog
