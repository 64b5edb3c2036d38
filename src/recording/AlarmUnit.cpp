#include "AlarmUnit.h"

namespace metrolog {

QString alarmUnitSymbol(AlarmUnit unit)
{
    switch (unit) {
    case AlarmUnit::DisplayedNumber:
    case AlarmUnit::AnyQuantity: return QString();
    case AlarmUnit::Volts: return QStringLiteral("V");
    case AlarmUnit::DirectVolts: return QStringLiteral("V=");
    case AlarmUnit::AlternatingVolts: return QStringLiteral("V~");
    case AlarmUnit::Amps: return QStringLiteral("A");
    case AlarmUnit::DirectAmps: return QStringLiteral("A=");
    case AlarmUnit::AlternatingAmps: return QStringLiteral("A~");
    case AlarmUnit::Ohms: return QStringLiteral("\u2126");
    case AlarmUnit::Farads: return QStringLiteral("F");
    case AlarmUnit::Hertz: return QStringLiteral("Hz");
    case AlarmUnit::Celsius: return QStringLiteral("\u00B0C");
    case AlarmUnit::Fahrenheit: return QStringLiteral("\u00B0F");
    case AlarmUnit::Watts: return QStringLiteral("W");
    case AlarmUnit::Percent: return QStringLiteral("%");
    }
    return QString();
}

bool alarmUnitTakesPrefix(AlarmUnit unit)
{
    return unit != AlarmUnit::Celsius && unit != AlarmUnit::Fahrenheit && unit != AlarmUnit::Percent;
}

QString siPrefixText(std::int32_t exponent)
{
    switch (exponent) {
    case -12: return QStringLiteral("p");
    case -9: return QStringLiteral("n");
    case -6: return QStringLiteral("\u00B5");
    case -3: return QStringLiteral("m");
    case 3: return QStringLiteral("k");
    case 6: return QStringLiteral("M");
    case 9: return QStringLiteral("G");
    default: return QString();
    }
}

} // namespace metrolog
