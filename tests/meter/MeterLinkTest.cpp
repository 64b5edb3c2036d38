#include "EventLoopWait.h"
#include "FakeSerialControl.h"
#include "meter/MeterLink.h"

#include <gtest/gtest.h>
#include <vector>

namespace metrolog {
namespace {

using namespace std::chrono_literals;

class MeterLinkTest : public testing::Test
{
protected:
    explicit MeterLinkTest(std::chrono::milliseconds period = 100ms)
    {
        auto serial = std::make_unique<FakeSerialControl>();
        fake = serial.get();
        link = std::make_unique<MeterLink>(std::move(serial), period);
        QObject::connect(link.get(), &MeterLink::frameReceived, [this] { seen.push_back(link->Data()); });
    }

    FakeSerialControl *fake = nullptr;
    std::unique_ptr<MeterLink> link;
    std::vector<MeterFrame> seen;
};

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
    ASSERT_TRUE(waitUntil([this] { return link->TimeOut(); }, 2s));
    fake->receive(QStringLiteral("000001102\r\n"));
    EXPECT_FALSE(link->TimeOut());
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

} // namespace
} // namespace metrolog
