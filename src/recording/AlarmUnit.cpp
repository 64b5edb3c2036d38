/*
 * Maps alarm units to and from their printed symbols and accepted spellings, and turns an SI
 * prefix letter into its power of ten. alarmUnitSymbol prints a unit and alarmUnitNamed reads one
 * back from lower-cased text. alarmUnitTakesPrefix and siPrefixExponent govern the prefix that may
 * stand before a unit.
 */
#include "AlarmUnit.h"

namespace metrolog {

QString alarmUnitSymbol(AlarmUnit unit)
{
    // Both bare kinds print no symbol, so an AlarmValue with either unit shows only its number and
    // any prefix.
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
    // Reached only for a value outside the enumerators, since every enumerator returns inside the
    // switch.
    return QString();
}

bool alarmUnitTakesPrefix(AlarmUnit unit)
{
    // Only these three are excluded; every other unit, DisplayedNumber and AnyQuantity included,
    // reports true.
    return unit != AlarmUnit::Celsius && unit != AlarmUnit::Fahrenheit && unit != AlarmUnit::Percent;
}

std::optional<AlarmUnit> alarmUnitNamed(const QString &lowerCase)
{
    struct Spelling {
        const char16_t *text;
        AlarmUnit unit;
    };
    // The comparison is exact, so the caller must lower-case first; several spellings share a
    // unit, e.g. "vdc" and "v=" both give DirectVolts.
    static const Spelling Spellings[] = {
        {u"v", AlarmUnit::Volts},
        {u"v=", AlarmUnit::DirectVolts},
        {u"vdc", AlarmUnit::DirectVolts},
        {u"v~", AlarmUnit::AlternatingVolts},
        {u"vac", AlarmUnit::AlternatingVolts},
        {u"a", AlarmUnit::Amps},
        {u"a=", AlarmUnit::DirectAmps},
        {u"adc", AlarmUnit::DirectAmps},
        {u"a~", AlarmUnit::AlternatingAmps},
        {u"aac", AlarmUnit::AlternatingAmps},
        {u"\u03C9", AlarmUnit::Ohms},
        {u"ohm", AlarmUnit::Ohms},
        {u"ohms", AlarmUnit::Ohms},
        {u"f", AlarmUnit::Farads},
        {u"hz", AlarmUnit::Hertz},
        {u"\u00B0c", AlarmUnit::Celsius},
        {u"\u2103", AlarmUnit::Celsius},
        {u"degc", AlarmUnit::Celsius},
        {u"\u00B0f", AlarmUnit::Fahrenheit},
        {u"\u2109", AlarmUnit::Fahrenheit},
        {u"degf", AlarmUnit::Fahrenheit},
        {u"w", AlarmUnit::Watts},
        {u"%", AlarmUnit::Percent},
    };
    // A linear search over the table; an empty or unknown string matches nothing and gives
    // nullopt.
    for (const Spelling &spelling : Spellings) {
        if (lowerCase == QStringView(spelling.text))
            return spelling.unit;
    }
    return std::nullopt;
}

std::int32_t siPrefixExponent(QChar prefix)
{
    // Case matters here: 'm' gives -3 but 'M' gives 6, while 'k' and 'K' both give 3, so a caller
    // must not lower-case the prefix letter before this lookup.
    switch (prefix.unicode()) {
    case 'p': return -12;
    case 'n': return -9;
    case 'u':
    case 0x00B5: // micro sign
    case 0x03BC: return -6; // Greek small mu
    case 'm': return -3;
    case 'k':
    case 'K': return 3;
    case 'M': return 6;
    case 'G': return 9;
    default: return 0;
    }
}

} // namespace metrolog
