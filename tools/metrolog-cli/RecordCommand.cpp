#include "CommandLine.h"
#include "CommandSettings.h"
#include "Commands.h"
#include "StopSignal.h"
#include "TerminalProgress.h"

#include "app/RecordingSession.h"
#include "app/SerialOpenMessages.h"
#include "files/AtomicFile.h"
#include "files/FileNameBytes.h"
#include "meter/AnyPortControl.h"
#include "meter/HidapiBackend.h"
#include "meter/MeasurementTexts.h"
#include "meter/MeterLink.h"
#include "meter/SystemPortList.h"
#include "meter/ValueText.h"
#include "store/JournalFolder.h"
#include "store/RecordExporter.h"
#include "store/RecordingFile.h"
#include "store/RecordingJournal.h"
#include "store/SystemClock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace metrolog {

const char RecordUsage[] =
    "metrolog-cli record DEVICE [--interval SECONDS] [--duration SECONDS | --count N]\n"
    "                           [--output FILE|-] [--journal FILE] [--max-counts N]\n";
const char RecordHelp[] =
    "Records the meter without a window, by the window's rules: the first sample once the\n"
    "meter sends, then one per interval on whole seconds, none while it is silent.\n"
    "\n"
    "  DEVICE              the meter's serial device (/dev/ttyUSB0), a simulated meter's\n"
    "                      path or link, or a USB HID cable (hid:1a86:e008)\n"
    "  --interval SECONDS  seconds between samples, 1 to 86400 (default 1)\n"
    "  --duration SECONDS  stop after this many seconds (default: run until stopped)\n"
    "  --count N           stop after N samples (default: run until stopped)\n"
    "  --output FILE|-     also write the samples to FILE when the recording ends, as\n"
    "                      .txt, .csv, .db or .xlsx by its extension; - writes CSV lines\n"
    "                      to standard output as they are taken (default: the journal\n"
    "                      only); may be given more than once, - at most once; a workbook\n"
    "                      holds at most 1048575 samples: a longer --duration or --count\n"
    "                      is refused, a recording without either stops there\n"
    "  --journal FILE      the journal, a new file (default: a new file in\n"
    "                      ~/.local/share/Metrolog/recordings/, where the window looks);\n"
    "                      a journal that cannot be made leaves the samples to the\n"
    "                      outputs, and with no --output the recording is refused\n"
    "  --max-counts N      counts above N are an overload, OL (default: [UT71] maxcounts)\n"
    "\n"
    "The window's settings file, ~/.config/Metrolog/Metrolog.ini, sets the limits as in the\n"
    "window: [UT71] maxcounts (default 20000), [DB] maxrecords, the samples after which the\n"
    "recording stops (default 1000000), and [DB] keeprecordings, the ended recordings the\n"
    "default journal folder keeps (default 50; 0 keeps all).\n"
    "\n"
    "Ctrl+C, SIGTERM or SIGHUP end the recording with the output complete, and so does\n"
    "the reader of --output - going away (| head). Exit status: 0 recorded, 1 the device,\n"
    "the journal or the output could not be opened or written, or the meter sent nothing\n"
    "and no sample was taken, 2 bad usage.\n";
const char ExportUsage[] = "metrolog-cli export RECORDING.db --output FILE [--max-counts N]\n";
const char ExportHelp[] =
    "Writes a recording (a journal, or a database the program exported) to FILE as the\n"
    "window's export does.\n"
    "\n"
    "  RECORDING.db        the recording to export\n"
    "  --output FILE       the file to write, as .txt, .csv, .db or .xlsx by its extension\n"
    "                      (required)\n"
    "  --max-counts N      counts above N are written as OL (default: [UT71] maxcounts of\n"
    "                      ~/.config/Metrolog/Metrolog.ini, else 20000)\n"
    "\n"
    "Ctrl+C, SIGTERM or SIGHUP stop it at once, leaving an earlier FILE as it was.\n"
    "Exit status: 0 written, 1 the recording could not be read or FILE not written,\n"
    "2 bad usage.\n";

namespace {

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
    const bool firstExists = ::stat(fileNameBytes(a).constData(), &first) == 0;
    const bool secondExists = ::stat(fileNameBytes(b).constData(), &second) == 0;
    if (firstExists || secondExists)
        return firstExists && secondExists && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
    const QFileInfo firstInfo(a);
    const QFileInfo secondInfo(b);
    const bool sameFolder = ::stat(fileNameBytes(firstInfo.path()).constData(), &first) == 0
        && ::stat(fileNameBytes(secondInfo.path()).constData(), &second) == 0 && first.st_dev == second.st_dev
        && first.st_ino == second.st_ino;
    return firstInfo.fileName() == secondInfo.fileName() && sameFolder;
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
    std::fputs(readableFileName(line).toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}

// Whether the two descriptors are the same terminal.
bool sameTerminal(int first, int second)
{
    struct stat a {};
    struct stat b {};
    return isatty(first) == 1 && isatty(second) == 1 && fstat(first, &a) == 0 && fstat(second, &b) == 0
        && a.st_rdev == b.st_rdev;
}

// The output name's extension, which the window's export may do without:
// on a command line "notcsv" is more likely a slip than a CSV file.
bool hasExportExtension(const QString &file)
{
    const QString extension = QFileInfo(file).suffix().toLower();
    return extension == QLatin1String("txt") || extension == QLatin1String("csv")
        || extension == QLatin1String("db") || extension == QLatin1String("xlsx");
}

QString extensionError(const QString &file)
{
    return QStringLiteral("--output %1: the name must end in .txt, .csv, .db or .xlsx").arg(file);
}

// Why a workbook cannot hold the samples the run may take (the first, then
// one per interval), or an empty text.
QString workbookLimitError(const QString &file, long long interval, long long duration, long long count)
{
    const long long limit = RecordExporter::MaxWorkbookRows;
    QString planned;
    if (count > limit)
        planned = QStringLiteral("--count asks for %1").arg(count);
    else if (duration > 0 && duration / interval + 1 > limit)
        planned = QStringLiteral("--duration %1 at --interval %2 takes up to %3")
                      .arg(duration)
                      .arg(interval)
                      .arg(duration / interval + 1);
    if (planned.isEmpty())
        return QString();
    return QStringLiteral("--output %1: a workbook holds at most %2 samples, %3; write .csv, .txt or .db "
                          "instead")
        .arg(file)
        .arg(limit)
        .arg(planned);
}

// "1 sample", "2 samples".
QString samplesText(std::int64_t samples)
{
    return QString::number(samples) + (samples == 1 ? QStringLiteral(" sample") : QStringLiteral(" samples"));
}

// Standard output, for the CSV lines of --output -. A reader that goes away
// (`| head -3`) ends the recording as a stop signal does and is no error;
// any other failed write ends it too, with error() set.
class StandardOutput
{
public:
    bool write(const QByteArray &text)
    {
        const char *data = text.constData();
        qsizetype left = text.size();
        while (left > 0 && !mClosed) {
            const ssize_t written = ::write(STDOUT_FILENO, data, static_cast<size_t>(left));
            if (written >= 0) {
                data += written;
                left -= written;
            } else if (errno != EINTR) {
                end(errno == EPIPE ? QString() : QString::fromLocal8Bit(std::strerror(errno)));
            }
        }
        return !mClosed;
    }

    // Learns of a reader that went away before the next line is due, which
    // may be an interval of a day away.
    void checkReader()
    {
        pollfd out{STDOUT_FILENO, 0, 0};
        if (!mClosed && ::poll(&out, 1, 0) == 1 && (out.revents & (POLLERR | POLLHUP)) != 0)
            end(QString());
    }

    QString error() const { return mError; }

private:
    void end(const QString &error)
    {
        mClosed = true;
        mError = error;
        requestStop();
    }

    bool mClosed = false;
    QString mError;
};

// Where the meter stands, as the status line says it.
enum class MeterState { Waiting, Connected, Silent };

QString meterStateText(MeterState state)
{
    switch (state) {
    case MeterState::Waiting:
        return QStringLiteral("waiting for the meter");
    case MeterState::Connected:
        return QStringLiteral("meter connected");
    case MeterState::Silent:
        break;
    }
    return QStringLiteral("meter silent");
}

// What the recorder tells about itself while it runs. On a terminal of its
// own, one line kept up to date in place. Where that line could run into
// other lines (the CSV rows of --output -, or standard output on the same
// terminal) and elsewhere (a log, a service's journal): event lines, one
// at the start and the end, one a minute and one whenever the meter starts
// or stops sending.
class Progress
{
public:
    explicit Progress(bool inPlace) : mInPlace(inPlace) { mClock.start(); }

    // `elapsed` counts the seconds since the first sample, on the clock
    // that dates the samples.
    void update(std::int64_t samples, qint64 elapsed, const QString &reading, MeterState meter,
                bool force = false)
    {
        const QString line = QStringLiteral("%1, %2, %3, %4")
                                 .arg(samplesText(samples))
                                 .arg(elapsedText(elapsed))
                                 .arg(reading.isEmpty() ? QStringLiteral("no reading yet") : reading)
                                 .arg(meterStateText(meter));
        if (mInPlace) {
            mLine = line;
            writeError(QStringLiteral("\r\033[K") + line);
            return;
        }
        const qint64 minute = mClock.elapsed() / 60000;
        const bool meterChanged = mHaveMeter && meter != mMeter;
        if (force || meterChanged || minute != mLastMinute)
            writeError(line + QLatin1Char('\n'));
        mLastMinute = minute;
        mMeter = meter;
        mHaveMeter = true;
    }

    // A message of its own line, above the status line.
    void message(const QString &text)
    {
        if (mInPlace)
            writeError(QStringLiteral("\r\033[K") + text + QLatin1Char('\n') + mLine);
        else
            writeError(text + QLatin1Char('\n'));
    }

    void finish()
    {
        if (mInPlace)
            writeError(QStringLiteral("\n"));
    }

private:
    bool mInPlace;
    QString mLine;
    QElapsedTimer mClock;
    qint64 mLastMinute = 0;
    MeterState mMeter = MeterState::Waiting;
    bool mHaveMeter = false;
};

} // namespace

int runRecord(const QStringList &arguments)
{
    CommandLine line(arguments, {QStringLiteral("interval"), QStringLiteral("duration"), QStringLiteral("count"),
                                 QStringLiteral("output"), QStringLiteral("journal"),
                                 QStringLiteral("max-counts")});
    if (line.helpRequested())
        return printHelp(RecordUsage, RecordHelp);
    if (!line.isValid())
        return reportError(line.error(), 2);
    if (line.operands().size() != 1)
        return reportError(QStringLiteral("record takes one DEVICE; see --help"), 2);
    const std::optional<long long> interval = line.number(QStringLiteral("interval"), 1, 1, 86400);
    const std::optional<long long> duration = line.number(QStringLiteral("duration"), 0, 1);
    const std::optional<long long> count = line.number(QStringLiteral("count"), 0, 1);
    const std::optional<Settings> settings = commandSettings(line);
    if (!interval || !duration || !count || !settings)
        return reportError(line.error(), 2);
    if (line.option(QStringLiteral("duration")) && line.option(QStringLiteral("count")))
        return reportError(QStringLiteral("give --duration or --count, not both"), 2);
    bool streaming = false;
    QStringList outputs;
    for (const QString &output : line.values(QStringLiteral("output"))) {
        if (output == QLatin1String("-") && streaming)
            return reportError(QStringLiteral("give --output - once"), 2);
        if (output == QLatin1String("-"))
            streaming = true;
        else if (!hasExportExtension(output))
            return reportError(extensionError(output), 2);
        else
            outputs.append(output);
    }
    bool workbook = false;
    for (const QString &output : outputs) {
        if (RecordExporter::FormatOf(output) != RecordExporter::Format::Workbook)
            continue;
        workbook = true;
        const QString tooMany = workbookLimitError(output, *interval, *duration, *count);
        if (!tooMany.isEmpty())
            return reportError(tooMany, 2);
    }
    const std::optional<QString> journalFile = line.option(QStringLiteral("journal"));
    for (const QString &output : outputs) {
        if (journalFile && sameFile(*journalFile, output))
            return reportError(QStringLiteral("--output %1 is the journal file; give another name").arg(output), 2);
    }
    for (const QString &output : outputs) {
        // The output is written only when the recording ends, perhaps days
        // later: a target that cannot be written is said now.
        AtomicFile probe(output);
        if (!probe.open())
            return reportError(RecordExporter::ResultMessage(-1, output, probe.reason()));
    }
    const QString device = line.operands().front();

    // Nobody is there to save a recording kept in memory only: without a
    // journal the outputs must keep the samples, the CSV lines of --output -
    // included (the reader keeps them, and the recording ends when it goes).
    const QString journalFolder = journalFile ? QString() : defaultJournalFolder();
    const auto journalProblem = [&] {
        return journalFile ? RecordingJournal::problemCreatingAt(*journalFile)
                           : RecordingJournal::problemCreatingIn(journalFolder);
    };
    QStringList keepers = outputs;
    if (streaming)
        keepers.append(QStringLiteral("standard output"));
    const auto journalRefusal = [](const QString &problem) {
        return QStringLiteral("Couldn't make the journal: %1. With no --output the samples would be kept nowhere; "
                              "give --journal a new file in a folder you may write.")
            .arg(problem);
    };
    const auto journalWarning = [&](const QString &problem) {
        return QStringLiteral("metrolog-cli: Couldn't make the journal: %1. The samples go to %2 only.")
            .arg(problem, keepers.join(QStringLiteral(" and ")));
    };
    bool journaled = true;
    if (const QString problem = journalProblem(); !problem.isEmpty()) {
        if (keepers.isEmpty())
            return reportError(journalRefusal(problem));
        writeError(journalWarning(problem) + QLatin1Char('\n'));
        journaled = false;
    }

    SystemClock clock;
    const auto hid = std::make_shared<HidapiBackend>();
    RecordingSession session(std::make_unique<AnyPortControl>(hid), clock, MeterLink::DefaultSupervisionPeriod);
    if (!session.store().open())
        return reportError(QStringLiteral("Database error: ") + session.store().errorText());
    RecordingState &state = session.state();
    applyRecordSettings(*settings, state, journaled ? journalFolder : QString());
    state.Interval = static_cast<std::int32_t>(*interval);

    Recorder &recorder = session.recorder();
    // The journal keeps the recording; the store holds the last sample, for
    // the status line and the stream.
    recorder.setLean(true);
    if (journaled && journalFile)
        recorder.setJournalFile(*journalFile);
    else if (journaled)
        recorder.setJournalFolder(journalFolder);
    recorder.setJournalDevice(device);
    recorder.setJournalVersion(QStringLiteral(METROLOG_VERSION));

    SerialControl &serial = session.link().Serial1();
    const std::optional<SerialPortEntry> found = systemPortList(*hid)->FindByDeviceName(device);
    serial.setSerialPort(found ? *found : SerialPortEntry{device, device, device});
    if (!serial.Open())
        return reportError(oneLineMessage(startupOpenFailureMessage(serial)));
    session.link().setConnected(true);
    session.link().resetFrame();

    installStopSignalHandlers();
    ignoreBrokenPipe();
    StandardOutput standardOutput;
    Progress progress(isatty(STDERR_FILENO) == 1 && !streaming && !sameTerminal(STDOUT_FILENO, STDERR_FILENO));
    RecordExporter exporter(session.store(), state, [](const QString &message) {
        writeError(QStringLiteral("metrolog-cli: ") + message + QLatin1Char('\n'));
    });
    std::int64_t samples = 0;
    // Why the recording was refused once the meter sent.
    QString refusal;
    QString lastReading;
    bool started = false;
    QElapsedTimer running;
    running.start();
    // The first sample's time, as the store dates it.
    std::optional<QDateTime> firstSample;
    const auto elapsed = [&]() -> qint64 {
        return firstSample ? std::max<qint64>(0, firstSample->secsTo(clock.now())) : 0;
    };

    const auto showReading = [&] {
        const Reading &r = session.reading();
        const SampleRecord shown{QString(), r.UT_Unit, r.UT_Range, r.UT_AUTO, r.UT_Digits, r.UT_Sign,
                                 r.UT_Multiply, r.UT_ACDC, 0};
        lastReading = shown.valueText(state.MaxCounts) + QLatin1Char(' ')
            + GetUNITtxt(r.UT_Unit, r.UT_Range, r.UT_AUTO);
    };
    const auto meterState = [&] {
        return !started ? MeterState::Waiting : session.live() ? MeterState::Connected : MeterState::Silent;
    };
    const auto afterSample = [&](const QString &message) {
        if (!message.isEmpty())
            progress.message(QStringLiteral("metrolog-cli: ") + message);
        const std::int64_t now = session.store().GetRecordCount();
        if (now > samples) {
            const std::optional<SampleRecord> row = session.store().lastRecord();
            if (row && !firstSample)
                firstSample = QDateTime::fromString(row->SDATE, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            if (row && streaming)
                standardOutput.write(RecordExporter::TextLine(2, *row, state.MaxCounts));
        }
        samples = std::max<std::int64_t>(samples, now);
        progress.update(samples, elapsed(), lastReading, meterState());
        // At maxrecords the recording stopped, as in the window.
        if ((*count > 0 && samples >= *count) || !state.Record)
            QCoreApplication::quit();
        // A recording without an end stops where its workbook is full, which
        // is then written.
        if (workbook && samples >= RecordExporter::MaxWorkbookRows) {
            progress.message(QStringLiteral("metrolog-cli: a workbook holds at most %1 samples: the recording "
                                            "stops here")
                                 .arg(RecordExporter::MaxWorkbookRows));
            QCoreApplication::quit();
        }
    };

    if (streaming)
        standardOutput.write(RecordExporter::TextHeader(2));
    // The first sample is taken once the meter has sent a reading, so that
    // the recording never starts with an empty one.
    QObject::connect(&session.link(), &MeterLink::frameReceived, [&] {
        showReading();
        if (started)
            return;
        started = true;
        // The meter may first send hours after the start, when the journal
        // tried then can no longer be made.
        if (const QString problem = journaled ? journalProblem() : QString(); !problem.isEmpty()) {
            if (keepers.isEmpty()) {
                refusal = journalRefusal(problem);
                QCoreApplication::quit();
                return;
            }
            progress.message(journalWarning(problem));
            recorder.setJournalFile(QString());
            recorder.setJournalFolder(QString());
        }
        const RecordingUpdate update = session.start();
        afterSample(update.message);
    });
    QObject::connect(&session, &RecordingSession::sampleDue, [&] { afterSample(session.takeSample().message); });

    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (streaming)
            standardOutput.checkReader();
        if (stopRequested() || (*duration > 0 && running.elapsed() >= *duration * 1000)) {
            QCoreApplication::quit();
            return;
        }
        progress.update(samples, elapsed(), lastReading, meterState());
    });
    watch.start(100);
    progress.update(0, 0, QString(), meterState(), true);
    QCoreApplication::exec();

    const QString stopped = session.stop().message;
    progress.update(samples, elapsed(), lastReading, meterState(), true);
    progress.finish();
    if (!stopped.isEmpty())
        writeError(QStringLiteral("metrolog-cli: ") + stopped + QLatin1Char('\n'));
    reportDroppedFrames(session.link().droppedFrames());
    if (!refusal.isEmpty())
        return reportError(refusal);
    // Nothing to keep: an output file already there stays as it was.
    if (samples == 0 && !started)
        return reportError(QStringLiteral("no sample was taken: %1 sent no reading (hold the meter's SEND key for "
                                          "a second to make it send)")
                               .arg(device));
    if (samples == 0)
        return reportError(QStringLiteral("no sample was taken from %1").arg(device));
    int status = 0;
    // The outputs come from the journal when it holds every sample (the
    // store then holds the last one only), else from the store, which then
    // holds them all.
    RecordingFile journal;
    std::optional<RecordExporter> fromJournal;
    if (!outputs.isEmpty() && recorder.journalHoldsAll()) {
        const QString why = journal.openRecording(recorder.journalPath(), RecordingFile::Origin::MadeHere);
        if (!why.isEmpty())
            return reportError(QStringLiteral("%1 could not be read: %2").arg(recorder.journalPath(), why));
        fromJournal.emplace(journal, state, [](const QString &message) {
            writeError(QStringLiteral("metrolog-cli: ") + message + QLatin1Char('\n'));
        });
    }
    QStringList written;
    for (const QString &output : outputs) {
        RecordExporter &writer = fromJournal ? *fromJournal : exporter;
        const int rows = writer.Save(output, recorder.journalPath());
        if (rows < 0)
            status = reportError(RecordExporter::ResultMessage(rows, output, writer.errorText()));
        else
            written.append(output);
    }
    // The notes are written once the journal is no longer read.
    fromJournal.reset();
    journal.close();
    for (const QString &output : written) {
        if (!recorder.journalPath().isEmpty()) {
            QString ignored;
            RecordingJournal::noteExport(recorder.journalPath(), QFileInfo(output).absoluteFilePath(),
                                         clock.now(), &ignored);
        }
    }
    if (!standardOutput.error().isEmpty())
        status = reportError(QStringLiteral("standard output: ") + standardOutput.error());
    return status;
}

int runExport(const QStringList &arguments)
{
    CommandLine line(arguments, {QStringLiteral("output"), QStringLiteral("max-counts")});
    if (line.helpRequested())
        return printHelp(ExportUsage, ExportHelp);
    if (!line.isValid())
        return reportError(line.error(), 2);
    const std::optional<Settings> settings = commandSettings(line);
    if (!settings)
        return reportError(line.error(), 2);
    const std::optional<QString> output = line.option(QStringLiteral("output"));
    if (line.operands().size() != 1 || !output)
        return reportError(QStringLiteral("export takes one RECORDING.db and --output FILE; see --help"), 2);
    if (!hasExportExtension(*output))
        return reportError(extensionError(*output), 2);

    // The rows go from the file to the output a block at a time: a
    // recording of any length costs the same memory.
    const QString recording = line.operands().front();
    if (sameFile(recording, *output))
        return reportError(QStringLiteral("--output %1 is the recording read; give another name").arg(*output), 2);
    RecordingFile file;
    const QString why = file.openRecording(recording);
    if (!why.isEmpty())
        return reportError(QStringLiteral("%1 is not a recording: %2").arg(recording, why));
    if (file.skippedRows() > 0)
        reportError(Recorder::skippedRowsMessage(file.skippedRows(), recording));
    RecordingState state;
    state.MaxCounts = settings->maxCounts;
    RecordExporter exporter(file, state, [](const QString &message) {
        writeError(QStringLiteral("metrolog-cli: ") + message + QLatin1Char('\n'));
    });
    // A journal describes its recording on a workbook's sheet About.
    TerminalProgress exporting("exporting");
    exporter.setProgress(exporting.callback());
    const int written = exporter.Save(*output, recording);
    exporting.clear();
    if (written < 0)
        return reportError(RecordExporter::ResultMessage(written, *output, exporter.errorText()));
    // An empty recording writes the header alone (a workbook not at all), as
    // the window does, and says so.
    std::fprintf(written > 0 ? stdout : stderr, "%s\n", qPrintable(readableFileName(RecordExporter::ResultMessage(written, *output))));
    return 0;
}

} // namespace metrolog
