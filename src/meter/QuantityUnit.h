#pragma once

#include <QString>

#include <cstdint>

namespace metrolog {

// What a row measures, as the charts draw it: the quantity's unit without a
// prefix (its base unit) and the power of ten of the row's own unit in it.
// A quantity is its base unit text: mV= and V= are both "V=" (direct
// volts), mV~ and V~ "V~" (alternating volts, never joined to direct ones),
// Ω, kΩ, MΩ and continuity "Ω", nF, µF, mF "F", µA, mA, A "A", Hz, kHz,
// MHz "Hz"; °C, °F, W, the duty cycle's and the percent function's "%" and
// the diode test's "V" stand alone.
struct QuantityUnit
{
    // "V=", "Ω", "F", ...; "?" for an unknown unit code.
    QString base;
    // The row's unit is 10^exponent base units (3 for kΩ, -6 for µA).
    std::int32_t exponent = 0;
    // False where the range names no unit (a range code outside 0 to 7 for
    // Ω, F or Hz): the row's value has no known size.
    bool known = true;
    // Whether an SI prefix may go before the base unit on an axis; not for
    // °C, °F, % and "?".
    bool takesPrefix = true;

    // The row's value in the base unit; NaN for an unknown size.
    double toBase(double value) const;
};

// The quantity of the codes of a reading or a stored row (UNIT, RANGE,
// AUTO), consistent with GetUNITtxt.
QuantityUnit QuantityUnitOf(std::int32_t unit, std::int32_t range, std::int32_t status);

// value * 10^exponent, by one multiplication or division with an exact power
// of ten, so that a row's decimal keeps as many digits as it can.
double scaleByPowerOfTen(double value, std::int32_t exponent);

// The SI prefix of a power of ten, as the table and the charts write it
// ("\u00B5" for -6, "k" for 3); empty for 0 and for powers without one.
QString siPrefixText(std::int32_t exponent);

} // namespace metrolog
