#include "CaseName.h"
#include "ManualClock.h"
#include "meter/Reading.h"
#include "store/RecordStore.h"
#include "store/Recorder.h"
#include "store/SqliteDatabase.h"
#include "views/ChartNavigation.h"
#include "views/ChartState.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace metrolog {
namespace {

const QDateTime Start(QDate(2026, 3, 1), QTime(23, 0, 0));

Reading milliamps()
{
    Reading reading;
    reading.UT_Unit = 8;
    reading.UT_Range = 1;
    reading.UT_ACDC = 2;
    reading.UT_AUTO = 1;
    reading.UT_Digits = 4321;
    reading.UT_Sign = -1.0;
    reading.UT_Multiply = 0.01;
    return reading;
}

// The main chart as the window keeps it while the recorder begins, opens
// and deletes recordings.
class ChartResetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(store.open());
        ASSERT_TRUE(dir.isValid());
        recorder.setJournalFolder(dir.filePath(QStringLiteral("recordings")));
    }

    RecordingUpdate shown(const RecordingUpdate &update, const Reading &first)
    {
        ResetChart(chart, update, first, store);
        return update;
    }

    // A second program opening `path`, as after a crash of this one.
    void restoreElsewhere(const QString &path)
    {
        ASSERT_TRUE(other.open());
        Recorder restorer{other, clock};
        const RecordingUpdate update = restorer.Restore(path);
        ASSERT_TRUE(update.accepted) << update.message.toStdString();
        ResetChart(chart, update, Reading{}, other);
    }

    QTemporaryDir dir;
    RecordStore store;
    RecordStore other;
    ManualClock clock{Start};
    Recorder recorder{store, clock};
    ChartState chart;
    Reading reading = milliamps();
};

TEST_F(ChartResetTest, ANewRecordingShowsPageOneOverTheFullScaleOfItsFirstSample)
{
    chart.Page = 4;
    chart.LineRangeMax = 2.0;
    chart.LineRangeMin = -2.0;
    ASSERT_TRUE(shown(recorder.Start(true, reading), reading).accepted);
    EXPECT_EQ(chart.Page, 1);
    EXPECT_DOUBLE_EQ(chart.LineRangeMax, 200.0);
    EXPECT_DOUBLE_EQ(chart.LineRangeMin, -200.0);
    EXPECT_EQ(chart.LineRangeExponent, -3); // mA
}

TEST_F(ChartResetTest, ARefusedStartLeavesTheChart)
{
    for (const bool connected : {false, true}) {
        recorder.state().MaxRecords = connected ? 0 : 100;
        chart.Page = 3;
        chart.LineRangeMax = 2.0;
        chart.LineRangeMin = -2.0;
        EXPECT_FALSE(shown(recorder.Start(connected, reading), reading).accepted);
        EXPECT_EQ(chart.Page, 3) << connected;
        EXPECT_DOUBLE_EQ(chart.LineRangeMax, 2.0) << connected;
    }
}

TEST_F(ChartResetTest, DeletingTheStoppedRecordingShowsPageOneAndKeepsTheLimits)
{
    ASSERT_TRUE(shown(recorder.Start(true, reading), reading).accepted);
    clock.advance(1);
    recorder.RecordValue(reading);
    chart.Page = 2;
    RangeUp(chart);

    EXPECT_FALSE(shown(recorder.Clear(), reading).accepted);
    EXPECT_EQ(chart.Page, 2);
    shown(recorder.Stop(), reading);
    EXPECT_EQ(chart.Page, 2);

    EXPECT_TRUE(shown(recorder.Clear(), reading).accepted);
    EXPECT_EQ(chart.Page, 1);
    EXPECT_DOUBLE_EQ(chart.LineRangeMax, 2000.0);
}

TEST_F(ChartResetTest, AnOpenedRecordingShowsPageOneOverTheSmallestRangeThatHoldsIt)
{
    recorder.SetIntervalText(QStringLiteral("3"));
    ASSERT_TRUE(recorder.Start(true, reading).accepted);
    Reading small = reading;
    small.UT_Digits = 120; // -1.2 mA: the full scale of 200 mA fits ten times over
    for (int i = 0; i < 5; ++i) {
        clock.advance(3);
        recorder.RecordValue(small);
    }
    chart.Page = 7;
    restoreElsewhere(recorder.journalPath());
    EXPECT_EQ(chart.Page, 1);
    EXPECT_DOUBLE_EQ(chart.LineRangeMax, 200.0);
    EXPECT_DOUBLE_EQ(chart.LineRangeMin, -200.0);
    EXPECT_EQ(chart.LineRangeExponent, -3); // mA

    // The running recording is not replaced by a file.
    chart.Page = 5;
    EXPECT_FALSE(shown(recorder.Restore(recorder.journalPath()), reading).accepted);
    EXPECT_EQ(chart.Page, 5);
}

// 150 Ω rising to 268 Ω while the meter ranges up to kΩ at 200 Ω: the
// limits count in the first sample's Ω and take in 268 Ω, not the 0.268
// that the kΩ rows read.
TEST_F(ChartResetTest, AnOpenedAutoRangeRecordingFitsItsLargestValueInTheFirstUnit)
{
    Reading ohms = reading;
    ohms.UT_Unit = 4;
    ohms.UT_ACDC = 0;
    ohms.UT_Sign = 1.0;
    ohms.UT_Range = 1;
    ohms.UT_Multiply = 0.01;
    ohms.UT_Digits = 15000;
    ASSERT_TRUE(recorder.Start(true, ohms).accepted);
    ohms.UT_Range = 2;
    ohms.UT_Multiply = 0.0001;
    ohms.UT_Digits = 2680;
    clock.advance(1);
    recorder.RecordValue(ohms);
    recorder.Stop();

    restoreElsewhere(recorder.journalPath());
    EXPECT_DOUBLE_EQ(chart.LineRangeMax, 2000.0);
    EXPECT_DOUBLE_EQ(chart.LineRangeMin, -2000.0);
    EXPECT_EQ(chart.LineRangeExponent, 0);
}

struct ExportedDatesCase
{
    const char *name;
    const char *secondDate;
};

class OpenedExport : public ChartResetTest, public ::testing::WithParamInterface<ExportedDatesCase> {};

// An exported database: the limits hold its largest value whether its
// dates are all as the program writes them (read from what the store keeps
// for the zoom) or not (read through the recording query).
TEST_P(OpenedExport, FitsTheLimitsToItsRows)
{
    const QString path = dir.filePath(QStringLiteral("exported.db"));
    {
        SqliteDatabase file;
        ASSERT_TRUE(file.open(path));
        ASSERT_TRUE(file.exec("CREATE TABLE Records (ID INT PRIMARY KEY, SDATE Date, ACDC INT, DIGITS INT, "
                              "UNIT INT, RANGE INT, SIGN Number, MULTIPLY Number, AUTO INT);"));
        const QByteArray rows =
            QByteArray("INSERT INTO Records (SDATE, ACDC, DIGITS, UNIT, RANGE, SIGN, MULTIPLY, AUTO) VALUES "
                       "('2026-03-01 10:00:00', 0, 120, 0, 0, 1, 0.001, 0), ('")
            + GetParam().secondDate
            + "', 0, 1500, 0, 0, -1, 0.001, 0), ('2026-03-01 10:00:15', 0, 90, 0, 0, 1, 0.001, 0), "
              "('2026-03-01 10:00:20', 0, 25000, 0, 0, 1, 0.001, 0);";
        ASSERT_TRUE(file.exec(rows.constData())) << file.errorText().toStdString();
    }
    chart.Page = 3;
    restoreElsewhere(path);
    EXPECT_EQ(chart.Page, 1);
    // 1.5 V, the overload left out, in the 2 V range of 0.001 V per count.
    EXPECT_DOUBLE_EQ(chart.LineRangeMax, 2.0);
    EXPECT_DOUBLE_EQ(chart.LineRangeMin, -2.0);
}

INSTANTIATE_TEST_SUITE_P(Cases, OpenedExport,
                         ::testing::Values(ExportedDatesCase{"dates as written", "2026-03-01 10:00:05"},
                                           ExportedDatesCase{"a date with a T", "2026-03-01T10:00:05"}),
                         caseName<ExportedDatesCase>);

} // namespace
} // namespace metrolog
