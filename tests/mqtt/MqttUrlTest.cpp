#include "mqtt/MqttUrl.h"

#include <gtest/gtest.h>

namespace metrolog {
namespace {

struct GoodUrl
{
    const char *text;
    bool tls;
    const char *user;
    const char *host;
    int port;
    const char *topic;
};

TEST(MqttUrl, ReadsEveryPartAndTheDefaultPorts)
{
    const GoodUrl cases[] = {
        {"mqtt://broker/lab/bench1", false, "", "broker", 1883, "lab/bench1"},
        {"mqtts://broker.lab.example/lab", true, "", "broker.lab.example", 8883, "lab"},
        {"mqtt://bench@10.0.0.5:1884/lab/bench1", false, "bench", "10.0.0.5", 1884, "lab/bench1"},
        {"mqtts://bench-7@host:443/a/b/c", true, "bench-7", "host", 443, "a/b/c"},
        {"MQTT://Host/Topic With Space", false, "", "Host", 1883, "Topic With Space"},
        {"mqtt://[::1]:1999/lab", false, "", "::1", 1999, "lab"},
        {"mqtts://[fe80::1]/lab", true, "", "fe80::1", 8883, "lab"},
        {"mqtt://127.0.0.1:65535/x", false, "", "127.0.0.1", 65535, "x"},
        {"mqtt://h/l\xc3\xa4" "b/\xc2\xb5V", false, "", "h", 1883, "l\xc3\xa4" "b/\xc2\xb5V"},
    };
    for (const GoodUrl &c : cases) {
        SCOPED_TRACE(c.text);
        QString error;
        const std::optional<MqttUrl> url = parseMqttUrl(QString::fromUtf8(c.text), &error);
        ASSERT_TRUE(url) << error.toStdString();
        EXPECT_EQ(url->tls, c.tls);
        EXPECT_EQ(url->user, QString::fromUtf8(c.user));
        EXPECT_EQ(url->host, QString::fromUtf8(c.host));
        EXPECT_EQ(url->port, c.port);
        EXPECT_EQ(url->topic, QString::fromUtf8(c.topic));
    }
}

struct BadUrl
{
    const char *text;
    // A word the error must hold, so that the user learns what is wrong.
    const char *why;
};

TEST(MqttUrl, RefusesWhatIsNoBrokerUrlSayingWhy)
{
    const BadUrl cases[] = {
        {"", "mqtt://"},
        {"broker/lab", "mqtt://"},
        {"http://broker/lab", "mqtt://"},
        {"tcp://broker:1883/lab", "mqtt://"},
        {"mqtt://broker", "topic"},
        {"mqtt://broker/", "topic"},
        {"mqtt:///lab", "host"},
        {"mqtt://:1883/lab", "host"},
        {"mqtt://broker:/lab", "port"},
        {"mqtt://broker:0/lab", "port"},
        {"mqtt://broker:65536/lab", "port"},
        {"mqtt://broker:18x3/lab", "port"},
        {"mqtt://broker:-1/lab", "port"},
        {"mqtt://bro ker/lab", "host"},
        {"mqtt://bro%6Ber/lab", "host"},
        {"mqtt://@broker/lab", "user"},
        {"mqtt://bench@/lab", "host"},
        {"mqtt://[::1/lab", "IPv6"},
        {"mqtt://[::1]x/lab", "PORT"},
        {"mqtt://[nohost]/lab", "IPv6"},
        {"mqtt://broker/lab/#", "wildcard"},
        {"mqtt://broker/lab/+/x", "wildcard"},
        {"mqtt://broker/$SYS/x", "$"},
        {"mqtt://broker/lab//bench", "empty level"},
        {"mqtt://broker/lab/", "empty level"},
        {"mqtt://broker/lab\tbench", "control"},
    };
    for (const BadUrl &c : cases) {
        SCOPED_TRACE(c.text);
        QString error;
        EXPECT_FALSE(parseMqttUrl(QString::fromUtf8(c.text), &error));
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.why))) << error.toStdString();
    }
}

TEST(MqttUrl, APasswordInTheUrlIsRefusedWithoutRepeatingIt)
{
    QString error;
    EXPECT_FALSE(parseMqttUrl(QStringLiteral("mqtt://bench:Sesame-42@broker/lab"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("METROLOG_MQTT_PASSWORD"))) << error.toStdString();
    EXPECT_FALSE(error.contains(QStringLiteral("Sesame"))) << error.toStdString();
}

TEST(MqttUrl, TextGivesTheUrlBackWithItsPort)
{
    QString error;
    EXPECT_EQ(parseMqttUrl(QStringLiteral("mqtts://bench@broker/lab/b1"), &error)->text(),
              QStringLiteral("mqtts://bench@broker:8883/lab/b1"));
    EXPECT_EQ(parseMqttUrl(QStringLiteral("mqtt://[::1]/lab"), &error)->text(),
              QStringLiteral("mqtt://[::1]:1883/lab"));
}

} // namespace
} // namespace metrolog
