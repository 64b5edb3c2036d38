#include "CaseName.h"
#include "FileSizeLimit.h"
#include "ManualClock.h"
#include "Readings.h"
#include "meter/Reading.h"
#include "store/RecordStore.h"
#include "store/JournalFolder.h"
#include "store/RecordExporter.h"
#include "store/Recorder.h"
#include "store/SqliteStatement.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace metrolog {
namespace {

const QDateTime Start(QDate(2026, 3, 1), QTime(23, 0, 0));

Reading milliamps()
{
    return reading(2, 4321, 8, 1, -1.0, 0.01, 1);
}

class RecorderTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(store.open()); }

    void fill(int rows)
    {
        for (int i = 0; i < rows; ++i)
            ASSERT_TRUE(store.insertSample(reading, Start.addSecs(-1000 + i)));
    }

    RecordStore store;
    ManualClock clock{Start};
    Recorder recorder{store, clock};
    Reading reading = milliamps();
};

TEST_F(RecorderTest, StartTakesTheFirstSampleAtOnceAndEachPeriodOneMore)
{
    recorder.SetIntervalText(QStringLiteral("5"));
    const RecordingUpdate update = recorder.Start(true, reading);

    ASSERT_TRUE(update.accepted);
    EXPECT_EQ(update.change, RecordingUpdate::Change::Started);
    EXPECT_TRUE(update.message.isEmpty());
    EXPECT_FALSE(update.permissions.mayStart);
    EXPECT_FALSE(update.permissions.mayClearAndSave);
    EXPECT_FALSE(update.permissions.intervalEditable);
    EXPECT_TRUE(update.permissions.sampling);
    EXPECT_EQ(update.permissions.samplePeriodMs, 5000);
    EXPECT_TRUE(recorder.state().Record);
    EXPECT_EQ(recorder.state().RecordInterval, 5);
    EXPECT_EQ(store.GetRecordCount(), 1);

    // Three hours, across midnight, one timer period at a time.
    const int periods = 3 * 3600 / 5;
    for (int i = 0; i < periods; ++i) {
        clock.advance(5);
        ASSERT_TRUE(recorder.RecordValue(reading).isEmpty());
    }
    const std::vector<SampleRecord> rows = store.recordingRecords();
    ASSERT_EQ(rows.size(), std::size_t(periods + 1));
    EXPECT_EQ(rows.front().SECONDS, 0);
    EXPECT_EQ(rows[1].SECONDS, 5);
    EXPECT_EQ(rows.back().SECONDS, 3 * 3600);
    EXPECT_EQ(rows.back().SDATE.toStdString(), "2026-03-02 02:00:00");
    EXPECT_DOUBLE_EQ(rows.back().value(), -43.21);
}

TEST_F(RecorderTest, StartDiscardsTheEarlierRecording)
{
    fill(7);
    ASSERT_TRUE(recorder.Start(true, reading).accepted);
    const std::vector<SampleRecord> rows = store.recordingRecords();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].SDATE.toStdString(), "2026-03-01 23:00:00");
}

// The sample that fills the store ends the recording, so that the window
// shows it stopped instead of a recording that silently takes nothing more.
TEST_F(RecorderTest, TheSampleThatFillsTheStoreStopsTheRecordingWithOneMessage)
{
    recorder.state().MaxRecords = 3;
    ASSERT_TRUE(recorder.Start(true, reading).accepted);
    std::vector<QString> messages;
    for (int i = 0; i < 5; ++i) {
        clock.advance(1);
        const QString message = recorder.RecordValue(reading);
        if (!message.isEmpty())
            messages.push_back(message);
    }
    EXPECT_EQ(store.GetRecordCount(), 3);
    EXPECT_EQ(messages, std::vector<QString>{Recorder::limitReachedMessage(3)});
    EXPECT_FALSE(recorder.state().Record);
    EXPECT_FALSE(recorder.permissions().sampling);
    EXPECT_TRUE(recorder.permissions().mayStart);
}

struct RefusedStartCase
{
    const char *name;
    bool connected;
    std::int32_t maxRecords;
    int rows;
};

class RefusedStart : public RecorderTest, public ::testing::WithParamInterface<RefusedStartCase> {};

TEST_P(RefusedStart, ChangesNothing)
{
    const RefusedStartCase &c = GetParam();
    fill(c.rows);
    recorder.state().MaxRecords = c.maxRecords;
    const std::uint64_t revision = store.revision();

    const RecordingUpdate update = recorder.Start(c.connected, reading);
    EXPECT_FALSE(update.accepted) << c.name;
    EXPECT_EQ(update.change, RecordingUpdate::Change::None) << c.name;
    EXPECT_EQ(update.message.isEmpty(), !c.connected) << c.name << ": a full store says why";
    EXPECT_FALSE(recorder.state().Record) << c.name;
    EXPECT_EQ(store.revision(), revision) << c.name;
    EXPECT_TRUE(recorder.permissions().mayStart) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedStart,
    ::testing::Values(RefusedStartCase{"meter not connected", false, 100, 2},
                      RefusedStartCase{"store full", true, 4, 4},
                      RefusedStartCase{"store over full", true, 4, 6},
                      RefusedStartCase{"no records allowed", true, 0, 0}),
    caseName<RefusedStartCase>);

TEST_F(RecorderTest, AFullStoreStartsAgainAfterClear)
{
    recorder.state().MaxRecords = 2;
    fill(2);
    ASSERT_FALSE(recorder.Start(true, reading).accepted);
    ASSERT_TRUE(recorder.Clear().accepted);
    EXPECT_TRUE(recorder.Start(true, reading).accepted);
    EXPECT_EQ(store.GetRecordCount(), 1);
}

TEST_F(RecorderTest, ClearWaitsForTheRecordingToStop)
{
    ASSERT_TRUE(recorder.Start(true, reading).accepted);
    clock.advance(1);
    recorder.RecordValue(reading);

    const RecordingUpdate refused = recorder.Clear();
    EXPECT_FALSE(refused.accepted);
    EXPECT_EQ(refused.change, RecordingUpdate::Change::None);
    EXPECT_EQ(store.GetRecordCount(), 2);

    const RecordingUpdate stopped = recorder.Stop();
    EXPECT_TRUE(stopped.permissions.mayStart);
    EXPECT_TRUE(stopped.permissions.mayClearAndSave);
    EXPECT_TRUE(stopped.permissions.intervalEditable);
    EXPECT_FALSE(stopped.permissions.sampling);
    EXPECT_EQ(stopped.change, RecordingUpdate::Change::None);
    EXPECT_EQ(store.GetRecordCount(), 2);

    const RecordingUpdate cleared = recorder.Clear();
    EXPECT_TRUE(cleared.accepted);
    EXPECT_EQ(cleared.change, RecordingUpdate::Change::Cleared);
    EXPECT_EQ(store.GetRecordCount(), 0);
}

TEST_F(RecorderTest, NoRecordHasAnId)
{
    ASSERT_TRUE(recorder.Start(true, reading).accepted);
    for (int i = 0; i < 3; ++i) {
        clock.advance(1);
        recorder.RecordValue(reading);
    }
    SqliteStatement withId = store.database().prepare(
        "SELECT count(*) FROM SampleRecords WHERE ID IS NOT NULL;");
    ASSERT_EQ(withId.step(), SqliteStatement::Step::Row);
    EXPECT_EQ(withId.columnInt(0), 0);
    EXPECT_EQ(store.GetRecordCount(), 4);
}

TEST_F(RecorderTest, AFailedInsertionIsReportedWithTheDatabaseText)
{
    ASSERT_TRUE(store.database().exec("DROP TABLE SampleRecords;"));
    EXPECT_EQ(recorder.RecordValue(reading).toStdString(), "DB Error: no such table: SampleRecords");
    const RecordingUpdate update = recorder.Start(true, reading);
    EXPECT_TRUE(update.accepted);
    EXPECT_EQ(update.message.toStdString(), "DB Error: no such table: SampleRecords");
}

TEST_F(RecorderTest, TheRunningRecordingKeepsItsInterval)
{
    recorder.SetIntervalText(QStringLiteral("3"));
    ASSERT_TRUE(recorder.Start(true, reading).accepted);
    recorder.SetIntervalText(QStringLiteral("9"));
    EXPECT_EQ(recorder.state().RecordInterval, 3);
    EXPECT_EQ(recorder.permissions().samplePeriodMs, 3000);
    recorder.Stop();
    ASSERT_TRUE(recorder.Start(true, reading).accepted);
    EXPECT_EQ(recorder.permissions().samplePeriodMs, 9000);
}

struct IntervalCase
{
    const char *name;
    const char *text;
    std::int32_t interval;
    std::optional<QString> fieldText;
};

class IntervalText : public RecorderTest, public ::testing::WithParamInterface<IntervalCase> {};

TEST_P(IntervalText, SetsTheIntervalAndMendsTheField)
{
    const IntervalCase &c = GetParam();
    recorder.state().Interval = 42;
    EXPECT_EQ(recorder.SetIntervalText(QString::fromUtf8(c.text)), c.fieldText) << c.name;
    EXPECT_EQ(recorder.state().Interval, c.interval) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IntervalText,
    ::testing::Values(IntervalCase{"whole number", "15", 15, std::nullopt},
                      IntervalCase{"fraction truncated", "2.9", 2, std::nullopt},
                      IntervalCase{"trailing text ignored", "7s", 7, std::nullopt},
                      IntervalCase{"zero", "0", 1, QStringLiteral("1")},
                      IntervalCase{"below one", "0.9", 1, QStringLiteral("1")},
                      IntervalCase{"empty", "", 1, QStringLiteral("1")},
                      IntervalCase{"negative", "-5", 1, QStringLiteral("1")},
                      IntervalCase{"no number", "abc", 1, QStringLiteral("1")},
                      IntervalCase{"lone point", ".", 1, QStringLiteral("1")},
                      IntervalCase{"the field's own reset", "1", 1, std::nullopt},
                      IntervalCase{"beyond 32 bits", "99999999999", 2147483647, std::nullopt}),
    caseName<IntervalCase>);

TEST_F(RecorderTest, TheTimerPeriodStaysWithinItsRange)
{
    recorder.SetIntervalText(QStringLiteral("99999999999"));
    ASSERT_TRUE(recorder.Start(true, reading).accepted);
    EXPECT_EQ(recorder.permissions().samplePeriodMs, 2147483647);
}

} // namespace
} // namespace metrolog

namespace metrolog {
namespace {

// While the link is timed out the reading is the last one decoded before
// the meter went quiet: recording it again would invent samples.
TEST_F(RecorderTest, ATimedOutLinkLeavesAGapInsteadOfCopies)
{
    ASSERT_TRUE(recorder.Start(true, reading).accepted);
    for (int i = 0; i < 10; ++i) {
        clock.advance(1);
        EXPECT_TRUE(recorder.RecordValue(reading, true).isEmpty());
    }
    EXPECT_EQ(store.GetRecordCount(), 1);
    clock.advance(1);
    recorder.RecordValue(reading, false);
    const std::vector<SampleRecord> rows = store.recordingRecords();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].SECONDS, 11);

    ASSERT_TRUE(recorder.Stop().accepted);
    ASSERT_TRUE(recorder.Start(true, reading, true).accepted);
    EXPECT_EQ(store.GetRecordCount(), 0);
}

class JournaledRecorderTest : public RecorderTest
{
protected:
    void SetUp() override
    {
        RecorderTest::SetUp();
        ASSERT_TRUE(mDir.isValid());
        recorder.setJournalFolder(mDir.filePath(QStringLiteral("recordings")));
        recorder.setJournalDevice(QStringLiteral("/dev/ttyUSB0"));
        recorder.setJournalVersion(QStringLiteral("0.10"));
    }

    QTemporaryDir mDir;
};

TEST_F(JournaledRecorderTest, EachRecordingHasItsJournalWithTheSameRows)
{
    ASSERT_TRUE(recorder.Start(true, reading).accepted);
    const QString first = recorder.journalPath();
    for (int i = 0; i < 4; ++i) {
        clock.advance(1);
        ASSERT_TRUE(recorder.RecordValue(reading, i == 2).isEmpty());
    }
    recorder.Stop();
    std::optional<JournalSummary> summary = JournalFolder::read(first);
    ASSERT_TRUE(summary.has_value());
    EXPECT_TRUE(summary->ended);
    EXPECT_EQ(summary->samples, 4);

    RecordStore restored;
    ASSERT_TRUE(restored.open());
    ASSERT_EQ(restored.restoreFrom(first), QString());
    const std::vector<SampleRecord> a = restored.recordingRecords();
    const std::vector<SampleRecord> b = store.recordingRecords();
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].SDATE, b[i].SDATE);
        EXPECT_EQ(a[i].value(), b[i].value());
    }

    // A new start begins a new journal and leaves the last one alone.
    clock.advance(1);
    ASSERT_TRUE(recorder.Start(true, reading).accepted);
    EXPECT_NE(recorder.journalPath(), first);
    EXPECT_TRUE(QFile::exists(first));
    recorder.Clear();
    EXPECT_TRUE(QFile::exists(first));
}

TEST_F(JournaledRecorderTest, AnUnwritableJournalIsToldOncePerRecordingAndTheRecordingGoesOn)
{
    QFile blocker(mDir.filePath(QStringLiteral("recordings")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    for (int run = 0; run < 2; ++run) {
        const RecordingUpdate update = recorder.Start(true, reading);
        ASSERT_TRUE(update.accepted);
        EXPECT_TRUE(update.message.startsWith(QStringLiteral("Couldn't keep the recording on disk: ")))
            << update.message.toStdString();
        EXPECT_TRUE(recorder.journalPath().isEmpty());
        for (int i = 0; i < 3; ++i) {
            clock.advance(1);
            EXPECT_TRUE(recorder.RecordValue(reading).isEmpty());
        }
        EXPECT_EQ(store.GetRecordCount(), 4);
        recorder.Stop();
    }
}

// Each time the disk fills, that is told once, and once when the journal
// has caught up, from a sample or from Stop; the journal then ends holding
// every sample.
TEST_F(JournaledRecorderTest, AFullDiskIsToldOnceAndSoIsTheCatchUp)
{
    ASSERT_TRUE(recorder.Start(true, reading).accepted);
    const QString failed = QStringLiteral("Couldn't keep the recording on disk: ");
    struct Step {
        bool full;
        QString message;
    };
    const Step steps[] = {
        {true, failed},
        {true, QString()},
        {false, QStringLiteral("The recording is on disk again: 2 samples written late.")},
        {false, QString()},
        {true, failed},
    };
    int number = 0;
    for (const Step &step : steps) {
        ++number;
        clock.advance(1);
        std::optional<FileSizeLimit> full;
        if (step.full)
            full.emplace(1024);
        const QString message = recorder.RecordValue(reading);
        EXPECT_EQ(message.left(step.message.size()), step.message) << "step " << number;
        EXPECT_EQ(message.isEmpty(), step.message.isEmpty()) << "step " << number;
    }
    EXPECT_EQ(recorder.Stop().message, QStringLiteral("The recording is on disk again: 1 sample written late."));
    const std::optional<JournalSummary> summary = JournalFolder::read(recorder.journalPath());
    ASSERT_TRUE(summary.has_value());
    EXPECT_TRUE(summary->ended);
    EXPECT_EQ(summary->samples, store.GetRecordCount());
}

// The rows the store really holds, whatever it counts.
std::int64_t rowsHeld(RecordStore &store)
{
    SqliteStatement count = store.database().prepare("SELECT count(*) FROM SampleRecords;");
    return count.step() == SqliteStatement::Step::Row ? count.columnInt64(0) : -1;
}

TEST_F(JournaledRecorderTest, ALeanRecorderHoldsTheLastSampleAndTheJournalEveryOne)
{
    recorder.setLean(true);
    ASSERT_TRUE(recorder.Start(true, reading).accepted);
    constexpr int Samples = 20000;
    for (int i = 1; i < Samples; ++i) {
        clock.advance(1);
        reading.UT_Digits = i;
        ASSERT_TRUE(recorder.RecordValue(reading).isEmpty());
    }
    EXPECT_EQ(store.GetRecordCount(), Samples);
    EXPECT_EQ(rowsHeld(store), 1);
    const std::optional<SampleRecord> last = store.lastRecord();
    ASSERT_TRUE(last.has_value());
    EXPECT_EQ(last->DIGITS, Samples - 1);
    EXPECT_EQ(last->SDATE, clock.now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    recorder.Stop();
    EXPECT_TRUE(recorder.journalHoldsAll());
    const std::optional<JournalSummary> summary = JournalFolder::read(recorder.journalPath());
    ASSERT_TRUE(summary.has_value());
    EXPECT_TRUE(summary->ended);
    EXPECT_EQ(summary->samples, Samples);
}

// While the journal cannot take samples the store holds every row again,
// so that one of the two always has the whole recording.
TEST_F(JournaledRecorderTest, ALeanRecorderTakesTheRowsBackWhileTheJournalFails)
{
    recorder.setLean(true);
    ASSERT_TRUE(recorder.Start(true, reading).accepted);
    struct Step {
        bool full;
        std::int64_t held;  // rows in the store after the sample, -1 all
    };
    const Step steps[] = {{false, 1}, {false, 1}, {true, -1}, {true, -1}, {false, 1}, {true, -1}};
    int taken = 1;
    for (const Step &step : steps) {
        clock.advance(1);
        reading.UT_Digits = ++taken;
        std::optional<FileSizeLimit> full;
        if (step.full)
            full.emplace(1024);
        recorder.RecordValue(reading);
        full.reset();
        EXPECT_EQ(store.GetRecordCount(), taken) << "sample " << taken;
        EXPECT_EQ(rowsHeld(store), step.held < 0 ? taken : step.held) << "sample " << taken;
        EXPECT_EQ(recorder.journalHoldsAll(), !step.full) << "sample " << taken;
    }
    // Every sample in the store, in order, once each.
    const std::vector<SampleRecord> rows = store.recordingRecords();
    ASSERT_EQ(rows.size(), std::size_t(taken));
    for (int i = 0; i < taken; ++i)
        EXPECT_EQ(rows[std::size_t(i)].SDATE, Start.addSecs(i).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    recorder.Stop();
    EXPECT_TRUE(recorder.journalHoldsAll());
}

TEST_F(RecorderTest, ALeanRecorderWithoutAJournalHoldsEverySample)
{
    recorder.setLean(true);
    ASSERT_TRUE(recorder.Start(true, reading).accepted);
    for (int i = 0; i < 5; ++i) {
        clock.advance(1);
        recorder.RecordValue(reading);
    }
    EXPECT_EQ(rowsHeld(store), 6);
    EXPECT_FALSE(recorder.journalHoldsAll());
}

TEST_F(JournaledRecorderTest, ARestoredRecordingShowsAsAfterAStop)
{
    recorder.SetIntervalText(QStringLiteral("3"));
    ASSERT_TRUE(recorder.Start(true, reading).accepted);
    Reading small = reading;
    small.UT_Digits = 120; // -1.2 mA: the full scale of 200 mA fits ten times over
    for (int i = 0; i < 5; ++i) {
        clock.advance(3);
        recorder.RecordValue(small);
    }
    const QString journal = recorder.journalPath();

    // Another program's store and recorder, as after a crash of this one.
    RecordStore fresh;
    ASSERT_TRUE(fresh.open());
    ManualClock otherClock{Start};
    Recorder other{fresh, otherClock};
    const RecordingUpdate update = other.Restore(journal);
    ASSERT_TRUE(update.accepted) << update.message.toStdString();
    EXPECT_EQ(update.change, RecordingUpdate::Change::Restored);
    EXPECT_TRUE(update.permissions.mayStart);
    EXPECT_TRUE(update.permissions.mayClearAndSave);
    EXPECT_FALSE(update.permissions.sampling);
    EXPECT_EQ(fresh.GetRecordCount(), 6);
    EXPECT_EQ(other.state().RecordInterval, 3);
    EXPECT_FALSE(other.state().Record);
    EXPECT_EQ(other.journalPath(), journal);

    // The running recording is not replaced by a file.
    const RecordingUpdate refused = recorder.Restore(journal);
    EXPECT_FALSE(refused.accepted);
    EXPECT_EQ(refused.change, RecordingUpdate::Change::None);
    EXPECT_FALSE(refused.message.isEmpty());
    recorder.Stop();

    // A file that is no recording changes nothing.
    const RecordingUpdate bad = other.Restore(mDir.filePath(QStringLiteral("missing.db")));
    EXPECT_FALSE(bad.accepted);
    EXPECT_TRUE(bad.message.startsWith(QStringLiteral("Couldn't open the recording missing.db: ")))
        << bad.message.toStdString();
    EXPECT_EQ(fresh.GetRecordCount(), 6);
}

struct ExportedDatesCase
{
    const char *name;
    const char *secondDate;
};

class RestoredExport : public ::testing::TestWithParam<ExportedDatesCase> {};

// An exported database has no journal: the interval is the smallest step
// between its samples, whether its dates are all as the program writes
// them (read from what the store keeps for the zoom) or not (read through
// the recording query).
TEST_P(RestoredExport, TakesItsIntervalFromTheRows)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("exported.db"));
    {
        SqliteDatabase file;
        ASSERT_TRUE(file.open(path));
        ASSERT_TRUE(file.exec("CREATE TABLE Records (ID INT PRIMARY KEY, SDATE Date, ACDC INT, DIGITS INT, "
                              "UNIT INT, RANGE INT, SIGN Number, MULTIPLY Number, AUTO INT);"));
        // Every column as the program writes it: a row with any other is
        // left out as unreadable.
        const QByteArray rows =
            QByteArray("INSERT INTO Records (SDATE, ACDC, DIGITS, UNIT, RANGE, SIGN, MULTIPLY, AUTO) VALUES "
                       "('2026-03-01 10:00:00', 0, 120, 0, 0, 1, 0.001, 0), ('")
            + GetParam().secondDate
            + "', 0, 1500, 0, 0, -1, 0.001, 0), ('2026-03-01 10:00:15', 0, 90, 0, 0, 1, 0.001, 0), "
              "('2026-03-01 10:00:20', 0, 25000, 0, 0, 1, 0.001, 0);";
        ASSERT_TRUE(file.exec(rows.constData())) << file.errorText().toStdString();
    }
    RecordStore store;
    ASSERT_TRUE(store.open());
    ManualClock clock{Start};
    Recorder recorder{store, clock};
    const RecordingUpdate update = recorder.Restore(path);
    ASSERT_TRUE(update.accepted) << update.message.toStdString();
    EXPECT_EQ(recorder.state().RecordInterval, 5);
    EXPECT_TRUE(recorder.journalPath().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Cases, RestoredExport,
                         ::testing::Values(ExportedDatesCase{"dates as written", "2026-03-01 10:00:05"},
                                           ExportedDatesCase{"a date with a T", "2026-03-01T10:00:05"}),
                         caseName<ExportedDatesCase>);

} // namespace
} // namespace metrolog

namespace metrolog {
namespace {

// What is at stake when the recording in memory is replaced: samples taken
// since the start, or a journal nobody saved; not what is already in a file
// the user chose.
TEST_F(JournaledRecorderTest, TheRecordingIsUnsavedUntilItIsWrittenToAChosenFile)
{
    EXPECT_FALSE(recorder.unsaved());
    ASSERT_TRUE(recorder.Start(true, reading).accepted);
    EXPECT_TRUE(recorder.unsaved());
    recorder.Stop();
    const QString journal = recorder.journalPath();
    recorder.markSaved();
    EXPECT_FALSE(recorder.unsaved());
    ASSERT_TRUE(recorder.Clear().accepted);

    ASSERT_TRUE(recorder.Restore(journal).accepted);
    EXPECT_TRUE(recorder.unsaved()) << "a journal that notes no export";
    QString error;
    ASSERT_TRUE(RecordingJournal::noteExport(journal, QStringLiteral("/tmp/run.csv"), Start, &error))
        << error.toStdString();
    ASSERT_TRUE(recorder.Restore(journal).accepted);
    EXPECT_FALSE(recorder.unsaved()) << "a journal that notes an export";

    ASSERT_TRUE(recorder.Start(true, reading).accepted);
    recorder.Stop();
    EXPECT_TRUE(recorder.unsaved());
    const QString exported = mDir.filePath(QStringLiteral("run.db"));
    RecordExporter exporter(store, recorder.state(), [](const QString &) {});
    ASSERT_EQ(exporter.Save(exported, QString()), 1);
    ASSERT_TRUE(recorder.Clear().accepted);
    EXPECT_FALSE(recorder.unsaved());
    ASSERT_TRUE(recorder.Restore(exported).accepted);
    EXPECT_FALSE(recorder.unsaved()) << "an exported file";
}

} // namespace
} // namespace metrolog
