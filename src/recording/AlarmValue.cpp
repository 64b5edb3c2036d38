/*
 * Prints an alarm value, and adds two values as exact decimals where their mantissas allow,
 * falling back to the rounded doubles otherwise.
 */
#include "AlarmValue.h"

#include "meter/QuantityUnit.h"
#include "meter/ValueText.h"

#include <algorithm>
#include <cmath>

namespace metrolog {

QString AlarmValue::text() const
{
    // When the prefix text and the symbol are both empty, the number stands alone, with no
    // trailing space.
    const QString unitText = siPrefixText(prefix) + alarmUnitSymbol(unit);
    return unitText.isEmpty() ? valueText(number) : valueText(number) + QLatin1Char(' ') + unitText;
}

double AlarmValue::movedBy(const AlarmValue &by, int sign) const
{
    // Example: 5 V is mantissa 5, exponent 0, and 0.1 V is mantissa 1, exponent -1; common is -1,
    // so whole is 50 and byWhole is 1; with sign -1 the sum is 49, scaled back to 4.9.
    const std::int32_t common = std::min(exponent, by.exponent);
    const std::int32_t shift = exponent - common;
    const std::int32_t byShift = by.exponent - common;
    // A shift above 15 or a magnitude of 4e15 or more may no longer be a whole number held
    // exactly, so those cases take the plain sum of the scaled doubles.
    if (shift <= 15 && byShift <= 15) {
        const double whole = scaleByPowerOfTen(static_cast<double>(mantissa), shift);
        const double byWhole = scaleByPowerOfTen(static_cast<double>(by.mantissa), byShift);
        // Integers below 2^53 are exact doubles and add exactly as int64.
        if (std::fabs(whole) < 4e15 && std::fabs(byWhole) < 4e15) {
            const std::int64_t sum = static_cast<std::int64_t>(whole) + sign * static_cast<std::int64_t>(byWhole);
            return scaleByPowerOfTen(static_cast<double>(sum), common);
        }
    }
    return scaled + sign * by.scaled;
}

} // namespace metrolog
