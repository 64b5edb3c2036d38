#pragma once

#include "mqtt/MqttOptions.h"
#include "settings/Settings.h"

#include <QString>

#include <optional>

namespace metrolog {

// The options the window connects to its broker with, as the [MQTT] keys
// of `settings` give them: the password read from their password file, or else from
// METROLOG_MQTT_PASSWORD when the URL names a user. Nothing, with `error`
// saying what is wrong and how to mend it, when they cannot be used: a URL
// that does not read, TLS choices on a connection without TLS, a CA or
// password file that cannot be read. Whether publishing is on is not
// looked at.
std::optional<MqttOptions> brokerOptions(const Settings &settings, QString *error);

} // namespace metrolog
