/*
 * Checks Settings, which reads the program's values from a settings file with load and writes them
 * back with save, saveAlarms and saveMqtt; each save is expected to return an empty string on
 * success. Load cases compare every field with a default Settings changed only by the row's keys,
 * so a wrong default shows too. Save cases start from a prepared file or none, compare the exact
 * bytes written, and show which keys each save writes and which it keeps. The file sits in a
 * Metrolog subfolder of a scratch folder. The last test checks that defaultPath follows
 * XDG_CONFIG_HOME.
 */
#include "settings/Settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

namespace metrolog {
namespace {

class SettingsTest : public testing::Test
{
protected:
    QString path() const { return dir.filePath(QStringLiteral("Metrolog/Metrolog.ini")); }

    void writeFile(const std::string &bytes) const
    {
        // The file sits one folder deep, and QFile creates no folders, so the folder is made
        // first.
        ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("Metrolog"))));
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }

    std::string readFile() const
    {
        QFile file(path());
        // "<no file>" marks a missing or unreadable file, distinct from an empty one.
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : "<no file>";
    }

    QTemporaryDir dir;
};

// What a file loads as; every key not named in a row keeps its default.
struct LoadCase {
    const char *name;
    std::string file;
    // A default Settings with only the row's keys set, built with with().
    Settings expected;
};

// Starts from the defaults and applies one change. The row lambdas capture nothing, so they
// convert to this plain function pointer.
Settings with(void (*change)(Settings &))
{
    Settings settings;
    change(settings);
    return settings;
}

const LoadCase LoadCases[] = {
    {"NoFile", "<none>", Settings()},
    {"EveryKey",
     "[Serial]\nserialport=/dev/ttyUSB1\n[Export]\nfolder=/home/u/Logs\n[UT71]\nmaxcounts=40000\n"
     "[DB]\nmaxrecords=123\nkeeprecordings=7\n[Graph]\ndatacount=250\n",
     with([](Settings &s) {
         s.serialPort = QStringLiteral("/dev/ttyUSB1");
         s.exportFolder = QStringLiteral("/home/u/Logs");
         s.maxCounts = 40000;
         s.maxRecords = 123;
         s.keepRecordings = 7;
         s.dataCount = 250;
     })},
    {"NamesInAnyCase", "[serial]\nSerialPort = /dev/ttyS0\n[ut71]\nMAXCOUNTS=6000\n",
     with([](Settings &s) {
         s.serialPort = QStringLiteral("/dev/ttyS0");
         s.maxCounts = 6000;
     })},
    {"TextIsNoNumber", "[UT71]\nmaxcounts=many\n[Graph]\ndatacount=x100\n", with([](Settings &s) {
         s.maxCounts = 0;
         s.dataCount = 0;
     })},
    {"LeadingNumberTruncated", "[UT71]\nmaxcounts=39999.9 counts\n[DB]\nkeeprecordings=-3\n",
     with([](Settings &s) {
         s.maxCounts = 39999;
         s.keepRecordings = -3;
     })},
    {"ClampedToInt32", "[UT71]\nmaxcounts=-99999999999\n[DB]\nmaxrecords=99999999999\n", with([](Settings &s) {
         s.maxCounts = std::numeric_limits<std::int32_t>::min();
         s.maxRecords = std::numeric_limits<std::int32_t>::max();
     })},
    {"KeyInAnotherSectionIsNotIt", "[Graph]\nmaxcounts=5\n[UT71]\ndatacount=5\n", Settings()},
    {"ClockTimeOn", "[Graph]\nclocktime=true\n", with([](Settings &s) { s.clockTime = true; })},
    {"ClockTimeInAnyCase", "[graph]\nClockTime = TRUE\n", with([](Settings &s) { s.clockTime = true; })},
    {"ClockTimeOnlyWhenTrue", "[Graph]\nclocktime=1\n", Settings()},
};

class SettingsLoadTest : public SettingsTest, public testing::WithParamInterface<LoadCase> {};

TEST_P(SettingsLoadTest, ReadsEveryKeyOrItsDefault)
{
    if (GetParam().file != "<none>")
        writeFile(GetParam().file);
    const Settings loaded = Settings::load(path());
    const Settings &expected = GetParam().expected;
    // Every field is compared, not only those the row sets, so a value landing in the wrong field
    // fails.
    EXPECT_EQ(loaded.serialPort, expected.serialPort);
    EXPECT_EQ(loaded.exportFolder, expected.exportFolder);
    EXPECT_EQ(loaded.maxCounts, expected.maxCounts);
    EXPECT_EQ(loaded.maxRecords, expected.maxRecords);
    EXPECT_EQ(loaded.keepRecordings, expected.keepRecordings);
    EXPECT_EQ(loaded.dataCount, expected.dataCount);
    EXPECT_EQ(loaded.clockTime, expected.clockTime);
}

INSTANTIATE_TEST_SUITE_P(Files, SettingsLoadTest, testing::ValuesIn(LoadCases),
                         [](const testing::TestParamInfo<LoadCase> &info) { return std::string(info.param.name); });

TEST(SettingsDefaults, AreTheProgramsLimits)
{
    const Settings settings;
    EXPECT_EQ(settings.serialPort, QString());
    EXPECT_EQ(settings.exportFolder, QString());
    // These are also the values load gives for keys the file lacks, as the NoFile row shows.
    EXPECT_EQ(settings.maxCounts, 20000);
    EXPECT_EQ(settings.maxRecords, 1000000);
    EXPECT_EQ(settings.keepRecordings, 50);
    EXPECT_EQ(settings.dataCount, 100);
}

// What a save writes over what was there: the window's keys, and the rest
// of the file as it was.
struct SaveCase {
    const char *name;
    std::string before;
    // The second argument to save. When false, the maxcounts key is neither written nor removed.
    bool withMaxCounts;
    std::string after;
};

// In OtherKeysStay, maxrecords, keeprecordings and datacount keep the file's 123, 4 and 9,
// although the Settings holds 5, 7 and 6. So save writes only serialport and, when asked,
// maxcounts; other sections are kept, upper-cased and sorted. An empty exportFolder leaves a
// stored folder as it was and adds none.
const SaveCase SaveCases[] = {
    {"FreshInstall", "<none>", true, "\n[SERIAL]\nserialport=/dev/ttyUSB3\n\n[UT71]\nmaxcounts=4000\n"},
    {"ExitLeavesMaxCounts", "<none>", false, "\n[SERIAL]\nserialport=/dev/ttyUSB3\n"},
    {"OtherKeysStay", "[DB]\nmaxrecords=123\nkeeprecordings=4\n[Graph]\ndatacount=9\n[Mine]\nnote=x\n", true,
     "\n[DB]\nkeeprecordings=4\nmaxrecords=123\n\n[GRAPH]\ndatacount=9\n\n[MINE]\nnote=x\n\n"
     "[SERIAL]\nserialport=/dev/ttyUSB3\n\n[UT71]\nmaxcounts=4000\n"},
    {"StoredFolderStaysWhenNoneIsKnown", "[Export]\nfolder=/data\n", false,
     "\n[EXPORT]\nfolder=/data\n\n[SERIAL]\nserialport=/dev/ttyUSB3\n"},
    {"MaxCountsKeptWhenNotWritten", "[UT71]\nmaxcounts=77\n", false,
     "\n[SERIAL]\nserialport=/dev/ttyUSB3\n\n[UT71]\nmaxcounts=77\n"},
};

class SettingsSaveTest : public SettingsTest, public testing::WithParamInterface<SaveCase> {};

TEST_P(SettingsSaveTest, WritesTheWindowsKeysAndKeepsTheRest)
{
    if (GetParam().before != "<none>")
        writeFile(GetParam().before);
    Settings settings;
    settings.serialPort = QStringLiteral("/dev/ttyUSB3");
    settings.maxCounts = 4000;
    settings.maxRecords = 5;
    settings.dataCount = 6;
    settings.keepRecordings = 7;
    // An empty returned string means the save succeeded.
    ASSERT_EQ(settings.save(path(), GetParam().withMaxCounts), QString());
    EXPECT_EQ(readFile(), GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(Files, SettingsSaveTest, testing::ValuesIn(SaveCases),
                         [](const testing::TestParamInfo<SaveCase> &info) { return std::string(info.param.name); });

struct ClockTimeSaveCase {
    const char *name;
    std::string before;
    bool clockTime;
    std::string after;
};

// Off is the default and needs no key, but once written it is kept true.
TEST_F(SettingsTest, ClockTimeIsWrittenWhenOnOrAlreadyThere)
{
    // The first row writes no GRAPH section at all, while the third rewrites an existing
    // clocktime=true as false. serialport= is written even when empty.
    const ClockTimeSaveCase cases[] = {
        {"off in a fresh file", "<none>", false, "\n[SERIAL]\nserialport=\n"},
        {"on", "[Graph]\ndatacount=9\n", true, "\n[GRAPH]\nclocktime=true\ndatacount=9\n\n[SERIAL]\nserialport=\n"},
        {"off again", "[Graph]\nclocktime=true\n", false, "\n[GRAPH]\nclocktime=false\n\n[SERIAL]\nserialport=\n"},
    };
    for (const ClockTimeSaveCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts without the previous row's file. The result is not checked, so removing
        // a file that is not there is harmless.
        QFile::remove(path());
        if (c.before != "<none>")
            writeFile(c.before);
        Settings settings;
        settings.clockTime = c.clockTime;
        ASSERT_EQ(settings.save(path(), false), QString());
        EXPECT_EQ(readFile(), c.after);
        // Each row also loads back the value it saved.
        EXPECT_EQ(Settings::load(path()).clockTime, c.clockTime);
    }
}

TEST_F(SettingsTest, WhatIsSavedLoadsBack)
{
    // A serial port that is no device path, a folder with a space and a negative count all survive
    // a save and a load unchanged.
    Settings settings;
    settings.serialPort = QStringLiteral("hid:1a86:e008");
    settings.exportFolder = QStringLiteral("/home/u/Mess werte");
    settings.maxCounts = -5;
    ASSERT_EQ(settings.save(path(), true), QString());
    const Settings loaded = Settings::load(path());
    EXPECT_EQ(loaded.serialPort, settings.serialPort);
    EXPECT_EQ(loaded.exportFolder, settings.exportFolder);
    EXPECT_EQ(loaded.maxCounts, -5);
}

TEST_F(SettingsTest, AFileThatCannotBeWrittenIsNamedAndLeftAsItWas)
{
    writeFile("[UT71]\nmaxcounts=1\n");
    // Owner read-only. If the file can still be opened for writing, as for a privileged user, the
    // check cannot work and is skipped.
    ASSERT_TRUE(QFile::setPermissions(path(), QFileDevice::ReadOwner));
    if (QFile(path()).open(QIODevice::WriteOnly))
        GTEST_SKIP() << "running with the rights to write a read-only file";
    Settings settings;
    const QString error = settings.save(path(), true);
    // The error must name the path, and the file keeps its bytes.
    EXPECT_TRUE(error.contains(path())) << error.toStdString();
    EXPECT_EQ(readFile(), "[UT71]\nmaxcounts=1\n");
}

TEST_F(SettingsTest, AnEmptyPathWritesNothing)
{
    // An empty path is no error for save, and load from it gives the defaults.
    EXPECT_EQ(Settings().save(QString(), true), QString());
    EXPECT_EQ(Settings::load(QString()).maxCounts, Settings::DefaultMaxCounts);
}

// The window and the tool find the file where the user's configuration
// folder says.
// Alarms load in the order of their keys' numbers, not of their texts;
// blank ones and keys that are no alarm are left out.
TEST_F(SettingsTest, AlarmsLoadByTheirNumbers)
{
    // Text order would put alarm10 before alarm2; number order gives 2, 9, 10. alarm3 is blank
    // after trimming and is left out.
    writeFile("[Alarms]\nalarm10=overload\nalarm2=below 3V; beep\nalarm9=above 5V\nalarm3=  \n"
              "note=above 1V\nalarmx=above 2V\n");
    const Settings settings = Settings::load(path());
    EXPECT_EQ(settings.alarms,
              QStringList({QStringLiteral("below 3V; beep"), QStringLiteral("above 5V"), QStringLiteral("overload")}));
}

// Saving the alarms replaces the whole list and keeps every other key; the
// window's own save leaves the alarms alone.
TEST_F(SettingsTest, AlarmsSaveAsAListAndStay)
{
    writeFile("[Alarms]\nalarm1=above 9V\nalarm7=overload\n[Graph]\ndatacount=42\n");
    Settings settings = Settings::load(path());
    settings.alarms = {QStringLiteral("below 3V for 5s; beep; stop"), QStringLiteral("silent 10s")};
    // saveAlarms rewrites the alarms as a list, so the old alarm7 key disappears. The save that
    // follows must keep both the new alarms and datacount 42.
    ASSERT_EQ(settings.saveAlarms(path()), QString());
    ASSERT_EQ(settings.save(path(), true), QString());
    const Settings loaded = Settings::load(path());
    EXPECT_EQ(loaded.alarms, settings.alarms);
    EXPECT_EQ(loaded.dataCount, 42);
    EXPECT_EQ(readFile().find("alarm7"), std::string::npos);
}

// The broker the window publishes to: read as written, off by default, and
// saved beside the other keys without touching them.
TEST_F(SettingsTest, MqttKeysLoadSaveAndKeepTheRest)
{
    EXPECT_EQ(Settings::load(path()).mqttUrl, QString());
    // url is read trimmed. Here insecure=1 reads true and discovery=0 reads false, unlike
    // clocktime, where 1 leaves it off.
    writeFile("[MQTT]\nurl= mqtts://bench@broker.lab/lab/bench1 \ncafile=/etc/lab-ca.pem\ninsecure=1\n"
              "discovery=0\n[Graph]\ndatacount=42\n");
    Settings settings = Settings::load(path());
    EXPECT_EQ(settings.mqttUrl, QStringLiteral("mqtts://bench@broker.lab/lab/bench1"));
    EXPECT_EQ(settings.mqttCaFile, QStringLiteral("/etc/lab-ca.pem"));
    EXPECT_TRUE(settings.mqttInsecure);
    EXPECT_FALSE(settings.mqttDiscovery);

    settings.mqttUrl = QStringLiteral("mqtt://127.0.0.1:1884/lab/b2");
    settings.mqttCaFile.clear();
    settings.mqttInsecure = false;
    settings.mqttDiscovery = true;
    // saveMqtt writes the MQTT keys: the cleared CA file loads back empty, and Graph's datacount
    // stays.
    ASSERT_EQ(settings.saveMqtt(path()), QString());
    const Settings loaded = Settings::load(path());
    EXPECT_EQ(loaded.mqttUrl, settings.mqttUrl);
    EXPECT_EQ(loaded.mqttCaFile, QString());
    EXPECT_FALSE(loaded.mqttInsecure);
    EXPECT_TRUE(loaded.mqttDiscovery);
    EXPECT_EQ(loaded.dataCount, 42);
}

// Whether the window publishes and where its password file is go into the
// same section; no password is ever written there, not even one typed into
// the file by hand, and the window's own save and the alarms' leave the
// section alone.
TEST_F(SettingsTest, MqttSavesWithoutAPasswordAndStays)
{
    EXPECT_FALSE(Settings::load(path()).mqttEnabled);
    EXPECT_EQ(Settings::load(path()).mqttPasswordFile, QString());
    // passwordfile is read trimmed. The hand-typed password key must not survive the saves that
    // follow.
    writeFile("[MQTT]\nenabled=1\nurl=mqtt://old/x\npasswordfile= /run/old \npassword=hunter2\n");
    Settings settings = Settings::load(path());
    EXPECT_TRUE(settings.mqttEnabled);
    EXPECT_EQ(settings.mqttPasswordFile, QStringLiteral("/run/old"));

    settings.mqttEnabled = false;
    settings.mqttUrl = QStringLiteral("mqtt://bench@127.0.0.1:1884/lab/b1");
    settings.mqttPasswordFile = QStringLiteral("/run/secrets/mqtt");
    // All three saves run in turn, so each must leave the others' keys. enabled stays false
    // through the window's save and the alarms' save.
    ASSERT_EQ(settings.saveMqtt(path()), QString());
    ASSERT_EQ(settings.saveAlarms(path()), QString());
    ASSERT_EQ(settings.save(path(), true), QString());
    Settings loaded = Settings::load(path());
    EXPECT_FALSE(loaded.mqttEnabled);
    EXPECT_EQ(loaded.mqttUrl, settings.mqttUrl);
    EXPECT_EQ(loaded.mqttPasswordFile, settings.mqttPasswordFile);
    // Neither the old password text nor any password= key may remain.
    EXPECT_EQ(readFile().find("hunter2"), std::string::npos) << readFile();
    EXPECT_EQ(readFile().find("password="), std::string::npos) << readFile();

    // Switching on again and saving only MQTT shows that enabled is really written, not just
    // defaulted.
    loaded.mqttEnabled = true;
    ASSERT_EQ(loaded.saveMqtt(path()), QString());
    EXPECT_TRUE(Settings::load(path()).mqttEnabled);
}

TEST(SettingsPath, FollowsXdgConfigHome)
{
    QTemporaryDir config;
    // qgetenv gives a null array when the variable is unset, which tells unset apart from
    // set-to-empty so the right state is restored.
    const QByteArray before = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    const QString path = Settings::defaultPath();
    // The old value is restored before the check, leaving the environment as it was for later
    // tests.
    if (before.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", before);
    // defaultPath joins the configuration folder with Metrolog/Metrolog.ini.
    EXPECT_EQ(path, config.path() + QStringLiteral("/Metrolog/Metrolog.ini"));
}

} // namespace
} // namespace metrolog
