#pragma once

#include "recording/AlarmCondition.h"
#include "recording/AlarmMonitor.h"
#include "recording/AlarmTransition.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace metrolog {

class Clock;
class IntervalTimer;

// When a recording starts and ends by the readings, for either front end:
//
// - start-when: no sample until the condition first holds (after its
//   "for"); startDue() then says to start, and the first sample is taken
//   at that moment. Without one, the first reading starts it.
// - stop-when: once started, stopDue() says to end the recording as its
//   planned end would, when the condition holds (after its "for"; one that
//   already held when the recording started ends it at once).
//
// The owner feeds it every decoded reading and the port's opening and
// closing, as an AlarmMonitor, and connects eventNoted to
// Recorder::noteEvent: "waiting", "started" and "stopped".
class RecordingTriggers : public QObject
{
    Q_OBJECT

public:
    // `clock` must outlive the triggers. Without `timer` the silence of a
    // "silent" condition is looked at on a Qt timer.
    RecordingTriggers(std::optional<AlarmCondition> startWhen, std::optional<AlarmCondition> stopWhen,
                      const Clock &clock, std::int32_t maxCounts, std::unique_ptr<IntervalTimer> timer = nullptr,
                      QObject *parent = nullptr);

    void judge(const Reading &reading);
    void portOpened() { mMonitor.portOpened(); }
    void portClosed() { mMonitor.portClosed(); }

    // No start yet: the start condition has not held.
    bool waiting() const { return !mStarted; }
    bool stopped() const { return mStopped; }

signals:
    void startDue();
    // The stop condition held; `readingText` as the condition shows the
    // reading ("2.95 V"), empty for "silent".
    void stopDue(const metrolog::AlarmTransition &transition, const QString &readingText);
    void eventNoted(const QString &kind, const QString &text);

private:
    void changed(int index, const AlarmTransition &transition, const QString &readingText);
    void start(const QString &text);
    void stop(const AlarmTransition &transition, const QString &readingText);

    const Clock &mClock;
    std::optional<AlarmCondition> mStartWhen;
    std::optional<AlarmCondition> mStopWhen;
    std::int32_t mMaxCounts;
    // The start condition first, then the stop condition, so that a reading
    // that does both starts the recording before it ends it.
    AlarmMonitor mMonitor;
    int mStopIndex = -1;
    bool mHeard = false;
    bool mStarted = false;
    bool mStopped = false;
};

} // namespace metrolog
