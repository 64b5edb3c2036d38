/*
 * Checks the Recorder's start, sampling, stop and clear against a real store and a manual clock.
 * The tests cover the permissions Start hands back, one sample per period with its SECONDS offset,
 * and the MaxRecords limit that ends a recording. They also cover Clear's refusal while recording,
 * rows stored without an ID, database errors passed on as text, and a timed-out link that records
 * nothing.
 */
#include "CaseName.h"
#include "RecorderFixture.h"
#include "store/RecordStore.h"
#include "store/Recorder.h"
#include "store/SqliteStatement.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace metrolog {
namespace {

TEST_F(RecorderTest, StartTakesTheFirstSampleAtOnceAndEachPeriodOneMore)
{
    recorder.SetIntervalText(QStringLiteral("5"));
    // The first argument says the meter is connected. Start stores the current reading at once.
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
    // 2160 periods plus Start's sample gives 2161 rows.
    ASSERT_EQ(rows.size(), std::size_t(periods + 1));
    EXPECT_EQ(rows.front().SECONDS, 0);
    EXPECT_EQ(rows[1].SECONDS, 5);
    EXPECT_EQ(rows.back().SECONDS, 3 * 3600);
    EXPECT_EQ(rows.back().SDATE.toStdString(), "2026-03-02 02:00:00");
    // -1.0 × 4321 × 0.01 from the fixture's milliamps reading.
    EXPECT_DOUBLE_EQ(rows.back().value(), -43.21);
}

TEST_F(RecorderTest, StartDiscardsTheEarlierRecording)
{
    // The seven earlier rows are deleted, so only the row dated at Start remains.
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
    // Start fills row 1 and the next two samples fill rows 2 and 3. The sample that reaches 3
    // stops the recording and returns the limit message, and later calls return empty text.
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
    // Taken after fill, so any write by the refused Start would move it.
    const std::uint64_t revision = store.revision();

    const RecordingUpdate update = recorder.Start(c.connected, reading);
    EXPECT_FALSE(update.accepted) << c.name;
    EXPECT_EQ(update.change, RecordingUpdate::Change::None) << c.name;
    // Only an unconnected meter is refused without a message.
    EXPECT_EQ(update.message.isEmpty(), !c.connected) << c.name << ": a full store says why";
    EXPECT_FALSE(recorder.state().Record) << c.name;
    EXPECT_EQ(store.revision(), revision) << c.name;
    EXPECT_TRUE(recorder.permissions().mayStart) << c.name;
}

// A store counts as full when it already holds at least maxRecords rows: 4 of 4, 6 of 4, 0 of 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedStart,
    ::testing::Values(RefusedStartCase{"meter not connected", false, 100, 2},
                      RefusedStartCase{"store full", true, 4, 4},
                      RefusedStartCase{"store over full", true, 4, 6},
                      RefusedStartCase{"no records allowed", true, 0, 0}),
    caseName<RefusedStartCase>);

TEST_F(RecorderTest, AFullStoreStartsAgainAfterClear)
{
    // Two rows with a limit of 2 refuse the start. Clear empties the store, and the next Start
    // holds just its own sample.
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

    // Clear is refused while sampling, and both rows stay.
    const RecordingUpdate refused = recorder.Clear();
    EXPECT_FALSE(refused.accepted);
    EXPECT_EQ(refused.change, RecordingUpdate::Change::None);
    EXPECT_EQ(store.GetRecordCount(), 2);

    const RecordingUpdate stopped = recorder.Stop();
    EXPECT_TRUE(stopped.permissions.mayStart);
    EXPECT_TRUE(stopped.permissions.mayClearAndSave);
    EXPECT_TRUE(stopped.permissions.intervalEditable);
    EXPECT_FALSE(stopped.permissions.sampling);
    // Stop changes the permissions but reports no change to the data.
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
    // Even with no recording running, the failed insert comes back as "DB Error: " followed by
    // SQLite's text.
    EXPECT_EQ(recorder.RecordValue(reading).toStdString(), "DB Error: no such table: SampleRecords");
    const RecordingUpdate update = recorder.Start(true, reading);
    // Start is still accepted when its first sample fails, and it passes the error on.
    EXPECT_TRUE(update.accepted);
    EXPECT_EQ(update.message.toStdString(), "DB Error: no such table: SampleRecords");
}

// While the link is timed out the reading is the last one decoded before
// the meter went quiet: recording it again would invent samples.
TEST_F(RecorderTest, ATimedOutLinkLeavesAGapInsteadOfCopies)
{
    ASSERT_TRUE(recorder.Start(true, reading).accepted);
    for (int i = 0; i < 10; ++i) {
        clock.advance(1);
        // true marks a timed-out link: nothing is stored and nothing is told.
        EXPECT_TRUE(recorder.RecordValue(reading, true).isEmpty());
    }
    EXPECT_EQ(store.GetRecordCount(), 1);
    clock.advance(1);
    recorder.RecordValue(reading, false);
    const std::vector<SampleRecord> rows = store.recordingRecords();
    ASSERT_EQ(rows.size(), 2u);
    // The next live sample lands 11 seconds in, leaving a gap where the timed-out seconds were.
    EXPECT_EQ(rows[1].SECONDS, 11);

    ASSERT_TRUE(recorder.Stop().accepted);
    // With true as the third argument, Start leaves the store with no rows at all.
    ASSERT_TRUE(recorder.Start(true, reading, true).accepted);
    EXPECT_EQ(store.GetRecordCount(), 0);
}

} // namespace
} // namespace metrolog
