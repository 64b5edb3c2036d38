#pragma once

#include "mqtt/MqttUrl.h"

#include <QByteArray>
#include <QString>

namespace metrolog {

// How a bench connects to its broker. The password lives here only in
// memory: it is read from the environment or a file, never from a command
// line or the settings file, and never written anywhere.
struct MqttOptions
{
    MqttUrl url;
    // Empty for a broker that asks none.
    QByteArray password;
    // The CA certificate(s) that sign the broker's certificate (PEM); empty
    // for the system's CAs.
    QString caFile;
    // TLS without checking the broker's certificate or name: only when the
    // user asked for it.
    bool insecure = false;
    // Publishes Home Assistant discovery configurations (retained).
    bool discovery = false;
};

// The environment variable a password is taken from.
constexpr const char *MqttPasswordVariable = "METROLOG_MQTT_PASSWORD";

// The password in METROLOG_MQTT_PASSWORD, or empty.
QByteArray mqttPasswordFromEnvironment();

// The first line of `file` (without its line end) as the password. False,
// with `error` naming the file and the reason, when it cannot be read.
bool readMqttPasswordFile(const QString &file, QByteArray &password, QString *error);

} // namespace metrolog
