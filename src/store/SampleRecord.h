#pragma once

#include "meter/Overload.h"
#include "meter/ValueText.h"

#include <QString>

#include <cstdint>

namespace metrolog {

// One row of SampleRecords as the views read it. Fields a query does not
// select keep their defaults (the page query has no ACDC).
struct SampleRecord
{
    // Local date and time of the sample, "YYYY-MM-DD HH:MM:SS".
    QString SDATE;
    std::int32_t UNIT = 0;
    std::int32_t RANGE = 0;
    std::int32_t AUTO = 0;
    std::int32_t DIGITS = 0;
    double SIGN = 0.0;
    double MULTIPLY = 0.0;
    std::int32_t ACDC = 0;
    // Whole seconds since the earliest SDATE of the store.
    std::int64_t SECONDS = 0;

    // The measured value; DIGITS goes to double first so that the product
    // is the same in every view and export.
    double value() const { return static_cast<double>(DIGITS) * SIGN * MULTIPLY; }

    // The VALUE text of the table window and the text exports: "OL" for an
    // overload, as the meter showed it, since its count is no measurement;
    // otherwise the value with the decimals the meter showed for its range.
    // The raw columns keep the count either way.
    QString valueText(std::int32_t maxCounts) const
    {
        return isOverload(DIGITS, maxCounts) ? QStringLiteral("OL") : readingValueText(DIGITS, SIGN, MULTIPLY);
    }
};

} // namespace metrolog
