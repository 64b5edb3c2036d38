/*
 * Folds rows one at a time into per-quantity statistics and recording-wide gap totals. add() drops
 * rows outside the span set by setSpan() and counts gaps against the previous counted row. It then
 * takes the quantity's index from quantityOf(). mQuantities holds the results, and mRunning, at
 * the same index, holds the entry's prefix and previous sample for scaling and the integral.
 */
#include "RecordingStatistics.h"

#include "meter/MeasurementTexts.h"
#include "meter/Overload.h"
#include "meter/QuantityUnit.h"
#include "store/RecordingGap.h"

#include <cmath>
#include <limits>

namespace metrolog {

double QuantityStatistics::standardDeviation() const
{
    return measured < 2 ? std::numeric_limits<double>::quiet_NaN()
                        : std::sqrt(squares / static_cast<double>(measured - 1));
}

RecordingStatistics::RecordingStatistics(std::int32_t maxCounts, std::int32_t recordInterval)
    : mMaxCounts(maxCounts), mRecordInterval(recordInterval)
{
}

void RecordingStatistics::setSpan(std::optional<std::int64_t> from, std::optional<std::int64_t> to)
{
    mFrom = from;
    mTo = to;
}

std::size_t RecordingStatistics::quantityOf(const SampleRecord &row, std::int32_t &exponent, bool &known)
{
    if (row.UNIT == mLastUnit && row.RANGE == mLastRange && row.AUTO == mLastAuto && row.ACDC == mLastAcdc) {
        exponent = mLastExponent;
        known = mLastKnown;
        return mLastIndex;
    }
    const QuantityUnit quantity = QuantityUnitOf(row.UNIT, row.RANGE, row.AUTO);
    std::size_t index = 0;
    // Entries are keyed by base unit and coupling only, so every range of one quantity shares a
    // single entry.
    while (index < mRunning.size()
           && (mRunning[index].base != quantity.base || mRunning[index].acdc != row.ACDC))
        ++index;
    if (index == mRunning.size()) {
        Running running;
        running.base = quantity.base;
        running.acdc = row.ACDC;
        running.exponent = quantity.exponent;
        QuantityStatistics statistics;
        const QString coupling = GetACDCtxt(row.ACDC);
        statistics.unit = GetUNITtxt(row.UNIT, row.RANGE, row.AUTO);
        if (!coupling.isEmpty())
            statistics.unit += QLatin1Char(' ') + coupling;
        if (quantity.base == QLatin1String("A"))
            statistics.integralUnit = QStringLiteral("Ah");
        else if (quantity.base == QLatin1String("W"))
            statistics.integralUnit = QStringLiteral("Wh");
        running.summed = !statistics.integralUnit.isEmpty();
        mRunning.push_back(running);
        mQuantities.push_back(statistics);
    }
    mLastUnit = row.UNIT;
    mLastRange = row.RANGE;
    mLastAuto = row.AUTO;
    mLastAcdc = row.ACDC;
    mLastIndex = index;
    mLastExponent = exponent = quantity.exponent;
    mLastKnown = known = quantity.known;
    return index;
}

void RecordingStatistics::add(const SampleRecord &row)
{
    if ((mFrom && row.SECONDS < *mFrom) || (mTo && row.SECONDS > *mTo))
        return;
    if (!mHasRow) {
        mFromTime = row.SDATE;
    } else if (isRecordingGap(mPreviousSeconds, row.SECONDS, mRecordInterval)) {
        ++mGapCount;
        mGapSeconds += row.SECONDS - mPreviousSeconds;
    }
    mHasRow = true;
    mPreviousSeconds = row.SECONDS;
    mToTime = row.SDATE;

    std::int32_t exponent = 0;
    bool known = true;
    const std::size_t index = quantityOf(row, exponent, known);
    QuantityStatistics &statistics = mQuantities[index];
    Running &running = mRunning[index];
    if (statistics.samples == 0)
        statistics.firstTime = row.SDATE;
    statistics.lastTime = row.SDATE;
    ++statistics.samples;
    // Overloads and samples of unknown size count in samples but leave min, max, mean and the
    // integral's previous point untouched, so the next trapezoid bridges them.
    if (isOverload(row.DIGITS, mMaxCounts)) {
        ++statistics.overloads;
        return;
    }
    if (!known)
        return;
    const double value = row.value();
    // Shifted by this sample's exponent minus the entry's, so a reading whose prefix is three
    // steps larger than the first sample's is scaled by 10^3.
    const double shown = scaleByPowerOfTen(value, exponent - running.exponent);
    ++statistics.measured;
    if (statistics.measured == 1 || shown < statistics.minimum) {
        statistics.minimum = shown;
        statistics.minimumTime = row.SDATE;
    }
    if (statistics.measured == 1 || shown > statistics.maximum) {
        statistics.maximum = shown;
        statistics.maximumTime = row.SDATE;
    }
    // Welford step: the mean moves by delta / n, and squares grows by delta times the distance to
    // the new mean. For 1 then 3, the mean goes 1 → 2 and squares 0 → 2, so the deviation is
    // sqrt(2 / 1) ≈ 1.41.
    const double delta = shown - statistics.mean;
    statistics.mean += delta / static_cast<double>(statistics.measured);
    statistics.squares += delta * (shown - statistics.mean);

    if (!running.summed)
        return;
    // The integral uses the value without prefix, so it comes out in Ah or Wh. For example, 2 A
    // then 4 A 1800 s apart add (2 + 4) / 2 × 1800 / 3600 = 1.5 Ah.
    const double base = scaleByPowerOfTen(value, exponent);
    // A clock set back (local time leaving summer time) gives a step back
    // in SECONDS, which is no time the current flowed for.
    if (running.hasPrevious && row.SECONDS >= running.previousSeconds
        && !isRecordingGap(running.previousSeconds, row.SECONDS, mRecordInterval))
        statistics.integral += (running.previousBase + base) / 2.0
                               * static_cast<double>(row.SECONDS - running.previousSeconds) / 3600.0;
    // Moves on even after a step back or a gap, so the next trapezoid starts from this sample.
    running.hasPrevious = true;
    running.previousBase = base;
    running.previousSeconds = row.SECONDS;
}

} // namespace metrolog
