#pragma once

#include "store/SampleRecord.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace metrolog {

// The statistics of one quantity of a recording: its unit and coupling as
// the table shows them ("V=", "mA", "kΩ DC"). The values are in the unit of
// the quantity's first sample; samples of another range of it are converted
// by their prefix. Only samples that are not an overload are measured.
struct QuantityStatistics
{
    QString unit;
    std::int64_t samples = 0;
    std::int64_t overloads = 0;
    // Samples with a value: neither an overload nor of an unknown size.
    std::int64_t measured = 0;
    double minimum = 0.0;
    double maximum = 0.0;
    QString minimumTime;
    QString maximumTime;
    double mean = 0.0;
    // The sum of squared differences from the mean (Welford's running form,
    // which keeps its digits where the values are large and close).
    double squares = 0.0;
    QString firstTime;
    QString lastTime;
    // "Ah" for a current, "Wh" for a power; empty where nothing is summed.
    QString integralUnit;
    double integral = 0.0;

    // The sample standard deviation (n - 1); NaN below two values.
    double standardDeviation() const;
};

// Statistics of a recording, sample by sample in recording order, each in
// constant time: a recording of any length is summed without keeping or
// reading its rows again. Gaps follow the charts' rule (isRecordingGap):
// they are counted with the time they lasted, and a current's charge or a
// power's energy (trapezoids between consecutive measured samples of the
// quantity) is never summed across one.
class RecordingStatistics
{
public:
    RecordingStatistics(std::int32_t maxCounts, std::int32_t recordInterval);

    // Only rows whose SECONDS (since the first sample) are from `from` to
    // `to`, both included, count; either end may be open.
    void setSpan(std::optional<std::int64_t> from, std::optional<std::int64_t> to);

    // The next row in recording order, with SDATE, UNIT, RANGE, AUTO,
    // DIGITS, SIGN, MULTIPLY, ACDC and SECONDS.
    void add(const SampleRecord &row);

    // In the order each quantity first appeared.
    const std::vector<QuantityStatistics> &quantities() const { return mQuantities; }
    std::int64_t gapCount() const { return mGapCount; }
    std::int64_t gapSeconds() const { return mGapSeconds; }
    // SDATE of the first and the last row counted; empty when none was.
    const QString &fromTime() const { return mFromTime; }
    const QString &toTime() const { return mToTime; }

private:
    struct Running
    {
        QString base;
        std::int32_t acdc = 0;
        std::int32_t exponent = 0;
        bool summed = false;
        bool hasPrevious = false;
        double previousBase = 0.0;
        std::int64_t previousSeconds = 0;
    };
    std::size_t quantityOf(const SampleRecord &row, std::int32_t &exponent, bool &known);

    std::int32_t mMaxCounts;
    std::int32_t mRecordInterval;
    std::optional<std::int64_t> mFrom;
    std::optional<std::int64_t> mTo;
    std::vector<QuantityStatistics> mQuantities;
    std::vector<Running> mRunning;
    // The codes of the last row and what they gave: a recording keeps its
    // range for long stretches.
    std::int32_t mLastUnit = -1, mLastRange = -1, mLastAuto = -1, mLastAcdc = -1;
    std::size_t mLastIndex = 0;
    std::int32_t mLastExponent = 0;
    bool mLastKnown = true;
    bool mHasRow = false;
    std::int64_t mPreviousSeconds = 0;
    std::int64_t mGapCount = 0;
    std::int64_t mGapSeconds = 0;
    QString mFromTime;
    QString mToTime;
};

} // namespace metrolog
