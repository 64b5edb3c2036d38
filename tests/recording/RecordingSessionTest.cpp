#include "FakeIntervalTimer.h"
#include "FakeSerialControl.h"
#include "MillisecondClock.h"

#include "meter/MeterLink.h"
#include "recording/RecordingSession.h"

#include <gtest/gtest.h>

namespace metrolog {
namespace {

using namespace std::chrono_literals;

const QString Frame = QStringLiteral("012340300\r\n");

// A session on a fake port, a clock to the millisecond and a timer that the
// test fires: the time a real timer would take, the test moves the clock by.
struct SessionOnFakes
{
    explicit SessionOnFakes(qint64 startMs)
        : clock(QDateTime(QDate(2026, 12, 15), QTime(9, 30, 0)).addMSecs(startMs))
    {
        auto port = std::make_unique<FakeSerialControl>();
        serial = port.get();
        auto intervalTimer = std::make_unique<FakeIntervalTimer>();
        timer = intervalTimer.get();
        session = std::make_unique<RecordingSession>(std::move(port), clock, 1500ms, std::move(intervalTimer));
        QObject::connect(session.get(), &RecordingSession::sampleDue, [this] { session->takeSample(); });
    }

    bool open()
    {
        if (!session->store().open())
            return false;
        serial->Open();
        session->link().setConnected(true);
        serial->receive(Frame);
        return true;
    }

    // The timer's period passes on the clock and the timer fires.
    void elapse()
    {
        clock.advance(timer->interval());
        timer->fire();
    }

    std::int64_t samples() { return session->store().GetRecordCount(); }

    MillisecondClock clock;
    FakeSerialControl *serial = nullptr;
    FakeIntervalTimer *timer = nullptr;
    std::unique_ptr<RecordingSession> session;
};

// The first sample is taken at start, the next on the first whole second
// one interval later, and from there one interval apart: whenever in its
// second the recording starts, no second is skipped or taken twice in
// SDATE, and every later sample falls just after a second ticks.
TEST(RecordingSession, SamplesFallOnWholeSecondsOneIntervalApart)
{
    struct Case {
        qint64 startMs;  // into the second
        int interval;    // seconds
    };
    for (const Case c : {Case{981, 1}, Case{0, 1}, Case{500, 1}, Case{999, 3}, Case{20, 2}}) {
        SCOPED_TRACE(testing::Message() << "start " << c.startMs << " ms, interval " << c.interval << " s");
        SessionOnFakes fakes(c.startMs);
        ASSERT_TRUE(fakes.open());
        EXPECT_DOUBLE_EQ(fakes.session->reading().UT_Multiply, 0.01);
        fakes.session->state().Interval = c.interval;

        ASSERT_TRUE(fakes.session->start().accepted);
        EXPECT_EQ(fakes.samples(), 1);
        ASSERT_TRUE(fakes.timer->isActive());
        // To 20 ms past the next second, then the rest of the interval.
        EXPECT_EQ(fakes.timer->interval(), 1000 - c.startMs + 20 + (c.interval - 1) * 1000);
        for (int sample = 2; sample <= 5; ++sample) {
            fakes.elapse();
            EXPECT_EQ(fakes.samples(), sample);
            EXPECT_EQ(fakes.clock.msecsSinceEpoch() % 1000, 20);
            EXPECT_EQ(fakes.timer->interval(), c.interval * 1000);
        }
        fakes.session->stop();
        EXPECT_FALSE(fakes.timer->isActive());

        const std::vector<SampleRecord> rows = fakes.session->store().recordingRecords();
        ASSERT_EQ(rows.size(), 5u);
        for (std::size_t i = 0; i < rows.size(); ++i)
            EXPECT_EQ(rows[i].SECONDS, static_cast<std::int64_t>(i) * c.interval) << i;
    }
}

// While the meter is silent the timer keeps its beat and takes nothing;
// the recording has a gap in time and goes on when the meter is back.
TEST(RecordingSession, TakesNoSampleWhileTheMeterIsSilent)
{
    SessionOnFakes fakes(300);
    ASSERT_TRUE(fakes.open());
    ASSERT_TRUE(fakes.session->start().accepted);
    fakes.elapse();
    ASSERT_EQ(fakes.samples(), 2);

    fakes.session->link().setTimeOut(true);
    EXPECT_FALSE(fakes.session->live());
    fakes.elapse();
    fakes.elapse();
    EXPECT_EQ(fakes.samples(), 2);
    EXPECT_TRUE(fakes.timer->isActive());

    fakes.serial->receive(Frame);
    EXPECT_TRUE(fakes.session->live());
    fakes.elapse();
    EXPECT_EQ(fakes.samples(), 3);
    const std::vector<SampleRecord> rows = fakes.session->store().recordingRecords();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows.back().SECONDS, 4);
}

// The sample that fills the store stops the recording and its timer.
TEST(RecordingSession, TheSampleThatFillsTheStoreStopsTheTimer)
{
    SessionOnFakes fakes(700);
    ASSERT_TRUE(fakes.open());
    fakes.session->state().MaxRecords = 3;
    ASSERT_TRUE(fakes.session->start().accepted);
    fakes.elapse();
    EXPECT_TRUE(fakes.timer->isActive());
    fakes.elapse();
    EXPECT_EQ(fakes.samples(), 3);
    EXPECT_FALSE(fakes.timer->isActive());
    EXPECT_FALSE(fakes.session->state().Record);
}

} // namespace
} // namespace metrolog
