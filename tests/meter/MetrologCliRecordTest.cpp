/*
 * Runs the metrolog-cli binary as a child process in record and export modes, against simulated
 * meters that keep sending frames from a timer in this process. PacedMeter provides the device
 * through a symbolic link that can be removed and recreated, and Recorder starts the tool with its
 * data folder redirected to the scratch directory. The timers only fire while the test is running
 * the event loop, so each wait uses waitUntil or spinFor rather than blocking. The results are
 * read back through RecordStore, RecordExporter and JournalFolder and checked for row counts,
 * spacing, gaps, byte-identical exports and error messages.
 */
#include "EventLoopWait.h"
#include "MeterFrameBytes.h"
#include "PtyMeterSimulator.h"

#include "store/JournalFolder.h"
#include "store/RecordExporter.h"
#include "store/RecordStore.h"
#include "store/RecordingState.h"
#include "store/SqliteDatabase.h"
#include "store/SqliteStatement.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>

namespace metrolog {
namespace {

using namespace std::chrono_literals;

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // A missing file yields a marker rather than an empty array, so it cannot match an empty
    // expected export.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// A simulated meter that keeps sending, as a real one does, on a link path
// that a recorder opens; it can be unplugged and plugged in again.
class PacedMeter
{
public:
    explicit PacedMeter(QString link) : mLink(std::move(link))
    {
        // Sends one frame every 200 ms. The digits cycle through 12345 to 12351, because `%` binds
        // before `+`, so consecutive readings differ.
        QObject::connect(&mPace, &QTimer::timeout, [this] {
            // While the meter is unplugged the timer keeps firing but sends nothing.
            if (mMeter)
                mMeter->send(meterFrameBytes(countDigits(12345 + mSent++ % 7), 4, 1, 0, 1));
        });
        mPace.start(200);
        plugIn();
    }

    void plugIn()
    {
        // Each plug-in makes a new pseudo-terminal and points the same link path at it, as a
        // device coming back under a fixed name.
        mMeter = std::make_unique<PtyMeterSimulator>();
        EXPECT_TRUE(mMeter->open());
        EXPECT_TRUE(QFile::link(mMeter->devicePath(), mLink));
    }

    void unplug()
    {
        // The simulator is destroyed before the link is removed. QFile::link does not overwrite,
        // so plugIn only succeeds once the old link is gone.
        mMeter.reset();
        QFile::remove(mLink);
    }

private:
    QString mLink;
    std::unique_ptr<PtyMeterSimulator> mMeter;
    QTimer mPace;
    // Counts the frames sent, which selects the next digits.
    int mSent = 0;
};

class Recorder
{
public:
    Recorder(const QTemporaryDir &dir, const QStringList &arguments)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Points XDG_DATA_HOME into the scratch directory, so the default journals land under
        // `data` there and the first test can find them.
        environment.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
        mProcess.setProcessEnvironment(environment);
        mProcess.start(QStringLiteral(METROLOG_CLI_PATH), QStringList{QStringLiteral("record")} + arguments);
        EXPECT_TRUE(mProcess.waitForStarted(5000));
    }

    // Runs the event loop (the meters keep sending) until the recorder ends.
    int exitCode()
    {
        // Polls while running the event loop, so the PacedMeter timers keep sending while the
        // recorder waits for frames.
        EXPECT_TRUE(waitUntil([this] { return mProcess.state() == QProcess::NotRunning; }, 30s));
        // readAllStandardError drains Qt's buffer, so the text is kept here for standardError to
        // return later.
        mError += mProcess.readAllStandardError();
        // A crash or a kill by a signal fails here, whatever exit code comes back.
        EXPECT_EQ(mProcess.exitStatus(), QProcess::NormalExit);
        return mProcess.exitCode();
    }

    void signal(int number) { ::kill(static_cast<pid_t>(mProcess.processId()), number); }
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
    // An empty QString from restoreFrom means the file was restored without error.
    EXPECT_EQ(store.restoreFrom(file), QString()) << file.toStdString();
    return store.recordingRecords();
}

std::vector<QDateTime> datesOfTextExport(const QByteArray &text)
{
    std::vector<QDateTime> dates;
    const QList<QByteArray> lines = text.split('\n');
    // Starts at 1 to skip the header line and skips empty lines, such as the one after the final
    // newline.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (lines[i].isEmpty())
            continue;
        // The first 19 characters are the timestamp, as in "2026-01-02 10:00:05", which is exactly
        // the length of the format.
        dates.push_back(QDateTime::fromString(QString::fromUtf8(lines[i].left(19)),
                                              QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    }
    return dates;
}

void expectOneSecondApart(const std::vector<QDateTime> &dates, const char *format)
{
    // A five-second run may produce five or six rows, depending on where the first and last
    // seconds fall.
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
    // All three recorders start before any is waited on, so they record at the same time from
    // separate simulated meters.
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
        // Indices 0 and 1 are the tab-separated txt export and the semicolon-separated csv export;
        // index 2 is a database read back as rows.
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
    // `--output -` sends the rows to standard output, and `--journal` keeps a copy to compare
    // against.
    ASSERT_EQ(recorder.exitCode(), 0) << recorder.standardError().toStdString();

    RecordStore store;
    ASSERT_TRUE(store.open());
    ASSERT_EQ(store.restoreFrom(journal), QString());
    EXPECT_EQ(store.GetRecordCount(), 3);
    RecordingState state;
    RecordExporter exporter(store, state, [](const QString &) {});
    const QString csv = dir.filePath(QStringLiteral("window.csv"));
    // Exports the journal through the same exporter the window uses; standard output must equal
    // that file byte for byte.
    ASSERT_EQ(exporter.Save(csv), 3);
    EXPECT_EQ(recorder.standardOutput(), readAll(csv));
}

TEST(MetrologCliRecord, SigtermLeavesACompleteFileAndAnEndedJournal)
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("meter"));
    PacedMeter meter(link);
    const QString journal = dir.filePath(QStringLiteral("journal.db"));
    const QString out = dir.filePath(QStringLiteral("out.csv"));
    Recorder recorder(dir, {link, QStringLiteral("--output"), out, QStringLiteral("--journal"), journal});
    // Waits until the journal exists and holds at least two samples, so the signal arrives in the
    // middle of a recording.
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(journal) && JournalFolder::read(journal)
                                    && JournalFolder::read(journal)->samples >= 2; }, 10s))
        << recorder.standardError().toStdString();
    recorder.signal(SIGTERM);
    ASSERT_EQ(recorder.exitCode(), 0) << recorder.standardError().toStdString();

    const std::optional<JournalSummary> summary = JournalFolder::read(journal);
    ASSERT_TRUE(summary.has_value());
    EXPECT_TRUE(summary->ended);
    // Every sample in the journal must also be a line in the CSV, so nothing taken before the
    // signal is lost.
    EXPECT_EQ(datesOfTextExport(readAll(out)).size(), static_cast<std::size_t>(summary->samples));
}

// A journal name is a file name, whatever it starts with.
TEST(MetrologCliRecord, AJournalNameStartingWithFileIsAFileName)
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("meter"));
    PacedMeter meter(link);
    const QString here = QDir::currentPath();
    // QProcess starts the child in the current directory, so this is changed only around the start
    // and restored at once.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    Recorder recorder(dir, {link, QStringLiteral("--count"), QStringLiteral("2"), QStringLiteral("--journal"),
                            QStringLiteral("file:j.db")});
    QDir::setCurrent(here);
    ASSERT_EQ(recorder.exitCode(), 0) << recorder.standardError().toStdString();
    // The absence of j.db shows that the "file:" prefix was not stripped from the name.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("j.db"))));
    EXPECT_EQ(rowsOf(dir.filePath(QStringLiteral("file:j.db"))).size(), 2u);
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
    // Three seconds of rows are taken before the meter goes away.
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
    // Finds the largest step in SECONDS, keeping the first one on a tie. For example, SECONDS
    // 0,1,2,3,8,9 gives steps 1,1,1,5,1, so gapEnd is 4 and the step is 5.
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
    // For each format, the window's exporter and the CLI export the same journal.
    for (const char *format : {"txt", "csv", "db", "xlsx"}) {
        const QString mine = dir.filePath(QStringLiteral("window.") + QLatin1String(format));
        const QString theirs = dir.filePath(QStringLiteral("cli.") + QLatin1String(format));
        ASSERT_EQ(window.Save(mine), 3);
        QProcess cli;
        cli.start(QStringLiteral(METROLOG_CLI_PATH), {QStringLiteral("export"), journal, QStringLiteral("--output"), theirs});
        ASSERT_TRUE(cli.waitForFinished(10000));
        EXPECT_EQ(cli.exitCode(), 0) << format;
        // A database file is compared by its restored row count rather than by its bytes.
        if (QLatin1String(format) == QLatin1String("db")) {
            EXPECT_EQ(rowsOf(theirs).size(), 3u);
        } else if (QLatin1String(format) == QLatin1String("xlsx")) {
            // A workbook names the time it was made, so only its kind is compared.
            EXPECT_TRUE(readAll(theirs).startsWith("PK\x03\x04"));
            EXPECT_EQ(cli.readAllStandardOutput().trimmed(), "3 data records written to cli.xlsx");
        } else {
            // Text and CSV exports must match the window's byte for byte.
            EXPECT_EQ(readAll(theirs), readAll(mine)) << format;
        }
    }

    // A text file with a .db name, which the export must refuse rather than read.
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
    // The refusal is a single line of standard error.
    EXPECT_EQ(error.count('\n'), 1);
    EXPECT_FALSE(QFile::exists(target));
}

// One invalid invocation of record together with the exit status and the message text it must
// give.
struct Failure {
    const char *name;
    QStringList arguments;  // after "record"; %DIR% is the scratch folder
    int status;
    const char *message;
};

TEST(MetrologCliRecord, FailuresGiveOneClearMessageAndTheDocumentedStatus)
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("meter"));
    PacedMeter meter(link);
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.csv")));
    // The table shows that errors in the arguments exit with 2, while a device or output that
    // cannot be used exits with 1.
    const Failure failures[] = {
        {"no device", {}, 2, "record takes one DEVICE"},
        {"bad interval", {link, "--interval", "0"}, 2, "--interval"},
        {"duration and count", {link, "--duration", "5", "--count", "3"}, 2, "not both"},
        {"unknown format", {link, "--output", "%DIR%/out.xls"}, 2, ".txt, .csv, .db or .xlsx"},
        {"missing device", {"%DIR%/no-such-meter"}, 1, "Couldn't open the serial device: Port Not Found"},
        // Said at the start, not after the hour.
        {"unwritable output", {link, "--duration", "3600", "--output", "%DIR%/no/such/folder/out.csv"}, 1,
         "ERROR: Couldn't write file: out.csv"},
        {"output on a folder", {link, "--duration", "3600", "--output", "%DIR%/folder.csv"}, 1, "is a folder"},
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
        // Only the last line of standard error is checked, and it must carry the "metrolog-cli: "
        // prefix.
        const QByteArray last = error.trimmed().split('\n').last();
        const QByteArray message = QString::fromUtf8(failure.message).replace(QStringLiteral("%DIR%"), dir.path()).toUtf8();
        EXPECT_TRUE(last.startsWith("metrolog-cli: ") && last.contains(message))
            << failure.name << ": " << error.toStdString();
    }
}

} // namespace
} // namespace metrolog
