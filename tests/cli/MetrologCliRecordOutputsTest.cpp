#include "EventLoopWait.h"
#include "FileContents.h"
#include "LargeRecording.h"
#include "simulator/MeterFrameBytes.h"
#include "MeterNoise.h"
#include "simulator/PtyMeterSimulator.h"

#include "files/FileNameBytes.h"

#include "store/JournalFolder.h"
#include "store/JournalLock.h"
#include "store/RecordExporter.h"
#include "store/RecordStore.h"
#include "store/RecordingState.h"
#include "store/SqliteDatabase.h"
#include "store/SqliteStatement.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include "FileSizeLimit.h"

#include <csignal>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <memory>
#include <pty.h>
#include <sys/resource.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

namespace metrolog {
namespace {

using namespace std::chrono_literals;

// A simulated meter that keeps sending, as a real one does, on a link path
// that a recorder opens; it can be unplugged and plugged in again.
class PacedMeter
{
public:
    explicit PacedMeter(QString link) : mLink(std::move(link))
    {
        QObject::connect(&mPace, &QTimer::timeout, [this] {
            if (mMeter)
                mMeter->send(meterFrameBytes(countDigits(12345 + mSent++ % 7), 4, 1, 0, 1));
        });
        mPace.start(200);
        plugIn();
    }

    void plugIn()
    {
        mMeter = std::make_unique<PtyMeterSimulator>();
        EXPECT_TRUE(mMeter->open());
        EXPECT_TRUE(QFile::link(mMeter->devicePath(), mLink));
    }

    void unplug()
    {
        mMeter.reset();
        QFile::remove(mLink);
    }

private:
    QString mLink;
    std::unique_ptr<PtyMeterSimulator> mMeter;
    QTimer mPace;
    int mSent = 0;
};

class Recorder
{
public:
    // `dataHome`: XDG_DATA_HOME, where the default journal folder lies;
    // empty for "data" in the scratch folder. The settings file is
    // "config/Metrolog/Metrolog.ini" there, not the user's.
    Recorder(const QTemporaryDir &dir, const QStringList &arguments, const QString &dataHome = QString())
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_HOME"),
                           dataHome.isEmpty() ? dir.filePath(QStringLiteral("data")) : dataHome);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        mProcess.setProcessEnvironment(environment);
        // Writes beyond a file size limit (limitFileSize) fail as on a full
        // disk instead of ending the process.
        mProcess.setChildProcessModifier([] { std::signal(SIGXFSZ, SIG_IGN); });
        mProcess.start(QStringLiteral(METROLOG_CLI_PATH), QStringList{QStringLiteral("record")} + arguments);
        EXPECT_TRUE(mProcess.waitForStarted(5000));
    }

    // Runs the event loop (the meters keep sending) until the recorder ends.
    int exitCode()
    {
        EXPECT_TRUE(waitUntil([this] { return mProcess.state() == QProcess::NotRunning; }, 30s));
        mError += mProcess.readAllStandardError();
        EXPECT_EQ(mProcess.exitStatus(), QProcess::NormalExit);
        return mProcess.exitCode();
    }

    void signal(int number) { ::kill(static_cast<pid_t>(mProcess.processId()), number); }
    // Every write of the recorder beyond `bytes` in a file fails, as on a
    // full disk.
    bool limitFileSize(rlim_t bytes)
    {
        rlimit limit{};
        if (::prlimit(static_cast<pid_t>(mProcess.processId()), RLIMIT_FSIZE, nullptr, &limit) != 0)
            return false;
        limit.rlim_cur = bytes;
        return ::prlimit(static_cast<pid_t>(mProcess.processId()), RLIMIT_FSIZE, &limit, nullptr) == 0;
    }
    QByteArray standardOutput() { return mProcess.readAllStandardOutput(); }
    QByteArray standardError() { return mError + mProcess.readAllStandardError(); }

private:
    QProcess mProcess;
    QByteArray mError;
};

// The rows of a recording file, as the window would restore them.
std::vector<SampleRecord> rowsOf(const QString &file)
{
    RecordStore store;
    EXPECT_TRUE(store.open());
    EXPECT_EQ(store.restoreFrom(file), QString()) << file.toStdString();
    return store.recordingRecords();
}

std::vector<QDateTime> datesOfTextExport(const QByteArray &text)
{
    std::vector<QDateTime> dates;
    const QList<QByteArray> lines = text.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (lines[i].isEmpty())
            continue;
        dates.push_back(QDateTime::fromString(QString::fromUtf8(lines[i].left(19)),
                                              QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    }
    return dates;
}

void expectOneSecondApart(const std::vector<QDateTime> &dates, const char *format)
{
    EXPECT_GE(dates.size(), 5u) << format;
    EXPECT_LE(dates.size(), 6u) << format;
    for (std::size_t i = 1; i < dates.size(); ++i)
        EXPECT_EQ(dates[i - 1].secsTo(dates[i]), 1) << format << " row " << i;
}

// Three recorders of five seconds at once, one for each output format.
TEST(MetrologCliRecord, FiveSecondsAtOneSecondInEachFormat)
{
    QTemporaryDir dir;
    const char *formats[] = {"txt", "csv", "db"};
    std::vector<std::unique_ptr<PacedMeter>> meters;
    std::vector<std::unique_ptr<Recorder>> recorders;
    for (const char *format : formats) {
        const QString link = dir.filePath(QStringLiteral("meter-") + QLatin1String(format));
        meters.push_back(std::make_unique<PacedMeter>(link));
        recorders.push_back(std::make_unique<Recorder>(
            dir, QStringList{link, QStringLiteral("--duration"), QStringLiteral("5"), QStringLiteral("--output"),
                             dir.filePath(QStringLiteral("out.") + QLatin1String(format))}));
    }
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(recorders[i]->exitCode(), 0) << recorders[i]->standardError().toStdString();
        const QString out = dir.filePath(QStringLiteral("out.") + QLatin1String(formats[i]));
        if (i < 2) {
            const QByteArray text = readAll(out);
            EXPECT_TRUE(text.startsWith(i == 0 ? "DATE\tACDC\tVALUE\tUNIT\tAUTO\n" : "DATE;ACDC;VALUE;UNIT;AUTO\n"));
            expectOneSecondApart(datesOfTextExport(text), formats[i]);
        } else {
            std::vector<QDateTime> dates;
            for (const SampleRecord &row : rowsOf(out))
                dates.push_back(QDateTime::fromString(row.SDATE, QStringLiteral("yyyy-MM-dd HH:mm:ss")));
            expectOneSecondApart(dates, formats[i]);
        }
    }
    // Each run left its journal, ended normally, where the window looks.
    const QStringList journals = JournalFolder(dir.filePath(QStringLiteral("data/Metrolog/recordings"))).journals();
    ASSERT_EQ(journals.size(), 3);
    for (const QString &journal : journals)
        EXPECT_TRUE(JournalFolder::read(journal)->ended) << journal.toStdString();
}

// Rows stream to standard output as they are taken, the CSV export's lines.
TEST(MetrologCliRecord, StandardOutputGetsTheCsvLinesAsTheyAreTaken)
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("meter"));
    PacedMeter meter(link);
    const QString journal = dir.filePath(QStringLiteral("journal.db"));
    Recorder recorder(dir, {link, QStringLiteral("--count"), QStringLiteral("3"), QStringLiteral("--output"),
                            QStringLiteral("-"), QStringLiteral("--journal"), journal});
    ASSERT_EQ(recorder.exitCode(), 0) << recorder.standardError().toStdString();

    RecordStore store;
    ASSERT_TRUE(store.open());
    ASSERT_EQ(store.restoreFrom(journal), QString());
    EXPECT_EQ(store.GetRecordCount(), 3);
    RecordingState state;
    RecordExporter exporter(store, state, [](const QString &) {});
    const QString csv = dir.filePath(QStringLiteral("window.csv"));
    ASSERT_EQ(exporter.Save(csv), 3);
    EXPECT_EQ(recorder.standardOutput(), readAll(csv));
}

// Noise on the port (a loose contact, a wrong baud rate) is no reading: no
// row is taken, and the end tells how many damaged frames were dropped.
TEST(MetrologCliRecord, RandomBytesRecordNothingAndTheDroppedCountIsTold)
{
    QTemporaryDir dir;
    PtyMeterSimulator meter;
    ASSERT_TRUE(meter.open()) << meter.errorText().toStdString();
    const MeterNoise noise(meter);
    Recorder recorder(dir, {meter.devicePath(), QStringLiteral("--duration"), QStringLiteral("2"),
                            QStringLiteral("--output"), QStringLiteral("-")});
    // Noise is no reading: the run took no sample, which is a failure.
    ASSERT_EQ(recorder.exitCode(), 1) << recorder.standardError().toStdString();
    EXPECT_EQ(recorder.standardOutput().count('\n'), 1);
    EXPECT_TRUE(recorder.standardError().contains("no sample was taken")) << recorder.standardError().toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("metrolog-cli: [0-9]+ damaged frames were dropped\n"))
                    .match(QString::fromUtf8(recorder.standardError()))
                    .hasMatch())
        << recorder.standardError().toStdString();
}

// The settings file that a Recorder in `dir` reads.
void writeSettings(const QTemporaryDir &dir, const QByteArray &text)
{
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("config/Metrolog"))));
    QFile file(dir.filePath(QStringLiteral("config/Metrolog/Metrolog.ini")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// The values of a CSV export, OL for an overload.
QList<QByteArray> csvValues(const QString &file)
{
    QList<QByteArray> values;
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
    int samples;
    bool overload;
    const char *said;
};

TEST(MetrologCliRecord, KeepsTheLimitsOfTheSettingsFileUnlessAnOptionSaysOtherwise)
{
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
    std::vector<std::unique_ptr<QTemporaryDir>> dirs;
    std::vector<std::unique_ptr<PacedMeter>> meters;
    std::vector<std::unique_ptr<Recorder>> recorders;
    for (const SettingsCase &c : cases) {
        dirs.push_back(std::make_unique<QTemporaryDir>());
        const QTemporaryDir &dir = *dirs.back();
        if (!c.settings.isEmpty())
            writeSettings(dir, c.settings);
        const QString link = dir.filePath(QStringLiteral("meter"));
        meters.push_back(std::make_unique<PacedMeter>(link));
        recorders.push_back(std::make_unique<Recorder>(
            dir, QStringList{link, QStringLiteral("--output"), dir.filePath(QStringLiteral("out.csv"))} + c.options));
    }
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const SettingsCase &c = cases[i];
        ASSERT_EQ(recorders[i]->exitCode(), 0) << c.name << ": " << recorders[i]->standardError().toStdString();
        EXPECT_TRUE(recorders[i]->standardError().contains(c.said))
            << c.name << ": " << recorders[i]->standardError().toStdString();
        const QList<QByteArray> values = csvValues(dirs[i]->filePath(QStringLiteral("out.csv")));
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
    writeSettings(dir, "[DB]\nkeeprecordings=1\n");
    const QString link = dir.filePath(QStringLiteral("meter"));
    PacedMeter meter(link);
    for (int run = 0; run < 3; ++run) {
        Recorder recorder(dir, {link, QStringLiteral("--count"), QStringLiteral("1")});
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
    Recorder recorder(dir,
                      {link, QStringLiteral("--count"), QStringLiteral("2"), QStringLiteral("--journal"), journal});
    ASSERT_EQ(recorder.exitCode(), 0) << recorder.standardError().toStdString();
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
        const QString out = dir.filePath(QLatin1String(c.name) + QStringLiteral(".csv"));
        QProcess cli;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        cli.setProcessEnvironment(environment);
        cli.start(QStringLiteral(METROLOG_CLI_PATH),
                  QStringList{QStringLiteral("export"), journal, QStringLiteral("--output"), out} + c.options);
        ASSERT_TRUE(cli.waitForFinished(10000));
        ASSERT_EQ(cli.exitCode(), 0) << c.name << ": " << cli.readAllStandardError().toStdString();
        const QList<QByteArray> values = csvValues(out);
        ASSERT_EQ(values.size(), 2) << c.name;
        for (const QByteArray &value : values)
            EXPECT_EQ(value == "OL", c.overload) << c.name << ": " << value.toStdString();
    }
}

TEST(MetrologCliRecord, SigtermLeavesACompleteFileAndAnEndedJournal)
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("meter"));
    PacedMeter meter(link);
    const QString journal = dir.filePath(QStringLiteral("journal.db"));
    const QString out = dir.filePath(QStringLiteral("out.csv"));
    Recorder recorder(dir, {link, QStringLiteral("--output"), out, QStringLiteral("--journal"), journal});
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(journal) && JournalFolder::read(journal)
                                    && JournalFolder::read(journal)->samples >= 2; }, 10s))
        << recorder.standardError().toStdString();
    recorder.signal(SIGTERM);
    ASSERT_EQ(recorder.exitCode(), 0) << recorder.standardError().toStdString();

    const std::optional<JournalSummary> summary = JournalFolder::read(journal);
    ASSERT_TRUE(summary.has_value());
    EXPECT_TRUE(summary->ended);
    EXPECT_EQ(datesOfTextExport(readAll(out)).size(), static_cast<std::size_t>(summary->samples));
}

// A journal name is a file name, whatever it starts with.
TEST(MetrologCliRecord, AJournalNameStartingWithFileIsAFileName)
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("meter"));
    PacedMeter meter(link);
    const QString here = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    Recorder recorder(dir, {link, QStringLiteral("--count"), QStringLiteral("2"), QStringLiteral("--journal"),
                            QStringLiteral("file:j.db")});
    QDir::setCurrent(here);
    ASSERT_EQ(recorder.exitCode(), 0) << recorder.standardError().toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("j.db"))));
    EXPECT_EQ(rowsOf(dir.filePath(QStringLiteral("file:j.db"))).size(), 2u);
}

// While the tool records, a window started meanwhile does not offer its
// recording back, nor deletes it; once it ended, nothing is left beside it.
TEST(MetrologCliRecord, TheJournalIsHeldWhileTheToolRecords)
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("meter"));
    PacedMeter meter(link);
    Recorder recorder(dir, {link});
    const JournalFolder folder(dir.filePath(QStringLiteral("data/Metrolog/recordings")));
    const auto recording = [&] {
        const QStringList journals = folder.journals();
        const std::optional<JournalSummary> summary =
            journals.isEmpty() ? std::nullopt : JournalFolder::read(journals.front());
        return summary && summary->samples >= 2;
    };
    ASSERT_TRUE(waitUntil(recording, 10s))
        << recorder.standardError().toStdString();
    const QString journal = folder.journals().front();
    EXPECT_TRUE(folder.unfinished().empty());
    JournalLock lock;
    EXPECT_FALSE(lock.lock(journal));
    EXPECT_TRUE(lock.heldByAnother()) << lock.errorText().toStdString();
    recorder.signal(SIGTERM);
    ASSERT_EQ(recorder.exitCode(), 0) << recorder.standardError().toStdString();

    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QFileInfo(journal).fileName()});
}

// The disk full for a few seconds in the middle of a recording: the tool
// says so, writes what it kept once there is room, says that once, and the
// journal ends holding every row of the recording.
TEST(MetrologCliRecord, AFullDiskLeavesNoHoleInTheJournal)
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("meter"));
    PacedMeter meter(link);
    const QString journal = dir.filePath(QStringLiteral("journal.db"));
    const QString out = dir.filePath(QStringLiteral("out.db"));
    Recorder recorder(dir, {link, QStringLiteral("--output"), out, QStringLiteral("--journal"), journal});
    const auto samples = [&] {
        const std::optional<JournalSummary> summary = JournalFolder::read(journal);
        return summary ? summary->samples : 0;
    };
    ASSERT_TRUE(waitUntil([&] { return samples() >= 2; }, 10s)) << recorder.standardError().toStdString();
    ASSERT_TRUE(recorder.limitFileSize(1024));
    spinFor(4s);
    const std::int64_t whileFull = samples();
    ASSERT_TRUE(recorder.limitFileSize(RLIM_INFINITY));
    ASSERT_TRUE(waitUntil([&] { return samples() >= whileFull + 4; }, 10s))
        << recorder.standardError().toStdString();
    recorder.signal(SIGTERM);
    ASSERT_EQ(recorder.exitCode(), 0) << recorder.standardError().toStdString();

    const QString error = QString::fromLocal8Bit(recorder.standardError());
    EXPECT_EQ(error.count(QStringLiteral("Couldn't keep the recording on disk: ")), 1) << error.toStdString();
    EXPECT_EQ(error.count(QStringLiteral("The recording is on disk again: ")), 1) << error.toStdString();
    const auto dates = [](const std::vector<SampleRecord> &rows) {
        QStringList texts;
        for (const SampleRecord &row : rows)
            texts << row.SDATE;
        return texts.join(QLatin1Char(' ')).toStdString();
    };
    const QRegularExpressionMatch late =
        QRegularExpression(QStringLiteral("on disk again: (\\d+) samples written late\\.\n")).match(error);
    ASSERT_TRUE(late.hasMatch()) << error.toStdString();
    EXPECT_GE(late.captured(1).toInt(), 2);
    const std::vector<SampleRecord> recorded = rowsOf(out);
    EXPECT_EQ(dates(rowsOf(journal)), dates(recorded));
    const std::optional<JournalSummary> summary = JournalFolder::read(journal);
    ASSERT_TRUE(summary.has_value());
    EXPECT_TRUE(summary->ended);
}

// The meter unplugged for four seconds: the recorder opens it again by
// itself, takes no rows meanwhile, and goes on after.
TEST(MetrologCliRecord, AnUnplugLeavesAGapAndTheRecordingGoesOn)
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("meter"));
    PacedMeter meter(link);
    const QString out = dir.filePath(QStringLiteral("out.db"));
    Recorder recorder(dir, {link, QStringLiteral("--duration"), QStringLiteral("15"), QStringLiteral("--output"), out});
    spinFor(3s);
    meter.unplug();
    // Samples go on until the link times out (1.5 s) and start again a
    // moment after the meter is back, so a 6 s unplug leaves at least 4 s
    // without rows, however busy the machine.
    spinFor(6s);
    meter.plugIn();
    ASSERT_EQ(recorder.exitCode(), 0) << recorder.standardError().toStdString();

    const std::vector<SampleRecord> rows = rowsOf(out);
    ASSERT_GE(rows.size(), 4u);
    std::size_t gapEnd = 1;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        if (rows[i].SECONDS - rows[i - 1].SECONDS > rows[gapEnd].SECONDS - rows[gapEnd - 1].SECONDS)
            gapEnd = i;
    }
    EXPECT_GE(rows[gapEnd].SECONDS - rows[gapEnd - 1].SECONDS, 4);
    // No rows made up for the gap, and the recording went on after it.
    EXPECT_LE(rows.size(), 12u);
    EXPECT_GE(rows.size() - gapEnd, 2u);
}

TEST(MetrologCliExport, AJournalExportsAsTheWindowWouldAndNoRecordingIsRefused)
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("meter"));
    PacedMeter meter(link);
    const QString journal = dir.filePath(QStringLiteral("journal.db"));
    Recorder recorder(dir, {link, QStringLiteral("--count"), QStringLiteral("3"), QStringLiteral("--journal"), journal});
    ASSERT_EQ(recorder.exitCode(), 0);

    RecordStore store;
    ASSERT_TRUE(store.open());
    ASSERT_EQ(store.restoreFrom(journal), QString());
    RecordingState state;
    RecordExporter window(store, state, [](const QString &) {});
    for (const char *format : {"txt", "csv", "db", "xlsx"}) {
        const QString mine = dir.filePath(QStringLiteral("window.") + QLatin1String(format));
        const QString theirs = dir.filePath(QStringLiteral("cli.") + QLatin1String(format));
        ASSERT_EQ(window.Save(mine), 3);
        QProcess cli;
        cli.start(QStringLiteral(METROLOG_CLI_PATH), {QStringLiteral("export"), journal, QStringLiteral("--output"), theirs});
        ASSERT_TRUE(cli.waitForFinished(10000));
        EXPECT_EQ(cli.exitCode(), 0) << format;
        if (QLatin1String(format) == QLatin1String("db")) {
            EXPECT_EQ(rowsOf(theirs).size(), 3u);
        } else if (QLatin1String(format) == QLatin1String("xlsx")) {
            // A workbook names the time it was made, so only its kind is compared.
            EXPECT_TRUE(readAll(theirs).startsWith("PK\x03\x04"));
            EXPECT_EQ(cli.readAllStandardOutput().trimmed(), "3 data records written to cli.xlsx");
        } else {
            EXPECT_EQ(readAll(theirs), readAll(mine)) << format;
        }
    }

    const QString text = dir.filePath(QStringLiteral("notes.db"));
    QFile notes(text);
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("DATE;VALUE\n");
    notes.close();
    QProcess cli;
    const QString target = dir.filePath(QStringLiteral("never.csv"));
    cli.start(QStringLiteral(METROLOG_CLI_PATH), {QStringLiteral("export"), text, QStringLiteral("--output"), target});
    ASSERT_TRUE(cli.waitForFinished(10000));
    EXPECT_EQ(cli.exitCode(), 1);
    const QByteArray error = cli.readAllStandardError();
    EXPECT_TRUE(error.startsWith("metrolog-cli: ") && error.contains("is not a recording")) << error.toStdString();
    EXPECT_EQ(error.count('\n'), 1);
    EXPECT_FALSE(QFile::exists(target));
}

// The recording keeps only its last sample in memory and writes its outputs
// from the journal: they are what the window writes of the journal.
TEST(MetrologCliRecord, TheOutputsAreTheJournalsExport)
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("meter"));
    PacedMeter meter(link);
    const QString journal = dir.filePath(QStringLiteral("journal.db"));
    QStringList arguments{link, QStringLiteral("--count"), QStringLiteral("4"), QStringLiteral("--journal"), journal};
    const char *formats[] = {"txt", "csv", "db"};
    for (const char *format : formats)
        arguments << QStringLiteral("--output") << dir.filePath(QStringLiteral("cli.") + QLatin1String(format));
    Recorder recorder(dir, arguments);
    ASSERT_EQ(recorder.exitCode(), 0) << recorder.standardError().toStdString();

    RecordStore store;
    ASSERT_TRUE(store.open());
    ASSERT_EQ(store.restoreFrom(journal), QString());
    RecordingState state;
    RecordExporter window(store, state, [](const QString &) {});
    for (const char *format : formats) {
        const QString mine = dir.filePath(QStringLiteral("window.") + QLatin1String(format));
        ASSERT_EQ(window.Save(mine), 4) << format;
        const QByteArray theirs = readAll(dir.filePath(QStringLiteral("cli.") + QLatin1String(format)));
        EXPECT_TRUE(theirs == readAll(mine)) << format;
    }
}

// A long export tells how far it has come on standard error when that is
// a terminal, in place on one line that it clears at the end; into a pipe
// or a log it writes nothing there.
TEST(MetrologCliExport, ShowsItsProgressOnlyOnATerminal)
{
    QTemporaryDir dir;
    const QString recording = dir.filePath(QStringLiteral("long.db"));
    {
        SqliteDatabase file;
        ASSERT_TRUE(file.open(recording));
        ASSERT_TRUE(file.exec(RecordStore::CreateTableSql));
        ASSERT_TRUE(writeLargeRecording(file, 200000));
    }
    const QString target = dir.filePath(QStringLiteral("long.csv"));
    const QStringList arguments = {QStringLiteral("export"), recording, QStringLiteral("--output"), target};

    QProcess piped;
    piped.start(QStringLiteral(METROLOG_CLI_PATH), arguments);
    ASSERT_TRUE(piped.waitForFinished(60000));
    EXPECT_EQ(piped.exitCode(), 0);
    EXPECT_EQ(piped.readAllStandardOutput(), "200000 data records written to long.csv\n");
    EXPECT_EQ(piped.readAllStandardError(), QByteArray());

    int terminal = -1;
    int side = -1;
    ASSERT_EQ(openpty(&terminal, &side, nullptr, nullptr, nullptr), 0);
    fcntl(terminal, F_SETFL, fcntl(terminal, F_GETFL) | O_NONBLOCK);
    QProcess shown;
    shown.setChildProcessModifier([side] { dup2(side, STDERR_FILENO); });
    shown.start(QStringLiteral(METROLOG_CLI_PATH), arguments);
    ASSERT_TRUE(shown.waitForStarted(5000));
    close(side);
    // Read as it comes, so that a full terminal never holds the export up.
    QByteArray screen;
    const auto drain = [&] {
        char bytes[4096];
        ssize_t count;
        while ((count = read(terminal, bytes, sizeof bytes)) > 0)
            screen.append(bytes, int(count));
    };
    while (!shown.waitForFinished(20))
        drain();
    drain();
    close(terminal);
    EXPECT_EQ(shown.exitCode(), 0);
    EXPECT_EQ(shown.readAllStandardOutput(), "200000 data records written to long.csv\n");
    EXPECT_TRUE(screen.contains("\r\033[Kexporting: 0 %")) << screen.toStdString();
    EXPECT_TRUE(screen.endsWith(" %\r\033[K")) << screen.toStdString();
    const QByteArray last = screen.mid(screen.lastIndexOf("exporting: ") + 11);
    EXPECT_GE(last.left(last.indexOf(' ')).toInt(), 90) << screen.toStdString();
    EXPECT_FALSE(screen.contains('\n'));
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define METROLOG_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(METROLOG_TEST_ASAN)
constexpr bool builtWithAddressSanitizer = true;
#else
constexpr bool builtWithAddressSanitizer = false;
#endif

// An export reads the recording from its file as it writes, so its memory
// is the same at any length: a million rows cost what a few do.
TEST(MetrologCliExport, AMillionRowsExportInLittleMemory)
{
    QTemporaryDir dir;
    const QString recording = dir.filePath(QStringLiteral("recording.db"));
    {
        SqliteDatabase file;
        ASSERT_TRUE(file.open(recording));
        ASSERT_TRUE(file.exec(RecordStore::CreateTableSql));
        ASSERT_TRUE(writeLargeRecording(file, 1000000));
    }
    for (const char *format : {"csv", "db"}) {
        const QByteArray target = QFile::encodeName(dir.filePath(QStringLiteral("million.") + QLatin1String(format)));
        const QByteArray source = QFile::encodeName(recording);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            const int null = ::open("/dev/null", O_WRONLY);
            dup2(null, STDOUT_FILENO);
            execl(METROLOG_CLI_PATH, METROLOG_CLI_PATH, "export", source.constData(), "--output", target.constData(),
                  static_cast<char *>(nullptr));
            _exit(127);
        }
        int status = 0;
        struct rusage usage {};
        ASSERT_EQ(wait4(pid, &status, 0, &usage), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << format;
        // ru_maxrss is in kibibytes. AddressSanitizer's shadow memory and
        // quarantine make a sanitized build's figure say nothing of the
        // program's own.
        if (!builtWithAddressSanitizer) {
            EXPECT_LT(usage.ru_maxrss, 64 * 1024) << format;
        }
    }
    EXPECT_EQ(readAll(dir.filePath(QStringLiteral("million.csv"))).count('\n'), 1000001);
}

struct Failure {
    const char *name;
    QStringList arguments;  // after "record"; %DIR% is the scratch folder
    int status;
    const char *message;    // %DIR% as in the arguments
};

TEST(MetrologCliRecord, FailuresGiveOneClearMessageAndTheDocumentedStatus)
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("meter"));
    PacedMeter meter(link);
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.csv")));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("loop-b.csv")), dir.filePath(QStringLiteral("loop-a.csv"))));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("loop-a.csv")), dir.filePath(QStringLiteral("loop-b.csv"))));
    // A meter another program holds.
    PtyMeterSimulator held;
    ASSERT_TRUE(held.open());
    QSerialPort holder(held.devicePath());
    ASSERT_TRUE(holder.open(QIODevice::ReadWrite)) << holder.errorString().toStdString();
    const QByteArray heldDevice = held.devicePath().toUtf8();
    const QByteArray inUse = "Couldn't open the serial device: " + heldDevice
        + " is in use by another program. Close that program and try again.";
    const Failure failures[] = {
        {"no device", {}, 2, "record takes one DEVICE"},
        {"bad interval", {link, "--interval", "0"}, 2, "--interval"},
        {"duration and count", {link, "--duration", "5", "--count", "3"}, 2, "not both"},
        {"unknown format", {link, "--output", "%DIR%/out.xls"}, 2, "the name must end in .txt, .csv, .db or .xlsx"},
        {"extension without its dot", {link, "--output", "%DIR%/notcsv"}, 2,
         "--output %DIR%/notcsv: the name must end in .txt, .csv, .db or .xlsx"},
        {"a second file with a wrong name", {link, "--output", "%DIR%/out.csv", "--output", "%DIR%/out.xls"}, 2,
         "--output %DIR%/out.xls: the name must end in .txt, .csv, .db or .xlsx"},
        {"standard output twice", {link, "--output", "-", "--output", "-"}, 2, "give --output - once"},
        {"missing device", {"%DIR%/no-such-meter"}, 1, "Couldn't open the serial device: %DIR%/no-such-meter does not exist"},
        {"not a serial port", {"/dev/null"}, 1, "Couldn't open the serial device: /dev/null is not a serial port"},
        {"port in use", {held.devicePath()}, 1, inUse.constData()},
        // Said at the start, not after the hour.
        {"unwritable output", {link, "--duration", "3600", "--output", "%DIR%/no/such/folder/out.csv"}, 1,
         "ERROR: Couldn't write file %DIR%/no/such/folder/out.csv: No such file or directory"},
        {"output on a folder", {link, "--duration", "3600", "--output", "%DIR%/folder.csv"}, 1,
         "ERROR: Couldn't write file %DIR%/folder.csv: it is a folder"},
        {"output on a link loop", {link, "--duration", "3600", "--output", "%DIR%/loop-a.csv"}, 1,
         "ERROR: Couldn't write file %DIR%/loop-a.csv: Too many levels of symbolic links"},
        {"output on the journal", {link, "--journal", "%DIR%/same.db", "--output", "%DIR%/./same.db"}, 2,
         "--output %DIR%/./same.db is the journal file"},
    };
    for (const Failure &failure : failures) {
        QStringList arguments;
        for (const QString &argument : failure.arguments)
            arguments << QString(argument).replace(QStringLiteral("%DIR%"), dir.path());
        Recorder recorder(dir, arguments);
        EXPECT_EQ(recorder.exitCode(), failure.status) << failure.name;
        const QByteArray error = recorder.standardError();
        const QByteArray last = error.trimmed().split('\n').last();
        const QByteArray message = QString::fromUtf8(failure.message).replace(QStringLiteral("%DIR%"), dir.path()).toUtf8();
        EXPECT_TRUE(last.startsWith("metrolog-cli: ") && last.contains(message))
            << failure.name << ": " << error.toStdString();
    }
}

struct ExportFailure {
    const char *name;
    const char *output;    // in the scratch folder
    std::size_t fileSizeLimit;  // 0 for none; else every write beyond fails, as on a full disk
    const char *reason;    // empty for a usage error (status 2)
};

// The reason comes with the file, whatever the format; a database adds its
// own message first, which names SQLite's error, never "not an error".
TEST(MetrologCliExport, AFileThatCannotBeWrittenIsNamedWithTheReason)
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("meter"));
    PacedMeter meter(link);
    const QString journal = dir.filePath(QStringLiteral("journal.db"));
    Recorder recorder(dir, {link, QStringLiteral("--count"), QStringLiteral("3"), QStringLiteral("--journal"), journal});
    ASSERT_EQ(recorder.exitCode(), 0);
    // An exported database, which is read without writing beside it as a
    // journal's shared memory file is.
    const QString recording = dir.filePath(QStringLiteral("recording.db"));
    QProcess copy;
    copy.start(QStringLiteral(METROLOG_CLI_PATH), {QStringLiteral("export"), journal, QStringLiteral("--output"), recording});
    ASSERT_TRUE(copy.waitForFinished(20000));
    ASSERT_EQ(copy.exitCode(), 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.csv")));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("loop-b.db")), dir.filePath(QStringLiteral("loop-a.db"))));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("loop-a.db")), dir.filePath(QStringLiteral("loop-b.db"))));

    const ExportFailure failures[] = {
        {"missing folder", "no/such/folder/a.csv", 0, "No such file or directory"},
        {"missing folder of a database", "no/such/folder/a.db", 0, "No such file or directory"},
        {"missing folder of a workbook", "no/such/folder/a.xlsx", 0, "No such file or directory"},
        {"folder", "folder.csv", 0, "it is a folder"},
        {"link loop", "loop-a.db", 0, "Too many levels of symbolic links"},
        {"full disk", "full.txt", 40, "File too large"},
        {"full disk under a database", "full.db", 40, "disk I/O error"},
        {"full disk under a workbook", "full.xlsx", 40, "File too large"},
        {"extension without its dot", "notcsv", 0, ""},
    };
    for (const ExportFailure &failure : failures) {
        const QString target = dir.filePath(QString::fromUtf8(failure.output));
        QProcess cli;
        {
            // The child inherits the limit.
            std::unique_ptr<FileSizeLimit> limit;
            if (failure.fileSizeLimit > 0)
                limit = std::make_unique<FileSizeLimit>(failure.fileSizeLimit);
            cli.start(QStringLiteral(METROLOG_CLI_PATH), {QStringLiteral("export"), recording, QStringLiteral("--output"), target});
            ASSERT_TRUE(cli.waitForStarted(10000)) << failure.name;
        }
        ASSERT_TRUE(cli.waitForFinished(20000)) << failure.name;
        const QString error = QString::fromUtf8(cli.readAllStandardError());
        EXPECT_TRUE(cli.readAllStandardOutput().isEmpty()) << failure.name;
        EXPECT_FALSE(error.contains(QStringLiteral("not an error"))) << failure.name << ": " << error.toStdString();
        if (*failure.reason == '\0') {
            EXPECT_EQ(cli.exitCode(), 2) << failure.name;
            EXPECT_EQ(error, QStringLiteral("metrolog-cli: --output %1: the name must end in .txt, .csv, .db or .xlsx\n")
                                 .arg(target)) << failure.name;
            EXPECT_FALSE(QFile::exists(target)) << failure.name;
            continue;
        }
        EXPECT_EQ(cli.exitCode(), 1) << failure.name;
        EXPECT_TRUE(error.endsWith(QStringLiteral("metrolog-cli: ERROR: Couldn't write file %1: %2\n")
                                       .arg(target, QString::fromUtf8(failure.reason))))
            << failure.name << ": " << error.toStdString();
    }
}

// What the tool writes to a terminal, with its standard error (and perhaps
// its standard output) on a pseudo-terminal, as in a terminal window.
class TerminalRun
{
public:
    // stdoutToo: standard output on the same terminal, else into a file.
    TerminalRun(const QStringList &arguments, bool stdoutToo, const QString &stdoutFile)
    {
        int terminal = -1;
        if (openpty(&mMaster, &terminal, nullptr, nullptr, nullptr) != 0)
            return;
        fcntl(mMaster, F_SETFL, fcntl(mMaster, F_GETFL) | O_NONBLOCK);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, terminal, STDERR_FILENO);
        if (stdoutToo)
            posix_spawn_file_actions_adddup2(&actions, terminal, STDOUT_FILENO);
        else
            posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, QFile::encodeName(stdoutFile).constData(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addclose(&actions, mMaster);
        std::vector<QByteArray> texts{QByteArray(METROLOG_CLI_PATH), QByteArray("record")};
        for (const QString &argument : arguments)
            texts.push_back(fileNameBytes(argument));
        std::vector<char *> argv;
        for (QByteArray &text : texts)
            argv.push_back(text.data());
        argv.push_back(nullptr);
        if (posix_spawn(&mChild, METROLOG_CLI_PATH, &actions, nullptr, argv.data(), environ) != 0)
            mChild = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(terminal);
    }
    ~TerminalRun()
    {
        if (mChild > 0 && !mEnded) {
            ::kill(mChild, SIGKILL);
            waitpid(mChild, nullptr, 0);
        }
        if (mMaster >= 0)
            ::close(mMaster);
    }

    bool started() const { return mChild > 0; }

    // Runs the event loop (the meter keeps sending) until the tool ends;
    // its exit status, -1 if it did not end.
    int exitCode()
    {
        int status = 0;
        waitUntil([&] {
            take();
            mEnded = mEnded || waitpid(mChild, &status, WNOHANG) == mChild;
            return mEnded;
        }, 30s);
        take();
        return mEnded && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    const QByteArray &shown() const { return mShown; }

private:
    void take()
    {
        char buffer[4096];
        ssize_t n = 0;
        while ((n = ::read(mMaster, buffer, sizeof buffer)) > 0)
            mShown.append(buffer, n);
    }

    int mMaster = -1;
    pid_t mChild = -1;
    bool mEnded = false;
    QByteArray mShown;
};

// A name is bytes, not text: a journal and an output whose names are not
// UTF-8, in a folder whose name is not either, are made under exactly those
// bytes, and nothing under another name.
TEST(MetrologCliRecord, NamesThatAreNotTextAreUsedAsGiven)
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("meter"));
    PacedMeter meter(link);
    const QByteArray folder = QFile::encodeName(dir.path()) + "/\xfd";
    ASSERT_EQ(::mkdir(folder.constData(), 0777), 0);
    const QString journal = fileNameFromBytes(folder + "/j\xff.db");
    TerminalRun tool({link, QStringLiteral("--count"), QStringLiteral("2"), QStringLiteral("--journal"), journal,
                      QStringLiteral("--output"), fileNameFromBytes(folder + "/out\xfe.csv")},
                     false, dir.filePath(QStringLiteral("stdout")));
    ASSERT_TRUE(tool.started());
    ASSERT_EQ(tool.exitCode(), 0) << tool.shown().toStdString();

    RecordStore store;
    ASSERT_TRUE(store.open());
    EXPECT_EQ(store.restoreFrom(journal), QString());
    EXPECT_EQ(store.GetRecordCount(), 2);
    QFile csv;
    const int fd = ::open((folder + "/out\xfe.csv").constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_TRUE(fd >= 0 && csv.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
    EXPECT_EQ(csv.readAll().count('\n'), 3);

    QStringList names;
    if (DIR *entries = opendir(folder.constData())) {
        while (const dirent *entry = readdir(entries)) {
            const QByteArray name(entry->d_name);
            if (name == "." || name == "..")
                continue;
            names.append(QString::fromLatin1(name.toHex()));
            // Removed by its bytes: QTemporaryDir removes files by their text.
            ::unlink((folder + '/' + name).constData());
        }
        closedir(entries);
    }
    ::rmdir(folder.constData());
    names.sort();
    // j\xff.db and out\xfe.csv; the journal's lock and log are gone.
    EXPECT_EQ(names, (QStringList{QStringLiteral("6aff2e6462"), QStringLiteral("6f7574fe2e637376")}));
}

struct TerminalCase {
    const char *name;
    bool stdoutToo;
    bool streaming;  // --output -, else a file
    bool inPlace;
};

// A status line kept in place is rewritten with "\r\033[K"; where the CSV
// lines could run into it, event lines take its place.
TEST(MetrologCliRecord, TheStatusLineStaysInPlaceOnlyWhereNothingElseIsWritten)
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("meter"));
    PacedMeter meter(link);
    const TerminalCase cases[] = {
        {"standard output elsewhere", false, false, true},
        {"standard output on the same terminal", true, false, false},
        {"CSV lines on the same terminal", true, true, false},
        {"CSV lines elsewhere, as through tee", false, true, false},
    };
    int run = 0;
    for (const TerminalCase &c : cases) {
        const QString tag = QString::number(run++);
        const QString stdoutFile = dir.filePath(QStringLiteral("stdout-") + tag);
        TerminalRun tool({link, QStringLiteral("--count"), QStringLiteral("2"), QStringLiteral("--journal"),
                          dir.filePath(QStringLiteral("journal-") + tag + QStringLiteral(".db")), QStringLiteral("--output"),
                          c.streaming ? QStringLiteral("-") : dir.filePath(QStringLiteral("out-") + tag + QStringLiteral(".csv"))},
                         c.stdoutToo, stdoutFile);
        ASSERT_TRUE(tool.started()) << c.name;
        EXPECT_EQ(tool.exitCode(), 0) << c.name << ": " << tool.shown().toStdString();
        const QByteArray shown = tool.shown();
        EXPECT_EQ(shown.contains("\033[K"), c.inPlace) << c.name << ": " << shown.toStdString();
        EXPECT_TRUE(shown.contains("2 samples, ")) << c.name << ": " << shown.toStdString();
        if (!c.inPlace) {
            // Each event on a line of its own, the CSV lines whole between them.
            const QByteArray terminalText = shown + (c.stdoutToo ? QByteArray() : readAll(stdoutFile));
            for (const QByteArray &line : QByteArray(terminalText).replace("\r\n", "\n").split('\n')) {
                if (line.isEmpty())
                    continue;
                const bool status = line.contains("sample") && line.contains("meter");
                const bool csv = line.startsWith("DATE;") || line.count(';') == 4;
                EXPECT_TRUE(status != csv) << c.name << ": \"" << line.toStdString() << "\"";
            }
        }
    }
}

struct CountCase {
    int count;
    const char *last;  // the start of the last status line
};

// The samples are taken on whole seconds from the first, so N samples one
// second apart end N - 1 seconds after it, whenever in its second the
// recorder started.
TEST(MetrologCliRecord, TheLastStatusLineCountsTheSamplesAndTheSecondsSinceTheFirst)
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("meter"));
    PacedMeter meter(link);
    const CountCase cases[] = {{1, "1 sample, 0:00:00, "}, {4, "4 samples, 0:00:03, "}};
    for (const CountCase &c : cases) {
        // Started early in its second, a clock that runs from the start
        // rather than from the first sample shows a second less.
        ASSERT_TRUE(waitUntil([] { return QDateTime::currentMSecsSinceEpoch() % 1000 >= 200
                                          && QDateTime::currentMSecsSinceEpoch() % 1000 < 300; }, 2s));
        Recorder recorder(dir, {link, QStringLiteral("--count"), QString::number(c.count), QStringLiteral("--journal"),
                                dir.filePath(QStringLiteral("journal-%1.db").arg(c.count))});
        ASSERT_EQ(recorder.exitCode(), 0);
        const QByteArray error = recorder.standardError();
        EXPECT_TRUE(error.trimmed().split('\n').last().startsWith(c.last)) << error.toStdString();
    }
}

struct JournalCase {
    const char *name;
    const char *journal;   // --journal, in the scratch folder unless absolute; empty for the default folder
    const char *dataHome;  // XDG_DATA_HOME in the scratch folder; empty for "data"
    const char *named;     // the file or folder the message names, as the journal
    const char *reason;
    bool needsPermissions; // only a user that permissions bind can find the folder unwritable
};

// Without a journal and an output nobody could save the recording: that is
// refused before the device is even opened. With an output file the
// recording goes on, into that file.
TEST(MetrologCliRecord, AJournalThatCannotBeMadeIsSaidAtTheStart)
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("meter"));
    PacedMeter meter(link);
    QFile existing(dir.filePath(QStringLiteral("existing.db")));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("an earlier file");
    existing.close();
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("nowhere.db")), dir.filePath(QStringLiteral("dangling.db"))));
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("fifo.db"))).constData(), 0644), 0);
    QFile plain(dir.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("locked")));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("locked-data/Metrolog/recordings")));
    const QFile::Permissions readOnly = QFile::ReadOwner | QFile::ExeOwner;
    ASSERT_TRUE(QFile::setPermissions(dir.filePath(QStringLiteral("locked")), readOnly));
    ASSERT_TRUE(QFile::setPermissions(dir.filePath(QStringLiteral("locked-data/Metrolog/recordings")), readOnly));
    QFile probe(dir.filePath(QStringLiteral("locked/probe")));
    const bool permissionsBind = !probe.open(QIODevice::WriteOnly);
    probe.remove();

    const JournalCase cases[] = {
        {"existing file", "existing.db", "", "existing.db", "File exists", false},
        {"dangling link", "dangling.db", "", "dangling.db", "File exists", false},
        {"missing folder", "no/such/folder/journal.db", "", "no/such/folder/journal.db", "No such file or directory",
         false},
        {"FIFO", "fifo.db", "", "fifo.db", "File exists", false},
        {"read-only folder", "locked/journal.db", "", "locked/journal.db", "Permission denied", true},
        // Refused to every user, root included.
        {"unwritable folder", "/sys/journal.db", "", "/sys/journal.db", "Permission denied", false},
        {"default folder that cannot be made", "", "plain", "plain/Metrolog/recordings", "cannot be made", false},
        {"unwritable default folder", "", "locked-data", "locked-data/Metrolog/recordings", "Permission denied", true},
    };
    const auto scratch = [&](const char *name) {
        const QString path = QString::fromUtf8(name);
        return QDir::isAbsolutePath(path) ? path : dir.filePath(path);
    };
    int run = 0;
    for (const JournalCase &c : cases) {
        if (c.needsPermissions && !permissionsBind) {
            std::printf("[ SKIPPED  ] %s: this user may write into read-only folders\n", c.name);
            continue;
        }
        QStringList journal;
        if (*c.journal != '\0')
            journal = QStringList{QStringLiteral("--journal"), scratch(c.journal)};
        const QString dataHome = *c.dataHome == '\0' ? QString() : scratch(c.dataHome);
        const QByteArray named = scratch(c.named).toUtf8();

        // A device that does not exist: its error would come first were the
        // journal tried only once the meter sends.
        Recorder refused(dir, QStringList{dir.filePath(QStringLiteral("no-such-meter"))} + journal, dataHome);
        EXPECT_EQ(refused.exitCode(), 1) << c.name;
        const QByteArray error = refused.standardError();
        EXPECT_TRUE(error.startsWith("metrolog-cli: Couldn't make the journal: ") && error.contains(named)
                    && error.contains(c.reason) && error.count('\n') == 1)
            << c.name << ": " << error.toStdString();

        const QString out = dir.filePath(QStringLiteral("out-%1.csv").arg(run++));
        Recorder kept(dir, QStringList{link, QStringLiteral("--count"), QStringLiteral("2"), QStringLiteral("--output"), out}
                               + journal, dataHome);
        EXPECT_EQ(kept.exitCode(), 0) << c.name;
        const QByteArray warning = kept.standardError();
        EXPECT_TRUE(warning.contains("Couldn't make the journal: ") && warning.contains(named) && warning.contains(c.reason)
                    && warning.contains("The samples go to " + out.toUtf8() + " only."))
            << c.name << ": " << warning.toStdString();
        EXPECT_FALSE(warning.contains("in memory")) << c.name << ": " << warning.toStdString();
        EXPECT_EQ(datesOfTextExport(readAll(out)).size(), 2u) << c.name;
    }
    QFile::setPermissions(dir.filePath(QStringLiteral("locked")), readOnly | QFile::WriteOwner);
    QFile::setPermissions(dir.filePath(QStringLiteral("locked-data/Metrolog/recordings")), readOnly | QFile::WriteOwner);
    EXPECT_EQ(readAll(existing.fileName()), "an earlier file");
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("nowhere.db"))));
    struct stat fifo {};
    EXPECT_TRUE(::lstat(QFile::encodeName(dir.filePath(QStringLiteral("fifo.db"))).constData(), &fifo) == 0
                && S_ISFIFO(fifo.st_mode));
}

// The tool with its standard output into a pipe, as in `| head -3`, and its
// standard error into a file.
class PipedRun
{
public:
    PipedRun(const QStringList &arguments, const QString &stderrFile)
    {
        int ends[2] = {-1, -1};
        if (::pipe(ends) != 0)
            return;
        mReader = ends[0];
        fcntl(mReader, F_SETFL, fcntl(mReader, F_GETFL) | O_NONBLOCK);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, QFile::encodeName(stderrFile).constData(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addclose(&actions, mReader);
        posix_spawn_file_actions_addclose(&actions, ends[1]);
        std::vector<QByteArray> texts{QByteArray(METROLOG_CLI_PATH), QByteArray("record")};
        for (const QString &argument : arguments)
            texts.push_back(fileNameBytes(argument));
        std::vector<char *> argv;
        for (QByteArray &text : texts)
            argv.push_back(text.data());
        argv.push_back(nullptr);
        if (posix_spawn(&mChild, METROLOG_CLI_PATH, &actions, nullptr, argv.data(), environ) != 0)
            mChild = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(ends[1]);
    }
    ~PipedRun()
    {
        if (mChild > 0 && !mEnded) {
            ::kill(mChild, SIGKILL);
            waitpid(mChild, nullptr, 0);
        }
        closeReader();
    }

    bool started() const { return mChild > 0; }

    // Reads (the meter keeps sending) until `lines` whole lines came.
    bool readLines(int lines)
    {
        return waitUntil([&] {
            char buffer[4096];
            ssize_t n = 0;
            while ((n = ::read(mReader, buffer, sizeof buffer)) > 0)
                mRead.append(buffer, n);
            return mRead.count('\n') >= lines;
        }, 15s);
    }

    void closeReader()
    {
        if (mReader >= 0)
            ::close(mReader);
        mReader = -1;
    }

    // The exit status, -1 if the tool did not end by exit (a signal).
    int exitCode()
    {
        int status = 0;
        waitUntil([&] { return mEnded = mEnded || waitpid(mChild, &status, WNOHANG) == mChild; }, 30s);
        return mEnded && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    int mReader = -1;
    pid_t mChild = -1;
    bool mEnded = false;
    QByteArray mRead;
};

// `| head -3`: the reader takes the header and two rows and goes. The
// recording then ends as on SIGTERM, whatever else it writes complete.
TEST(MetrologCliRecord, AReaderThatGoesAwayEndsTheRecordingAsSigtermDoes)
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("meter"));
    PacedMeter meter(link);
    for (const bool withFile : {false, true}) {
        const QString tag = withFile ? QStringLiteral("file") : QStringLiteral("stream");
        const QString journal = dir.filePath(tag + QStringLiteral(".db"));
        const QString out = dir.filePath(tag + QStringLiteral(".csv"));
        const QString errors = dir.filePath(tag + QStringLiteral(".err"));
        QStringList arguments{link, QStringLiteral("--interval"), QStringLiteral("2"), QStringLiteral("--output"),
                              QStringLiteral("-"), QStringLiteral("--journal"), journal};
        if (withFile)
            arguments << QStringLiteral("--output") << out;
        PipedRun tool(arguments, errors);
        ASSERT_TRUE(tool.started());
        ASSERT_TRUE(tool.readLines(3)) << tag.toStdString() << ": " << readAll(errors).toStdString();
        tool.closeReader();
        EXPECT_EQ(tool.exitCode(), 0) << tag.toStdString() << ": " << readAll(errors).toStdString();

        const std::optional<JournalSummary> summary = JournalFolder::read(journal);
        ASSERT_TRUE(summary.has_value()) << tag.toStdString();
        EXPECT_TRUE(summary->ended) << tag.toStdString();
        EXPECT_GE(summary->samples, 2) << tag.toStdString();
        if (withFile) {
            EXPECT_EQ(datesOfTextExport(readAll(out)).size(), static_cast<std::size_t>(summary->samples));
        }
        const QByteArray error = readAll(errors);
        EXPECT_FALSE(error.contains("metrolog-cli:")) << tag.toStdString() << ": " << error.toStdString();
    }
}

// A meter that was never made to send: no sample, said so, status 1, and
// the status never claimed a connection.
TEST(MetrologCliRecord, AMeterThatNeverSendsIsNoSuccess)
{
    QTemporaryDir dir;
    PtyMeterSimulator silent;
    ASSERT_TRUE(silent.open());
    const QString out = dir.filePath(QStringLiteral("out.csv"));
    Recorder recorder(dir, {silent.devicePath(), QStringLiteral("--duration"), QStringLiteral("3"),
                            QStringLiteral("--output"), out});
    EXPECT_EQ(recorder.exitCode(), 1);
    const QByteArray error = recorder.standardError();
    EXPECT_TRUE(error.contains("waiting for the meter")) << error.toStdString();
    EXPECT_FALSE(error.contains("meter connected")) << error.toStdString();
    EXPECT_TRUE(error.trimmed().split('\n').last().startsWith(
        "metrolog-cli: no sample was taken: " + silent.devicePath().toUtf8() + " sent no reading"))
        << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(out));
    EXPECT_TRUE(JournalFolder(dir.filePath(QStringLiteral("data/Metrolog/recordings"))).journals().isEmpty());
}

// The journal is made when the meter first sends, perhaps hours after the
// start: a journal that could be made at the start but no longer can then
// is handled as at the start.
TEST(MetrologCliRecord, AJournalThatCanNoLongerBeMadeWhenTheMeterFirstSendsIsHandledAsAtTheStart)
{
    QTemporaryDir dir;
    for (const bool withOutput : {false, true}) {
        const QString folder = dir.filePath(withOutput ? QStringLiteral("with-output") : QStringLiteral("alone"));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString journal = folder + QStringLiteral("/journal.db");
        const QString out = dir.filePath(QStringLiteral("out.csv"));
        PtyMeterSimulator meter;
        ASSERT_TRUE(meter.open());
        QStringList arguments{meter.devicePath(), QStringLiteral("--count"), QStringLiteral("2"),
                              QStringLiteral("--journal"), journal};
        if (withOutput)
            arguments << QStringLiteral("--output") << out;
        Recorder recorder(dir, arguments);
        QByteArray error;
        ASSERT_TRUE(waitUntil([&] {
            error += recorder.standardError();
            return error.contains("waiting for the meter");
        }, 10s)) << error.toStdString();
        ASSERT_TRUE(QDir(folder).removeRecursively());
        QTimer pace;
        QObject::connect(&pace, &QTimer::timeout, [&] { meter.send(meterFrameBytes(countDigits(12345), 4, 1, 0, 1)); });
        pace.start(200);

        EXPECT_EQ(recorder.exitCode(), withOutput ? 0 : 1) << withOutput;
        error += recorder.standardError();
        const QByteArray reason = "Couldn't make the journal: " + journal.toUtf8() + ": No such file or directory.";
        EXPECT_TRUE(error.contains(reason)) << error.toStdString();
        EXPECT_FALSE(error.contains("in memory")) << error.toStdString();
        if (withOutput) {
            EXPECT_EQ(datesOfTextExport(readAll(out)).size(), 2u);
        } else {
            EXPECT_TRUE(error.trimmed().split('\n').last().startsWith("metrolog-cli: " + reason)) << error.toStdString();
        }
    }
}

} // namespace
} // namespace metrolog
