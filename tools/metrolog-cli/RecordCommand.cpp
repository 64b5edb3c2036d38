#include "Commands.h"
#include "CommandSettings.h"
#include "OutputFiles.h"
#include "RecordOptions.h"
#include "RecordStatusLine.h"
#include "StandardOutput.h"
#include "StopSignal.h"

#include "meter/AnyPortControl.h"
#include "meter/HidapiBackend.h"
#include "meter/MeasurementTexts.h"
#include "meter/MeterLink.h"
#include "meter/SystemPortList.h"
#include "meter/ValueText.h"
#include "mqtt/MqttPublisher.h"
#include "mqtt/SampleSource.h"
#include "recording/AlarmMonitor.h"
#include "recording/AlarmProgramRunner.h"
#include "recording/JournalSetup.h"
#include "recording/RecordingSaver.h"
#include "recording/RecordingSession.h"
#include "recording/RecordingTriggers.h"
#include "recording/SerialOpenMessages.h"
#include "recording/StoredPort.h"
#include "store/RecordExporter.h"
#include "store/RecordingFile.h"
#include "store/RecordingJournal.h"
#include "store/SystemClock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTimer>

#include <limits>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace metrolog {

namespace {

// The journal folder of the window: the same files, so the window opens them.
QString defaultJournalFolder()
{
    QCoreApplication::setApplicationName(QStringLiteral("Metrolog"));
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/recordings");
}

// Whether the two descriptors are the same terminal.
bool sameTerminal(int first, int second)
{
    struct stat a {};
    struct stat b {};
    return isatty(first) == 1 && isatty(second) == 1 && fstat(first, &a) == 0 && fstat(second, &b) == 0
        && a.st_rdev == b.st_rdev;
}

// How long the end of the recording waits for --on-alarm programs still
// running before it kills them.
constexpr std::chrono::milliseconds AlarmProgramGrace{2000};

// How long the end of the recording waits for a broker that is away.
constexpr std::chrono::milliseconds BrokerGrace{10000};

QString clockTime(std::int64_t ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("HH:mm:ss"));
}

} // namespace

int runRecord(const QStringList &arguments)
{
    int status = 0;
    const std::optional<RecordOptions> options = readRecordOptions(arguments, status);
    if (!options)
        return status;
    const QString &device = options->device;
    const QStringList &outputs = options->outputs;
    const bool streaming = options->streaming;
    const std::optional<QString> &journalFile = options->journalFile;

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
    if (const QString failure = session.openStore(); !failure.isEmpty())
        return reportError(failure);
    RecordingState &state = session.state();
    applyRecordSettings(options->settings, state);
    state.Interval = static_cast<std::int32_t>(options->interval);

    Recorder &recorder = session.recorder();
    // The journal keeps the recording; the store holds the last sample, for
    // the status line and the stream.
    recorder.setLean(true);
    setUpJournal(recorder, JournalPlace{journaled && !journalFile ? journalFolder : QString(),
                                        journaled && journalFile ? *journalFile : QString(),
                                        QStringLiteral(METROLOG_VERSION), options->settings.keepRecordings});
    recorder.setJournalDevice(device);

    // Both judge every frame, not only the samples.
    AlarmMonitor alarms(options->alarms, clock, state.MaxCounts);
    RecordingTriggers triggers(options->startWhen, options->stopWhen, clock, state.MaxCounts);
    std::optional<AlarmProgramRunner> onAlarm;
    if (options->onAlarm)
        onAlarm.emplace(*options->onAlarm);

    if (const QString failure = openStoredPort(session.link(), *systemPortList(*hid), device); !failure.isEmpty())
        return reportError(oneLineMessage(failure));
    session.link().resetFrame();
    alarms.portOpened();
    triggers.portOpened();

    installStopSignalHandlers();
    ignoreBrokenPipe();
    StandardOutput standardOutput;
    RecordStatusLine progress(isatty(STDERR_FILENO) == 1 && !streaming && !sameTerminal(STDOUT_FILENO, STDERR_FILENO));
    MqttPublisher publisher;
    if (options->mqtt) {
        if (const QString failure = publisher.start(*options->mqtt); !failure.isEmpty())
            return reportError(failure);
        // The state as it changes, and each new reason a connection failed
        // once, not at every attempt.
        QObject::connect(&publisher, &MqttPublisher::statusChanged,
                         [&, shown = MqttPublisher::Status()](const MqttPublisher::Status &status) mutable {
                             if (status.state == shown.state && status.problem == shown.problem)
                                 return;
                             if (status.state == MqttPublisher::State::Connected)
                                 progress.message(QStringLiteral("metrolog-cli: MQTT: connected to ")
                                                  + publisher.brokerText());
                             else if (!status.problem.isEmpty() && status.problem != shown.problem)
                                 progress.message(QStringLiteral("metrolog-cli: MQTT: %1; trying again")
                                                      .arg(status.problem));
                             shown = status;
                         });
    }
    RecordExporter exporter(session.store(), state, [](const QString &message) {
        writeError(QStringLiteral("metrolog-cli: ") + message + QLatin1Char('\n'));
    });
    std::int64_t samples = 0;
    // Why the recording was refused once the meter sent.
    QString refusal;
    QString lastReading;
    bool started = false;
    // The meter has sent; with --start-when the recording may still wait.
    bool heard = false;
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
        return !heard ? MeterState::Waiting : session.live() ? MeterState::Connected : MeterState::Silent;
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
        publisher.recordingGrew();
        progress.update(samples, elapsed(), lastReading, meterState());
        // At maxrecords the recording stopped, as in the window.
        if ((options->count > 0 && samples >= options->count) || !state.Record)
            QCoreApplication::quit();
        // A recording without an end stops where its workbook is full, which
        // is then written.
        if (options->workbook && samples >= RecordExporter::MaxWorkbookRows) {
            progress.message(QStringLiteral("metrolog-cli: a workbook holds at most %1 samples: the recording "
                                            "stops here")
                                 .arg(RecordExporter::MaxWorkbookRows));
            QCoreApplication::quit();
        }
    };

    if (streaming)
        standardOutput.write(RecordExporter::TextHeader(2));
    // The first sample is taken once the meter has sent a reading, so that
    // the recording never starts with an empty one, and where --start-when
    // is given, once it holds.
    QObject::connect(&session.link(), &MeterLink::frameReceived, [&] {
        showReading();
        heard = true;
        publisher.publishReading(session.reading(), state.MaxCounts,
                                 QDateTime::fromMSecsSinceEpoch(clock.msecsSinceEpoch()));
        alarms.judge(session.reading());
        triggers.judge(session.reading());
    });
    QObject::connect(&triggers, &RecordingTriggers::startDue, [&] {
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
        if (options->mqtt && state.Record) {
            QString why;
            std::unique_ptr<SampleSource> source = SampleSource::ofRecording(recorder, session.store(), &why);
            if (source)
                publisher.beginRecording(std::move(source), SampleSource::recordingName(recorder), state.MaxCounts);
            else
                progress.message(QStringLiteral("metrolog-cli: MQTT: the samples cannot be published: ") + why);
        }
        afterSample(update.message);
    });
    // Raises, clears and what the triggers did go into the journal's Events;
    // a stop is noted before the recording ends, so it is its last event.
    const auto noteEvent = [&](const QString &kind, const QString &text) {
        if (const QString message = recorder.noteEvent(kind, text); !message.isEmpty())
            progress.message(QStringLiteral("metrolog-cli: ") + message);
        publisher.recordingGrew();
    };
    QObject::connect(&alarms, &AlarmMonitor::eventNoted, noteEvent);
    QObject::connect(&triggers, &RecordingTriggers::eventNoted, noteEvent);
    QString stoppedBy;
    QObject::connect(&triggers, &RecordingTriggers::stopDue, [&](const AlarmTransition &transition) {
        stoppedBy = QStringLiteral("stopped: %1 at %2").arg(options->stopWhen->text(), clockTime(transition.timeMs));
        QCoreApplication::quit();
    });
    QObject::connect(&alarms, &AlarmMonitor::alarmChanged,
                     [&](int index, const AlarmTransition &transition, const QString &readingText) {
                         const AlarmCondition &condition = alarms.watch(index).condition();
                         const bool raised = transition.change == AlarmTransition::Change::Raised;
                         const QString what = readingText.isEmpty()
                             ? condition.text()
                             : QStringLiteral("%1 (%2)").arg(condition.text(), readingText);
                         progress.message(QStringLiteral("alarm %1: %2 at %3")
                                              .arg(raised ? QStringLiteral("raised") : QStringLiteral("cleared"),
                                                   what, clockTime(transition.timeMs)));
                         if (raised && onAlarm)
                             onAlarm->run(condition.text(), readingText,
                                          QDateTime::fromMSecsSinceEpoch(transition.timeMs));
                     });
    if (onAlarm) {
        QObject::connect(&*onAlarm, &AlarmProgramRunner::failed, [&](const QString &message) {
            progress.message(QStringLiteral("metrolog-cli: --on-alarm: ") + message);
        });
    }
    QObject::connect(&session, &RecordingSession::sampleDue, [&] { afterSample(session.takeSample().message); });

    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (streaming)
            standardOutput.checkReader();
        if (stopRequested() || (options->duration > 0 && running.elapsed() >= options->duration * 1000)) {
            QCoreApplication::quit();
            return;
        }
        progress.update(samples, elapsed(), lastReading, meterState());
    });
    watch.start(100);
    progress.update(0, 0, QString(), meterState(), true);
    QCoreApplication::exec();

    const QString stopped = session.stop().message;
    std::int64_t undelivered = 0;
    if (options->mqtt) {
        publisher.recordingGrew();
        undelivered = publisher.waitForDelivery(BrokerGrace);
        publisher.stop();
    }
    progress.update(samples, elapsed(), lastReading, meterState(), true);
    progress.finish();
    if (!stopped.isEmpty())
        writeError(QStringLiteral("metrolog-cli: ") + stopped + QLatin1Char('\n'));
    if (undelivered > 0)
        writeError(QStringLiteral("metrolog-cli: MQTT: %1 of the recording's samples were not delivered to %2; %3\n")
                       .arg(undelivered)
                       .arg(publisher.brokerText(),
                            recorder.journalPath().isEmpty()
                                ? QStringLiteral("they are in the outputs only")
                                : QStringLiteral("they are kept in the journal ") + recorder.journalPath()));
    if (!stoppedBy.isEmpty())
        writeError(stoppedBy + QLatin1Char('\n'));
    if (onAlarm)
        onAlarm->finish(AlarmProgramGrace);
    reportDroppedFrames(session.link().droppedFrames());
    if (!refusal.isEmpty())
        return reportError(refusal);
    // Nothing to keep: an output file already there stays as it was.
    if (samples == 0 && !heard)
        return reportError(QStringLiteral("no sample was taken: %1 sent no reading (hold the meter's SEND key for "
                                          "a second to make it send)")
                               .arg(device));
    if (samples == 0 && !started)
        return reportError(QStringLiteral("no sample was taken: --start-when \"%1\" never held")
                               .arg(options->startWhen->text()));
    if (samples == 0)
        return reportError(QStringLiteral("no sample was taken from %1").arg(device));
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
    RecordingSaver saver(recorder, clock);
    for (const QString &output : outputs) {
        RecordExporter &writer = fromJournal ? *fromJournal : exporter;
        const int rows = saver.save(writer, output);
        if (rows < 0)
            status = reportError(RecordExporter::ResultMessage(rows, output, writer.errorText()));
    }
    // The notes are written once the journal is no longer read.
    fromJournal.reset();
    journal.close();
    saver.noteSaved();
    if (!standardOutput.error().isEmpty())
        status = reportError(QStringLiteral("standard output: ") + standardOutput.error());
    return status;
}

} // namespace metrolog
