#pragma once

#include "meter/QuantityUnit.h"

#include <QString>
#include <QStringList>

#include <cmath>
#include <cstdint>
#include <optional>

namespace metrolog {

// The value axis of a chart drawn in base units: told every plotted row, it
// picks one SI prefix for the axis from the largest magnitude plotted and
// names the units. A row of 0.2680 kΩ among rows of 150 Ω is 268 Ω, and the
// axis reads "Ω"; rows around 1.5 MΩ give "MΩ".
class UnitAxis
{
public:
    // Notes a plotted row: its quantity, and its value in the base unit
    // (NaN for a row without a value, which only names its quantity).
    void add(const QuantityUnit &quantity, double baseValue)
    {
        if (quantity.takesPrefix && std::abs(baseValue) > mLargest && std::isfinite(baseValue)) {
            mLargest = std::abs(baseValue);
            mExponent.reset();
        }
        // Rows come by the million in runs of one quantity, whose unit text
        // is then the very text of the row before.
        if (quantity.base.constData() != mLast.constData() || mUnits.isEmpty())
            name(quantity);
    }

    // The power of ten of the axis's prefix: the multiple of 3 from -12 (p)
    // to 9 (G) that puts the largest magnitude of the quantities taking a
    // prefix between 1 and 1000; 0 when there is none or it is 0.
    std::int32_t exponent() const;
    // A value in the base unit as the axis counts it.
    double toAxis(double baseValue) const { return scaleByPowerOfTen(baseValue, -exponent()); }

    // The unit of each quantity, in the order they came, with the axis's
    // prefix where one goes: "kΩ", "mV=, °C". Empty before any row.
    QString text() const;

private:
    void name(const QuantityUnit &quantity);

    QStringList mUnits;
    QStringList mPrefixed;
    QString mLast;
    double mLargest = 0.0;
    // exponent() of mLargest, worked out once: the charts ask for every row.
    mutable std::optional<std::int32_t> mExponent;
};

} // namespace metrolog
