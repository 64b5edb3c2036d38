#include "mqtt/MqttPayloads.h"

#include "meter/MeasurementTexts.h"
#include "meter/Overload.h"
#include "meter/Reading.h"
#include "store/RecordingEvent.h"
#include "store/SampleRecord.h"

#include <QRegularExpression>

namespace metrolog::MqttPayloads {

namespace {

// The CSV export's VALUE text as a JSON number: null for "OL", and for the
// "nan" or "inf" a damaged row could give, which JSON has no word for.
QByteArray jsonValue(const SampleRecord &row, std::int32_t maxCounts)
{
    const QString text = row.valueText(maxCounts);
    static const QRegularExpression number(QStringLiteral("^-?(0|[1-9][0-9]*)(\\.[0-9]+)?([eE][-+]?[0-9]+)?$"));
    return number.match(text).hasMatch() ? text.toLatin1() : QByteArrayLiteral("null");
}

// The fields readings and samples share, without the closing brace.
QByteArray readingFields(const QByteArray &time, const SampleRecord &row, std::int32_t maxCounts)
{
    QByteArray json;
    json.reserve(160);
    json += "{\"time\": \"";
    json += time;
    json += "\", \"value\": ";
    json += jsonValue(row, maxCounts);
    json += ", \"unit\": ";
    json += jsonString(GetUNITtxt(row.UNIT, row.RANGE, row.AUTO));
    json += ", \"acdc\": ";
    json += jsonString(GetACDCtxt(row.ACDC));
    json += ", \"auto\": ";
    json += jsonString(GetAUTOtxt(row.AUTO));
    json += ", \"overload\": ";
    json += isOverload(row.DIGITS, maxCounts) ? "true" : "false";
    return json;
}

// The node id Home Assistant allows: letters, digits, '_' and '-'.
QByteArray nodeId(const QString &topic)
{
    QByteArray id = topic.toUtf8();
    for (char &c : id) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
        if (!ok)
            c = '_';
    }
    return "metrolog_" + id;
}

} // namespace

QByteArray isoTime(const QDateTime &time)
{
    const QDateTime local = time.toLocalTime();
    const int offset = local.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    return local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")).toLatin1()
        + (offset < 0 ? '-' : '+')
        + QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10, QLatin1Char('0')).toLatin1();
}

QByteArray isoTimeOfSdate(const QString &sdate)
{
    const QDateTime time = QDateTime::fromString(sdate, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return time.isValid() ? isoTime(time) : sdate.toUtf8();
}

QByteArray jsonString(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    QByteArray json;
    json.reserve(utf8.size() + 2);
    json += '"';
    for (const char c : utf8) {
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
        case '"': json += "\\\""; break;
        case '\\': json += "\\\\"; break;
        case '\n': json += "\\n"; break;
        case '\r': json += "\\r"; break;
        case '\t': json += "\\t"; break;
        case '\b': json += "\\b"; break;
        case '\f': json += "\\f"; break;
        default:
            if (u < 0x20 || u == 0x7f) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
                json += escaped;
            } else {
                json += c;
            }
        }
    }
    json += '"';
    return json;
}

QByteArray reading(const Reading &reading, const QDateTime &time, std::int32_t maxCounts)
{
    const SampleRecord row{QString(), reading.UT_Unit, reading.UT_Range, reading.UT_AUTO, reading.UT_Digits,
                           reading.UT_Sign, reading.UT_Multiply, reading.UT_ACDC, 0};
    return readingFields(isoTime(time), row, maxCounts) + '}';
}

QByteArray sample(const SampleRecord &row, std::int64_t seq, const QString &recording, std::int32_t maxCounts)
{
    QByteArray json = readingFields(isoTimeOfSdate(row.SDATE), row, maxCounts);
    json += ", \"seq\": ";
    json += QByteArray::number(static_cast<qlonglong>(seq));
    json += ", \"seconds\": ";
    json += QByteArray::number(static_cast<qlonglong>(row.SECONDS));
    json += ", \"recording\": ";
    json += jsonString(recording);
    json += '}';
    return json;
}

QByteArray event(const RecordingEvent &event, const QString &recording)
{
    return "{\"time\": \"" + isoTimeOfSdate(event.SDATE) + "\", \"seconds\": "
        + QByteArray::number(static_cast<qlonglong>(event.SECONDS)) + ", \"kind\": " + jsonString(event.KIND)
        + ", \"text\": " + jsonString(event.TEXT) + ", \"recording\": " + jsonString(recording) + '}';
}

QByteArray discoveryTopic(const QString &topic)
{
    return "homeassistant/sensor/" + nodeId(topic) + "/reading/config";
}

QByteArray discoveryConfig(const QString &topic)
{
    const QByteArray id = nodeId(topic);
    const QString device = QStringLiteral("Metrolog %1").arg(topic);
    return "{\"name\": " + jsonString(device + QStringLiteral(" reading")) + ", \"unique_id\": \"" + id
        + "_reading\", \"state_topic\": " + jsonString(topic + QStringLiteral("/reading"))
        + ", \"value_template\": \"{{ value_json.value }}\", \"json_attributes_topic\": "
        + jsonString(topic + QStringLiteral("/reading")) + ", \"availability_topic\": "
        + jsonString(topic + QStringLiteral("/status"))
        + ", \"payload_available\": \"online\", \"payload_not_available\": \"offline\", \"device\": "
          "{\"identifiers\": [\""
        + id + "\"], \"name\": " + jsonString(device)
        + ", \"manufacturer\": \"UNI-T\", \"model\": \"UT71\"}}";
}

} // namespace metrolog::MqttPayloads
