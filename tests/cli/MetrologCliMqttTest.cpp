#include "MqttCliHarness.h"

#include <QRegularExpression>

namespace metrolog {
namespace {

TEST_F(MetrologCliMqtt, EverySampleArrivesInOrderWithTheValuesOfTheCsv)
{
    for (const QString &scenario : {QStringLiteral("walk"), QStringLiteral("overload")}) {
        SCOPED_TRACE(scenario.toStdString());
        MosquittoBroker broker;
        ASSERT_TRUE(broker.start());
        MqttWatch watch(broker, QStringLiteral("lab/#"));
        const QString link = file(scenario + QStringLiteral("-meter"));
        SimulatedMeter meter(link, scenario);
        const QString csv = file(scenario + QStringLiteral(".csv"));
        RecorderRun recorder(mDir, {link, QStringLiteral("--count"), QStringLiteral("5"), QStringLiteral("--output"),
                                    csv, QStringLiteral("--journal"), file(scenario + QStringLiteral(".db")),
                                    QStringLiteral("--mqtt"), url(broker, QStringLiteral("lab/bench1"))});
        ASSERT_EQ(recorder.exitCode(), 0) << recorder.standardError().toStdString();
        const std::vector<QList<QByteArray>> rows = csvRows(csv);
        ASSERT_EQ(rows.size(), 5u);
        ASSERT_TRUE(
            watch.waitFor([&] { return watch.json(QStringLiteral("lab/bench1/sample")).size() >= rows.size(); }));

        const std::vector<QJsonObject> samples = watch.json(QStringLiteral("lab/bench1/sample"));
        ASSERT_EQ(samples.size(), rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const QJsonObject &sample = samples[i];
            const QList<QByteArray> &row = rows[i];
            EXPECT_EQ(sample.value(QStringLiteral("seq")).toInteger(), static_cast<qint64>(i + 1));
            EXPECT_EQ(sample.value(QStringLiteral("recording")).toString(), scenario + QStringLiteral(".db"));
            if (row[2] == "OL") {
                EXPECT_TRUE(sample.value(QStringLiteral("value")).isNull());
                EXPECT_TRUE(sample.value(QStringLiteral("overload")).toBool());
            } else {
                EXPECT_EQ(sample.value(QStringLiteral("value")).toDouble(), row[2].toDouble()) << row[2].toStdString();
            }
            EXPECT_EQ(sample.value(QStringLiteral("acdc")).toString(), QString::fromUtf8(row[1]));
            EXPECT_EQ(sample.value(QStringLiteral("unit")).toString(), QString::fromUtf8(row[3]));
            EXPECT_EQ(sample.value(QStringLiteral("auto")).toString(), QString::fromUtf8(row[4]));
            const QDateTime date =
                QDateTime::fromString(QString::fromUtf8(row[0]), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            EXPECT_EQ(QDateTime::fromString(sample.value(QStringLiteral("time")).toString(), Qt::ISODateWithMs), date);
            EXPECT_EQ(sample.value(QStringLiteral("seconds")).toInteger(),
                      QDateTime::fromString(QString::fromUtf8(rows[0][0]), QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                          .secsTo(date));
        }
        // Readings went out as the meter sent them.
        const std::vector<QJsonObject> readings = watch.json(QStringLiteral("lab/bench1/reading"));
        ASSERT_FALSE(readings.empty());
        EXPECT_TRUE(readings.front().contains(QStringLiteral("overload")));
        EXPECT_TRUE(QDateTime::fromString(readings.front().value(QStringLiteral("time")).toString(), Qt::ISODateWithMs)
                        .isValid());
        // A clean end publishes offline itself.
        EXPECT_EQ(retainedMessage(broker, QStringLiteral("lab/bench1/status")), "offline");
    }
}

TEST_F(MetrologCliMqtt, AlarmEventsAndTheDiscoveryConfigurationArePublished)
{
    MosquittoBroker broker;
    ASSERT_TRUE(broker.start());
    MqttWatch watch(broker, QStringLiteral("#"));
    const QString link = file(QStringLiteral("meter"));
    SimulatedMeter meter(link);
    RecorderRun recorder(mDir, {link, QStringLiteral("--count"), QStringLiteral("3"), QStringLiteral("--journal"),
                                file(QStringLiteral("run.db")), QStringLiteral("--alarm"), QStringLiteral("above 1V"),
                                QStringLiteral("--mqtt"), url(broker, QStringLiteral("lab/bench1")),
                                QStringLiteral("--mqtt-discovery")});
    ASSERT_EQ(recorder.exitCode(), 0) << recorder.standardError().toStdString();
    ASSERT_TRUE(watch.waitFor([&] { return !watch.json(QStringLiteral("lab/bench1/event")).empty(); }));
    const QJsonObject event = watch.json(QStringLiteral("lab/bench1/event")).front();
    EXPECT_EQ(event.value(QStringLiteral("kind")).toString(), QStringLiteral("raised"));
    const QString text = event.value(QStringLiteral("text")).toString();
    EXPECT_TRUE(text.contains(QStringLiteral("above 1"))) << text.toStdString();
    EXPECT_EQ(event.value(QStringLiteral("recording")).toString(), QStringLiteral("run.db"));

    const QJsonObject config = QJsonDocument::fromJson(retainedMessage(
        broker, QStringLiteral("homeassistant/sensor/metrolog_lab_bench1/reading/config"))).object();
    EXPECT_EQ(config.value(QStringLiteral("state_topic")).toString(), QStringLiteral("lab/bench1/reading"));
    EXPECT_EQ(config.value(QStringLiteral("availability_topic")).toString(), QStringLiteral("lab/bench1/status"));
}

TEST_F(MetrologCliMqtt, EverySampleArrivesThoughTheBrokerWasStoppedForTenSeconds)
{
    MosquittoBroker broker;
    ASSERT_TRUE(broker.start());
    MqttWatch watch(broker, QStringLiteral("lab/bench1/sample"));
    const QString link = file(QStringLiteral("meter"));
    SimulatedMeter meter(link);
    const QString csv = file(QStringLiteral("out.csv"));
    RecorderRun recorder(mDir, {link, QStringLiteral("--duration"), QStringLiteral("30"), QStringLiteral("--output"),
                                csv, QStringLiteral("--mqtt"), url(broker, QStringLiteral("lab/bench1"))});
    ASSERT_TRUE(watch.waitFor([&] { return seqsOf(watch, QStringLiteral("lab/bench1/sample")).size() >= 5; }))
        << recorder.standardError().toStdString();
    broker.stop();
    spinFor(10s);
    ASSERT_TRUE(broker.start());
    ASSERT_EQ(recorder.exitCode(), 0) << recorder.standardError().toStdString();

    const std::size_t rows = csvRows(csv).size();
    ASSERT_GE(rows, 25u);
    watch.waitFor([&] { return seqsOf(watch, QStringLiteral("lab/bench1/sample")).size() >= rows; });
    EXPECT_EQ(seqsOf(watch, QStringLiteral("lab/bench1/sample")), oneTo(rows));
    const QString err = QString::fromUtf8(recorder.standardError());
    EXPECT_TRUE(err.contains(QStringLiteral("the connection to the MQTT broker 127.0.0.1:%1 was lost")
                                 .arg(broker.port())))
        << err.toStdString();
    EXPECT_FALSE(err.contains(QStringLiteral("not delivered"))) << err.toStdString();
}

TEST_F(MetrologCliMqtt, AnEndWhileTheBrokerIsAwaySaysHowManySamplesWereNotDelivered)
{
    MosquittoBroker broker;
    ASSERT_TRUE(broker.start());
    MqttWatch watch(broker, QStringLiteral("lab/bench1/sample"));
    const QString link = file(QStringLiteral("meter"));
    SimulatedMeter meter(link);
    const QString journal = file(QStringLiteral("run.db"));
    RecorderRun recorder(mDir, {link, QStringLiteral("--duration"), QStringLiteral("8"), QStringLiteral("--journal"),
                                journal, QStringLiteral("--mqtt"), url(broker, QStringLiteral("lab/bench1"))});
    ASSERT_TRUE(watch.waitFor([&] { return !watch.messages().empty(); }));
    broker.stop();
    ASSERT_EQ(recorder.exitCode(), 0) << recorder.standardError().toStdString();

    const std::size_t samples = rowsOf(journal).size();
    const std::size_t delivered = seqsOf(watch, QStringLiteral("lab/bench1/sample")).size();
    const QString err = QString::fromUtf8(recorder.standardError());
    const QRegularExpressionMatch said =
        QRegularExpression(QStringLiteral("MQTT: (\\d+) of the recording's samples were not delivered to "
                                          "mqtt://127.0.0.1:\\d+/lab/bench1; they are kept in the journal (.*)\n"))
            .match(err);
    ASSERT_TRUE(said.hasMatch()) << err.toStdString();
    EXPECT_EQ(said.captured(2), journal);
    // Those in flight at the stop may have arrived unacknowledged.
    EXPECT_LE(said.captured(1).toULongLong(), samples);
    EXPECT_GE(said.captured(1).toULongLong(), samples - delivered);
    EXPECT_GT(said.captured(1).toULongLong(), 0u);
}

TEST_F(MetrologCliMqtt, StatusEndsOfflineAfterAnEndBySignalOrAKill)
{
    for (const int signal : {SIGTERM, SIGKILL}) {
        SCOPED_TRACE(signal);
        MosquittoBroker broker;
        ASSERT_TRUE(broker.start());
        const QString link = file(QStringLiteral("meter%1").arg(signal));
        SimulatedMeter meter(link);
        RecorderRun recorder(mDir, {link, QStringLiteral("--journal"), file(QStringLiteral("run%1.db").arg(signal)),
                                    QStringLiteral("--mqtt"), url(broker, QStringLiteral("lab/bench1"))});
        ASSERT_TRUE(waitUntil([&] { return retainedMessage(broker, QStringLiteral("lab/bench1/status")) == "online"; },
                              20s))
            << recorder.standardError().toStdString();
        recorder.signal(signal);
        recorder.exitCode();
        // The broker publishes the last will once it notices the
        // connection gone.
        EXPECT_TRUE(waitUntil([&] { return retainedMessage(broker, QStringLiteral("lab/bench1/status")) == "offline"; },
                              20s));
    }
}

TEST_F(MetrologCliMqtt, AMalformedMqttOptionIsAUsageError)
{
    const struct
    {
        QStringList arguments;
        const char *said;
    } cases[] = {
        {{QStringLiteral("--mqtt"), QStringLiteral("http://127.0.0.1/lab")}, "mqtt://"},
        {{QStringLiteral("--mqtt"), QStringLiteral("mqtt://127.0.0.1")}, "topic"},
        {{QStringLiteral("--mqtt"), QStringLiteral("mqtt://127.0.0.1:99999/lab")}, "port"},
        {{QStringLiteral("--mqtt"), QStringLiteral("mqtt://127.0.0.1/lab/#")}, "wildcard"},
        {{QStringLiteral("--mqtt"), QStringLiteral("mqtt://bench:Sesame-42@127.0.0.1/lab")}, "METROLOG_MQTT_PASSWORD"},
        {{QStringLiteral("--mqtt"), QStringLiteral("mqtt://127.0.0.1/lab"), QStringLiteral("--mqtt-cafile"),
          QStringLiteral("ca.pem")},
         "mqtts://"},
        {{QStringLiteral("--mqtt"), QStringLiteral("mqtt://127.0.0.1/lab"), QStringLiteral("--mqtt-password-file"),
          QStringLiteral("pw")},
         "user name"},
        {{QStringLiteral("--mqtt-insecure")}, "--mqtt URL"},
        {{QStringLiteral("--mqtt"), QStringLiteral("mqtts://127.0.0.1/lab"), QStringLiteral("--mqtt-insecure=yes")},
         "takes no value"},
        {{QStringLiteral("--mqtt")}, "needs a value"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const CliRun run =
            runCli(QStringList{QStringLiteral("record"), file(QStringLiteral("no-meter"))} + c.arguments);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.said))) << run.err.toStdString();
        EXPECT_FALSE(run.err.contains(QStringLiteral("Sesame"))) << run.err.toStdString();
    }
}

// Said before the meter is opened, naming the option, the file and the
// reason, as a password file is.
TEST_F(MetrologCliMqtt, AFileOfTheMqttOptionsThatCannotBeReadIsNamedAtTheStart)
{
    const QString missing = file(QStringLiteral("missing"));
    const struct
    {
        QStringList arguments;
        QString said;
    } cases[] = {
        {{QStringLiteral("--mqtt"), QStringLiteral("mqtt://bench@127.0.0.1/lab"),
          QStringLiteral("--mqtt-password-file"), missing},
         QStringLiteral("--mqtt-password-file %1: No such file or directory").arg(missing)},
        {{QStringLiteral("--mqtt"), QStringLiteral("mqtt://bench@127.0.0.1/lab"),
          QStringLiteral("--mqtt-password-file"), mDir.path()},
         QStringLiteral("--mqtt-password-file %1: ").arg(mDir.path())},
        {{QStringLiteral("--mqtt"), QStringLiteral("mqtts://127.0.0.1/lab"), QStringLiteral("--mqtt-cafile"), missing},
         QStringLiteral("--mqtt-cafile %1: No such file or directory").arg(missing)},
        {{QStringLiteral("--mqtt"), QStringLiteral("mqtts://127.0.0.1/lab"), QStringLiteral("--mqtt-cafile"),
          mDir.path()},
         QStringLiteral("--mqtt-cafile %1: ").arg(mDir.path())},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const CliRun run =
            runCli(QStringList{QStringLiteral("record"), file(QStringLiteral("no-meter"))} + c.arguments);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.contains(c.said)) << run.err.toStdString();
        EXPECT_FALSE(run.err.contains(QStringLiteral("no-meter"))) << run.err.toStdString();
    }
}

} // namespace
} // namespace metrolog
