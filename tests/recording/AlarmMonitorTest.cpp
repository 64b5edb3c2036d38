/*
 * Drives an AlarmMonitor and RecordingTriggers with decoded meter frames, a MillisecondClock moved
 * by hand and a FakeIntervalTimer fired by hand, and checks the signals they emit. Readings are
 * DC-volt frames built from a millivolt count, and conditions come from AlarmCondition::parse.
 * Each test calls judge() once per reading and moves the clock afterwards, so a reading is dated
 * at the clock's value when it was judged. Silence is driven by portOpened(), clock moves and
 * fire() instead of frames.
 */
#include "FakeIntervalTimer.h"
#include "MillisecondClock.h"

#include "meter/FrameDecoder.h"
#include "recording/AlarmMonitor.h"
#include "recording/RecordingTriggers.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace metrolog {
namespace {

// The default [UT71] maxcounts.
constexpr std::int32_t MaxCounts = 20000;

// Every clock starts here, and the expected times in the tests are milliseconds after it.
const QDateTime Start = QDateTime(QDate(2026, 12, 16), QTime(13, 4, 0));

// Direct volts as the meter's 2 V range sends them: 2950 is 2.950 V=.
Reading voltsDc(int millivolts)
{
    // The count is padded to five digits, so 2950 becomes "02950" and the nine characters become
    // "029502101", the same as V2950 in the watch tests.
    const std::string digits = QStringLiteral("%1").arg(millivolts, 5, 10, QLatin1Char('0')).toStdString();
    const std::string nine = digits + "2101";
    MeterFrame frame{};
    for (int i = 0; i < 9; ++i)
        frame[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(nine[static_cast<std::size_t>(i)] & 0x0F);
    frame[9] = 13 & 0x0F;
    frame[10] = 10;
    return DecodeStream(frame);
}

AlarmCondition condition(const char *text)
{
    // A condition that does not parse fails the test and prints the parser's error next to the
    // text.
    const AlarmCondition::Parsed parsed = AlarmCondition::parse(QString::fromUtf8(text));
    EXPECT_TRUE(parsed.condition) << text << ": " << parsed.error.toStdString();
    return *parsed.condition;
}

// What a monitor said, one line per signal, in order.
struct Heard {
    std::vector<std::string> lines;

    // Call this before the first judge() so that no signal is missed. startMs is subtracted, so a
    // transition 1.6 s after Start shows as 1600.
    void listen(AlarmMonitor &monitor, qint64 startMs)
    {
        QObject::connect(&monitor, &AlarmMonitor::alarmChanged,
                         [this, startMs](int index, const AlarmTransition &t, const QString &text) {
                             const bool raised = t.change == AlarmTransition::Change::Raised;
                             // Any change that is not Raised is written as cleared. text is the
                             // reading as the condition shows it, and it is empty when no reading
                             // caused the change.
                             lines.push_back(std::to_string(index) + (raised ? " raised " : " cleared ")
                                             + text.toStdString() + " at " + std::to_string(t.timeMs - startMs));
                         });
        QObject::connect(&monitor, &AlarmMonitor::eventNoted, [this](const QString &kind, const QString &text) {
            lines.push_back("event " + kind.toStdString() + ": " + text.toStdString());
        });
    }
};

// Every frame counts, not only the samples; each change is said for the
// window and for the journal, with the time of the clock that read it.
TEST(AlarmMonitor, SaysEachRaiseAndClearOfEveryCondition)
{
    MillisecondClock clock(Start);
    AlarmMonitor monitor({condition("below 3V"), condition("above 3.5 V for 1 s")}, clock, MaxCounts,
                         std::make_unique<FakeIntervalTimer>());
    Heard heard;
    heard.listen(monitor, Start.toMSecsSinceEpoch());
    // Readings are judged at 0, 800, … 4800 ms. The 1 s condition holds from 0 but is raised only
    // at 1600, because 800 is short of 1000. 3100 at 2400 clears it, 2950 at 3200 raises below 3
    // V, and 3050 at 4800 clears that.
    for (int mv : {3600, 3600, 3600, 3100, 2950, 2960, 3050}) {
        monitor.judge(voltsDc(mv));
        clock.advance(800);
    }
    // Indices are positions in the constructor's list, and each alarmChanged line is followed by
    // its eventNoted line.
    const std::vector<std::string> expected = {
        "1 raised 3.6 V at 1600",
        "event raised: above 3.5 V for 1 s (3.6 V)",
        "1 cleared 3.1 V at 2400",
        "event cleared: above 3.5 V for 1 s (3.1 V)",
        "0 raised 2.95 V at 3200",
        "event raised: below 3 V (2.95 V)",
        "0 cleared 3.05 V at 4800",
        "event cleared: below 3 V (3.05 V)",
    };
    EXPECT_EQ(heard.lines, expected);
    EXPECT_FALSE(monitor.watch(0).holds());
}

// Silence is raised by the ticks of the monitor's timer, dated to when it
// reached its length; the user's closing of the port clears it.
TEST(AlarmMonitor, TicksRaiseSilenceAndClosingThePortClearsIt)
{
    MillisecondClock clock(Start);
    auto timer = std::make_unique<FakeIntervalTimer>();
    FakeIntervalTimer *ticks = timer.get();
    AlarmMonitor monitor({condition("silent 2 s")}, clock, MaxCounts, std::move(timer));
    // The constructor starts the timer with TickPeriodMs before any port is opened.
    EXPECT_TRUE(ticks->isActive());
    EXPECT_EQ(ticks->interval(), AlarmMonitor::TickPeriodMs);
    Heard heard;
    heard.listen(monitor, Start.toMSecsSinceEpoch());
    // Silence counts from this opening, at Start.
    monitor.portOpened();
    clock.advance(1900);
    // At 1900 ms the 2 s silence has not run out, so the tick says nothing.
    ticks->fire();
    EXPECT_TRUE(heard.lines.empty());
    clock.advance(250);
    // At 2150 ms the silence has run out, and the raise is dated 2000, when it reached 2 s, not at
    // the tick's time.
    ticks->fire();
    clock.advance(250);
    ticks->fire();
    monitor.portClosed();
    // No reading caused these changes, so the text is empty (hence the two spaces) and the events
    // carry no value in parentheses.
    const std::vector<std::string> expected = {
        "0 raised  at 2000",
        "event raised: silent 2 s",
        "0 cleared  at 2400",
        "event cleared: silent 2 s",
    };
    EXPECT_EQ(heard.lines, expected);
}

// Start-when and stop-when over sequences of readings 800 ms apart: the
// reading at which the recording starts and the one at which it stops (-1
// for never), and the journal's events.
TEST(RecordingTriggers, StartAndStopAtTheReadingsThatMeetTheirConditions)
{
    struct Case {
        const char *name;
        const char *startWhen;
        const char *stopWhen;
        std::vector<int> millivolts;
        int startAt;
        int stopAt;
        std::vector<std::string> events;
    };
    // Readings are numbered from 0 and judged 800 ms apart. In the seventh case, below 3.5V
    // already holds at reading 0, so the stop comes with the start at reading 3 and its event has
    // no reading. In the eighth case, it clears at 3600, so only 3400 at reading 4 stops.
    const Case cases[] = {
        {"no conditions: the first reading starts, nothing stops", nullptr, nullptr, {4200, 2900}, 0, -1, {}},
        {"start-when waits for its condition", "below 4V", nullptr, {4200, 4100, 3990, 4100}, 2, -1,
         {"waiting: below 4 V", "started: below 4 V (3.99 V)"}},
        {"start-when waits for its for", "below 4V for 1s", nullptr, {3990, 3990, 3990, 3990}, 2, -1,
         {"waiting: below 4 V for 1 s", "started: below 4 V for 1 s (3.99 V)"}},
        {"stop-when ends at the reading that meets it", nullptr, "below 3V", {4200, 3100, 2990, 2900}, 0, 2,
         {"stopped: below 3 V (2.99 V)"}},
        {"stop-when after its for", nullptr, "below 3V for 1 s", {2990, 2990, 2990, 2990}, 0, 2,
         {"stopped: below 3 V for 1 s (2.99 V)"}},
        {"a reading that meets both starts, then stops", "below 4V", "below 3V", {4200, 2990}, 1, 1,
         {"waiting: below 4 V", "started: below 4 V (2.99 V)", "stopped: below 3 V (2.99 V)"}},
        {"a stop condition that held while waiting stops at the start", "below 3V for 1s", "below 3.5V",
         {3400, 2990, 2990, 2990}, 3, 3,
         {"waiting: below 3 V for 1 s", "started: below 3 V for 1 s (2.99 V)", "stopped: below 3.5 V"}},
        {"a stop condition cleared while waiting waits for its next raise", "above 4V", "below 3.5V",
         {3400, 3600, 4100, 3700, 3400}, 2, 4,
         {"waiting: above 4 V", "started: above 4 V (4.1 V)", "stopped: below 3.5 V (3.4 V)"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MillisecondClock clock(Start);
        const auto optional = [](const char *text) {
            return text ? std::optional<AlarmCondition>(condition(text)) : std::nullopt;
        };
        RecordingTriggers triggers(optional(c.startWhen), optional(c.stopWhen), clock, MaxCounts,
                                   std::make_unique<FakeIntervalTimer>());
        int reading = 0;
        int startedAt = -1;
        int stoppedAt = -1;
        std::vector<std::string> events;
        // The handlers check the order: one start, at most one stop, and never a stop before the
        // start.
        QObject::connect(&triggers, &RecordingTriggers::startDue, [&] {
            EXPECT_EQ(startedAt, -1) << "started twice";
            startedAt = reading;
        });
        QObject::connect(&triggers, &RecordingTriggers::stopDue, [&] {
            EXPECT_EQ(stoppedAt, -1) << "stopped twice";
            EXPECT_NE(startedAt, -1) << "stopped before the start";
            stoppedAt = reading;
        });
        QObject::connect(&triggers, &RecordingTriggers::eventNoted, [&](const QString &kind, const QString &text) {
            events.push_back(kind.toStdString() + ": " + text.toStdString());
        });
        for (int mv : c.millivolts) {
            triggers.judge(voltsDc(mv));
            // waiting() must stay true until startDue has been emitted, and be false from the
            // judge that emitted it.
            EXPECT_EQ(triggers.waiting(), startedAt == -1);
            ++reading;
            clock.advance(800);
        }
        EXPECT_EQ(startedAt, c.startAt);
        EXPECT_EQ(stoppedAt, c.stopAt);
        EXPECT_EQ(triggers.stopped(), c.stopAt >= 0);
        EXPECT_EQ(events, c.events);
    }
}

// "silent" as a stop condition: the ticks end the recording while no frame
// comes.
TEST(RecordingTriggers, StopWhenSilentStopsOnTheTicks)
{
    MillisecondClock clock(Start);
    auto timer = std::make_unique<FakeIntervalTimer>();
    FakeIntervalTimer *ticks = timer.get();
    RecordingTriggers triggers(std::nullopt, condition("silent 3 s"), clock, MaxCounts, std::move(timer));
    std::vector<qint64> stops;
    QObject::connect(&triggers, &RecordingTriggers::stopDue,
                     [&](const AlarmTransition &t) { stops.push_back(t.timeMs - Start.toMSecsSinceEpoch()); });
    // This frame at 0 ms is the last one, so 3 s of silence ends at 3000.
    triggers.portOpened();
    triggers.judge(voltsDc(4000));
    // Twenty ticks 250 ms apart reach 5000 ms. The stop is dated 3000 and comes once, though later
    // ticks stay silent.
    for (int i = 0; i < 20; ++i) {
        clock.advance(250);
        ticks->fire();
    }
    EXPECT_EQ(stops, std::vector<qint64>{3000});
}

} // namespace
} // namespace metrolog
