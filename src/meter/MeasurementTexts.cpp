/*
 * Maps a reading's numeric unit, coupling and range-mode codes to display text with switch
 * statements. Resistance, capacitance and frequency pick their prefix from the range code through
 * byDecade.
 */
#include "MeasurementTexts.h"

namespace metrolog {

namespace {

// Ω is U+2126 (ohm sign), µ U+00B5 (micro sign), ° U+00B0 (degree sign).
const QString Ohm = QStringLiteral("\u2126");
const QString Micro = QStringLiteral("\u00B5");
const QString Degree = QStringLiteral("\u00B0");

// Picks low, middle or high for range codes 0 to 7, split at firstMiddle and firstHigh; negative
// codes or codes above 7 give the empty text. For resistance (2, 5): range 1 is Ω, range 3 is kΩ
// and range 6 is MΩ.
QString byDecade(int range, const QString &low, const QString &middle, const QString &high,
                 int firstMiddle, int firstHigh)
{
    if (range >= 0 && range < firstMiddle)
        return low;
    if (range >= firstMiddle && range < firstHigh)
        return middle;
    if (range >= firstHigh && range <= 7)
        return high;
    return QString();
}

} // namespace

QString GetUNITtxt(int unit, int range, int status)
{
    switch (unit) {
    case 0: return QStringLiteral("mV~");
    case 1: return QStringLiteral("V=");
    case 2: return QStringLiteral("V~");
    case 3: return QStringLiteral("mV=");
    case 4: return byDecade(range, Ohm, QLatin1Char('k') + Ohm, QLatin1Char('M') + Ohm, 2, 5);
    // Capacitance splits at 3 and 6: ranges 0 to 2 are nF, 3 to 5 µF, and 6 to 7 mF.
    case 5: return byDecade(range, QStringLiteral("nF"), Micro + QLatin1Char('F'), QStringLiteral("mF"), 3, 6);
    case 6: return Degree + QLatin1Char('C');
    case 7: return Micro + QLatin1Char('A');
    case 8: return QStringLiteral("mA");
    case 9: return QStringLiteral("A");
    case 10: return Ohm;
    case 11: return QStringLiteral("V");
    case 12:
        // Status 4 or more selects the duty cycle whatever the range.
        if (status >= 4)
            return QStringLiteral("%");
        // Frequency splits like resistance: ranges 0 to 1 are Hz, 2 to 4 kHz, and 5 to 7 MHz.
        return byDecade(range, QStringLiteral("Hz"), QStringLiteral("kHz"), QStringLiteral("MHz"), 2, 5);
    case 13: return Degree + QLatin1Char('F');
    case 14: return QStringLiteral("W");
    case 15: return QStringLiteral("%");
    // An unknown unit code shows "?", while unknown coupling or mode codes below show nothing.
    default: return QStringLiteral("?");
    }
}

QString GetACDCtxt(int coupling)
{
    switch (coupling) {
    case 1: return QStringLiteral("AC");
    case 2: return QStringLiteral("DC");
    case 3: return QStringLiteral("AC+DC");
    default: return QString();
    }
}

QString GetAUTOtxt(int status)
{
    switch (status) {
    case 1:
    case 5: return QStringLiteral("AUTO");
    case 2:
    case 6: return QStringLiteral("MAN");
    default: return QString();
    }
}

} // namespace metrolog
