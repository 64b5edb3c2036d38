/*
 * Checks the JSON texts published over MQTT. A shared helper parses each payload with Qt's JSON
 * reader, which fails the test on a syntax error. Escaped strings must read back unchanged. A
 * sample message must carry the same value, unit, AC/DC and range texts as the CSV export's line
 * for the same row, plus its sequence number, seconds and recording name. A live reading has only
 * the measurement fields. Times are ISO 8601 with milliseconds and the local offset. The discovery
 * config points at the bench's reading and status topics under a topic name reduced to safe
 * characters.
 */
#include "mqtt/MqttPayloads.h"

#include "Readings.h"
#include "store/RecordExporter.h"
#include "store/RecordingEvent.h"
#include "store/SampleRecord.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace metrolog {
namespace {

// A parse error is recorded as a test failure showing the raw text, but the caller still gets the
// object, which is empty if the parse failed.
QJsonObject parsed(const QByteArray &json)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << json.toStdString();
    return document.object();
}

TEST(MqttPayloads, StringsAreEscapedSoThatJsonReadsThemBack)
{
    // Covers quotes, backslash, line breaks, tab, control bytes including 0x01 and 0x1f, DEL,
    // multi-byte UTF-8 sign text, "</script>" and the empty string.
    const char *const texts[] = {
        "plain", "say \"hi\"", "back\\slash", "two\nlines\r", "tab\there", "bell\x07 and \x01 and \x1f",
        "delete\x7f", "\xc2\xb5V and k\xce\xa9 and \xc2\xb0" "C", "</script>", "",
    };
    for (const char *text : texts) {
        SCOPED_TRACE(text);
        const QString original = QString::fromUtf8(text);
        // jsonString is placed straight after the key, so it must produce the complete quoted
        // literal, surrounding quotes included.
        const QByteArray json = "{\"s\": " + MqttPayloads::jsonString(original) + "}";
        EXPECT_EQ(parsed(json).value(QStringLiteral("s")).toString(), original) << json.toStdString();
    }
}

// The VALUE of the row's CSV line, and its other columns.
QList<QByteArray> csvFields(const SampleRecord &row, std::int32_t maxCounts)
{
    // As this test reads the export line, its ';'-separated fields are time, AC/DC, value, unit
    // and the auto/manual text. trimmed drops the line ending before splitting.
    return RecordExporter::TextLine(2, row, maxCounts).trimmed().split(';');
}

TEST(MqttPayloads, ASampleCarriesTheCsvExportsValueAndTexts)
{
    constexpr std::int32_t MaxCounts = 20000;
    struct Case
    {
        const char *name;
        Reading reading;
    };
    const Case cases[] = {
        {"volts", volts(1500)},
        {"negative millivolts", reading(2, 12345, 1, 1, -1.0, 0.01, 1)},
        {"kilohms, manual range", reading(0, 2680, 4, 2, 1.0, 0.0001, 0)},
        {"alternating", reading(1, 5, 1, 0, 1.0, 0.001, 1)},
        {"zero", volts(0)},
        {"overload", volts(MaxCounts + 1)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Reading &r = c.reading;
        const SampleRecord row{QStringLiteral("2026-12-15 13:04:05"), r.UT_Unit, r.UT_Range, r.UT_AUTO, r.UT_Digits,
                               r.UT_Sign, r.UT_Multiply, r.UT_ACDC, 42};
        const QByteArray json = MqttPayloads::sample(row, 7, QStringLiteral("2026-12-15T13-04-05.db"), MaxCounts);
        const QJsonObject object = parsed(json);
        const QList<QByteArray> csv = csvFields(row, MaxCounts);
        ASSERT_EQ(csv.size(), 5);
        // The number as written, digit for digit, not only its double.
        const QRegularExpressionMatch value =
            QRegularExpression(QStringLiteral("\"value\": ([^,]*),")).match(QString::fromUtf8(json));
        ASSERT_TRUE(value.hasMatch());
        // Overload becomes JSON null with overload set to true. Any other value must equal the CSV
        // text and leave overload false.
        if (csv[2] == "OL") {
            EXPECT_EQ(value.captured(1), QStringLiteral("null"));
            EXPECT_TRUE(object.value(QStringLiteral("overload")).toBool());
        } else {
            EXPECT_EQ(value.captured(1), QString::fromUtf8(csv[2]));
            EXPECT_FALSE(object.value(QStringLiteral("overload")).toBool());
        }
        EXPECT_EQ(object.value(QStringLiteral("acdc")).toString(), QString::fromUtf8(csv[1]));
        EXPECT_EQ(object.value(QStringLiteral("unit")).toString(), QString::fromUtf8(csv[3]));
        EXPECT_EQ(object.value(QStringLiteral("auto")).toString(), QString::fromUtf8(csv[4]));
        EXPECT_EQ(object.value(QStringLiteral("seq")).toInteger(), 7);
        EXPECT_EQ(object.value(QStringLiteral("seconds")).toInteger(), 42);
        EXPECT_EQ(object.value(QStringLiteral("recording")).toString(), QStringLiteral("2026-12-15T13-04-05.db"));
        // The CSV time has no offset and the JSON time has one, so they are compared as QDateTime
        // values, not as strings.
        EXPECT_EQ(QDateTime::fromString(object.value(QStringLiteral("time")).toString(), Qt::ISODateWithMs),
                  QDateTime::fromString(QString::fromUtf8(csv[0]), QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    }
}

// A damaged journal row can hold a value JSON has no number for; the
// message stays JSON.
TEST(MqttPayloads, AValueThatIsNoNumberIsNull)
{
    // A NaN or infinite sign makes the product no finite number. It must become null, and it is
    // not treated as overload.
    for (const double sign : {std::nan(""), std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(sign);
        const SampleRecord row{QStringLiteral("2026-12-15 13:04:05"), 1, 0, 1, 5, sign, 0.001, 2, 0};
        const QJsonObject object = parsed(MqttPayloads::sample(row, 1, QStringLiteral("run.db"), 20000));
        EXPECT_TRUE(object.value(QStringLiteral("value")).isNull());
        EXPECT_FALSE(object.value(QStringLiteral("overload")).toBool());
    }
}

TEST(MqttPayloads, AReadingHasTheSampleFieldsWithoutTheRecordings)
{
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(1797253445250);
    const QJsonObject object = parsed(MqttPayloads::reading(volts(-1234), time, 20000));
    // QJsonObject returns its keys sorted, so this list is the exact set of fields. It has no seq,
    // seconds or recording, unlike a sample.
    EXPECT_EQ(object.keys(), (QStringList{QStringLiteral("acdc"), QStringLiteral("auto"), QStringLiteral("overload"),
                                          QStringLiteral("time"), QStringLiteral("unit"), QStringLiteral("value")}));
    // volts(-1234) must come out as -1.234.
    EXPECT_DOUBLE_EQ(object.value(QStringLiteral("value")).toDouble(), -1.234);
    EXPECT_EQ(QDateTime::fromString(object.value(QStringLiteral("time")).toString(), Qt::ISODateWithMs), time);
}

TEST(MqttPayloads, TimesHaveMillisecondsAndTheLocalOffset)
{
    // Requires exactly three millisecond digits and a ±hh:mm offset, even when the milliseconds
    // are 000, as for the epoch itself.
    const QRegularExpression iso(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}[+-]\\d\\d:\\d\\d$"));
    // Midwinter and midsummer, where the offsets of most zones differ.
    for (const qint64 ms : {1797253445250LL, 1797253445000LL, 1781520000999LL, 0LL}) {
        SCOPED_TRACE(ms);
        const QDateTime time = QDateTime::fromMSecsSinceEpoch(ms);
        const QString text = QString::fromLatin1(MqttPayloads::isoTime(time));
        EXPECT_TRUE(iso.match(text).hasMatch()) << text.toStdString();
        const QDateTime back = QDateTime::fromString(text, Qt::ISODateWithMs);
        // Parsing the text back must give the same instant and the same offset, so no milliseconds
        // or zone information is lost.
        EXPECT_EQ(back.toMSecsSinceEpoch(), ms);
        EXPECT_EQ(back.offsetFromUtc(), time.offsetFromUtc());
    }
}

TEST(MqttPayloads, AnEventCarriesItsRowAndTheRecording)
{
    // The text contains quotes, so the event payload only parses if they are escaped.
    const RecordingEvent event{QStringLiteral("2026-12-15 13:04:05"), 12, QStringLiteral("raised"),
                               QStringLiteral("below 3V \"battery\"")};
    const QJsonObject object = parsed(MqttPayloads::event(event, QStringLiteral("run.db")));
    EXPECT_EQ(object.value(QStringLiteral("kind")).toString(), event.KIND);
    EXPECT_EQ(object.value(QStringLiteral("text")).toString(), event.TEXT);
    EXPECT_EQ(object.value(QStringLiteral("seconds")).toInteger(), 12);
    EXPECT_EQ(object.value(QStringLiteral("recording")).toString(), QStringLiteral("run.db"));
    EXPECT_EQ(QDateTime::fromString(object.value(QStringLiteral("time")).toString(), Qt::ISODateWithMs),
              QDateTime::fromString(event.SDATE, QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

TEST(MqttPayloads, DiscoveryDescribesTheReadingAsASensorOfTheBench)
{
    // The topic contains a space and quotes. The state and availability topics keep it verbatim,
    // with the suffixes appended.
    const QString topic = QStringLiteral("lab/bench \"1\"");
    const QJsonObject config = parsed(MqttPayloads::discoveryConfig(topic));
    EXPECT_EQ(config.value(QStringLiteral("state_topic")).toString(), topic + QStringLiteral("/reading"));
    EXPECT_EQ(config.value(QStringLiteral("availability_topic")).toString(), topic + QStringLiteral("/status"));
    EXPECT_EQ(config.value(QStringLiteral("value_template")).toString(), QStringLiteral("{{ value_json.value }}"));
    const QByteArray discovery = MqttPayloads::discoveryTopic(topic);
    // The discovery topic's node segment may hold only letters, digits, '_' and '-', so the space
    // and quotes must not pass through. Two different bench topics must still give different
    // discovery topics.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^homeassistant/sensor/[A-Za-z0-9_-]+/reading/config$"))
                    .match(QString::fromUtf8(discovery))
                    .hasMatch())
        << discovery.toStdString();
    EXPECT_NE(discovery, MqttPayloads::discoveryTopic(QStringLiteral("lab/bench2")));
}

} // namespace
} // namespace metrolog
