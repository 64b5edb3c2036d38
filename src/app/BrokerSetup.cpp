#include "BrokerSetup.h"

#include <QFile>

namespace metrolog {

namespace {

std::optional<MqttOptions> refuse(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return std::nullopt;
}

} // namespace

std::optional<MqttOptions> brokerOptions(const Settings &settings, QString *error)
{
    // The settings values are trimmed first, so a field of only spaces counts as empty.
    const QString url = settings.mqttUrl.trimmed();
    if (url.isEmpty())
        return refuse(error, QStringLiteral("The broker's URL is missing: give mqtt://HOST[:PORT]/TOPIC, or "
                                            "mqtts://HOST[:PORT]/TOPIC for TLS."));
    QString why;
    const std::optional<MqttUrl> parsed = parseMqttUrl(url, &why);
    if (!parsed)
        return refuse(error, QStringLiteral("The broker's URL is %1.").arg(why));
    const QString caFile = settings.mqttCaFile.trimmed();
    const QString passwordFile = settings.mqttPasswordFile.trimmed();
    if (!parsed->tls && !caFile.isEmpty())
        return refuse(error, QStringLiteral("A CA file is for a TLS connection: the URL must begin with mqtts://."));
    // Not checking is asked for only where there is something to check, so
    // that it is never carried over unseen to a TLS URL typed later.
    if (!parsed->tls && settings.mqttInsecure)
        return refuse(error, QStringLiteral("Only a TLS connection (mqtts://) has a certificate to verify: tick "
                                            "\"Verify the broker's certificate\" or use mqtts://."));
    if (!caFile.isEmpty() && settings.mqttInsecure)
        return refuse(error, QStringLiteral("A CA file is only of use when the broker's certificate is verified: "
                                            "tick \"Verify the broker's certificate\" or clear the CA file."));
    if (!caFile.isEmpty()) {
        QFile ca(caFile);
        // The CA file is opened only to see that it reads; its path, not its content, goes into
        // the options.
        if (!ca.open(QIODevice::ReadOnly))
            return refuse(error, QStringLiteral("The CA file %1 cannot be read: %2.").arg(caFile, ca.errorString()));
    }
    MqttOptions options;
    options.url = *parsed;
    options.caFile = caFile;
    options.insecure = settings.mqttInsecure;
    options.discovery = settings.mqttDiscovery;
    // A password file wins over the environment; with neither a file nor a user in the URL, the
    // password stays as MqttOptions leaves it.
    if (!passwordFile.isEmpty()) {
        if (parsed->user.isEmpty())
            return refuse(error, QStringLiteral("A password file needs a user name in the URL "
                                                "(mqtt://USER@HOST/TOPIC)."));
        if (!readMqttPasswordFile(passwordFile, options.password, &why))
            return refuse(error, QStringLiteral("The password file cannot be read: %1.").arg(why));
    } else if (!parsed->user.isEmpty()) {
        options.password = mqttPasswordFromEnvironment();
    }
    return options;
}

} // namespace metrolog
