#include "EventLoopWait.h"
#include "FakeSerialControl.h"

#include "app/RecordingSession.h"
#include "meter/MeterLink.h"
#include "store/SystemClock.h"

#include <QDateTime>
#include <QTimer>

#include <gtest/gtest.h>

namespace metrolog {
namespace {

using namespace std::chrono_literals;

// Samples on the session's own timer with the real clock: the first at
// start, then one a second on whole seconds, so that no second is skipped
// or taken twice in SDATE, and the timer settles on the interval.
TEST(RecordingSession, SamplesFallOnWholeSecondsOneIntervalApart)
{
    SystemClock clock;
    auto serial = std::make_unique<FakeSerialControl>();
    FakeSerialControl *fake = serial.get();
    RecordingSession session(std::move(serial), clock, 1500ms);
    ASSERT_TRUE(session.store().open());
    fake->Open();
    session.link().setConnected(true);
    QObject::connect(&session, &RecordingSession::sampleDue, [&] { session.takeSample(); });
    QTimer meter;
    QObject::connect(&meter, &QTimer::timeout, [&] { fake->receive(QStringLiteral("012340300\r\n")); });
    meter.start(200);
    fake->receive(QStringLiteral("012340300\r\n"));
    EXPECT_DOUBLE_EQ(session.reading().UT_Multiply, 0.01);

    // Started just before a second ticks: a timer counting from the start
    // would take every sample a few milliseconds from the next second.
    ASSERT_TRUE(waitUntil([] { return QDateTime::currentMSecsSinceEpoch() % 1000 > 980; }, 2s));
    ASSERT_TRUE(session.start().accepted);
    ASSERT_TRUE(waitUntil([&] { return session.store().GetRecordCount() >= 5; }, 6s));
    session.stop();
    EXPECT_FALSE(session.intervalTimer().isActive());

    const std::vector<SampleRecord> rows = session.store().recordingRecords();
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].SECONDS, static_cast<std::int64_t>(i)) << i;
}

} // namespace
} // namespace metrolog
