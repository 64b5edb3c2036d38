/*
 * Checks that the record and export commands take their limits, journal retention and default port
 * from an ini settings file in a scratch folder, and that a command-line option overrides the key
 * it names. writeSettings puts the file at config/Metrolog/Metrolog.ini under the folder. This is
 * the path that the refusal message at the end of the file names. csvValues reads back the third
 * field of each data row of a CSV export. The table test builds every run before it checks any
 * exit code. The other tests run and check one tool at a time.
 */
#include "CliHarness.h"
#include "FileContents.h"

#include "store/JournalFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace metrolog {
namespace {

// The settings file that a RecordRun in `dir` reads.
void writeSettings(const QTemporaryDir &dir, const QByteArray &text)
{
    // mkpath also succeeds when the folders already exist. A failing ASSERT here returns only from
    // this helper, not from the calling test.
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("config/Metrolog"))));
    QFile file(dir.filePath(QStringLiteral("config/Metrolog/Metrolog.ini")));
    // WriteOnly truncates any earlier settings. The QFile closes, and so flushes, when it goes out
    // of scope at the end of the helper.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// The values of a CSV export, OL for an overload.
QList<QByteArray> csvValues(const QString &file)
{
    QList<QByteArray> values;
    // trimmed drops the final newline, so no empty last row is counted. Row 0 is the header: a
    // header plus two rows gives two values.
    const QList<QByteArray> lines = readAll(file).trimmed().split('\n');
    for (qsizetype row = 1; row < lines.size(); ++row)
        values.append(lines[row].split(';').value(2));
    return values;
}

// The tool records by the window's settings file, and an option takes the
// place of the key it names. The meter sends 12345 counts and more.
struct SettingsCase {
    const char *name;
    QByteArray settings;
    QStringList options;
    // The exact number of CSV rows the run must write.
    int samples;
    // True if every value must be "OL", false if none may be.
    bool overload;
    // Text that standard error must contain. Cases that expect no message leave it empty.
    const char *said;
};

TEST(MetrologCliRecord, KeepsTheLimitsOfTheSettingsFileUnlessAnOptionSaysOtherwise)
{
    // The meter's 12345 counts exceed maxcounts=12000, so the second case overloads. --max-counts
    // 20000 lifts the limit again. With maxrecords=2, the last case stops at 2 rows although
    // --duration 20 asks for more.
    const SettingsCase cases[] = {
        {"NoFile", QByteArray(), {QStringLiteral("--count"), QStringLiteral("2")}, 2, false, ""},
        {"MaxCountsBelowTheReadings", "[UT71]\nmaxcounts=12000\n", {QStringLiteral("--count"), QStringLiteral("2")},
         2, true, ""},
        {"OptionOverMaxCounts", "[UT71]\nmaxcounts=12000\n",
         {QStringLiteral("--count"), QStringLiteral("2"), QStringLiteral("--max-counts"), QStringLiteral("20000")}, 2,
         false, ""},
        {"MaxRecordsStopsTheRecording", "[DB]\nmaxrecords=2\n", {QStringLiteral("--duration"), QStringLiteral("20")},
         2, false, "The recording stopped at 2 samples, the limit set by maxrecords in section [DB]"},
    };
    // Each folder, meter and recorder stays alive until the checks below. unique_ptr keeps the
    // addresses fixed while the vectors grow, so the reference taken from dirs.back() stays valid.
    std::vector<std::unique_ptr<QTemporaryDir>> dirs;
    std::vector<std::unique_ptr<PacedMeter>> meters;
    std::vector<std::unique_ptr<RecordRun>> recorders;
    for (const SettingsCase &c : cases) {
        dirs.push_back(std::make_unique<QTemporaryDir>());
        const QTemporaryDir &dir = *dirs.back();
        // NoFile writes no settings at all, so the tool runs on its defaults.
        if (!c.settings.isEmpty())
            writeSettings(dir, c.settings);
        const QString link = dir.filePath(QStringLiteral("meter"));
        meters.push_back(std::make_unique<PacedMeter>(link));
        recorders.push_back(std::make_unique<RecordRun>(
            dir, QStringList{link, QStringLiteral("--output"), dir.filePath(QStringLiteral("out.csv"))} + c.options));
    }
    // Index i pairs each case with the folder and recorder built for it in the loop above.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const SettingsCase &c = cases[i];
        ASSERT_EQ(recorders[i]->exitCode(), 0) << c.name << ": " << recorders[i]->standardError().toStdString();
        EXPECT_TRUE(recorders[i]->standardError().contains(c.said))
            << c.name << ": " << recorders[i]->standardError().toStdString();
        const QList<QByteArray> values = csvValues(dirs[i]->filePath(QStringLiteral("out.csv")));
        // Exactly c.samples rows. For MaxRecordsStopsTheRecording this shows that maxrecords, not
        // --duration, ended the run.
        ASSERT_EQ(values.size(), c.samples) << c.name;
        for (const QByteArray &value : values)
            EXPECT_EQ(value == "OL", c.overload) << c.name << ": " << value.toStdString();
    }
}

// As the window at its start, the tool leaves the newest keeprecordings
// ended recordings in the journal folder, and then adds its own.
TEST(MetrologCliRecord, TheJournalFolderKeepsTheRecordingsTheSettingsFileSays)
{
    QTemporaryDir dir;
    // keeprecordings=1 over three runs: each run trims the folder to one ended recording and then
    // adds its own. After the third run, 1 kept plus 1 new gives the 2 checked below.
    writeSettings(dir, "[DB]\nkeeprecordings=1\n");
    const QString link = dir.filePath(QStringLiteral("meter"));
    PacedMeter meter(link);
    for (int run = 0; run < 3; ++run) {
        RecordRun recorder(dir, {link, QStringLiteral("--count"), QStringLiteral("1")});
        ASSERT_EQ(recorder.exitCode(), 0) << recorder.standardError().toStdString();
    }
    EXPECT_EQ(JournalFolder(dir.filePath(QStringLiteral("data/Metrolog/recordings"))).journals().size(), 2);
}

TEST(MetrologCliExport, KeepsMaxCountsOfTheSettingsFileUnlessTheOptionSaysOtherwise)
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("meter"));
    PacedMeter meter(link);
    const QString journal = dir.filePath(QStringLiteral("journal.db"));
    RecordRun recorder(dir,
                      {link, QStringLiteral("--count"), QStringLiteral("2"), QStringLiteral("--journal"), journal});
    ASSERT_EQ(recorder.exitCode(), 0) << recorder.standardError().toStdString();
    // The settings file is written only after recording, so the two journal samples are unlimited.
    // Any overload in the export comes from the export step alone.
    writeSettings(dir, "[UT71]\nmaxcounts=12000\n");

    const struct {
        const char *name;
        QStringList options;
        bool overload;
    } cases[] = {
        {"SettingsFile", {}, true},
        {"Option", {QStringLiteral("--max-counts"), QStringLiteral("20000")}, false},
    };
    for (const auto &c : cases) {
        // Each case exports to its own CSV, named after the case.
        const QString out = dir.filePath(QLatin1String(c.name) + QStringLiteral(".csv"));
        QProcess cli;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // XDG_CONFIG_HOME points the tool at the config folder written above.
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        cli.setProcessEnvironment(environment);
        cli.start(QStringLiteral(METROLOG_CLI_PATH),
                  QStringList{QStringLiteral("export"), journal, QStringLiteral("--output"), out} + c.options);
        // Waits up to 10 s. On a timeout the test fails.
        ASSERT_TRUE(cli.waitForFinished(10000));
        ASSERT_EQ(cli.exitCode(), 0) << c.name << ": " << cli.readAllStandardError().toStdString();
        const QList<QByteArray> values = csvValues(out);
        ASSERT_EQ(values.size(), 2) << c.name;
        for (const QByteArray &value : values)
            EXPECT_EQ(value == "OL", c.overload) << c.name << ": " << value.toStdString();
    }
}

// Without DEVICE the tool records from the port the window last used, as
// the window does at its start; where the settings file names none, it
// says what to do instead.
TEST(MetrologCliRecord, WithoutADeviceRecordsFromThePortOfTheSettingsFile)
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("meter"));
    PacedMeter meter(link);
    // serialport names the meter's link, encoded as file-name bytes.
    writeSettings(dir, "[Serial]\nserialport=" + QFile::encodeName(link) + "\n");
    const QString out = dir.filePath(QStringLiteral("out.csv"));
    // No device argument, so the port comes from the settings file.
    RecordRun recorder(dir, {QStringLiteral("--count"), QStringLiteral("1"), QStringLiteral("--output"), out});
    ASSERT_EQ(recorder.exitCode(), 0) << recorder.standardError().toStdString();
    EXPECT_EQ(csvValues(out).size(), 1);

    // Two refusals: no settings file at all, and an empty serialport next to other sections. Both
    // must give exit code 2 and the same message.
    for (const QByteArray &settings : {QByteArray(), QByteArray("[Serial]\nserialport=\n[UT71]\nmaxcounts=12000\n")}) {
        QTemporaryDir bare;
        if (!settings.isEmpty())
            writeSettings(bare, settings);
        RecordRun refused(bare, {QStringLiteral("--count"), QStringLiteral("1")});
        EXPECT_EQ(refused.exitCode(), 2) << settings.toStdString();
        // The message names the settings path even where no file exists, and ends in a single
        // newline.
        EXPECT_EQ(refused.standardError().toStdString(),
                  "metrolog-cli: no DEVICE given, and the settings file "
                      + bare.filePath(QStringLiteral("config/Metrolog/Metrolog.ini")).toStdString()
                      + " names no [Serial] serialport; give DEVICE or choose a port in the window\n");
        EXPECT_TRUE(refused.standardOutput().isEmpty());
    }
}

} // namespace
} // namespace metrolog
