/*
 * Fans each event out to every AlarmWatch in the order of the conditions given: a decoded reading,
 * a timer tick or the port closing. All watches in one pass share a single time read from the
 * injected clock. Each watch may return a transition. report() drops the empty ones and turns each
 * of the others into two signals: alarmChanged with the condition's reading text, and eventNoted
 * with the journal text. portOpened() only informs the watches and reports nothing. The timer
 * starts only when there is at least one condition.
 */
#include "recording/AlarmMonitor.h"

#include "recording/AlarmReading.h"
#include "recording/QtIntervalTimer.h"
#include "store/Clock.h"

namespace metrolog {

AlarmMonitor::AlarmMonitor(std::vector<AlarmCondition> conditions, const Clock &clock, std::int32_t maxCounts,
                           std::unique_ptr<IntervalTimer> timer, QObject *parent)
    : QObject(parent)
    , mClock(clock)
    , mMaxCounts(maxCounts)
    , mTimer(timer ? std::move(timer) : std::make_unique<QtIntervalTimer>())
{
    mWatches.reserve(conditions.size());
    for (AlarmCondition &condition : conditions)
        mWatches.emplace_back(std::move(condition));
    // The connection is made before the start, so the first timeout already reaches tick().
    connect(mTimer.get(), &IntervalTimer::timeout, this, &AlarmMonitor::tick);
    if (!mWatches.empty())
        mTimer->start(TickPeriodMs);
}

AlarmMonitor::~AlarmMonitor()
{
    // Stopping first keeps a timeout from reaching tick() while the watches are being destroyed.
    mTimer->stop();
}

void AlarmMonitor::judge(const Reading &reading)
{
    const AlarmReading alarmReading = AlarmReading::of(reading, mMaxCounts);
    const std::int64_t now = mClock.msecsSinceEpoch();
    for (int i = 0; i < count(); ++i)
        report(i, mWatches[static_cast<std::size_t>(i)].judge(alarmReading, now));
}

void AlarmMonitor::tick()
{
    const std::int64_t now = mClock.msecsSinceEpoch();
    for (int i = 0; i < count(); ++i)
        report(i, mWatches[static_cast<std::size_t>(i)].tick(now));
}

void AlarmMonitor::portOpened()
{
    const std::int64_t now = mClock.msecsSinceEpoch();
    for (AlarmWatch &watch : mWatches)
        watch.portOpened(now);
}

void AlarmMonitor::portClosed()
{
    const std::int64_t now = mClock.msecsSinceEpoch();
    for (int i = 0; i < count(); ++i)
        report(i, mWatches[static_cast<std::size_t>(i)].portClosed(now));
}

QString AlarmMonitor::eventText(const AlarmCondition &condition, const AlarmTransition &transition,
                                std::int32_t maxCounts)
{
    if (!transition.reading)
        return condition.text();
    return QStringLiteral("%1 (%2)").arg(condition.text(),
                                         condition.readingText(AlarmReading::of(*transition.reading, maxCounts)));
}

void AlarmMonitor::report(int index, const std::optional<AlarmTransition> &transition)
{
    if (!transition)
        return;
    // The index is the watch's position, which matches the position of its condition in the
    // constructor's vector.
    const AlarmCondition &condition = watch(index).condition();
    // The text is empty for a transition that carries no reading, such as one raised by silence or
    // cleared by the port closing.
    const QString readingText = transition->reading
        ? condition.readingText(AlarmReading::of(*transition->reading, mMaxCounts))
        : QString();
    emit alarmChanged(index, *transition, readingText);
    const bool raised = transition->change == AlarmTransition::Change::Raised;
    emit eventNoted(raised ? QStringLiteral("raised") : QStringLiteral("cleared"),
                    eventText(condition, *transition, mMaxCounts));
}

} // namespace metrolog
