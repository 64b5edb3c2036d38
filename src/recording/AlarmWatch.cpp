/*
 * Follows one alarm condition through time. judge() takes each reading with its time, while
 * tick(), portOpened() and portClosed() supply the passing of time and the port's state; each of
 * them may return a Raised or Cleared transition. mRaised holds the alarm, mPending with
 * mPendingSinceMs a running "for", mLastReadingMs the gap check, and mPortOpen with mSilentSinceMs
 * the silence count. Overload conditions look only at the reading's overload flag; the value kinds
 * go through verdictOn.
 */
#include "AlarmWatch.h"

#include "AlarmReading.h"

#include <cmath>
#include <utility>

namespace metrolog {

AlarmWatch::AlarmWatch(AlarmCondition condition) : mCondition(std::move(condition)) {}

AlarmWatch::Verdict AlarmWatch::verdictOn(const AlarmReading &reading) const
{
    // An overload condition is decided by the flag alone, so it never gives Unknown.
    if (mCondition.kind() == AlarmCondition::Kind::Overload)
        return reading.overload ? Verdict::Satisfied : Verdict::Unsatisfied;
    const AlarmUnit unit = mCondition.unit();
    if (reading.overload || !reading.counts(unit))
        return Verdict::Unknown;
    const double value = reading.valueIn(unit);
    if (std::isnan(value))
        return Verdict::Unknown;
    // A raised alarm is tested with keptBy and one not yet raised with raisedBy, so staying raised
    // may take a different test than becoming raised.
    const bool satisfied = mRaised ? mCondition.keptBy(value) : mCondition.raisedBy(value);
    return satisfied ? Verdict::Satisfied : Verdict::Unsatisfied;
}

std::optional<AlarmTransition> AlarmWatch::judge(const AlarmReading &reading, std::int64_t timeMs)
{
    // Measured before the times below are overwritten; the first reading never counts as after a
    // gap. Example: readings at 1000 and 2600 ms are 1600 apart, more than 1500, so a pending
    // "for" starts again.
    const bool afterGap = mHeardBefore && timeMs - mLastReadingMs > FrameGapMs;
    mHeardBefore = true;
    mLastReadingMs = timeMs;
    // Any reading marks the port open, so silence after a pulled cable counts again from this
    // reading.
    mPortOpen = true;
    mSilentSinceMs = timeMs;

    // Readings only clear a "silent" alarm; only tick() raises it.
    if (mCondition.kind() == AlarmCondition::Kind::Silent) {
        if (!mRaised)
            return std::nullopt;
        mRaised = false;
        return AlarmTransition{AlarmTransition::Change::Cleared, timeMs, reading.reading};
    }

    if (afterGap)
        mPending = false;
    switch (verdictOn(reading)) {
    case Verdict::Unknown:
        mPending = false;
        return std::nullopt;
    case Verdict::Unsatisfied:
        mPending = false;
        if (!mRaised)
            return std::nullopt;
        mRaised = false;
        return AlarmTransition{AlarmTransition::Change::Cleared, timeMs, reading.reading};
    case Verdict::Satisfied:
        break;
    }
    if (mRaised)
        return std::nullopt;
    // The start of a "for" is kept across consecutive satisfied readings. Example: with a 2000 ms
    // delay and the first satisfied reading at 10000, a reading at 11500 returns nothing and one
    // at 12000 raises.
    if (!mPending) {
        mPending = true;
        mPendingSinceMs = timeMs;
    }
    // Without a delay the difference of 0 is not below 0, so the first satisfying reading raises.
    const std::int64_t delayMs = mCondition.delay() ? mCondition.delay()->ms : 0;
    if (timeMs - mPendingSinceMs < delayMs)
        return std::nullopt;
    mPending = false;
    mRaised = true;
    return AlarmTransition{AlarmTransition::Change::Raised, timeMs, reading.reading};
}

std::optional<AlarmTransition> AlarmWatch::tick(std::int64_t nowMs)
{
    if (mCondition.kind() != AlarmCondition::Kind::Silent || !mPortOpen || mRaised)
        return std::nullopt;
    // The raise is dated when the silence reached its length, not when the tick ran: a last
    // reading at 5000 with a 3000 ms silence, ticked at 8400, raises at 8000.
    const std::int64_t raisedAtMs = mSilentSinceMs + mCondition.silence().ms;
    if (nowMs < raisedAtMs)
        return std::nullopt;
    mRaised = true;
    return AlarmTransition{AlarmTransition::Change::Raised, raisedAtMs, std::nullopt};
}

void AlarmWatch::portOpened(std::int64_t nowMs)
{
    // A repeated open does not restart the silence count.
    if (mPortOpen)
        return;
    mPortOpen = true;
    mSilentSinceMs = nowMs;
}

std::optional<AlarmTransition> AlarmWatch::portClosed(std::int64_t nowMs)
{
    // Closing drops a running "for" for every kind, but only a raised "silent" alarm is cleared; a
    // raised value alarm stays raised.
    mPortOpen = false;
    mPending = false;
    if (mCondition.kind() != AlarmCondition::Kind::Silent || !mRaised)
        return std::nullopt;
    mRaised = false;
    return AlarmTransition{AlarmTransition::Change::Cleared, nowMs, std::nullopt};
}

} // namespace metrolog
