#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstdint>

namespace metrolog {

struct Reading;
struct RecordingEvent;
struct SampleRecord;

// The JSON messages a bench publishes. Field names and forms are what
// consumers (Telegraf, Node-RED, Home Assistant) are configured with, so
// they do not change:
//   reading: {"time": "2026-12-15T13:04:05.250+01:00", "value": 1.2345,
//             "unit": "V=", "acdc": "", "auto": "AUTO", "overload": false}
//   sample:  the same plus "seq", "seconds" and "recording"
//   event:   {"time", "seconds", "kind", "text", "recording"}
// "value" is the number the CSV export writes for the row, null for an
// overload.
namespace MqttPayloads {

// ISO 8601 with milliseconds and the local offset from UTC:
// "2026-12-15T13:04:05.250+01:00" (never "Z").
QByteArray isoTime(const QDateTime &time);
// The local time of a sample's or event's SDATE ("YYYY-MM-DD HH:MM:SS") as
// isoTime() writes it; the SDATE itself when it is not such a date.
QByteArray isoTimeOfSdate(const QString &sdate);
// `text` as a JSON string, quotes included.
QByteArray jsonString(const QString &text);

QByteArray reading(const Reading &reading, const QDateTime &time, std::int32_t maxCounts);
// `row` with its SECONDS since the first sample.
QByteArray sample(const SampleRecord &row, std::int64_t seq, const QString &recording,
                  std::int32_t maxCounts);
QByteArray event(const RecordingEvent &event, const QString &recording);

// Home Assistant's discovery topic and configuration for the readings of
// the bench publishing under `topic`, as a sensor whose value is "value"
// and whose other fields are its attributes.
QByteArray discoveryTopic(const QString &topic);
QByteArray discoveryConfig(const QString &topic);

} // namespace MqttPayloads

} // namespace metrolog
