#pragma once

#include "AlarmCondition.h"
#include "AlarmTransition.h"

#include <cstdint>
#include <optional>

namespace metrolog {

struct AlarmReading;

// One alarm condition and its state: judges every decoded reading and says
// when the alarm is raised or cleared. Times are milliseconds from the
// injected clock; nothing here reads a clock or starts a timer.
//
// A reading the condition cannot judge (of another quantity, of unknown
// size, or an overload for the value kinds) neither raises nor clears: a
// raised alarm stays raised until a reading of its quantity is back, and a
// "for" that was running starts again. So does a "for" across a gap of more
// than FrameGapMs between readings: the condition held only while readings
// showed it. "silent" counts from the last reading, or from the port's
// opening, while the port is open (a pulled cable being opened again counts
// as open); the next reading clears it.
class AlarmWatch
{
public:
    // The link's supervision period: longer without a frame and the meter
    // counts as silent.
    static constexpr std::int64_t FrameGapMs = 1500;

    explicit AlarmWatch(AlarmCondition condition);

    // Every decoded reading, in order of time.
    std::optional<AlarmTransition> judge(const AlarmReading &reading, std::int64_t timeMs);
    // Now and then (every display tick or so): raises "silent" at the moment
    // the silence reached its length.
    std::optional<AlarmTransition> tick(std::int64_t nowMs);
    // The user opened a port: silence counts from now.
    void portOpened(std::int64_t nowMs);
    // The user closed the port (not a pulled cable): silence no longer
    // counts and a raised "silent" clears.
    std::optional<AlarmTransition> portClosed(std::int64_t nowMs);

    // Whether the alarm is raised.
    bool holds() const { return mRaised; }
    const AlarmCondition &condition() const { return mCondition; }

private:
    enum class Verdict { Unknown, Satisfied, Unsatisfied };

    Verdict verdictOn(const AlarmReading &reading) const;

    AlarmCondition mCondition;
    bool mRaised = false;
    bool mPending = false;
    std::int64_t mPendingSinceMs = 0;
    bool mHeardBefore = false;
    std::int64_t mLastReadingMs = 0;
    bool mPortOpen = false;
    std::int64_t mSilentSinceMs = 0;
};

} // namespace metrolog
