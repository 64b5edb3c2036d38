/*
 * Tests the recording's table window and its zoom window, both fed from a store of sample rows.
 * The table tests cover row texts, time order, row lookup out of order, reloading after the
 * recording is replaced, headings, column layout and OL for overloads. The zoom tests cover the
 * single trace, breaks at overloads and at a change of quantity, one unit across an auto-range
 * change, limits taken from the chart state, and tick steps. The picture tests redraw each
 * recording with PlotRecords and SetRecordChartLimits on a bare FigureCore, and they require the
 * zoom's thinned trace to give the identical image. Last come the SingleWindow reuse rules and a
 * store that cannot be read.
 */
#include "StoreRows.h"

#include "meter/MeasurementTexts.h"
#include "plot/Figure.h"
#include "plot/FigureCore.h"
#include "plot/Graph.h"
#include "plot/Trace.h"
#include "store/RecordingState.h"
#include "views/ChartState.h"
#include "views/RecordChart.h"
#include "views/SingleWindow.h"
#include "views/winTable.h"
#include "views/winZoom.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QPushButton>
#include <QTableView>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace metrolog {
namespace {

// The fixture opens the store for each test and sets 100 samples a page with limits of -2 to 2 V,
// which the zoom uses for its value axis.
class RecordWindowsTest : public ::testing::Test, public StoreRows
{
protected:
    void SetUp() override
    {
        // The store has to be open before any helper inserts rows.
        open();
        state.DataCount = 100;
        state.LineRangeMin = -2.0;
        state.LineRangeMax = 2.0;
    }

    // Runs the deletions that closing a window scheduled.
    static void runDeferredDeletes()
    {
        // With no event loop running in the tests, deletions scheduled by closing a window wait
        // until the posted DeferredDelete events are sent here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // recording supplies RecordInterval, and state supplies MaxCounts and the value limits; the
    // windows read both when they are made.
    RecordingState recording;
    ChartState state;
};

// Gives each column's display text for one row, so that a whole row can be compared with one
// vector.
std::vector<std::string> rowTexts(const QAbstractItemModel &model, int row)
{
    std::vector<std::string> texts;
    for (int column = 0; column < model.columnCount(); ++column)
        texts.push_back(model.index(row, column).data().toString().toStdString());
    return texts;
}

// The rows were inserted out of time order, and the table lists them by date. The negative reading
// shows -12.345 (12345 counts), the AC reading 0.07 (7 × 0.01), and the kΩ reading 0.2000, keeping
// the four places of its 0.0001 multiplier.
TEST_F(RecordWindowsTest, TableListsTheRowsInTimeOrderWithTheirTexts)
{
    Reading negative = volts(12345);
    negative.UT_Sign = -1.0;
    Reading acAmps = volts(7);
    acAmps.UT_Unit = 8;
    acAmps.UT_ACDC = 1;
    acAmps.UT_AUTO = 2;
    acAmps.UT_Multiply = 0.01;
    // 0.2000 kΩ: the value keeps the decimals the meter showed.
    Reading kiloOhms = volts(2000);
    kiloOhms.UT_Unit = 4;
    kiloOhms.UT_Range = 2;
    kiloOhms.UT_ACDC = 0;
    kiloOhms.UT_Multiply = 0.0001;
    // Inserted out of time order: the table sorts by date.
    insertAt(65, acAmps);
    insertAt(0, negative);
    insertAt(70, kiloOhms);

    const winTable table(store, state.MaxCounts);
    const QAbstractItemModel &model = *table.Listbox1->model();

    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(rowTexts(model, 0),
              (std::vector<std::string>{"2026-03-01 10:00:00", "DC", "-12.345", "V=", "AUTO", "0"}));
    EXPECT_EQ(rowTexts(model, 1),
              (std::vector<std::string>{"2026-03-01 10:01:05", "AC", "0.07", "mA", "MAN", "65"}));
    EXPECT_EQ(rowTexts(model, 2),
              (std::vector<std::string>{"2026-03-01 10:01:10", "", "0.2000", "k\u2126", "AUTO", "70"}));
}

// Seconds are i + i / 500 × 40, so row 500 lands on second 540. The second loop's seconds run from
// -2900 to -2501, before the first block. Two more rows share second 300. Every row must match the
// query's row at the same index.
TEST_F(RecordWindowsTest, TableListsALongRecordingAsTheRecordingQueryDoes)
{
    std::vector<std::pair<std::int64_t, std::int32_t>> samples;
    for (std::int64_t i = 0; i < 1500; ++i)
        samples.push_back({i + i / 500 * 40, static_cast<std::int32_t>(i % 97 == 0 ? 30000 : i * 7 - 900)});
    // A clock set back an hour, and samples of one second.
    for (std::int64_t i = 0; i < 400; ++i)
        samples.push_back({i - 3600 + 700, static_cast<std::int32_t>(-i)});
    samples.push_back({300, 1});
    samples.push_back({300, 2});
    insertMany(samples);
    const std::vector<SampleRecord> records = store.recordingRecords();
    const auto expected = [&](std::size_t row) {
        const SampleRecord &r = records[row];
        return std::vector<std::string>{r.SDATE.toStdString(),
                                        GetACDCtxt(r.ACDC).toStdString(),
                                        r.valueText(state.MaxCounts).toStdString(),
                                        GetUNITtxt(r.UNIT, r.RANGE, r.AUTO).toStdString(),
                                        GetAUTOtxt(r.AUTO).toStdString(),
                                        std::to_string(r.SECONDS)};
    };

    const winTable table(store, state.MaxCounts);
    const QAbstractItemModel &model = *table.Listbox1->model();
    ASSERT_EQ(model.rowCount(), static_cast<int>(records.size()));
    // The end first, then the middle, as a dragged scroll bar asks, then
    // every row.
    std::vector<int> order = {model.rowCount() - 1, 1000, 999, 1001, 300};
    for (int row = 0; row < model.rowCount(); ++row)
        order.push_back(row);
    for (const int row : order) {
        SCOPED_TRACE(row);
        ASSERT_EQ(rowTexts(model, row), expected(static_cast<std::size_t>(row)));
    }
}

// After deleteAll and new inserts, a row never read before gives no data. Once pending events run,
// the table lists the 600 new rows, the first being second 5000, which is 1 h 23 min 20 s after
// second 0.
TEST_F(RecordWindowsTest, TableListsTheNewRecordingOnceItReplacesTheOneShown)
{
    insertSeconds(0, 999);
    const winTable table(store, state.MaxCounts);
    const QAbstractItemModel &model = *table.Listbox1->model();
    EXPECT_EQ(rowTexts(model, 0)[0], "2026-03-01 10:00:00");

    store.deleteAll();
    insertSeconds(5000, 5599);
    // Rows not read before cannot be shown from the old recording.
    EXPECT_FALSE(model.index(900, 0).data().isValid());
    QCoreApplication::processEvents();

    ASSERT_EQ(model.rowCount(), 600);
    EXPECT_EQ(rowTexts(model, 0)[0], "2026-03-01 11:23:20");
    EXPECT_EQ(rowTexts(model, 599)[5], "599");
}

// Volts at 0.001 per count around counts over the window's MaxCounts of
// 3000: the samples at seconds 1 and 2 are overloads.
class OverloadRowsTest : public RecordWindowsTest
{
protected:
    // The base SetUp runs first so that the store is open before these four rows go in.
    void SetUp() override
    {
        RecordWindowsTest::SetUp();
        // With a limit of 3000, the 3001 and 110130 counts are overloads and the 3000 count is
        // not.
        state.MaxCounts = 3000;
        insertAt(0, volts(2500));
        insertAt(1, volts(3001));
        insertAt(2, volts(110130));
        insertAt(3, volts(3000));
    }
};

// Only the value column changes for an overload; the other five columns of that row keep their
// usual texts.
TEST_F(OverloadRowsTest, TableReadsOLForACountOverTheWindowsLimit)
{
    const winTable table(store, state.MaxCounts);
    const QAbstractItemModel &model = *table.Listbox1->model();

    ASSERT_EQ(model.rowCount(), 4);
    std::vector<std::string> values;
    for (int row = 0; row < 4; ++row)
        values.push_back(model.index(row, 2).data().toString().toStdString());
    EXPECT_EQ(values, (std::vector<std::string>{"2.500", "OL", "OL", "3.000"}));
    EXPECT_EQ(rowTexts(model, 1),
              (std::vector<std::string>{"2026-03-01 10:00:01", "DC", "OL", "V=", "AUTO", "1"}));
}

// An overloaded sample stays in x but gets NaN in y, which breaks the line there. The x axis runs
// from the first to the last second (0 to 3), and the y axis takes the state's -2 to 2 V unchanged
// rather than fitting to the data. At 2.5 V the axis stays in volts.
TEST_F(OverloadRowsTest, ZoomBreaksTheLineAtAnOverloadAndKeepsTheChartsLimits)
{
    const winZoom zoom(store, recording, state);
    const Graph &graph = *zoom.Figure1->Graph(0);

    ASSERT_EQ(graph.TraceCount(), 1);
    const Trace &trace = *graph.Trace(0);
    EXPECT_EQ(trace.x, (std::vector<double>{0.0, 1.0, 2.0, 3.0}));
    ASSERT_EQ(trace.y.size(), 4u);
    EXPECT_DOUBLE_EQ(trace.y[0], 2.5);
    EXPECT_TRUE(std::isnan(trace.y[1]));
    EXPECT_TRUE(std::isnan(trace.y[2]));
    EXPECT_DOUBLE_EQ(trace.y[3], 3.0);
    EXPECT_EQ(graph.MinX(), 0.0);
    EXPECT_EQ(graph.MaxX(), 3.0);
    EXPECT_EQ(graph.MinY(), -2.0);
    EXPECT_EQ(graph.MaxY(), 2.0);
}

TEST_F(RecordWindowsTest, TableOfAnEmptyStoreShowsOnlyTheHeadings)
{
    const winTable table(store, state.MaxCounts);
    const QAbstractItemModel &model = *table.Listbox1->model();

    EXPECT_EQ(model.rowCount(), 0);
    std::vector<std::string> headings;
    for (int column = 0; column < model.columnCount(); ++column)
        headings.push_back(model.headerData(column, Qt::Horizontal).toString().toStdString());
    EXPECT_EQ(headings, (std::vector<std::string>{"DATE", "ACDC", "VALUE", "UNIT", "AUTO", "SECONDS"}));
}

TEST_F(RecordWindowsTest, TableColumnsHaveTheirWidthsAndAlignments)
{
    insertSeconds(0, 0);
    const winTable table(store, state.MaxCounts);
    const QAbstractItemModel &model = *table.Listbox1->model();
    const int widths[] = {150, 70, 100, 50, 70, 100};
    const bool right[] = {false, false, true, false, false, true};
    for (int column = 0; column < 6; ++column) {
        SCOPED_TRACE(column);
        EXPECT_EQ(table.Listbox1->columnWidth(column), widths[column]);
        const auto alignment = model.index(0, column).data(Qt::TextAlignmentRole).value<Qt::Alignment>();
        EXPECT_EQ(alignment & Qt::AlignHorizontal_Mask, right[column] ? Qt::AlignRight : Qt::AlignHCenter);
    }
}

TEST_F(RecordWindowsTest, WindowsAreFixedInSizeWithTheirCaptionsAndTips)
{
    const winTable table(store, state.MaxCounts);
    EXPECT_EQ(table.windowTitle(), QStringLiteral("Recorded values – table"));
    EXPECT_EQ(table.minimumSize(), QSize(615, 400));
    EXPECT_EQ(table.maximumSize(), QSize(615, 400));
    EXPECT_FALSE(table.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(table.Listbox1->geometry(), QRect(13, 14, 582, 341));
    EXPECT_EQ(table.Listbox1->toolTip(), QStringLiteral("Recorded values"));
    EXPECT_EQ(table.Listbox1->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(table.btnOK->geometry(), QRect(515, 367, 80, 20));
    EXPECT_EQ(table.btnOK->text(), QStringLiteral("OK"));
    EXPECT_TRUE(table.btnOK->isDefault());

    const winZoom zoom(store, recording, state);
    EXPECT_EQ(zoom.windowTitle(), QStringLiteral("Recorded values – whole recording"));
    EXPECT_EQ(zoom.minimumSize(), QSize(708, 536));
    EXPECT_EQ(zoom.maximumSize(), QSize(708, 536));
    EXPECT_FALSE(zoom.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(zoom.Figure1->geometry(), QRect(20, 14, 668, 477));
    EXPECT_EQ(zoom.Figure1->toolTip(), QStringLiteral("Graph of recorded values"));
    EXPECT_EQ(zoom.PushButton1->geometry(), QRect(608, 502, 80, 20));
    EXPECT_EQ(zoom.PushButton1->text(), QStringLiteral("OK"));
    EXPECT_TRUE(zoom.PushButton1->isDefault());
}

// The zoom spans the whole recording (0 to 250 s) rather than a page of DataCount seconds.
TEST_F(RecordWindowsTest, ZoomPlotsTheWholeRecordingOverTheChartsLimits)
{
    // 0 to 0.25 V: drawn in millivolts, the limits of 2 V as 2000 mV.
    insertSeconds(0, 250);
    const winZoom zoom(store, recording, state);
    const Graph &graph = *zoom.Figure1->Graph(0);

    ASSERT_EQ(graph.TraceCount(), 1);
    EXPECT_EQ(graph.Trace(0)->x.size(), 251u);
    EXPECT_DOUBLE_EQ(graph.Trace(0)->y.back(), 250.0);
    EXPECT_EQ(graph.MinX(), 0.0);
    EXPECT_EQ(graph.MaxX(), 250.0);
    EXPECT_EQ(graph.MinY(), -2000.0);
    EXPECT_EQ(graph.MaxY(), 2000.0);
    EXPECT_EQ(graph.YLabel, QStringLiteral("mV="));
    EXPECT_EQ(zoom.Figure1->BackGroundColor(), Color(0xE7E7E7));
}

// 150 Ω rising to 268 Ω while the meter ranges up to kΩ at 200 Ω: one
// rising line in Ω under the limits fitted in the kΩ range (2 kΩ).
TEST_F(RecordWindowsTest, ZoomKeepsOneUnitAcrossAnAutoRangeChange)
{
    // Below 200 Ω there are 100 counts per ohm at 0.01, so 150 Ω is 15000 counts. From 200 Ω there
    // are 10 counts per ohm at 0.0001, so 200 Ω is 2000 counts, read as 0.2 kΩ.
    for (int second = 0; second <= 118; ++second) {
        const int ohms = 150 + second;
        insertAt(second, ohms < 200 ? ohmsReading(ohms * 100, 1, 0.01) : ohmsReading(ohms * 10, 2, 0.0001));
    }
    // The limits are ±2 in units of 10^3, so on an axis drawn in Ω they become ±2000.
    state.LineRangeExponent = 3;
    const winZoom zoom(store, recording, state);
    const Graph &graph = *zoom.Figure1->Graph(0);

    ASSERT_EQ(graph.TraceCount(), 1);
    const std::vector<double> &y = graph.Trace(0)->y;
    ASSERT_EQ(y.size(), 119u);
    for (std::size_t i = 0; i < y.size(); ++i)
        EXPECT_NEAR(y[i], 150.0 + double(i), 1e-9) << i;
    EXPECT_EQ(graph.YLabel, QStringLiteral("\u2126"));
    EXPECT_EQ(graph.MinY(), -2000.0);
    EXPECT_EQ(graph.MaxY(), 2000.0);
}

// Volts, then the switch turned to ohms: the zoom's line breaks between
// them, as the main chart's does.
TEST_F(RecordWindowsTest, ZoomDoesNotJoinTwoQuantities)
{
    // The break is an extra point at x 1.5, midway between the last volt and the first ohm sample,
    // with NaN for y.
    insertAt(0, volts(1500));
    insertAt(1, volts(1600));
    insertAt(2, ohmsReading(15000, 1, 0.01));
    insertAt(3, ohmsReading(16000, 1, 0.01));
    const winZoom zoom(store, recording, state);
    const Graph &graph = *zoom.Figure1->Graph(0);

    const Trace &trace = *graph.Trace(0);
    EXPECT_EQ(trace.x, (std::vector<double>{0.0, 1.0, 1.5, 2.0, 3.0}));
    ASSERT_EQ(trace.y.size(), 5u);
    EXPECT_DOUBLE_EQ(trace.y[1], 1.6);
    EXPECT_TRUE(std::isnan(trace.y[2]));
    EXPECT_DOUBLE_EQ(trace.y[3], 150.0);
    EXPECT_EQ(graph.YLabel, QStringLiteral("V=, \u2126"));
}

// Whether the ticks lie one step of 1, 2 or 5 x 10^n apart on its multiples.
::testing::AssertionResult OnRoundSteps(const std::vector<double> &ticks)
{
    // At least three ticks are needed so that there is a spacing to check beyond the one that
    // defines the step.
    if (ticks.size() < 3)
        return ::testing::AssertionFailure() << ticks.size() << " ticks";
    const double step = ticks[1] - ticks[0];
    const double power = std::pow(10.0, std::floor(std::log10(step)));
    const double mantissa = step / power;
    const bool round = std::abs(mantissa - 1) < 1e-9 || std::abs(mantissa - 2) < 1e-9
        || std::abs(mantissa - 5) < 1e-9;
    if (!round)
        return ::testing::AssertionFailure() << "step " << step;
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        // Every tick must be a whole multiple of the step, and each spacing must equal the step to
        // a relative 1e-9.
        const double multiple = ticks[i] / step;
        if (std::abs(multiple - std::round(multiple)) > 1e-9
            || (i > 0 && std::abs(ticks[i] - ticks[i - 1] - step) > 1e-9 * step))
            return ::testing::AssertionFailure() << "tick " << ticks[i] << " with step " << step;
    }
    return ::testing::AssertionSuccess();
}

// Each length reopens the store, and holds only two samples, at second 0 and the last second, with
// counts of ±1500.
TEST_F(RecordWindowsTest, ZoomTicksFallOnRoundSteps)
{
    // Recordings of 164, 200000 and 1000000 seconds; only the first and
    // last second count for the axes.
    for (const std::int64_t last : {163, 199999, 999999}) {
        SCOPED_TRACE(last);
        open();
        insertMany({{0, 1500}, {last, -1500}});
        const winZoom zoom(store, recording, state);
        const Graph &graph = *zoom.Figure1->Graph(0);
        EXPECT_TRUE(OnRoundSteps(graph.XTick()));
        EXPECT_TRUE(OnRoundSteps(graph.YTick()));
        // A painting fits the steps to the labels; they stay round.
        zoom.Figure1->Render(zoom.Figure1->width(), zoom.Figure1->height());
        EXPECT_TRUE(OnRoundSteps(graph.XTick()));
        EXPECT_TRUE(OnRoundSteps(graph.YTick()));
        EXPECT_EQ(graph.XTick().front(), 0.0);
        EXPECT_EQ(graph.XTickLabelPlaces().size(), graph.XTick().size());
    }
}

// Recordings of (second, counts) pairs for the zoom, in volts at 0.001 per
// count against the window's limits of -2 V ... 2 V.
struct ZoomShape {
    const char *name;
    std::vector<std::pair<std::int64_t, std::int32_t>> samples;
};

// The generator has a fixed seed, so the noise, and with it any failing picture, is the same on
// every run. noise() is uniform over -amplitude to +amplitude inclusive, and sine() rounds
// amplitude × sin(i / period) to whole counts.
std::vector<ZoomShape> zoomShapes()
{
    std::mt19937 random(7);
    const auto noise = [&random](int amplitude) {
        return std::uniform_int_distribution<int>(-amplitude, amplitude)(random);
    };
    const auto sine = [](std::int64_t i, double period, double amplitude) {
        return static_cast<std::int32_t>(std::lround(amplitude * std::sin(static_cast<double>(i) / period)));
    };
    std::vector<ZoomShape> shapes;
    // Builds rows samples by calling sample(i) for i from 0 up, and appends the shape to the list.
    const auto shape = [&shapes](const char *name, std::int64_t rows, auto sample) {
        ZoomShape made{name, {}};
        for (std::int64_t i = 0; i < rows; ++i)
            made.samples.push_back(sample(i));
        shapes.push_back(std::move(made));
    };
    // 2600 counts is 2.6 V, so the samples run past the ±2 V limits on both sides.
    shape("noise across the limits", 5000, [&](std::int64_t i) { return std::pair{i, noise(2600)}; });
    shape("noise inside the limits", 30000, [&](std::int64_t i) { return std::pair{i, noise(1900)}; });
    // The level changes every 2500 rows and cycles through -1300, -400, 500 and 1400 counts, with
    // ±3 counts of noise.
    shape("steps", 20000, [&](std::int64_t i) {
        return std::pair{i, static_cast<std::int32_t>((i / 2500) % 4 * 900 - 1300 + noise(3))};
    });
    // Counts over the window's MaxCounts of 20000 are overloads.
    shape("overload holes", 20000, [&](std::int64_t i) {
        // Runs of 20 overloads start every 997 rows, and every 53rd row is a single overload.
        const bool overload = i % 997 < 20 || i % 53 == 0;
        return std::pair{i, overload ? 30000 : sine(i, 700.0, 1500.0) + noise(40)};
    });
    shape("gaps", 20000, [&](std::int64_t i) {
        // After each 3000 rows the seconds jump by 500: row 2999 is at second 2999 and row 3000 at
        // second 3500.
        return std::pair{i + i / 3000 * 500, sine(i, 900.0, 1700.0) + noise(20)};
    });
    shape("above and below the limits", 20000, [&](std::int64_t i) {
        // The peaks of 4000 counts lie well past the ±2000-count limits, so the line leaves the
        // plot at the top and the bottom.
        return std::pair{i, sine(i, 1500.0, 4000.0) + noise(300)};
    });
    shape("equal seconds and a clock set back", 6000, [&](std::int64_t i) {
        // The first 3000 rows come three to a second, covering seconds 0 to 999. The rest restart
        // at -600 (row 3000) and end at 2399, so seconds repeat and go backwards.
        const std::int64_t second = i < 3000 ? i / 3 : i - 3000 - 600;
        return std::pair{second, sine(i, 200.0, 1800.0)};
    });
    shapes.push_back({"one sample", {{0, 1500}}});
    // With the axis spanning 2000 s, seconds 0 and 1 fall on one pixel column, while the last
    // sample stands alone.
    shapes.push_back({"two samples in one column", {{0, 100}, {1, 1800}, {2000, -500}}});
    return shapes;
}

// Some thousand samples on each pixel column of the plot.
ZoomShape denseShape()
{
    std::mt19937 random(8);
    ZoomShape dense{"a thousand samples a pixel", {}};
    for (std::int64_t i = 0; i < 600000; ++i) {
        const double wave = 1800.0 * std::sin(static_cast<double>(i) / 20000.0);
        dense.samples.push_back({i, static_cast<std::int32_t>(std::lround(wave))
                                        + std::uniform_int_distribution<int>(-60, 60)(random)});
    }
    return dense;
}

class ZoomPictureTest : public RecordWindowsTest
{
protected:
    // The zoom window's picture, and the picture of the same figure
    // drawing every sample of the recording query.
    void expectThePictureOfEverySample(const ZoomShape &shape)
    {
        SCOPED_TRACE(shape.name);
        // Each shape gets a freshly opened store, so that no rows of the previous shape remain.
        open();
        insertMany(shape.samples);
        const winZoom zoom(store, recording, state);
        const QImage thinned = zoom.Figure1->Render(zoom.Figure1->width(), zoom.Figure1->height());

        FigureCore everySample;
        // The reference figure is set up the way the zoom's is, and then given every record, with
        // no thinning.
        Graph &graph = ResetZoomChart(everySample);
        const std::vector<SampleRecord> records = store.recordingRecords();
        // PlotRecords returns the exponent that the value axis is drawn in, and
        // SetRecordChartLimits needs it to scale the volt limits. For example, -3 turns ±2 V into
        // ±2000.
        const std::int32_t axisExponent = PlotRecords(graph, records, state.MaxCounts, recording.RecordInterval);
        // The x limits are the first and last records' seconds; every shape has at least one
        // sample, so front() and back() exist.
        SetRecordChartLimits(graph, static_cast<double>(records.front().SECONDS),
                             static_cast<double>(records.back().SECONDS), state, axisExponent);
        const QImage every = everySample.Render(zoom.Figure1->width(), zoom.Figure1->height());

        ASSERT_EQ(thinned.size(), every.size());
        // Both images must be equal in every pixel, so thinning may drop only points that change
        // no pixel.
        EXPECT_TRUE(thinned == every);
    }
};

TEST_F(ZoomPictureTest, ZoomDrawsThePictureOfEverySample)
{
    for (const ZoomShape &shape : zoomShapes())
        expectThePictureOfEverySample(shape);
}

// A separate test for the dense shape, at about a thousand samples per pixel column.
TEST_F(ZoomPictureTest, ZoomOfAThousandSamplesAPixelDrawsThePictureOfEverySample)
{
    expectThePictureOfEverySample(denseShape());
}

// 100000 one-second samples come down to fewer than 5000 points. The first and last seconds are
// kept, so the x range is unchanged.
TEST_F(RecordWindowsTest, ZoomThinsADenseRecordingToAFewPointsPerPixelColumn)
{
    std::vector<std::pair<std::int64_t, std::int32_t>> samples;
    for (std::int64_t i = 0; i < 100000; ++i)
        samples.push_back({i, static_cast<std::int32_t>(std::lround(1500.0 * std::sin(i / 9000.0)))});
    insertMany(samples);
    const winZoom zoom(store, recording, state);
    const Trace &trace = *zoom.Figure1->Graph(0)->Trace(0);

    EXPECT_LT(trace.x.size(), 5000u);
    EXPECT_EQ(trace.x.front(), 0.0);
    EXPECT_EQ(trace.x.back(), 99999.0);
}

// A single sample gives equal x limits, and rendering at the window's figure size must still give
// an image.
TEST_F(RecordWindowsTest, ZoomOfOneSampleHasAZeroWidthXAxisAndStillDraws)
{
    insertAt(0, volts(1500));
    const winZoom zoom(store, recording, state);
    const Graph &graph = *zoom.Figure1->Graph(0);

    EXPECT_EQ(graph.MinX(), 0.0);
    EXPECT_EQ(graph.MaxX(), 0.0);
    EXPECT_FALSE(zoom.Figure1->Render(668, 477).isNull());
}

// Without rows, the x axis spans DataCount seconds (100), and the y axis spans the state's limits
// in volts (±2) with no unit label.
TEST_F(RecordWindowsTest, ZoomOfAnEmptyStoreSpansDataCountSeconds)
{
    const winZoom zoom(store, recording, state);
    const Graph &graph = *zoom.Figure1->Graph(0);

    EXPECT_EQ(graph.TraceCount(), 0);
    EXPECT_EQ(graph.YLabel, QString());
    EXPECT_EQ(graph.MinX(), 0.0);
    EXPECT_EQ(graph.MaxX(), 100.0);
    EXPECT_EQ(graph.MinY(), -2.0);
    EXPECT_EQ(graph.MaxY(), 2.0);
}

// points() counts the trace's x values, or 0 when there is no trace.
TEST_F(RecordWindowsTest, AnOpenZoomWindowIsReusedAndAClosedOneRebuilt)
{
    SingleWindow<winZoom> zoom;
    auto make = [this] { return new winZoom(store, recording, state); };
    auto points = [](winZoom *window) {
        const Graph &graph = *window->Figure1->Graph(0);
        return graph.TraceCount() == 0 ? std::size_t{0} : graph.Trace(0)->x.size();
    };
    insertSeconds(0, 9);

    winZoom *first = zoom.show(make);
    insertSeconds(10, 19);
    // The open zoom is returned again and keeps the 10 points it drew when made, not the 20 rows
    // now stored.
    EXPECT_EQ(zoom.show(make), first);
    EXPECT_EQ(points(first), 10u);

    first->PushButton1->click();
    // Here the closed zoom is deleted before show(), which then builds a new one over all 20 rows.
    runDeferredDeletes();
    winZoom *second = zoom.show(make);
    EXPECT_EQ(points(second), 20u);
    second->close();
    runDeferredDeletes();
}

// Unlike the zoom test above, the table is shown again before the closed window's deferred
// deletion runs, and it is still a new window over 20 rows.
TEST_F(RecordWindowsTest, AnOpenTableWindowIsReusedAndAClosedOneReloaded)
{
    SingleWindow<winTable> table;
    auto make = [this] { return new winTable(store, state.MaxCounts); };
    insertSeconds(0, 9);

    winTable *first = table.show(make);
    insertSeconds(10, 19);
    first->showMinimized();
    EXPECT_EQ(table.show(make), first);
    EXPECT_FALSE(first->isMinimized());
    EXPECT_EQ(first->Listbox1->model()->rowCount(), 10);

    first->btnOK->click();
    // Shown again before the closed window is deleted: still a fresh one.
    winTable *second = table.show(make);
    EXPECT_EQ(second->Listbox1->model()->rowCount(), 20);
    second->close();
    runDeferredDeletes();
}

// A store that was never opened gives a table with no rows, and a zoom with no trace and no unit
// label, instead of failing.
TEST(RecordViewsWithoutStoreTest, AStoreThatCannotBeReadGivesEmptyViews)
{
    RecordStore unopened;
    const RecordingState recording;
    const ChartState state;

    const winTable table(unopened, state.MaxCounts);
    EXPECT_EQ(table.Listbox1->model()->rowCount(), 0);

    const winZoom zoom(unopened, recording, state);
    EXPECT_EQ(zoom.Figure1->Graph(0)->TraceCount(), 0);
    EXPECT_EQ(zoom.Figure1->Graph(0)->YLabel, QString());
}

} // namespace
} // namespace metrolog
