#pragma once

#include "meter/QuantityUnit.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace metrolog {

// What the values of an alarm condition are measured in, and so which
// readings the condition watches.
//
// DisplayedNumber: a bare number; the condition compares the number the
// display shows, whatever the quantity. AnyQuantity: a number with an SI
// prefix but no unit ("4.7k"); it compares each reading in its own
// quantity's base unit (4.7 kΩ on Ω, 4.7 kHz on Hz). The others watch one
// quantity in whatever range: Volts covers direct and alternating volts and
// the diode test, DirectVolts mV= and V=, AlternatingVolts mV~ and V~; the
// current functions tell their coupling by the coupling code (AC and AC+DC
// alternating, DC or none direct).
enum class AlarmUnit : std::uint8_t {
    DisplayedNumber,
    AnyQuantity,
    Volts,
    DirectVolts,
    AlternatingVolts,
    Amps,
    DirectAmps,
    AlternatingAmps,
    Ohms,
    Farads,
    Hertz,
    Celsius,
    Fahrenheit,
    Watts,
    Percent,
};

// One bit per unit, for the set of units a reading belongs to.
constexpr std::uint32_t alarmUnitBit(AlarmUnit unit)
{
    return std::uint32_t{1} << static_cast<unsigned>(unit);
}

// The unit's symbol as conditions print it: "V", "V=", "V~", "A", "A=",
// "A~", "Ω", "F", "Hz", "°C", "°F", "W", "%"; empty for DisplayedNumber and
// AnyQuantity.
QString alarmUnitSymbol(AlarmUnit unit);

// Whether an SI prefix may go before the unit: not for °C, °F and %.
bool alarmUnitTakesPrefix(AlarmUnit unit);

// The unit a spelling names, its letters in lower case: "v", "v=", "vdc",
// "v~", "vac", "a", "a=", "adc", "a~", "aac", "ω" (the ohm sign and the
// Greek capital omega both lower to it), "ohm", "ohms", "f", "hz", "°c",
// "℃", "degc", "°f", "℉", "degf", "w", "%".
std::optional<AlarmUnit> alarmUnitNamed(const QString &lowerCase);

// The power of ten of an SI prefix letter: p n u µ μ m k K M G; 0 for any
// other character.
std::int32_t siPrefixExponent(QChar prefix);

} // namespace metrolog
