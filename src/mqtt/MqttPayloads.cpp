/*
 * Builds the MQTT JSON payloads by hand as byte arrays: live readings, stored samples, recording
 * events, and the Home Assistant discovery topic and configuration. Readings and samples share
 * readingFields(), and samples append their own fields after it. Times become ISO 8601 with the
 * local UTC offset, and every text goes through jsonString() for escaping.
 */
#include "mqtt/MqttPayloads.h"

#include "meter/MeasurementTexts.h"
#include "meter/Overload.h"
#include "meter/Reading.h"
#include "store/RecordingEvent.h"
#include "store/SampleRecord.h"

#include <cstdio>
#include <cstdlib>

namespace metrolog::MqttPayloads {

namespace {

// Whether `text` is a number as JSON writes one:
// -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][-+]?[0-9]+)?
bool isJsonNumber(const QString &text)
{
    const qsizetype size = text.size();
    qsizetype i = 0;
    const auto digit = [&](qsizetype at) {
        return at < size && text.at(at) >= QLatin1Char('0') && text.at(at) <= QLatin1Char('9');
    };
    const auto digits = [&] {
        const qsizetype from = i;
        while (digit(i))
            ++i;
        return i > from;
    };
    if (i < size && text.at(i) == QLatin1Char('-'))
        ++i;
    // A leading 0 ends the integer part, so "007" fails at the final i == size check; "1." and "-"
    // fail for want of digits.
    if (i < size && text.at(i) == QLatin1Char('0'))
        ++i;
    else if (!digits())
        return false;
    if (i < size && text.at(i) == QLatin1Char('.')) {
        ++i;
        if (!digits())
            return false;
    }
    if (i < size && (text.at(i) == QLatin1Char('e') || text.at(i) == QLatin1Char('E'))) {
        ++i;
        if (i < size && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
            ++i;
        if (!digits())
            return false;
    }
    return i == size;
}

// The CSV export's VALUE text as a JSON number: null for "OL", and for the
// "nan" or "inf" a damaged row could give, which JSON has no word for.
QByteArray jsonValue(const SampleRecord &row, std::int32_t maxCounts)
{
    const QString text = row.valueText(maxCounts);
    // For example "OL", "nan" or "inf" become null, while "-0.2000" is kept as it is.
    return isJsonNumber(text) ? text.toLatin1() : QByteArrayLiteral("null");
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
    // Computed from the raw digits and maxCounts, apart from the value text.
    json += isOverload(row.DIGITS, maxCounts) ? "true" : "false";
    return json;
}

// The node id Home Assistant allows: letters, digits, '_' and '-'.
QByteArray nodeId(const QString &topic)
{
    QByteArray id = topic.toUtf8();
    for (char &c : id) {
        // Checked byte by byte on UTF-8, so a non-ASCII character becomes several '_': "bench/1"
        // gives "metrolog_bench_1".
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
    // The offset at that moment, so summer time is included: -19800 s gives 330 minutes, written
    // "-05:30".
    const int offset = local.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    const QDate date = local.date();
    const QTime clock = local.time();
    // A four-digit year gives 29 characters, which fits in 40.
    char text[40];
    const int size = std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03d%c%02d:%02d", date.year(),
                                   date.month(), date.day(), clock.hour(), clock.minute(), clock.second(),
                                   clock.msec(), offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
    return QByteArray(text, size);
}

QByteArray isoTimeOfSdate(const QString &sdate)
{
    // Read by hand: Qt's parser of a date format costs more than the rest
    // of a sample's message.
    const auto number = [&](int from, int digits) {
        int value = 0;
        for (int i = from; i < from + digits; ++i) {
            const char16_t c = sdate.at(i).unicode();
            // -1 makes QDate or QTime invalid, so a malformed text falls through to being passed
            // on as it is.
            if (c < '0' || c > '9')
                return -1;
            value = value * 10 + (c - '0');
        }
        return value;
    };
    // Only "yyyy-MM-dd HH:mm:ss", 19 characters long, is read; any other text is sent unchanged.
    const bool shaped = sdate.size() == 19 && sdate.at(4) == QLatin1Char('-') && sdate.at(7) == QLatin1Char('-')
        && sdate.at(10) == QLatin1Char(' ') && sdate.at(13) == QLatin1Char(':') && sdate.at(16) == QLatin1Char(':');
    const QDate date = shaped ? QDate(number(0, 4), number(5, 2), number(8, 2)) : QDate();
    const QTime time = shaped ? QTime(number(11, 2), number(14, 2), number(17, 2)) : QTime();
    if (!date.isValid() || !time.isValid())
        return sdate.toUtf8();
    // The stored text is taken as local time, and isoTime() adds the offset.
    return isoTime(QDateTime(date, time));
}

QByteArray jsonString(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    QByteArray json;
    json.reserve(utf8.size() + 2);
    json += '"';
    for (const char c : utf8) {
        const auto u = static_cast<unsigned char>(c);
        // Works on UTF-8 bytes: bytes of 0x80 and above are copied as they are, so multi-byte
        // characters pass through intact.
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
    // The reading is put into a SampleRecord with an empty date and 0 seconds, so readingFields()
    // can serve it too; the time comes from `time` instead.
    const SampleRecord row{QString(), reading.UT_Unit, reading.UT_Range, reading.UT_AUTO, reading.UT_Digits,
                           reading.UT_Sign, reading.UT_Multiply, reading.UT_ACDC, 0};
    return readingFields(isoTime(time), row, maxCounts) + '}';
}

QByteArray sample(const SampleRecord &row, std::int64_t seq, const QString &recording, std::int32_t maxCounts)
{
    // The sample's own stored date gives the time; then seq, seconds and the recording name are
    // appended.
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
    // Uses the same node id as discoveryConfig(), so the configuration and its identifiers match
    // for a topic.
    return "homeassistant/sensor/" + nodeId(topic) + "/reading/config";
}

QByteArray discoveryConfig(const QString &topic)
{
    // The sensor's state and its attributes both come from the topic's "/reading" messages; the
    // value template picks their value field.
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
