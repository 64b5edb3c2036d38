#include "mqtt/MqttConnection.h"

#include "EventLoopWait.h"
#include "MosquittoBroker.h"
#include "TcpRelay.h"

#include <gtest/gtest.h>

#include <set>

namespace metrolog {
namespace {

// After a break the connection sends nothing again by itself: the
// publisher reads what was not acknowledged from the journal and sends it
// in order, and a second copy from the client library would come first,
// ahead of it, and make every sample on its way arrive once more.
TEST(MqttConnectionTest, NothingHandedToABrokenConnectionGoesOutAgainByItself)
{
    if (!MosquittoBroker::available())
        GTEST_SKIP() << MosquittoBroker::Program << " is not installed (scripts/install-deps.sh)";
    MosquittoBroker broker;
    ASSERT_TRUE(broker.start());
    MqttWatch watch(broker, QStringLiteral("bench/sample"));
    TcpRelay relay(broker.port());
    MqttConnection connection;
    int connections = 0;
    int losses = 0;
    std::set<int> delivered;
    QObject::connect(&connection, &MqttConnection::connected, [&] { ++connections; });
    QObject::connect(&connection, &MqttConnection::connectionLost, [&] { ++losses; });
    QObject::connect(&connection, &MqttConnection::delivered, [&](int mid) { delivered.insert(mid); });
    MqttOptions options;
    options.url = *parseMqttUrl(QStringLiteral("mqtt://127.0.0.1:%1/bench").arg(relay.port()), nullptr);
    ASSERT_EQ(connection.open(options, "bench/status", "offline"), QString());
    ASSERT_TRUE(waitUntil([&] { return connections == 1; }, std::chrono::seconds(10)));

    relay.hold();
    for (int i = 0; i < 100; ++i)
        ASSERT_GE(connection.publish("bench/sample", "held " + QByteArray::number(i), 1, false), 0);
    spinFor(std::chrono::milliseconds(200));
    relay.cut();
    ASSERT_TRUE(waitUntil([&] { return losses > 0; }, std::chrono::seconds(10)));
    // Between the break and the next connection nothing is taken.
    EXPECT_LT(connection.publish("bench/sample", "while away", 1, false), 0);
    ASSERT_TRUE(waitUntil([&] { return connections == 2; }, std::chrono::seconds(20)));

    const int after = connection.publish("bench/sample", "after", 1, false);
    ASSERT_GE(after, 0);
    ASSERT_TRUE(waitUntil([&] { return delivered.count(after) > 0; }, std::chrono::seconds(10)));
    ASSERT_TRUE(watch.waitFor([&] { return !watch.messages().empty() && watch.messages().back().payload == "after"; }));
    // Messages on one connection arrive in order: anything sent again would
    // be before "after".
    ASSERT_EQ(watch.messages().size(), 1u);
}

} // namespace
} // namespace metrolog
