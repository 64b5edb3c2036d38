#include "RecordWindowsFixture.h"

#include "plot/FigureCore.h"
#include "plot/Graph.h"
#include "store/RecordExporter.h"
#include "store/RecordingFile.h"
#include "store/SqliteDatabase.h"
#include "views/EventMarks.h"
#include "views/RecordChart.h"
#include "views/ZoomChart.h"
#include "views/ZoomRecording.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace metrolog {
namespace {

constexpr int Width = 668;
constexpr int Height = 477;

// A recording with what breaks a line: overloads, a gap of 200 s after
// second 999, the switch turned from volts to ohms at 2000 (1 to 1.5 Ω)
// and the meter ranging up to kΩ at 2500, and two marks.
class ZoomRecordingTest : public RecordWindowsTest
{
protected:
    void SetUp() override
    {
        RecordWindowsTest::SetUp();
        // Signed as the meter sends them, so that an exported file holds
        // every row.
        for (int second = 0; second < 2000; ++second) {
            if (second >= 1000 && second < 1200)
                continue;
            const bool overload = second % 97 == 0 || (second >= 700 && second < 705);
            const int counts = overload ? 30000 : static_cast<int>(std::lround(1500.0 * std::sin(second / 40.0)));
            insertAt(second, reading(2, std::abs(counts), 1, 0, counts < 0 ? -1.0 : 1.0, 0.001, 1));
        }
        for (int second = 2000; second < 3000; ++second)
            insertAt(second, second < 2500 ? ohmsReading(100 + second % 50, 1, 0.01) : ohmsReading(10 + second % 5, 2, 0.0001));
        ASSERT_TRUE(store.insertEvent(RecordingEvent{QStringLiteral("2026-03-01 10:08:20"), 500, QStringLiteral("raised"),
                                                     QStringLiteral("below 3 V (2.95 V)")}));
        ASSERT_TRUE(store.insertEvent(RecordingEvent{QStringLiteral("2026-03-01 10:50:00"), 3000, QStringLiteral("stopped"),
                                                     QStringLiteral("above 5 V")}));
        recording.RecordInterval = 1;
    }

    // The figure drawing every sample of the recording query over `from`
    // to `to`, with the marks there.
    QImage everySample(double from, double to)
    {
        FigureCore figure;
        Graph &graph = ResetZoomChart(figure);
        const std::vector<SampleRecord> records = store.recordingRecords();
        const std::int32_t axisExponent = PlotRecords(graph, records, state.MaxCounts, recording.RecordInterval);
        SetRecordChartLimits(graph, from, to, state, axisExponent);
        std::vector<EventMark> marks;
        for (const EventMark &mark : EventMarksOf(store.events()))
            if (mark.SECONDS >= from && mark.SECONDS <= to)
                marks.push_back(mark);
        // The labels are placed in the box of the figure's size.
        figure.Layout(Width, Height);
        DrawEventMarks(graph, marks);
        return figure.Render(Width, Height);
    }

    static QImage pictureOf(const ZoomRecording &zoom, const ChartState &state, const ZoomSpan &span)
    {
        FigureCore figure;
        PlotZoomChart(figure, zoom, state, Width, Height, span);
        return figure.Render(Width, Height);
    }
};

TEST_F(ZoomRecordingTest, EveryViewDrawsThePictureOfEverySample)
{
    const ZoomRecording zoom = ZoomRecording::read(store, recording.RecordInterval, state.MaxCounts);
    ASSERT_EQ(zoom.wholeFrom(), 0.0);
    ASSERT_EQ(zoom.wholeTo(), 3000.0);
    const struct {
        double from;
        double to;
    } views[] = {
        {0.0, 3000.0},     // whole
        {950.0, 1250.0},   // across the gap
        {1990.5, 2010.25}, // across the switch turned, between seconds
        {690.0, 720.0},    // overloads
        {2400.0, 2600.0},  // the range change
        {480.0, 1480.0},   // a mark, and the line leaving on both sides
        {2990.0, 3000.0},  // the last samples and the stop
    };
    for (const auto &view : views) {
        SCOPED_TRACE(view.from);
        FigureCore figure;
        PlotZoomView(figure, zoom, state, Width, Height, view.from, view.to);
        EXPECT_EQ(figure.Graph(0)->MinX(), view.from);
        EXPECT_EQ(figure.Graph(0)->MaxX(), view.to);
        EXPECT_TRUE(figure.Render(Width, Height) == everySample(view.from, view.to));
    }
}

TEST_F(ZoomRecordingTest, AFileReadStraightDrawsAsTheStoreDoes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("recording.db"));
    ASSERT_GT(RecordExporter(store, recording, [](const QString &) {}).Save(path), 0);
    RecordingFile file;
    ASSERT_EQ(file.openRecording(path), QString());
    const std::optional<std::vector<RecordStore::PlotRow>> rows = PlotRowsOfFile(file);
    ASSERT_TRUE(rows.has_value());
    const ZoomRecording straight =
        ZoomRecording::ofPlotRows(*rows, file.events(), recording.RecordInterval, state.MaxCounts);
    const ZoomRecording stored = ZoomRecording::read(store, recording.RecordInterval, state.MaxCounts);
    ASSERT_EQ(straight.size(), stored.size());
    for (const ZoomSpan &span : {ZoomSpan{}, ZoomSpan{100, 2500}, ZoomSpan{1100, std::nullopt},
                                 ZoomSpan{std::nullopt, 1000}, ZoomSpan{2100, 2200}}) {
        SCOPED_TRACE(span.from.value_or(-1));
        EXPECT_TRUE(pictureOf(straight, state, span) == pictureOf(stored, state, span));
    }
}

// The rows of a file the program would not write straight into the
// arrays: the store's query has to put them in its order.
TEST_F(ZoomRecordingTest, OnlyRowsRecordedInTimeOrderWithSampleDatesAreReadStraight)
{
    const struct {
        const char *name;
        const char *rows;
        bool straight;
    } files[] = {
        {"in order, a tie", "('2026-03-01 10:00:00'), ('2026-03-01 10:00:01'), ('2026-03-01 10:00:01')", true},
        {"clock set back", "('2026-03-01 10:00:05'), ('2026-03-01 10:00:03')", false},
        {"no date", "('2026-03-01 10:00:00'), ('soon')", false},
        {"a blob", "('2026-03-01 10:00:00'), (CAST('2026-03-01 10:00:01' AS BLOB))", false},
        {"no SDATE", "('2026-03-01 10:00:00'), (NULL)", false},
    };
    for (const auto &made : files) {
        SCOPED_TRACE(made.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("odd.db"));
        {
            SqliteDatabase database;
            ASSERT_TRUE(database.open(path));
            ASSERT_TRUE(database.exec("CREATE TABLE Records (ID INT PRIMARY KEY, SDATE Date, ACDC INT, DIGITS INT, "
                                      "UNIT INT, RANGE INT, SIGN Number, MULTIPLY Number, AUTO INT);"));
            ASSERT_TRUE(database.exec("CREATE TABLE Dates (SDATE);"));
            ASSERT_TRUE(database.exec((QByteArray("INSERT INTO Dates VALUES ") + made.rows + ";").constData()));
            ASSERT_TRUE(database.exec("INSERT INTO Records SELECT NULL, SDATE, 2, 1500, 1, 1, 1, 0.001, 1 FROM Dates "
                                      "ORDER BY rowid;"));
        }
        RecordingFile file;
        ASSERT_EQ(file.openRecording(path), QString());
        EXPECT_EQ(PlotRowsOfFile(file).has_value(), made.straight);
    }
}

} // namespace
} // namespace metrolog
