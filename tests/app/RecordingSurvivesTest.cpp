#include "FileSizeLimit.h"
#include "MainWindowFixture.h"

#include "app/BevelButton.h"
#include "store/JournalFolder.h"
#include "store/RecordingJournal.h"
#include "store/SqliteDatabase.h"
#include "store/SqliteStatement.h"
#include "store/SystemClock.h"

#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include <csignal>

namespace metrolog {
namespace {

using namespace std::chrono_literals;

// Every column of every row in insertion order, as text.
QStringList allRows(SqliteDatabase &database)
{
    SqliteStatement statement = database.prepare(
        "SELECT quote(ID), quote(SDATE), quote(ACDC), quote(DIGITS), quote(UNIT), quote(RANGE), "
        "quote(SIGN), quote(MULTIPLY), quote(AUTO) FROM SampleRecords ORDER BY rowid;");
    QStringList rows;
    while (statement.step() == SqliteStatement::Step::Row) {
        QStringList columns;
        for (int c = 0; c < 9; ++c)
            columns << statement.columnText(c);
        rows << columns.join(QLatin1Char('|'));
    }
    return rows;
}

QStringList journalRows(const QString &path)
{
    SqliteDatabase database;
    if (!database.openExisting(path))
        return {QStringLiteral("<unreadable>")};
    return allRows(database);
}

Reading volts(int digits)
{
    Reading reading;
    reading.UT_Unit = 1;
    reading.UT_Range = 1;
    reading.UT_Digits = digits;
    reading.UT_Sign = 1.0;
    reading.UT_Multiply = 0.001;
    return reading;
}

// An unfinished journal left by a crash, with `samples` samples.
QString leaveUnfinishedJournal(const QString &folder, const QDateTime &started, int samples)
{
    JournalHeader header;
    header.version = QStringLiteral("0.10");
    header.started = started;
    header.interval = 2;
    header.device = QStringLiteral("/dev/ttyUSB0");
    RecordingJournal journal;
    EXPECT_TRUE(journal.create(folder, header));
    for (int i = 0; i < samples; ++i)
        EXPECT_TRUE(journal.append(volts(1000 + i), started.addSecs(2 * i)));
    journal.close();
    return journal.filePath();
}

TEST_F(MainWindowFixture, AnUnfinishedRecordingIsOfferedAtStartAndRestored)
{
    const QDateTime started(QDate(2026, 12, 14), QTime(22, 15, 30));
    const QString path = leaveUnfinishedJournal(journalFolder, started, 3);
    openOnMeter();

    ASSERT_EQ(messages.asked.size(), 1u);
    EXPECT_EQ(messages.asked[0],
              QStringLiteral("The recording started 2026-12-14 22:15:30 (3 samples) did not end normally. "
                             "Restore it?"));
    EXPECT_EQ(journalRows(path), allRows(window->store().database()));
    EXPECT_EQ(window->state().RecordInterval, 2);
    EXPECT_EQ(window->state().Page, 1);
    EXPECT_FALSE(window->state().Record);
    EXPECT_TRUE(window->controls().bvlSave->isEnabled());
    EXPECT_TRUE(window->controls().bvlStart->isEnabled());
    EXPECT_TRUE(messages.shown.empty());

    // Saved, the restored journal stays as it was: only the running
    // recording's own journal notes its exports.
    QFile restored(path);
    ASSERT_TRUE(restored.open(QIODevice::ReadOnly));
    const QByteArray bytes = restored.readAll();
    restored.close();
    const QString csv = dir.filePath(QStringLiteral("restored.csv"));
    saveDialog.answer = csv;
    window->bvlSave_Action();
    EXPECT_TRUE(QFile::exists(csv));
    ASSERT_TRUE(restored.open(QIODevice::ReadOnly));
    EXPECT_EQ(restored.readAll(), bytes);
}

TEST_F(MainWindowFixture, NoLeavesTheUnfinishedRecordingWhereItIs)
{
    const QString path =
        leaveUnfinishedJournal(journalFolder, QDateTime(QDate(2026, 12, 14), QTime(8, 0, 0)), 4);
    messages.answer = false;
    openOnMeter();
    ASSERT_EQ(messages.asked.size(), 1u);
    EXPECT_EQ(window->store().GetRecordCount(), 0);
    EXPECT_EQ(journalRows(path).size(), 4);
}

TEST_F(MainWindowFixture, AFinishedOrEmptyRecordingIsNotOffered)
{
    leaveUnfinishedJournal(journalFolder, QDateTime(QDate(2026, 12, 14), QTime(8, 0, 0)), 0);
    openOnMeter();
    EXPECT_TRUE(messages.asked.empty());
}

TEST_F(MainWindowFixture, StartUpKeepsTheNewestJournalsTheSettingsAskFor)
{
    for (int i = 0; i < 4; ++i)
        leaveUnfinishedJournal(journalFolder, QDateTime(QDate(2026, 12, 1 + i), QTime(8, 0, 0)), 1);
    ASSERT_TRUE(meter.open());
    writeFile(settingsPath, "[Serial]\nserialport=" + meter.devicePath().toUtf8() + "\n[DB]\nkeeprecordings=2\n");
    messages.answer = false;
    makeWindow();
    window->Event_Open();
    const QStringList left = JournalFolder(journalFolder).journals();
    ASSERT_EQ(left.size(), 2);
    EXPECT_TRUE(left[0].endsWith(QStringLiteral("2026-12-03T08-00-00.db")));
}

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

// The recording program killed outright: a new program gets back every row
// its journal holds, which are the rows recorded before the kill.
TEST_F(MainWindowFixture, ARecordingKilledOutrightIsRestoredByTheNextStart)
{
    ASSERT_TRUE(meter.open());
    writeFile(settingsPath, "[Serial]\nserialport=" + meter.devicePath().toUtf8() + "\n");
    const QByteArray frame = meterFrameBytes(countDigits(12345), 4, 1, 0, 1);
    QTimer pace;
    QObject::connect(&pace, &QTimer::timeout, [&] { meter.send(frame); });
    pace.start(200);

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(environment);
    int lastCount = 0;
    QObject::connect(&child, &QProcess::readyReadStandardOutput, [&] {
        while (child.canReadLine())
            lastCount = child.readLine().trimmed().toInt();
    });
    child.start(QStringLiteral(METROLOG_RECORDING_CHILD), {settingsPath, journalFolder});
    ASSERT_TRUE(child.waitForStarted(5000));
    ASSERT_TRUE(waitUntil([&] { return lastCount >= 3; }, 15s)) << child.readAllStandardError().toStdString();
    ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
    ASSERT_TRUE(child.waitForFinished(5000));
    while (child.canReadLine())
        lastCount = child.readLine().trimmed().toInt();
    pace.stop();

    const std::optional<JournalSummary> summary = JournalFolder(journalFolder).newest();
    ASSERT_TRUE(summary.has_value());
    EXPECT_FALSE(summary->ended);
    EXPECT_GE(summary->samples, lastCount);
    EXPECT_LE(summary->samples, lastCount + 1);
    const QStringList rows = journalRows(summary->path);

    makeWindow();
    window->Event_Open();
    ASSERT_EQ(messages.asked.size(), 1u);
    EXPECT_EQ(allRows(window->store().database()), rows);
}

} // namespace
} // namespace metrolog
