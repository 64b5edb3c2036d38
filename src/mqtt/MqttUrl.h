#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace metrolog {

// Where a bench publishes: mqtt://[USER@]HOST[:PORT]/TOPIC, or mqtts://
// for TLS. The password is never part of it: a command line is readable by
// every user of the machine.
struct MqttUrl
{
    static constexpr std::uint16_t DefaultPort = 1883;
    static constexpr std::uint16_t DefaultTlsPort = 8883;

    bool tls = false;
    QString user;
    // A name or an address; an IPv6 address without its brackets.
    QString host;
    std::uint16_t port = DefaultPort;
    // The topic the bench's topics (status, reading, sample, event) go under.
    QString topic;

    // The URL as given back to the user, without anything secret:
    // "mqtts://bench@broker.lab:8883/lab/bench1".
    QString text() const;
    // "HOST:PORT", for messages about the connection.
    QString address() const;
};

// Reads `text` as an MQTT URL. Nothing, with `error` saying why, when it is
// not one; the error never repeats the text, which may hold a password typed
// by mistake.
std::optional<MqttUrl> parseMqttUrl(const QString &text, QString *error);

} // namespace metrolog
