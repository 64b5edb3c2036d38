/*
 * Decides when a recording starts and stops by feeding readings to an AlarmMonitor that watches
 * the start condition, the stop condition or both, and turns their raises into startDue, stopDue
 * and eventNoted. mStopIndex finds the stop condition in the monitor: 1 with both conditions, 0
 * with only a stop condition, -1 without one. mStarted and mStopped gate start() and stop(), and
 * start() also checks whether the stop condition already holds.
 */
#include "recording/RecordingTriggers.h"

#include "recording/IntervalTimer.h"
#include "store/Clock.h"

#include <vector>

namespace metrolog {

namespace {

// The start condition goes first, so it sits at index 0 whenever it exists.
std::vector<AlarmCondition> bothConditions(const std::optional<AlarmCondition> &startWhen,
                                           const std::optional<AlarmCondition> &stopWhen)
{
    std::vector<AlarmCondition> conditions;
    if (startWhen)
        conditions.push_back(*startWhen);
    if (stopWhen)
        conditions.push_back(*stopWhen);
    return conditions;
}

} // namespace

// mStartWhen and mStopWhen are declared before mMonitor, so bothConditions reads them after they
// have been moved in.
RecordingTriggers::RecordingTriggers(std::optional<AlarmCondition> startWhen, std::optional<AlarmCondition> stopWhen,
                                     const Clock &clock, std::int32_t maxCounts,
                                     std::unique_ptr<IntervalTimer> timer, QObject *parent)
    : QObject(parent)
    , mClock(clock)
    , mStartWhen(std::move(startWhen))
    , mStopWhen(std::move(stopWhen))
    , mMaxCounts(maxCounts)
    , mMonitor(bothConditions(mStartWhen, mStopWhen), clock, maxCounts, std::move(timer))
    , mStopIndex(mStopWhen ? (mStartWhen ? 1 : 0) : -1)
{
    connect(&mMonitor, &AlarmMonitor::alarmChanged, this, &RecordingTriggers::changed);
}

void RecordingTriggers::judge(const Reading &reading)
{
    // Runs before the monitor judges, so without a start condition the recording starts before the
    // same reading can raise the stop condition.
    if (!mHeard) {
        mHeard = true;
        if (mStartWhen)
            emit eventNoted(QStringLiteral("waiting"), mStartWhen->text());
        else
            start(QString());
    }
    mMonitor.judge(reading);
}

void RecordingTriggers::changed(int index, const AlarmTransition &transition, const QString &readingText)
{
    // Cleared transitions are ignored: a start condition that stops holding does not undo the
    // start.
    if (transition.change != AlarmTransition::Change::Raised)
        return;
    if (index == mStopIndex) {
        // A stop raise before the start is dropped here, but the watch still holds, and start()
        // checks that.
        if (mStarted)
            stop(transition, readingText);
        return;
    }
    // Any raise not at the stop index comes from the start condition, which is index 0 whenever it
    // exists.
    if (!mStarted)
        start(AlarmMonitor::eventText(*mStartWhen, transition, mMaxCounts));
}

void RecordingTriggers::start(const QString &text)
{
    mStarted = true;
    if (mStartWhen)
        emit eventNoted(QStringLiteral("started"), text);
    emit startDue();
    // A stop condition that already held ends the recording at its first
    // sample; its raise was passed over while waiting.
    if (mStopIndex >= 0 && mMonitor.watch(mStopIndex).holds() && !mStopped) {
        // Only the time is set, and the reading text is empty, so the event text is just the
        // condition.
        AlarmTransition now;
        now.timeMs = mClock.msecsSinceEpoch();
        stop(now, QString());
    }
}

void RecordingTriggers::stop(const AlarmTransition &transition, const QString &readingText)
{
    // Reached both from changed() and from start(), so the guard keeps the stop signals to one.
    if (mStopped)
        return;
    mStopped = true;
    const QString text = readingText.isEmpty() ? mStopWhen->text()
                                               : QStringLiteral("%1 (%2)").arg(mStopWhen->text(), readingText);
    emit eventNoted(QStringLiteral("stopped"), text);
    emit stopDue(transition, readingText);
}

} // namespace metrolog
