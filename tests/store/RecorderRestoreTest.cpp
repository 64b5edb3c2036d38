#include "CaseName.h"
#include "ManualClock.h"
#include "RecorderFixture.h"
#include "store/RecordExporter.h"
#include "store/RecordStore.h"
#include "store/Recorder.h"
#include "store/RecordingJournal.h"
#include "store/SqliteDatabase.h"

#include <QByteArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace metrolog {
namespace {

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
