/*
 * Maps the Settings fields onto keys of an INI file through classini_file. load reads every field
 * from one freshly loaded file and falls back to the class defaults. Each of the three save
 * methods reloads the file through updateFile and puts only its own keys, so saving one group
 * leaves the others as they were, including keys the program never writes. The alarms are the only
 * list: load gathers them from numbered keys, and saveAlarms renumbers them from 1.
 */
#include "settings/Settings.h"

#include "settings/classini_file.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace metrolog {

namespace {

// classini_file compares names without regard to case or surrounding blanks, so a hand-edited
// "[serial]" or " SerialPort " still matches.
const QString SerialSection = QStringLiteral("Serial");
const QString SerialPortKey = QStringLiteral("serialport");
const QString ExportSection = QStringLiteral("Export");
const QString FolderKey = QStringLiteral("folder");
const QString MeterSection = QStringLiteral("UT71");
const QString MaxCountsKey = QStringLiteral("maxcounts");
const QString StoreSection = QStringLiteral("DB");
const QString MaxRecordsKey = QStringLiteral("maxrecords");
const QString KeepRecordingsKey = QStringLiteral("keeprecordings");
const QString GraphSection = QStringLiteral("Graph");
const QString DataCountKey = QStringLiteral("datacount");
const QString ClockTimeKey = QStringLiteral("clocktime");
const QString AlarmsSection = QStringLiteral("Alarms");
const QString AlarmKeyPrefix = QStringLiteral("alarm");
const QString MqttSection = QStringLiteral("MQTT");
const QString MqttEnabledKey = QStringLiteral("enabled");
const QString MqttUrlKey = QStringLiteral("url");
const QString MqttCaFileKey = QStringLiteral("cafile");
const QString MqttInsecureKey = QStringLiteral("insecure");
const QString MqttDiscoveryKey = QStringLiteral("discovery");
const QString MqttPasswordFileKey = QStringLiteral("passwordfile");
const QString MqttPasswordKey = QStringLiteral("password");

// The number of an "alarmN" key; 0 for any other key, which is no alarm.
int alarmNumber(const QString &key)
{
    // Keys come back lower-cased from classini_file, so a hand-written "Alarm3" still matches.
    // "alarm", "alarmx", "alarm0" and "alarm-2" all give 0.
    if (!key.startsWith(AlarmKeyPrefix))
        return 0;
    bool ok = false;
    const int number = key.mid(AlarmKeyPrefix.size()).toInt(&ok);
    return ok && number > 0 ? number : 0;
}

QStringList loadAlarms(classini_file &file)
{
    std::vector<std::pair<int, QString>> numbered;
    for (const QString &key : file.Keys(AlarmsSection)) {
        if (const int number = alarmNumber(key); number > 0)
            numbered.emplace_back(number, file.Get(AlarmsSection, key, QString()));
    }
    // By number: "alarm10" comes after "alarm9".
    std::sort(numbered.begin(), numbered.end(),
              [](const auto &a, const auto &b) { return a.first < b.first; });
    QStringList alarms;
    for (const auto &entry : numbered) {
        // Blank alarms are dropped and the gaps close: alarm1, a blank alarm2 and alarm5 load as
        // two items, and saveAlarms writes them back as alarm1 and alarm2.
        if (!entry.second.trimmed().isEmpty())
            alarms.push_back(entry.second);
    }
    return alarms;
}

// Reads the file, lets `change` put or remove its keys, and writes the
// file back whole and atomically; keys and sections it does not touch stay
// as they were. Returns an empty text, else why the file was not written.
QString updateFile(const QString &path, const std::function<void(classini_file &)> &change)
{
    // An empty path reads and writes nothing, and the empty text reports success.
    if (path.isEmpty())
        return QString();
    // The folder is made first so that a save into a fresh configuration folder can create the
    // file; mkpath's result is not checked here.
    QDir().mkpath(QFileInfo(path).absolutePath());
    classini_file file(path);
    // Loading before the change is what keeps the keys change() leaves alone; a missing file loads
    // empty.
    file.Load();
    change(file);
    return file.Save() ? QString() : file.ErrorText();
}

} // namespace

QString Settings::defaultPath()
{
    // Qt's AppConfigLocation for the application "Metrolog" without an
    // organisation, which needs no application object to be named first.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/Metrolog/Metrolog.ini");
}

Settings Settings::load(const QString &path)
{
    classini_file file(path);
    // Load reports no failure, so a missing or unreadable file simply gives every default. Get
    // also stores missing defaults in this copy, but it is never saved, so the file stays
    // untouched.
    file.Load();
    Settings settings;
    settings.serialPort = file.Get(SerialSection, SerialPortKey, QString());
    settings.exportFolder = file.Get(ExportSection, FolderKey, QString());
    settings.maxCounts = file.Get(MeterSection, MaxCountsKey, DefaultMaxCounts);
    settings.maxRecords = file.Get(StoreSection, MaxRecordsKey, DefaultMaxRecords);
    settings.keepRecordings = file.Get(StoreSection, KeepRecordingsKey, DefaultKeepRecordings);
    settings.dataCount = file.Get(GraphSection, DataCountKey, DefaultDataCount);
    settings.clockTime = file.Get(GraphSection, ClockTimeKey, false);
    settings.alarms = loadAlarms(file);
    // The MQTT flags are read as integers: "1" turns a flag on, while "true" does not start with a
    // number, reads as 0 and leaves it off.
    settings.mqttEnabled = file.Get(MqttSection, MqttEnabledKey, 0) != 0;
    settings.mqttUrl = file.Get(MqttSection, MqttUrlKey, QString()).trimmed();
    settings.mqttCaFile = file.Get(MqttSection, MqttCaFileKey, QString());
    settings.mqttInsecure = file.Get(MqttSection, MqttInsecureKey, 0) != 0;
    settings.mqttDiscovery = file.Get(MqttSection, MqttDiscoveryKey, 0) != 0;
    settings.mqttPasswordFile = file.Get(MqttSection, MqttPasswordFileKey, QString()).trimmed();
    return settings;
}

QString Settings::save(const QString &path, bool withMaxCounts) const
{
    return updateFile(path, [&](classini_file &file) {
        // The port is always written, even when empty; a "serialport=" line is skipped on load, so
        // it reads back as the empty default.
        file.Put(SerialSection, SerialPortKey, serialPort);
        // Skipping an empty folder keeps a folder already in the file through a save made before
        // the first export.
        if (!exportFolder.isEmpty())
            file.Put(ExportSection, FolderKey, exportFolder);
        // Off is the default: a file that never had it on stays without it.
        if (clockTime || file.Keys(GraphSection).contains(ClockTimeKey))
            file.Put(GraphSection, ClockTimeKey, clockTime ? QStringLiteral("true") : QStringLiteral("false"));
        // Without withMaxCounts, a maxcounts value already in the file is kept.
        if (withMaxCounts)
            file.Put(MeterSection, MaxCountsKey, QString::number(maxCounts));
    });
}

QString Settings::saveAlarms(const QString &path) const
{
    return updateFile(path, [&](classini_file &file) {
        // Clearing the section first removes keys beyond the new count: going from five alarms to
        // three leaves no alarm4 or alarm5 behind.
        file.Remove_Section(AlarmsSection);
        for (int i = 0; i < alarms.size(); ++i)
            file.Put(AlarmsSection, AlarmKeyPrefix + QString::number(i + 1), alarms.at(i));
    });
}

QString Settings::saveMqtt(const QString &path) const
{
    return updateFile(path, [&](classini_file &file) {
        // The flags are written as "1" and "0", which load's integer reading turns back into the
        // same booleans.
        file.Put(MqttSection, MqttEnabledKey, mqttEnabled ? QStringLiteral("1") : QStringLiteral("0"));
        file.Put(MqttSection, MqttUrlKey, mqttUrl);
        file.Put(MqttSection, MqttCaFileKey, mqttCaFile);
        file.Put(MqttSection, MqttInsecureKey, mqttInsecure ? QStringLiteral("1") : QStringLiteral("0"));
        file.Put(MqttSection, MqttDiscoveryKey, mqttDiscovery ? QStringLiteral("1") : QStringLiteral("0"));
        file.Put(MqttSection, MqttPasswordFileKey, mqttPasswordFile);
        file.Remove(MqttSection, MqttPasswordKey);
    });
}

} // namespace metrolog
