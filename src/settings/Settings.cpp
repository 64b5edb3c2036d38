#include "settings/Settings.h"

#include "settings/classini_file.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace metrolog {

namespace {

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
    file.Load();
    Settings settings;
    settings.serialPort = file.Get(SerialSection, SerialPortKey, QString());
    settings.exportFolder = file.Get(ExportSection, FolderKey, QString());
    settings.maxCounts = file.Get(MeterSection, MaxCountsKey, DefaultMaxCounts);
    settings.maxRecords = file.Get(StoreSection, MaxRecordsKey, DefaultMaxRecords);
    settings.keepRecordings = file.Get(StoreSection, KeepRecordingsKey, DefaultKeepRecordings);
    settings.dataCount = file.Get(GraphSection, DataCountKey, DefaultDataCount);
    return settings;
}

QString Settings::save(const QString &path, bool withMaxCounts) const
{
    if (path.isEmpty())
        return QString();
    QDir().mkpath(QFileInfo(path).absolutePath());
    classini_file file(path);
    file.Load();
    file.Put(SerialSection, SerialPortKey, serialPort);
    if (!exportFolder.isEmpty())
        file.Put(ExportSection, FolderKey, exportFolder);
    if (withMaxCounts)
        file.Put(MeterSection, MaxCountsKey, QString::number(maxCounts));
    return file.Save() ? QString() : file.ErrorText();
}

} // namespace metrolog
