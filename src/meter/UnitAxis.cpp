/*
 * Collects the base units named on one axis and picks a single shared power of ten, taken from the
 * largest value, to prefix them. The exponent is cached once it has been computed.
 */
#include "UnitAxis.h"

#include <algorithm>
#include <cmath>

namespace metrolog {

namespace {

constexpr std::int32_t SmallestExponent = -12;
constexpr std::int32_t LargestExponent = 9;

} // namespace

void UnitAxis::name(const QuantityUnit &quantity)
{
    mLast = quantity.base;
    // A unit that is already listed is not added again, but it still becomes the last unit named.
    if (mUnits.contains(quantity.base))
        return;
    mUnits << quantity.base;
    if (quantity.takesPrefix)
        mPrefixed << quantity.base;
}

std::int32_t UnitAxis::exponent() const
{
    if (mExponent)
        return *mExponent;
    std::int32_t exponent = 0;
    if (mLargest > 0.0) {
        const std::int32_t decade = static_cast<std::int32_t>(std::floor(std::log10(mLargest)));
        // Rounds the decade down to a multiple of three, also below zero: 4500 gives 3, 0.0045
        // gives -3, and 0.045 (decade -2) gives -3.
        exponent = std::clamp(decade >= 0 ? decade / 3 * 3 : -((-decade + 2) / 3 * 3), SmallestExponent,
                              LargestExponent);
    }
    mExponent = exponent;
    return exponent;
}

QString UnitAxis::text() const
{
    const QString prefix = siPrefixText(exponent());
    QStringList units;
    for (const QString &unit : mUnits)
        units << (mPrefixed.contains(unit) ? prefix + unit : unit);
    return units.join(QStringLiteral(", "));
}

} // namespace metrolog
