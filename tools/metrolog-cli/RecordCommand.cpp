#include "CommandLine.h"
#include "Commands.h"
#include "StopSignal.h"

#include "app/RecordingSession.h"
#include "app/SerialOpenMessages.h"
#include "files/AtomicFile.h"
#include "meter/AnyPortControl.h"
#include "meter/HidapiBackend.h"
#include "meter/MeasurementTexts.h"
#include "meter/MeterLink.h"
#include "meter/SystemPortList.h"
#include "meter/ValueText.h"
#include "store/JournalFolder.h"
#include "store/RecordExporter.h"
#include "store/RecordingJournal.h"
#include "store/SystemClock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace metrolog {

const char RecordUsage[] =
    "metrolog-cli record DEVICE [--interval SECONDS] [--duration SECONDS | --count N]\n"
    "                    [--output FILE|-] [--journal FILE] [--max-counts N]\n";
const char ExportUsage[] = "metrolog-cli export RECORDING.db --output FILE [--max-counts N]\n";

namespace {

constexpr long long DefaultMaxCounts = 20000;

// The journal folder of the window: the same files, so the window opens them.
QString defaultJournalFolder()
{
    QCoreApplication::setApplicationName(QStringLiteral("Metrolog"));
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/recordings");
}

// True when the two names lead to one file: the same file where both exist
// (through links too), else the same name in the same folder.
bool sameFile(const QString &a, const QString &b)
{
    struct stat first {};
    struct stat second {};
    const bool firstExists = ::stat(QFile::encodeName(a).constData(), &first) == 0;
    const bool secondExists = ::stat(QFile::encodeName(b).constData(), &second) == 0;
    if (firstExists || secondExists)
        return firstExists && secondExists && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
    const QFileInfo firstInfo(a);
    const QFileInfo secondInfo(b);
    const QString folder = QFileInfo(firstInfo.absolutePath()).canonicalFilePath();
    return firstInfo.fileName() == secondInfo.fileName() && !folder.isEmpty()
        && folder == QFileInfo(secondInfo.absolutePath()).canonicalFilePath();
}

QString elapsedText(qint64 seconds)
{
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

void writeError(const QString &line)
{
    std::fputs(line.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}

// What the recorder tells about itself while it runs: on a terminal one
// line kept up to date in place, elsewhere (a log, a service's journal) a
// line a minute and one whenever the link comes or goes.
class Progress
{
public:
    Progress() : mTerminal(isatty(STDERR_FILENO) == 1) { mClock.start(); }

    void update(std::int64_t samples, const QString &reading, bool live, bool force = false)
    {
        const qint64 seconds = mClock.elapsed() / 1000;
        const QString line = QStringLiteral("%1 samples, %2, %3, %4")
                                 .arg(samples)
                                 .arg(elapsedText(seconds))
                                 .arg(reading.isEmpty() ? QStringLiteral("no reading yet") : reading)
                                 .arg(live ? QStringLiteral("meter connected") : QStringLiteral("meter silent"));
        if (mTerminal) {
            writeError(QStringLiteral("\r\033[K") + line);
            return;
        }
        const bool linkChanged = mHaveLive && live != mLive;
        if (force || linkChanged || seconds / 60 != mLastMinute)
            writeError(line + QLatin1Char('\n'));
        mLastMinute = seconds / 60;
        mLive = live;
        mHaveLive = true;
    }

    void finish()
    {
        if (mTerminal)
            writeError(QStringLiteral("\n"));
    }

private:
    bool mTerminal;
    QElapsedTimer mClock;
    qint64 mLastMinute = 0;
    bool mLive = false;
    bool mHaveLive = false;
};

} // namespace

int runRecord(const QStringList &arguments)
{
    CommandLine line(arguments, {QStringLiteral("interval"), QStringLiteral("duration"), QStringLiteral("count"),
                                 QStringLiteral("output"), QStringLiteral("journal"),
                                 QStringLiteral("max-counts")});
    if (line.helpRequested())
        return printUsage({RecordUsage});
    if (!line.isValid())
        return reportError(line.error(), 2);
    if (line.operands().size() != 1)
        return reportError(QStringLiteral("record takes one DEVICE; see --help"), 2);
    const std::optional<long long> interval = line.number(QStringLiteral("interval"), 1, 1, 86400);
    const std::optional<long long> duration = line.number(QStringLiteral("duration"), 0, 1);
    const std::optional<long long> count = line.number(QStringLiteral("count"), 0, 1);
    const std::optional<long long> maxCounts =
        line.number(QStringLiteral("max-counts"), DefaultMaxCounts, std::numeric_limits<std::int32_t>::min(),
                    std::numeric_limits<std::int32_t>::max());
    if (!interval || !duration || !count || !maxCounts)
        return reportError(line.error(), 2);
    if (line.option(QStringLiteral("duration")) && line.option(QStringLiteral("count")))
        return reportError(QStringLiteral("give --duration or --count, not both"), 2);
    const QString output = line.option(QStringLiteral("output")).value_or(QString());
    const bool streaming = output == QLatin1String("-");
    if (!output.isEmpty() && !streaming && RecordExporter::FormatOf(output) == RecordExporter::Format::None)
        return reportError(QStringLiteral("--output %1: the name must end in .txt, .csv, .db or .xlsx").arg(output), 2);
    if (!output.isEmpty() && !streaming) {
        // The output is written only when the recording ends, perhaps days
        // later: a target that cannot be written is said now.
        AtomicFile probe(output);
        if (!probe.open())
            return reportError(RecordExporter::ResultMessage(-1, output) + QStringLiteral(" (")
                               + probe.errorString() + QLatin1Char(')'));
    }
    const std::optional<QString> journalFile = line.option(QStringLiteral("journal"));
    if (journalFile && !output.isEmpty() && !streaming && sameFile(*journalFile, output))
        return reportError(QStringLiteral("--output %1 is the journal file; give another name").arg(output), 2);
    const QString device = line.operands().front();

    SystemClock clock;
    const auto hid = std::make_shared<HidapiBackend>();
    RecordingSession session(std::make_unique<AnyPortControl>(hid), clock, MeterLink::DefaultSupervisionPeriod);
    if (!session.store().open())
        return reportError(QStringLiteral("Database error: ") + session.store().errorText());
    RecordingState &state = session.state();
    state.MaxCounts = static_cast<std::int32_t>(*maxCounts);
    state.MaxRecords = std::numeric_limits<std::int32_t>::max();
    state.Interval = static_cast<std::int32_t>(*interval);

    Recorder &recorder = session.recorder();
    if (const std::optional<QString> journal = line.option(QStringLiteral("journal")))
        recorder.setJournalFile(*journal);
    else
        recorder.setJournalFolder(defaultJournalFolder());
    recorder.setJournalDevice(device);
    recorder.setJournalVersion(QStringLiteral(METROLOG_VERSION));

    SerialControl &serial = session.link().Serial1();
    const std::optional<SerialPortEntry> found = systemPortList(*hid)->FindByDeviceName(device);
    serial.setSerialPort(found ? *found : SerialPortEntry{device, device, device});
    if (!serial.Open())
        return reportError(startupOpenFailureMessage(serial).replace(QStringLiteral("\n\n"), QStringLiteral(" ")));
    session.link().setConnected(true);
    session.link().resetFrame();

    installStopSignalHandlers();
    Progress progress;
    RecordExporter exporter(session.store(), state, [](const QString &message) {
        writeError(QStringLiteral("metrolog-cli: ") + message + QLatin1Char('\n'));
    });
    std::int64_t samples = 0;
    QString lastReading;
    bool started = false;
    QElapsedTimer running;
    running.start();

    const auto showReading = [&] {
        const Reading &r = session.reading();
        const SampleRecord shown{QString(), r.UT_Unit, r.UT_Range, r.UT_AUTO, r.UT_Digits, r.UT_Sign,
                                 r.UT_Multiply, r.UT_ACDC, 0};
        lastReading = shown.valueText(state.MaxCounts) + QLatin1Char(' ')
            + GetUNITtxt(r.UT_Unit, r.UT_Range, r.UT_AUTO);
    };
    const auto afterSample = [&](const QString &message) {
        if (!message.isEmpty())
            writeError(QStringLiteral("metrolog-cli: ") + message + QLatin1Char('\n'));
        const std::int64_t now = session.store().GetRecordCount();
        if (now > samples && streaming) {
            if (const std::optional<SampleRecord> row = session.store().lastRecord()) {
                const QByteArray text = RecordExporter::TextLine(2, *row, state.MaxCounts);
                std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stdout);
                std::fflush(stdout);
            }
        }
        samples = std::max<std::int64_t>(samples, now);
        progress.update(samples, lastReading, session.live());
        if (*count > 0 && samples >= *count)
            QCoreApplication::quit();
    };

    if (streaming) {
        const QByteArray header = RecordExporter::TextHeader(2);
        std::fwrite(header.constData(), 1, static_cast<size_t>(header.size()), stdout);
        std::fflush(stdout);
    }
    // The first sample is taken once the meter has sent a reading, so that
    // the recording never starts with an empty one.
    QObject::connect(&session.link(), &MeterLink::frameReceived, [&] {
        showReading();
        if (started)
            return;
        started = true;
        const RecordingUpdate update = session.start();
        afterSample(update.message);
    });
    QObject::connect(&session, &RecordingSession::sampleDue, [&] { afterSample(session.takeSample()); });

    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (stopRequested() || (*duration > 0 && running.elapsed() >= *duration * 1000)) {
            QCoreApplication::quit();
            return;
        }
        progress.update(samples, lastReading, session.live());
    });
    watch.start(100);
    progress.update(0, QString(), false, true);
    QCoreApplication::exec();

    session.stop();
    progress.update(samples, lastReading, session.live(), true);
    progress.finish();
    if (!output.isEmpty() && !streaming) {
        const int written = exporter.Save(output, recorder.journalPath());
        if (written < 0)
            return reportError(RecordExporter::ResultMessage(written, output));
        if (written > 0 && !recorder.journalPath().isEmpty()) {
            QString ignored;
            RecordingJournal::noteExport(recorder.journalPath(), QFileInfo(output).absoluteFilePath(),
                                         clock.now(), &ignored);
        }
    }
    return 0;
}

int runExport(const QStringList &arguments)
{
    CommandLine line(arguments, {QStringLiteral("output"), QStringLiteral("max-counts")});
    if (line.helpRequested())
        return printUsage({ExportUsage});
    if (!line.isValid())
        return reportError(line.error(), 2);
    const std::optional<long long> maxCounts =
        line.number(QStringLiteral("max-counts"), DefaultMaxCounts, std::numeric_limits<std::int32_t>::min(),
                    std::numeric_limits<std::int32_t>::max());
    if (!maxCounts)
        return reportError(line.error(), 2);
    const std::optional<QString> output = line.option(QStringLiteral("output"));
    if (line.operands().size() != 1 || !output)
        return reportError(QStringLiteral("export takes one RECORDING.db and --output FILE; see --help"), 2);
    if (RecordExporter::FormatOf(*output) == RecordExporter::Format::None)
        return reportError(QStringLiteral("--output %1: the name must end in .txt, .csv, .db or .xlsx").arg(*output), 2);

    RecordStore store;
    if (!store.open())
        return reportError(QStringLiteral("Database error: ") + store.errorText());
    const QString recording = line.operands().front();
    if (sameFile(recording, *output))
        return reportError(QStringLiteral("--output %1 is the recording read; give another name").arg(*output), 2);
    const QString why = store.restoreFrom(recording);
    if (!why.isEmpty())
        return reportError(QStringLiteral("%1 is not a recording: %2").arg(recording, why));
    if (store.skippedRows() > 0)
        reportError(Recorder::skippedRowsMessage(store.skippedRows(), recording));
    RecordingState state;
    state.MaxCounts = static_cast<std::int32_t>(*maxCounts);
    RecordExporter exporter(store, state, [](const QString &message) {
        writeError(QStringLiteral("metrolog-cli: ") + message + QLatin1Char('\n'));
    });
    // A journal describes its recording on a workbook's sheet About.
    const int written = exporter.Save(*output, recording);
    if (written < 0)
        return reportError(RecordExporter::ResultMessage(written, *output));
    // An empty recording writes the header alone (a workbook not at all), as
    // the window does, and says so.
    std::fprintf(written > 0 ? stdout : stderr, "%s\n", qPrintable(RecordExporter::ResultMessage(written, *output)));
    return 0;
}

} // namespace metrolog
