#include "FileSizeLimit.h"
#include "MainWindowFixture.h"
#include "SampleRows.h"
#include "UnfinishedJournals.h"

#include "app/BevelButton.h"
#include "store/JournalFolder.h"
#include "store/RecordingJournal.h"
#include "store/SystemClock.h"

#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include <csignal>

namespace metrolog {
namespace {

using namespace std::chrono_literals;

TEST_F(MainWindowFixture, AFileThatIsNoRecordingIsToldAndChangesNothing)
{
    openOnMeter();
    receive(meterFrameBytes(countDigits(12345), 4, 1, 0, 1));
    window->UpdateUI();
    window->bvlStart_Action();
    window->bvlStop_Action();
    ASSERT_EQ(window->store().GetRecordCount(), 1);
    messages.shown.clear();

    const QString text = dir.filePath(QStringLiteral("notes.db"));
    writeFile(text, "DATE;ACDC;VALUE;UNIT;AUTO\n");
    // Even a recording the user gave up keeps its place when the file fails.
    messages.saveChoice = SaveChoice::Discard;
    EXPECT_FALSE(window->openRecording(text));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].startsWith(QStringLiteral("Couldn't open the recording notes.db: ")))
        << messages.shown[0].toStdString();
    EXPECT_EQ(window->store().GetRecordCount(), 1);
}

TEST_F(MainWindowFixture, AnUnwritableJournalIsToldOnceAndTheRecordingGoesOn)
{
    writeFile(journalFolder, "in the way");
    openOnMeter();
    receive(meterFrameBytes(countDigits(12345), 4, 1, 0, 1));
    window->UpdateUI();
    window->bvlStart_Action();
    for (int i = 0; i < 3; ++i) {
        receive(meterFrameBytes(countDigits(12340 + i), 4, 1, 0, 1));
        window->Timer3_Interval_Action();
    }
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].startsWith(QStringLiteral("Couldn't keep the recording on disk: ")))
        << messages.shown[0].toStdString();
    EXPECT_EQ(window->store().GetRecordCount(), 4);
}

TEST_F(MainWindowFixture, AJournalOnAFullDiskIsToldOnceAndTheRecordingGoesOn)
{
    openOnMeter();
    receive(meterFrameBytes(countDigits(12345), 4, 1, 0, 1));
    window->UpdateUI();
    window->bvlStart_Action();
    ASSERT_TRUE(messages.shown.empty());
    {
        // Room for no more than what the journal already holds.
        const FileSizeLimit full(QFileInfo(window->recorder().journalPath()).size());
        for (int i = 0; i < 40; ++i) {
            clock.time = clock.time.addSecs(1);
            window->Timer3_Interval_Action();
        }
    }
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].startsWith(QStringLiteral("Couldn't keep the recording on disk: ")))
        << messages.shown[0].toStdString();
    EXPECT_EQ(window->store().GetRecordCount(), 41);
}

// Once the disk has room again, the samples it refused go to the journal in
// order with the next one, the window says so once, and the journal ends
// holding the whole recording.
TEST_F(MainWindowFixture, AJournalOnAFullDiskCatchesUpOnceThereIsRoom)
{
    openOnMeter();
    receive(meterFrameBytes(countDigits(12345), 4, 1, 0, 1));
    window->UpdateUI();
    window->bvlStart_Action();
    const QString path = window->recorder().journalPath();
    const auto takeSamples = [&](int count) {
        for (int i = 0; i < count; ++i) {
            receive(meterFrameBytes(countDigits(12000 + window->store().GetRecordCount()), 4, 1, 0, 1));
            clock.time = clock.time.addSecs(1);
            window->Timer3_Interval_Action();
        }
    };
    {
        const FileSizeLimit full(QFileInfo(path).size());
        takeSamples(20);
    }
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(journalRows(path).size(), 1);
    takeSamples(3);
    window->bvlStop_Action();
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[1], QStringLiteral("The recording is on disk again: 20 samples written late."));
    EXPECT_EQ(journalRows(path), allRows(window->store().database()));
    EXPECT_EQ(window->store().GetRecordCount(), 24);
    const std::optional<JournalSummary> summary = JournalFolder::read(path);
    ASSERT_TRUE(summary.has_value());
    EXPECT_TRUE(summary->ended);
}

// The cable pulled for ten seconds in the middle of a recording: no rows
// while the meter is away, rows again soon after it is back, and the
// display live again, all without the user doing anything.
TEST_F(MainWindowFixture, AnUnplugLeavesAGapAndTheRecordingResumesByItself)
{
    SystemClock realTime;
    windowClock = &realTime;
    auto unplugged = std::make_unique<PtyMeterSimulator>();
    ASSERT_TRUE(unplugged->open());
    const QString path = dir.filePath(QStringLiteral("ttyMeter"));
    ASSERT_TRUE(QFile::link(unplugged->devicePath(), path));
    writeFile(settingsPath, "[Serial]\nserialport=" + path.toUtf8() + "\n");
    makeWindow();
    window->Event_Open();
    ASSERT_TRUE(window->link().Connected());

    PtyMeterSimulator *current = unplugged.get();
    const QByteArray frame = meterFrameBytes(countDigits(12345), 4, 1, 0, 1);
    QTimer pace;
    QObject::connect(&pace, &QTimer::timeout, [&] {
        if (current)
            current->send(frame);
    });
    pace.start(200);
    ASSERT_TRUE(waitUntil([&] { return digitsLeftToRight() == std::vector<int>{1, 2, 3, 4, 5}; }, 3s));
    window->bvlStart_Action();
    ASSERT_TRUE(window->state().Record);
    spinFor(2500ms);
    const int beforeUnplug = window->store().GetRecordCount();
    EXPECT_GE(beforeUnplug, 3);

    // The device node goes with the cable, so that the terminal's number,
    // free now for others, is not opened through the old path.
    current = nullptr;
    unplugged.reset();
    QFile::remove(path);
    spinFor(1000ms);
    const int afterTimeOut = window->store().GetRecordCount();
    EXPECT_LE(afterTimeOut, beforeUnplug + 1);
    EXPECT_EQ(digitsLeftToRight(), std::vector<int>(5, 11));
    spinFor(9000ms);
    EXPECT_EQ(window->store().GetRecordCount(), afterTimeOut);

    PtyMeterSimulator replugged;
    ASSERT_TRUE(replugged.open());
    ASSERT_TRUE(QFile::link(replugged.devicePath(), path));
    current = &replugged;
    EXPECT_TRUE(waitUntil([&] { return window->store().GetRecordCount() > afterTimeOut; }, 3s));
    EXPECT_TRUE(waitUntil([&] { return digitsLeftToRight() == std::vector<int>{1, 2, 3, 4, 5}; }, 2s));
    EXPECT_TRUE(messages.shown.empty());

    window->bvlStop_Action();
    const std::vector<SampleRecord> rows = window->store().recordingRecords();
    ASSERT_GE(rows.size(), 2u);
    std::int64_t widest = 0;
    for (std::size_t i = 1; i < rows.size(); ++i)
        widest = std::max(widest, rows[i].SECONDS - rows[i - 1].SECONDS);
    EXPECT_GE(widest, 9);
}

// The recording program of the crash tests, recording from the simulated
// meter, which sends a frame every 200 ms; lastCount is the last record
// count the program printed.
struct RecordingChild
{
    QTimer pace;
    QProcess process;
    int lastCount = 0;

    void start(PtyMeterSimulator &meter, const QString &settingsPath, const QString &journalFolder)
    {
        const QByteArray frame = meterFrameBytes(countDigits(12345), 4, 1, 0, 1);
        QObject::connect(&pace, &QTimer::timeout, [&meter, frame] { meter.send(frame); });
        pace.start(200);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(environment);
        QObject::connect(&process, &QProcess::readyReadStandardOutput, [this] { readCounts(); });
        process.start(QStringLiteral(METROLOG_RECORDING_CHILD), {settingsPath, journalFolder});
    }

    void readCounts()
    {
        while (process.canReadLine())
            lastCount = process.readLine().trimmed().toInt();
    }
};

// The recording program killed outright: a new program gets back every row
// its journal holds, which are the rows recorded before the kill.
TEST_F(MainWindowFixture, ARecordingKilledOutrightIsRestoredByTheNextStart)
{
    ASSERT_TRUE(meter.open());
    writeFile(settingsPath, "[Serial]\nserialport=" + meter.devicePath().toUtf8() + "\n");
    RecordingChild child;
    child.start(meter, settingsPath, journalFolder);
    ASSERT_TRUE(child.process.waitForStarted(5000));
    ASSERT_TRUE(waitUntil([&] { return child.lastCount >= 3; }, 15s))
        << child.process.readAllStandardError().toStdString();
    ::kill(static_cast<pid_t>(child.process.processId()), SIGKILL);
    ASSERT_TRUE(child.process.waitForFinished(5000));
    child.readCounts();
    child.pace.stop();

    const std::optional<JournalSummary> summary = JournalFolder(journalFolder).newest();
    ASSERT_TRUE(summary.has_value());
    EXPECT_FALSE(summary->ended);
    EXPECT_GE(summary->samples, child.lastCount);
    EXPECT_LE(summary->samples, child.lastCount + 1);
    const QStringList rows = journalRows(summary->path);

    makeWindow();
    window->Event_Open();
    ASSERT_EQ(messages.asked.size(), 1u);
    EXPECT_EQ(allRows(window->store().database()), rows);
}

// Another window records into the same folder: its recording is running,
// so a window started meanwhile offers only the crashed one; once the other
// is gone, its recording is offered too.
TEST_F(MainWindowFixture, TheRecordingOfAnotherRunningWindowIsNotOffered)
{
    ASSERT_TRUE(meter.open());
    writeFile(settingsPath, "[Serial]\nserialport=" + meter.devicePath().toUtf8() + "\n");
    RecordingChild child;
    child.start(meter, settingsPath, journalFolder);
    ASSERT_TRUE(child.process.waitForStarted(5000));
    ASSERT_TRUE(waitUntil([&] { return child.lastCount >= 2; }, 15s))
        << child.process.readAllStandardError().toStdString();
    const QDateTime crashed(QDate(2026, 12, 14), QTime(8, 0, 0));
    leaveUnfinishedJournal(journalFolder, crashed, 3);

    messages.answer = false;
    makeWindow();
    window->Event_Open();
    EXPECT_EQ(messages.asked, std::vector<QString>{restoreQuestion(crashed, 3)});
    window.reset();

    ::kill(static_cast<pid_t>(child.process.processId()), SIGKILL);
    ASSERT_TRUE(child.process.waitForFinished(5000));
    child.pace.stop();
    messages.asked.clear();
    makeWindow();
    window->Event_Open();
    ASSERT_EQ(messages.asked.size(), 1u);
    EXPECT_NE(messages.asked[0], restoreQuestion(crashed, 3));
}

} // namespace
} // namespace metrolog
