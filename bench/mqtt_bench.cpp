// What publishing to an MQTT broker costs the recorder, and what a broker on
// this machine takes: the JSON of one sample, its hand-over to libmosquitto
// (JSON and enqueue), and samples a second delivered with QoS 1 and
// acknowledged, read from a store as the publisher reads a journal (the
// target is 5,000 a second, so one broker takes hundreds of benches).
// Starts its own mosquitto on 127.0.0.1.

#include "EventLoopWait.h"
#include "MosquittoBroker.h"
#include "Readings.h"
#include "mqtt/MqttConnection.h"
#include "mqtt/MqttPayloads.h"
#include "mqtt/MqttPublisher.h"
#include "mqtt/SampleSource.h"
#include "store/RecordStore.h"
#include "store/SampleRecord.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <memory>

namespace metrolog {
namespace {

MosquittoBroker *broker()
{
    static std::unique_ptr<MosquittoBroker> running = [] {
        auto started = std::make_unique<MosquittoBroker>();
        return started->start() ? std::move(started) : nullptr;
    }();
    return running.get();
}

MqttOptions options()
{
    QString error;
    MqttOptions options;
    options.url = *parseMqttUrl(QStringLiteral("mqtt://127.0.0.1:%1/bench/one").arg(broker()->port()), &error);
    return options;
}

void BM_SampleJson(benchmark::State &state)
{
    const SampleRecord row{QStringLiteral("2026-12-15 13:04:05"), 1, 0, 1, 15234, 1.0, 0.0001, 2, 3600};
    std::int64_t seq = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(MqttPayloads::sample(row, ++seq, QStringLiteral("2026-12-15T13-04-05.db"), 20000));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SampleJson);

// The JSON of a sample and its hand-over to the network thread, as the
// publisher does for each: what a sample costs the recorder's thread.
void BM_SampleJsonAndEnqueue(benchmark::State &state)
{
    if (!broker()) {
        state.SkipWithError("mosquitto could not be started");
        return;
    }
    MqttConnection connection;
    bool connected = false;
    QObject::connect(&connection, &MqttConnection::connected, [&] { connected = true; });
    connection.open(options(), QByteArrayLiteral("bench/one/status"), QByteArrayLiteral("offline"));
    if (!waitUntil([&] { return connected; }, std::chrono::seconds(10))) {
        state.SkipWithError("no connection to mosquitto");
        return;
    }
    const SampleRecord row{QStringLiteral("2026-12-15 13:04:05"), 1, 0, 1, 15234, 1.0, 0.0001, 2, 3600};
    const QByteArray topic = QByteArrayLiteral("bench/one/sample");
    std::int64_t seq = 0;
    for (auto _ : state) {
        const QByteArray json = MqttPayloads::sample(row, ++seq, QStringLiteral("2026-12-15T13-04-05.db"), 20000);
        benchmark::DoNotOptimize(connection.publish(topic, json, 1, false));
    }
    state.SetItemsProcessed(state.iterations());
    connection.close();
}
BENCHMARK(BM_SampleJsonAndEnqueue)->Iterations(50000);

// Samples a second read from the store, published with QoS 1 and
// acknowledged by the broker: the publisher's whole path.
void BM_Qos1Delivered(benchmark::State &state)
{
    if (!broker()) {
        state.SkipWithError("mosquitto could not be started");
        return;
    }
    const int samples = static_cast<int>(state.range(0));
    RecordStore store;
    store.open();
    const QDateTime taken = QDateTime::currentDateTime();
    for (int i = 0; i < samples; ++i)
        store.insertSample(volts(i % 20000), taken.addSecs(i));
    MqttPublisher publisher;
    publisher.start(options());
    if (!waitUntil([&] { return publisher.status().state == MqttPublisher::State::Connected; },
                   std::chrono::seconds(10))) {
        state.SkipWithError("no connection to mosquitto");
        return;
    }
    std::int64_t undelivered = 0;
    for (auto _ : state) {
        publisher.beginRecording(SampleSource::ofStore(store), QStringLiteral("bench"), 20000);
        undelivered += publisher.waitForDelivery(std::chrono::seconds(10));
    }
    if (undelivered > 0)
        state.SkipWithError("samples were not delivered");
    state.SetItemsProcessed(state.iterations() * samples);
    publisher.stop();
}
BENCHMARK(BM_Qos1Delivered)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace metrolog

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
