#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

namespace metrolog {

// The program's settings: every key of "Metrolog.ini" with its default, read
// and written through classini_file. The window and the command-line tool
// read the same file, so that a user's limits apply to both.
//
//   [Serial] serialport      the meter's device; empty asks for one
//   [Export] folder          where the save dialog starts; empty until the first export
//   [UT71]   maxcounts       counts above it are an overload, OL
//   [DB]     maxrecords      the most samples a recording takes
//   [DB]     keeprecordings  recording files kept; 0 or less keeps all
//   [Graph]  datacount       samples on one chart page
//   [Graph]  clocktime       the charts' x axes show clock time (true/false)
//   [Alarms] alarm1, alarm2… one alarm each: its condition, then its
//                            actions ("below 3V for 5s; beep; stop")
//   [MQTT]   enabled         1: the window publishes to url (default 0)
//   [MQTT]   url             the broker the window publishes to
//                            (mqtt://[USER@]HOST[:PORT]/TOPIC); empty: none
//   [MQTT]   cafile          for mqtts://, the CA file; empty: the system's
//   [MQTT]   insecure        1: TLS without checking the broker (default 0)
//   [MQTT]   discovery       1: Home Assistant discovery (default 0)
//   [MQTT]   passwordfile    a file whose first line is the password
// The broker's password is never kept here: it comes from the environment
// or a file (mqtt/MqttOptions.h).
class Settings
{
public:
    // The meter's display shows up to 20000 counts before it reads overload.
    static constexpr std::int32_t DefaultMaxCounts = 20000;
    // 11.6 days at one sample a second, which the store holds within some
    // 300 MB.
    static constexpr std::int32_t DefaultMaxRecords = 1000000;
    static constexpr std::int32_t DefaultKeepRecordings = 50;
    static constexpr std::int32_t DefaultDataCount = 100;

    QString serialPort;
    QString exportFolder;
    std::int32_t maxCounts = DefaultMaxCounts;
    std::int32_t maxRecords = DefaultMaxRecords;
    std::int32_t keepRecordings = DefaultKeepRecordings;
    std::int32_t dataCount = DefaultDataCount;
    bool clockTime = false;
    // The [Alarms] texts as stored, in the order of their keys' numbers;
    // the window reads them (AlarmSetup).
    QStringList alarms;
    bool mqttEnabled = false;
    QString mqttUrl;
    QString mqttCaFile;
    bool mqttInsecure = false;
    bool mqttDiscovery = false;
    QString mqttPasswordFile;

    // "Metrolog/Metrolog.ini" in the user's configuration folder
    // ($XDG_CONFIG_HOME, else ~/.config), the file of the window and the
    // tool alike.
    static QString defaultPath();

    // The file's settings; a missing file or key gives the default. A number
    // is the text's leading decimal number, truncated and clamped to int32,
    // 0 when the text does not start with one (classini_file).
    static Settings load(const QString &path);

    // Writes what the window keeps: the port, the export folder once there
    // is one, clocktime when on or already in the file, and maxcounts when
    // `withMaxCounts`; every other key of the file
    // stays as it is, so that a user's limits remain in force. The file is
    // replaced atomically, its folder made first. Returns why it could not be
    // written, naming the file; empty when it was, or when the path is empty
    // (nothing to write).
    QString save(const QString &path, bool withMaxCounts) const;
    // Replaces the [Alarms] section with `alarms` (alarm1, alarm2…), every
    // other key staying as it is; atomically, as save().
    QString saveAlarms(const QString &path) const;
    // Writes the [MQTT] keys, every other key staying as it is; atomically,
    // as save(). A password key typed into the section by hand goes.
    QString saveMqtt(const QString &path) const;
};

} // namespace metrolog
