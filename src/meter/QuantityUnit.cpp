/*
 * Maps a reading's unit, range and status codes to a base unit text and a power of ten, so that
 * values in prefixed units can be brought to one base and labelled with an SI prefix. Most codes
 * get a fixed exponent; for Ω, F and Hz, byDecade derives it from the range. toBase then scales
 * with scaleByPowerOfTen, and siPrefixText turns an exponent back into its prefix.
 */
#include "QuantityUnit.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace metrolog {

namespace {

const QString Ohm = QStringLiteral("\u2126");
const QString Degree = QStringLiteral("\u00B0");

// The exponent of the unit a range code names for Ω, F and Hz, which step
// through three prefixes as GetUNITtxt names them; false outside 0 to 7.
bool byDecade(std::int32_t range, std::int32_t firstMiddle, std::int32_t firstHigh, std::int32_t low,
              std::int32_t &exponent)
{
    if (range < 0 || range > 7)
        return false;
    // Ranges below firstMiddle get low, ranges below firstHigh get low + 3, and the rest get low +
    // 6. For F (3, 6, -9), range 4 gives -6, that is µF.
    exponent = range < firstMiddle ? low : range < firstHigh ? low + 3 : low + 6;
    return true;
}

QuantityUnit unit(const QString &base, std::int32_t exponent, bool takesPrefix = true)
{
    QuantityUnit quantity;
    quantity.base = base;
    quantity.exponent = exponent;
    quantity.takesPrefix = takesPrefix;
    return quantity;
}

QuantityUnit ranged(const QString &base, std::int32_t range, std::int32_t firstMiddle, std::int32_t firstHigh,
                    std::int32_t low)
{
    QuantityUnit quantity = unit(base, 0);
    // A range code out of bounds leaves the exponent at 0 but sets known to false, so toBase
    // returns NaN.
    quantity.known = byDecade(range, firstMiddle, firstHigh, low, quantity.exponent);
    return quantity;
}

} // namespace

double QuantityUnit::toBase(double value) const
{
    return known ? scaleByPowerOfTen(value, exponent) : std::numeric_limits<double>::quiet_NaN();
}

QuantityUnit QuantityUnitOf(std::int32_t unitCode, std::int32_t range, std::int32_t status)
{
    switch (unitCode) {
    case 0: return unit(QStringLiteral("V~"), -3);
    case 1: return unit(QStringLiteral("V="), 0);
    case 2: return unit(QStringLiteral("V~"), 0);
    case 3: return unit(QStringLiteral("V="), -3);
    case 4: return ranged(Ohm, range, 2, 5, 0);
    case 5: return ranged(QStringLiteral("F"), range, 3, 6, -9);
    case 6: return unit(Degree + QLatin1Char('C'), 0, false);
    case 7: return unit(QStringLiteral("A"), -6);
    case 8: return unit(QStringLiteral("A"), -3);
    case 9: return unit(QStringLiteral("A"), 0);
    case 10: return unit(Ohm, 0);
    case 11: return unit(QStringLiteral("V"), 0);
    case 12:
        // A status of 4 or more turns the frequency code into the duty cycle, in percent, with no
        // prefix.
        if (status >= 4)
            return unit(QStringLiteral("%"), 0, false);
        return ranged(QStringLiteral("Hz"), range, 2, 5, 0);
    case 13: return unit(Degree + QLatin1Char('F'), 0, false);
    case 14: return unit(QStringLiteral("W"), 0);
    case 15: return unit(QStringLiteral("%"), 0, false);
    // Any unit code outside 0 to 15 becomes "?" with no prefix.
    default: return unit(QStringLiteral("?"), 0, false);
    }
}

double scaleByPowerOfTen(double value, std::int32_t exponent)
{
    // Exact doubles up to 1e22.
    static constexpr double Powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    constexpr std::int32_t Largest = sizeof Powers / sizeof Powers[0] - 1;
    const std::int32_t size = std::abs(exponent);
    // Exponents beyond the table fall back to std::pow.
    const double power = size <= Largest ? Powers[size] : std::pow(10.0, size);
    // A negative exponent divides by an exact power instead of multiplying by an inexact 10^-n;
    // for example, 1234 with -3 becomes 1234 / 1000.
    return exponent >= 0 ? value * power : value / power;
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
    // Exponent 0, and any exponent without a listed prefix, gets an empty text.
    default: return QString();
    }
}

} // namespace metrolog
