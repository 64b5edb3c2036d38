/*
 * Checks the journal file that a Recorder with a journal folder keeps beside the store. Each Start
 * opens a new journal holding the same samples as the store, which JournalFolder::read summarises
 * and another store can restore. When the folder can't be made, or FileSizeLimit makes writes
 * fail, the problem is reported once and the store keeps recording. A lean recorder keeps only the
 * last row in the store while the journal holds them all, and keeps every row again while the
 * journal fails.
 */
#include "FileSizeLimit.h"
#include "RecorderFixture.h"
#include "store/JournalFolder.h"
#include "store/RecordStore.h"
#include "store/Recorder.h"
#include "store/SqliteStatement.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace metrolog {
namespace {

TEST_F(JournaledRecorderTest, EachRecordingHasItsJournalWithTheSameRows)
{
    // Start takes one sample. Of the four calls, the one with true as its second argument records
    // nothing, so the journal ends with 4 samples.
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
    // An empty string means the restore succeeded.
    ASSERT_EQ(restored.restoreFrom(first), QString());
    const std::vector<SampleRecord> a = restored.recordingRecords();
    const std::vector<SampleRecord> b = store.recordingRecords();
    ASSERT_EQ(a.size(), b.size());
    // Pairs are compared in order, so the restored rows must keep both the sequence and the
    // values.
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].SDATE, b[i].SDATE);
        EXPECT_EQ(a[i].value(), b[i].value());
    }

    // A new start begins a new journal and leaves the last one alone.
    clock.advance(1);
    ASSERT_TRUE(recorder.Start(true, reading).accepted);
    // The second recording writes to a new path, and neither that Start nor Clear deletes the
    // earlier journal.
    EXPECT_NE(recorder.journalPath(), first);
    EXPECT_TRUE(QFile::exists(first));
    recorder.Clear();
    EXPECT_TRUE(QFile::exists(first));
}

TEST_F(JournaledRecorderTest, AnUnwritableJournalIsToldOncePerRecordingAndTheRecordingGoesOn)
{
    // A plain file takes the folder's path, so the journal folder can't be created.
    QFile blocker(mDir.filePath(QStringLiteral("recordings")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    // Two runs show the message comes back for each new recording.
    for (int run = 0; run < 2; ++run) {
        const RecordingUpdate update = recorder.Start(true, reading);
        ASSERT_TRUE(update.accepted);
        EXPECT_TRUE(update.message.startsWith(QStringLiteral("Couldn't keep the recording on disk: ")))
            << update.message.toStdString();
        EXPECT_TRUE(recorder.journalPath().isEmpty());
        for (int i = 0; i < 3; ++i) {
            clock.advance(1);
            // Later samples stay silent: the failure is told only by Start.
            EXPECT_TRUE(recorder.RecordValue(reading).isEmpty());
        }
        // One sample from Start and three after it. The store keeps all 4 whether the journal
        // works or not, and Start's discard leaves 4 again on the second run.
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
    // Step 1 fails and is told. Step 2 is still full and stays silent. Step 3 writes the two
    // missed samples late and says so, and step 4 is silent. Step 5 fails again and is told again,
    // and Stop later writes its one sample late.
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
        // The limit lasts only for this loop pass, because the optional is destroyed at its end.
        std::optional<FileSizeLimit> full;
        if (step.full)
            full.emplace(1024);
        const QString message = recorder.RecordValue(reading);
        // Only the prefix is compared, since a failure message goes on with detail text.
        EXPECT_EQ(message.left(step.message.size()), step.message) << "step " << number;
        EXPECT_EQ(message.isEmpty(), step.message.isEmpty()) << "step " << number;
    }
    EXPECT_EQ(recorder.Stop().message, QStringLiteral("The recording is on disk again: 1 sample written late."));
    const std::optional<JournalSummary> summary = JournalFolder::read(recorder.journalPath());
    ASSERT_TRUE(summary.has_value());
    EXPECT_TRUE(summary->ended);
    // Once the journal has caught up, it holds as many samples as the store counts.
    EXPECT_EQ(summary->samples, store.GetRecordCount());
}

// The rows the store really holds, whatever it counts.
std::int64_t rowsHeld(RecordStore &store)
{
    // Counts the table directly, bypassing GetRecordCount. It gives -1 if the query returns no
    // row.
    SqliteStatement count = store.database().prepare("SELECT count(*) FROM SampleRecords;");
    return count.step() == SqliteStatement::Step::Row ? count.columnInt64(0) : -1;
}

TEST_F(JournaledRecorderTest, ALeanRecorderHoldsTheLastSampleAndTheJournalEveryOne)
{
    recorder.setLean(true);
    ASSERT_TRUE(recorder.Start(true, reading).accepted);
    // Start's sample plus 19999 taken in the loop.
    constexpr int Samples = 20000;
    for (int i = 1; i < Samples; ++i) {
        clock.advance(1);
        reading.UT_Digits = i;
        ASSERT_TRUE(recorder.RecordValue(reading).isEmpty());
    }
    // In lean mode the count reports every sample taken while the table holds one row.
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
    // taken starts at 1 for Start's sample. Samples 2 and 3 leave 1 row, and at full sample 4 all
    // 4 rows are held, then all 5 at sample 5. Sample 6 trims back to 1, and sample 7 brings back
    // all 7.
    const Step steps[] = {{false, 1}, {false, 1}, {true, -1}, {true, -1}, {false, 1}, {true, -1}};
    int taken = 1;
    for (const Step &step : steps) {
        clock.advance(1);
        reading.UT_Digits = ++taken;
        std::optional<FileSizeLimit> full;
        if (step.full)
            full.emplace(1024);
        recorder.RecordValue(reading);
        // The limit is lifted before the checks, so only RecordValue ran under it.
        full.reset();
        EXPECT_EQ(store.GetRecordCount(), taken) << "sample " << taken;
        EXPECT_EQ(rowsHeld(store), step.held < 0 ? taken : step.held) << "sample " << taken;
        // The flag follows the last sample: false right after a failed journal write, true after
        // one that succeeded.
        EXPECT_EQ(recorder.journalHoldsAll(), !step.full) << "sample " << taken;
    }
    // Every sample in the store, in order, once each.
    const std::vector<SampleRecord> rows = store.recordingRecords();
    ASSERT_EQ(rows.size(), std::size_t(taken));
    // With one second per step, row i must be dated Start plus i seconds, so no sample is missing,
    // repeated or out of order.
    for (int i = 0; i < taken; ++i)
        EXPECT_EQ(rows[std::size_t(i)].SDATE, Start.addSecs(i).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    recorder.Stop();
    EXPECT_TRUE(recorder.journalHoldsAll());
}

TEST_F(RecorderTest, ALeanRecorderWithoutAJournalHoldsEverySample)
{
    // Without a journal folder, lean mode keeps every row: 1 from Start plus 5 makes 6.
    recorder.setLean(true);
    ASSERT_TRUE(recorder.Start(true, reading).accepted);
    for (int i = 0; i < 5; ++i) {
        clock.advance(1);
        recorder.RecordValue(reading);
    }
    EXPECT_EQ(rowsHeld(store), 6);
    EXPECT_FALSE(recorder.journalHoldsAll());
}

} // namespace
} // namespace metrolog
