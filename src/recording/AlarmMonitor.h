#pragma once

#include "recording/AlarmCondition.h"
#include "recording/AlarmTransition.h"
#include "recording/AlarmWatch.h"
#include "recording/IntervalTimer.h"

#include "meter/Reading.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace metrolog {

class Clock;

// The alarms of a recording: one AlarmWatch per condition, fed every
// decoded reading (each frame, not only the samples) at the injected
// clock's time, and ticked a few times a second so that "silent" is raised
// while no frame comes. Each raise and clear is said twice: in full for the
// front end (alarmChanged) and as an event for the journal (eventNoted,
// which the owner connects to Recorder::noteEvent).
//
// The port: portOpened() when the user opened one, portClosed() when the
// user closed it. A lost port that the link is opening again is still open
// (silence goes on counting), so the owner tells nothing then.
class AlarmMonitor : public QObject
{
    Q_OBJECT

public:
    // How often silence is looked at: a raised "silent" is dated to the
    // moment the silence reached its length, whatever the tick's phase.
    static constexpr int TickPeriodMs = 250;

    // `clock` must outlive the monitor. Without `timer` the ticks come from
    // a Qt timer.
    AlarmMonitor(std::vector<AlarmCondition> conditions, const Clock &clock, std::int32_t maxCounts,
                 std::unique_ptr<IntervalTimer> timer = nullptr, QObject *parent = nullptr);
    ~AlarmMonitor() override;

    // Every decoded reading, as it comes.
    void judge(const Reading &reading);
    // Raises "silent" where the silence is long enough; the timer calls it.
    void tick();
    void portOpened();
    void portClosed();

    int count() const { return static_cast<int>(mWatches.size()); }
    const AlarmWatch &watch(int index) const { return mWatches.at(static_cast<std::size_t>(index)); }

    // The journal's text of a change: the condition, and the reading that
    // raised or cleared it where there was one ("below 3 V (2.95 V)").
    static QString eventText(const AlarmCondition &condition, const AlarmTransition &transition,
                             std::int32_t maxCounts);

signals:
    // Condition `index` was raised or cleared; `readingText` is the reading
    // as the condition shows it ("2.95 V"), empty where none did it.
    void alarmChanged(int index, const metrolog::AlarmTransition &transition, const QString &readingText);
    // kind "raised" or "cleared", and eventText().
    void eventNoted(const QString &kind, const QString &text);

private:
    void report(int index, const std::optional<AlarmTransition> &transition);

    const Clock &mClock;
    std::int32_t mMaxCounts;
    std::vector<AlarmWatch> mWatches;
    std::unique_ptr<IntervalTimer> mTimer;
};

} // namespace metrolog
