#include "mqtt/MqttPublisher.h"

#include "EventLoopWait.h"
#include "MosquittoBroker.h"
#include "Readings.h"
#include "TcpRelay.h"
#include "mqtt/SampleSource.h"
#include "store/RecordStore.h"

#include <QJsonObject>

#include <gtest/gtest.h>

#include <numeric>
#include <set>

namespace metrolog {
namespace {

class MqttPublisherTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!MosquittoBroker::available())
            GTEST_SKIP() << MosquittoBroker::Program << " is not installed (scripts/install-deps.sh)";
        ASSERT_TRUE(mStore.open());
    }

    MqttOptions options(const MosquittoBroker &broker) const { return options(broker.port()); }
    MqttOptions options(std::uint16_t port) const
    {
        QString error;
        MqttOptions options;
        options.url = *parseMqttUrl(QStringLiteral("mqtt://127.0.0.1:%1/bench").arg(port), &error);
        return options;
    }

    bool connected(MqttPublisher &publisher)
    {
        return waitUntil([&] { return publisher.status().state == MqttPublisher::State::Connected; },
                         std::chrono::seconds(20));
    }

    // Takes `count` samples whose count is their seq - 1, so that each
    // sample's value tells which it is.
    void takeSamples(MqttPublisher &publisher, int count)
    {
        const QDateTime taken = QDateTime::fromString(QStringLiteral("2026-12-15 13:04:05"),
                                                      QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        for (int i = 0; i < count; ++i) {
            ASSERT_TRUE(mStore.insertSample(volts(mTaken), taken.addSecs(mTaken)));
            ++mTaken;
            publisher.recordingGrew();
        }
    }

    RecordStore mStore;
    int mTaken = 0;
};

TEST_F(MqttPublisherTest, EverySampleArrivesInOrderAcrossAStopOfTheBroker)
{
    MosquittoBroker broker;
    ASSERT_TRUE(broker.start());
    MqttWatch watch(broker, QStringLiteral("bench/sample"));
    MqttPublisher publisher;
    ASSERT_EQ(publisher.start(options(broker)), QString());
    ASSERT_TRUE(connected(publisher));
    publisher.beginRecording(SampleSource::ofStore(mStore), QStringLiteral("run"), 20000);

    // Stopped at once, with samples on their way.
    takeSamples(publisher, 3000);
    broker.stop();
    ASSERT_TRUE(waitUntil([&] { return publisher.status().state == MqttPublisher::State::Reconnecting; },
                          std::chrono::seconds(10)));
    EXPECT_TRUE(publisher.status().problem.contains(QStringLiteral("127.0.0.1:%1").arg(broker.port())))
        << publisher.status().problem.toStdString();
    // The recording goes on while the broker is away.
    takeSamples(publisher, 2000);
    EXPECT_GE(publisher.status().waiting, 2000);
    ASSERT_TRUE(broker.start());
    takeSamples(publisher, 1000);
    EXPECT_EQ(publisher.waitForDelivery(std::chrono::seconds(30)), 0);
    EXPECT_EQ(publisher.status().waiting, 0);

    // The watcher may still be catching up.
    watch.waitFor([&] {
        std::set<qint64> seqs;
        for (const QJsonObject &sample : watch.json(QStringLiteral("bench/sample")))
            seqs.insert(sample.value(QStringLiteral("seq")).toInteger());
        return seqs.size() >= 6000;
    });
    // At least once, and each seq first seen after every earlier one.
    std::set<qint64> seen;
    qint64 newest = 0;
    for (const QJsonObject &sample : watch.json(QStringLiteral("bench/sample"))) {
        const qint64 seq = sample.value(QStringLiteral("seq")).toInteger();
        EXPECT_DOUBLE_EQ(sample.value(QStringLiteral("value")).toDouble(), (seq - 1) * 0.001) << seq;
        if (seen.insert(seq).second) {
            EXPECT_EQ(seq, newest + 1);
            newest = seq;
        }
    }
    EXPECT_EQ(seen.size(), 6000u);
    EXPECT_EQ(newest, 6000);
}

TEST_F(MqttPublisherTest, SamplesLostOnTheWayAtABreakAreSentAgainFromTheSourceInOrder)
{
    MosquittoBroker broker;
    ASSERT_TRUE(broker.start());
    MqttWatch watch(broker, QStringLiteral("bench/sample"));
    TcpRelay relay(broker.port());
    MqttPublisher publisher;
    ASSERT_EQ(publisher.start(options(relay.port())), QString());
    ASSERT_TRUE(connected(publisher));
    publisher.beginRecording(SampleSource::ofStore(mStore), QStringLiteral("run"), 20000);
    takeSamples(publisher, 50);
    ASSERT_TRUE(waitUntil([&] { return publisher.status().waiting == 0; }, std::chrono::seconds(10)));

    // Handed to the network, never at the broker: only the publisher knows
    // they are missing.
    relay.hold();
    takeSamples(publisher, 300);
    relay.cut();
    takeSamples(publisher, 50);
    EXPECT_EQ(publisher.waitForDelivery(std::chrono::seconds(10)), 0);

    watch.waitFor([&] { return watch.json(QStringLiteral("bench/sample")).size() >= 400; });
    std::vector<qint64> seqs;
    for (const QJsonObject &sample : watch.json(QStringLiteral("bench/sample")))
        seqs.push_back(sample.value(QStringLiteral("seq")).toInteger());
    std::vector<qint64> expected(400);
    std::iota(expected.begin(), expected.end(), 1);
    EXPECT_EQ(seqs, expected);
}

TEST_F(MqttPublisherTest, StatusIsRetainedOnlineWhileConnectedAndOfflineAfterAStop)
{
    MosquittoBroker broker;
    ASSERT_TRUE(broker.start());
    MqttPublisher publisher;
    ASSERT_EQ(publisher.start(options(broker)), QString());
    ASSERT_TRUE(connected(publisher));
    EXPECT_TRUE(waitUntil([&] { return retainedMessage(broker, QStringLiteral("bench/status")) == "online"; },
                          std::chrono::seconds(10)));
    publisher.stop();
    EXPECT_EQ(retainedMessage(broker, QStringLiteral("bench/status")), "offline");
    EXPECT_EQ(publisher.status().state, MqttPublisher::State::Off);
}

TEST_F(MqttPublisherTest, ABrokerThatNeverCameLeavesEverySampleWaiting)
{
    // Never started: nothing listens on its port.
    MosquittoBroker absent;
    MqttPublisher publisher;
    ASSERT_EQ(publisher.start(options(absent)), QString());
    ASSERT_TRUE(waitUntil([&] { return !publisher.status().problem.isEmpty(); }, std::chrono::seconds(10)));
    EXPECT_EQ(publisher.status().state, MqttPublisher::State::Reconnecting);
    EXPECT_TRUE(publisher.status().problem.contains(QStringLiteral("Connection refused")))
        << publisher.status().problem.toStdString();
    publisher.beginRecording(SampleSource::ofStore(mStore), QStringLiteral("run"), 20000);
    takeSamples(publisher, 5);
    EXPECT_EQ(publisher.waitForDelivery(std::chrono::milliseconds(300)), 5);
    EXPECT_EQ(publisher.status().waiting, 5);
    EXPECT_EQ(MqttPublisher::statusText(publisher.status()), QStringLiteral("reconnecting, 5 samples waiting"));
}

TEST_F(MqttPublisherTest, EachEventIsOneMessage)
{
    MosquittoBroker broker;
    ASSERT_TRUE(broker.start());
    MqttWatch watch(broker, QStringLiteral("bench/event"));
    MqttPublisher publisher;
    ASSERT_EQ(publisher.start(options(broker)), QString());
    ASSERT_TRUE(connected(publisher));
    publisher.beginRecording(SampleSource::ofStore(mStore), QStringLiteral("run"), 20000);
    takeSamples(publisher, 1);
    const std::vector<RecordingEvent> events = {
        {QStringLiteral("2026-12-15 13:04:06"), 1, QStringLiteral("raised"), QStringLiteral("below 3V")},
        {QStringLiteral("2026-12-15 13:04:09"), 4, QStringLiteral("cleared"), QStringLiteral("below 3V")},
    };
    for (const RecordingEvent &event : events) {
        ASSERT_TRUE(mStore.insertEvent(event));
        publisher.recordingGrew();
    }
    EXPECT_EQ(publisher.waitForDelivery(std::chrono::seconds(10)), 0);
    ASSERT_TRUE(watch.waitFor([&] { return watch.messages().size() >= events.size(); }));
    const std::vector<QJsonObject> received = watch.json(QStringLiteral("bench/event"));
    ASSERT_EQ(received.size(), events.size());
    for (std::size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(received[i].value(QStringLiteral("kind")).toString(), events[i].KIND);
        EXPECT_EQ(received[i].value(QStringLiteral("seconds")).toInteger(), events[i].SECONDS);
    }
}

} // namespace
} // namespace metrolog
