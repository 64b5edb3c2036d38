/*
 * Drives MeterLink through a fake serial control, feeding it received text directly rather than
 * through a device. Each test checks one behaviour: splitting buffered characters into frames,
 * timing out a silent link, stopping supervision, resetting the frame, and reopening a lost port.
 * Frame and timeout checks run synchronously inside `receive`, while timer-driven behaviour is
 * waited for with the event-loop helpers.
 */
#include "EventLoopWait.h"
#include "FakeSerialControl.h"
#include "meter/MeterLink.h"

#include <gtest/gtest.h>
#include <vector>

namespace metrolog {
namespace {

using namespace std::chrono_literals;

// The fixture passes the fake to the link as its owner but keeps a raw pointer so that tests can
// still drive it.
class MeterLinkTest : public testing::Test
{
protected:
    // The 100 ms default period keeps timeouts and reopen attempts quick enough for two-second and
    // five-second waits.
    explicit MeterLinkTest(std::chrono::milliseconds period = 100ms)
    {
        auto serial = std::make_unique<FakeSerialControl>();
        // The pointer must be taken before the move, because `serial` is empty once it has been
        // handed to MeterLink.
        fake = serial.get();
        link = std::make_unique<MeterLink>(std::move(serial), period);
        // Records a copy of Data on every announcement, so `seen` lists every frame and not only
        // the last one.
        QObject::connect(link.get(), &MeterLink::frameReceived, [this] { seen.push_back(link->Data()); });
    }

    FakeSerialControl *fake = nullptr;
    std::unique_ptr<MeterLink> link;
    std::vector<MeterFrame> seen;
};

// A frame is eleven characters, nine digits followed by CR and LF, each stored as its value:
// "000001102\r\n" becomes {0,0,0,0,0,1,1,0,2,13,10}. The trailing "0996" is incomplete and stays
// in the buffer.
TEST_F(MeterLinkTest, EveryFrameOfOneReadIsAnnouncedAndTheLastStaysInData)
{
    fake->receive(QStringLiteral("000001102\r\n099610300\r\n0996"));
    const MeterFrame first = {0, 0, 0, 0, 0, 1, 1, 0, 2, 13, 10};
    const MeterFrame second = {0, 9, 9, 6, 1, 0, 3, 0, 0, 13, 10};
    EXPECT_EQ(seen, (std::vector<MeterFrame>{first, second}));
    EXPECT_EQ(link->Data(), second);
    EXPECT_EQ(link->ReceiveBuffer(), QStringLiteral("0996"));
}

TEST_F(MeterLinkTest, TimeOutComesAfterThePeriodAndTheNextFrameClearsIt)
{
    EXPECT_FALSE(link->TimeOut());
    // The timeout comes after the 100 ms period; the two-second limit only bounds a slow machine.
    ASSERT_TRUE(waitUntil([this] { return link->TimeOut(); }, 2s));
    fake->receive(QStringLiteral("000001102\r\n"));
    EXPECT_FALSE(link->TimeOut());
    // A frame both clears the timeout and leaves supervision running.
    EXPECT_TRUE(link->supervisionActive());
}

TEST_F(MeterLinkTest, StoppedSupervisionNeverTimesOut)
{
    link->stopSupervision();
    fake->receive(QStringLiteral("000001102\r\n"));
    spinFor(300ms);
    EXPECT_FALSE(link->TimeOut());
    EXPECT_FALSE(link->supervisionActive());
}

TEST_F(MeterLinkTest, ResetFrameEmptiesTheBufferAndZeroesData)
{
    fake->receive(QStringLiteral("000001102\r\n0000"));
    link->resetFrame();
    EXPECT_EQ(link->Data(), MeterFrame{});
    EXPECT_TRUE(link->ReceiveBuffer().isEmpty());
    // The dropped start cannot join the next characters into a frame.
    fake->receive(QStringLiteral("01102\r\n"));
    EXPECT_EQ(link->Data(), MeterFrame{});
}

// A port just opened (or opened again by the user) has delivered nothing
// yet: the zeroed Data is no reading, so the link is silent until the first
// frame, however recently the previous one arrived.
TEST_F(MeterLinkTest, AfterResetFrameTheLinkIsSilentUntilTheNextFrame)
{
    fake->receive(QStringLiteral("000001102\r\n"));
    ASSERT_FALSE(link->TimeOut());
    link->resetFrame();
    EXPECT_TRUE(link->TimeOut());
    fake->receive(QStringLiteral("099610300\r\n"));
    EXPECT_FALSE(link->TimeOut());
}

// The expected count of 1 + 3 is the test's own Open plus three opens by the link, after lose(2)
// has made the link lose the port.
TEST_F(MeterLinkTest, ALostPortIsOpenedAgainOncePerPeriodUntilItOpens)
{
    fake->Open();
    link->setConnected(true);
    fake->receive(QStringLiteral("000001102\r\n0000"));
    fake->lose(2);
    EXPECT_TRUE(link->reconnecting());
    EXPECT_TRUE(link->ReceiveBuffer().isEmpty());
    bool reconnected = false;
    QObject::connect(link.get(), &MeterLink::reconnected, [&] { reconnected = true; });
    ASSERT_TRUE(waitUntil([&] { return reconnected; }, 5s));
    EXPECT_EQ(fake->opens(), 1 + 3);
    EXPECT_TRUE(fake->isOpen());
    EXPECT_TRUE(link->Connected());
    EXPECT_FALSE(link->reconnecting());
    fake->receive(QStringLiteral("099610300\r\n"));
    EXPECT_EQ(link->Data(), (MeterFrame{0, 9, 9, 6, 1, 0, 3, 0, 0, 13, 10}));
}

TEST_F(MeterLinkTest, StoppingTheReconnectLeavesThePortAlone)
{
    fake->Open();
    fake->lose(100);
    // After this call, 1.5 s, well beyond the 100 ms period, must pass without a single new Open.
    link->stopReconnect();
    const int opens = fake->opens();
    spinFor(1500ms);
    EXPECT_EQ(fake->opens(), opens);
    EXPECT_FALSE(link->reconnecting());
}

} // namespace
} // namespace metrolog
