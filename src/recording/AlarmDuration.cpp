/*
 * Formats a duration as its number followed by a unit suffix, and gives the millisecond factor of
 * each unit.
 */
#include "AlarmDuration.h"

#include "meter/ValueText.h"

namespace metrolog {

QString AlarmDuration::text() const
{
    switch (unit) {
    case Unit::Milliseconds: return valueText(number) + QStringLiteral(" ms");
    case Unit::Seconds: return valueText(number) + QStringLiteral(" s");
    case Unit::Minutes: return valueText(number) + QStringLiteral(" min");
    case Unit::Hours: return valueText(number) + QStringLiteral(" h");
    }
    return valueText(number);
}

std::int64_t AlarmDuration::msPer(Unit unit)
{
    switch (unit) {
    case Unit::Milliseconds: return 1;
    case Unit::Seconds: return 1000;
    // Minutes give 60000, so a count of 2 in minutes is 120000 ms.
    case Unit::Minutes: return 60 * 1000;
    case Unit::Hours: return 60 * 60 * 1000;
    }
    // This is reached only for a value outside the four enumerators, which then counts as
    // milliseconds.
    return 1;
}

} // namespace metrolog
