#pragma once

#include "mqtt/MqttOptions.h"
#include "recording/AlarmCondition.h"
#include "settings/Settings.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace metrolog {

// What `metrolog-cli record` was told to do.
struct RecordOptions
{
    QString device;
    long long interval = 1;
    // 0: no end of its own.
    long long duration = 0;
    long long count = 0;
    // The settings file, with --max-counts over its [UT71] maxcounts.
    Settings settings;
    // The files written when the recording ends.
    QStringList outputs;
    // --output -: CSV lines on standard output as the samples are taken.
    bool streaming = false;
    // One of the outputs is a workbook, which holds a limited number of rows.
    bool workbook = false;
    std::optional<QString> journalFile;
    std::vector<AlarmCondition> alarms;
    // Run at each raise of any alarm.
    std::optional<QString> onAlarm;
    std::optional<AlarmCondition> startWhen;
    std::optional<AlarmCondition> stopWhen;
    // --mqtt: where the readings, samples and events are published.
    std::optional<MqttOptions> mqtt;
};

// Reads record's command line and checks that every output can be written.
// For --help, a mistake or an output that cannot be written, nothing, with
// the exit status in `status` (the help or the error already written).
std::optional<RecordOptions> readRecordOptions(const QStringList &arguments, int &status);

} // namespace metrolog
