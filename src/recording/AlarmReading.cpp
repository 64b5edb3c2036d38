/*
 * Works out the alarm view of a reading once: an overload flag from the digits against maxCounts,
 * the displayed number and, for a known quantity, its base-unit value. quantityUnits() maps the
 * quantity's base unit text to a general bit, plus a coupling bit for volts and amps. A reading
 * always counts as DisplayedNumber. It gains AnyQuantity and its quantity bits only when that
 * mapping succeeds.
 */
#include "AlarmReading.h"

#include "meter/Overload.h"
#include "meter/QuantityUnit.h"
#include "meter/ValueText.h"

#include <cmath>
#include <limits>

namespace metrolog {

namespace {

// Returns 0 for a base it does not list, and of() then treats the quantity as unknown.
std::uint32_t quantityUnits(const QuantityUnit &quantity, std::int32_t coupling)
{
    const QString &base = quantity.base;
    if (base == QLatin1String("V="))
        return alarmUnitBit(AlarmUnit::Volts) | alarmUnitBit(AlarmUnit::DirectVolts);
    if (base == QLatin1String("V~"))
        return alarmUnitBit(AlarmUnit::Volts) | alarmUnitBit(AlarmUnit::AlternatingVolts);
    if (base == QLatin1String("V"))
        return alarmUnitBit(AlarmUnit::Volts);
    if (base == QLatin1String("A")) {
        // Coupling codes: 1 AC, 2 DC, 3 AC+DC; the meter sends 0 in its
        // direct current functions.
        const bool alternating = coupling == 1 || coupling == 3;
        return alarmUnitBit(AlarmUnit::Amps)
            | alarmUnitBit(alternating ? AlarmUnit::AlternatingAmps : AlarmUnit::DirectAmps);
    }
    if (base == QStringLiteral("\u2126"))
        return alarmUnitBit(AlarmUnit::Ohms);
    if (base == QLatin1String("F"))
        return alarmUnitBit(AlarmUnit::Farads);
    if (base == QLatin1String("Hz"))
        return alarmUnitBit(AlarmUnit::Hertz);
    if (base == QStringLiteral("\u00B0C"))
        return alarmUnitBit(AlarmUnit::Celsius);
    if (base == QStringLiteral("\u00B0F"))
        return alarmUnitBit(AlarmUnit::Fahrenheit);
    if (base == QLatin1String("W"))
        return alarmUnitBit(AlarmUnit::Watts);
    if (base == QLatin1String("%"))
        return alarmUnitBit(AlarmUnit::Percent);
    return 0;
}

} // namespace

AlarmReading AlarmReading::of(const Reading &reading, std::int32_t maxCounts)
{
    AlarmReading judged;
    judged.reading = reading;
    judged.overload = isOverload(reading.UT_Digits, maxCounts);
    judged.units = alarmUnitBit(AlarmUnit::DisplayedNumber);

    const std::optional<int> decimals = displayDecimals(reading.UT_Multiply);
    const double count = static_cast<double>(reading.UT_Digits) * reading.UT_Sign;
    // When the multiplier gives a decimal count, the signed digits are scaled by a power of ten.
    // For example, 295 digits with 2 decimals give 2.95; other multipliers are applied directly.
    judged.displayed = decimals ? scaleByPowerOfTen(count, -*decimals) : count * reading.UT_Multiply;

    const QuantityUnit quantity = QuantityUnitOf(reading.UT_Unit, reading.UT_Range, reading.UT_AUTO);
    const std::uint32_t own = quantityUnits(quantity, reading.UT_ACDC);
    if (!quantity.known || own == 0) {
        // Only DisplayedNumber is set, so counts() is false for every quantity unit.
        judged.base = std::numeric_limits<double>::quiet_NaN();
        return judged;
    }
    judged.units |= alarmUnitBit(AlarmUnit::AnyQuantity) | own;
    // The quantity's exponent and the decimals combine into one scaling. For example, with
    // exponent -3, 29500 digits and 1 decimal give 29500 × 10^-4 = 2.95.
    judged.base = decimals ? scaleByPowerOfTen(count, quantity.exponent - *decimals)
                           : quantity.toBase(judged.displayed);
    return judged;
}

} // namespace metrolog
