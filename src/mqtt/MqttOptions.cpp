/*
 * Reads the MQTT password from an environment variable, or from the first line of a file.
 */
#include "mqtt/MqttOptions.h"

#include <QFile>

#include <cstdlib>

namespace metrolog {

QByteArray mqttPasswordFromEnvironment()
{
    const char *value = std::getenv(MqttPasswordVariable);
    // An unset variable gives an empty password, as for a broker that asks none.
    return value ? QByteArray(value) : QByteArray();
}

bool readMqttPasswordFile(const QString &file, QByteArray &password, QString *error)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(file, in.errorString());
        return false;
    }
    // A password file holds one line; more would be read as nothing else.
    QByteArray line = in.readLine(4096);
    if (in.error() != QFileDevice::NoError) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(file, in.errorString());
        return false;
    }
    // Both CR and LF are stripped, so a file with CRLF line ends gives the same password; an empty
    // file gives an empty one and true.
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    password = line;
    return true;
}

} // namespace metrolog
