#include "MqttCliHarness.h"

namespace metrolog {
namespace {

TEST_F(MetrologCliMqtt, TenBenchesOnOneBrokerDeliverEverySample)
{
    constexpr int Benches = 10;
    MosquittoBroker broker;
    ASSERT_TRUE(broker.start());
    MqttWatch watch(broker, QStringLiteral("lab/+/sample"));
    std::vector<std::unique_ptr<SimulatedMeter>> meters;
    std::vector<std::unique_ptr<RecorderRun>> recorders;
    for (int bench = 1; bench <= Benches; ++bench) {
        const QString link = file(QStringLiteral("meter%1").arg(bench));
        meters.push_back(std::make_unique<SimulatedMeter>(link));
        recorders.push_back(std::make_unique<RecorderRun>(
            mDir, QStringList{link, QStringLiteral("--duration"), QStringLiteral("30"), QStringLiteral("--output"),
                              file(QStringLiteral("bench%1.csv").arg(bench)), QStringLiteral("--mqtt"),
                              url(broker, QStringLiteral("lab/bench%1").arg(bench))}));
    }
    for (int bench = 1; bench <= Benches; ++bench) {
        SCOPED_TRACE(bench);
        RecorderRun &recorder = *recorders[static_cast<std::size_t>(bench - 1)];
        ASSERT_EQ(recorder.exitCode(), 0) << recorder.standardError().toStdString();
        EXPECT_FALSE(recorder.standardError().contains("not delivered")) << recorder.standardError().toStdString();
    }
    for (int bench = 1; bench <= Benches; ++bench) {
        SCOPED_TRACE(bench);
        const std::size_t rows = csvRows(file(QStringLiteral("bench%1.csv").arg(bench))).size();
        EXPECT_GE(rows, 20u);
        const QString topic = QStringLiteral("lab/bench%1/sample").arg(bench);
        watch.waitFor([&] { return seqsOf(watch, topic).size() >= rows; }, 10s);
        EXPECT_EQ(seqsOf(watch, topic), oneTo(rows));
    }
}

} // namespace
} // namespace metrolog
