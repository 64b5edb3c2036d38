/*
 * Tests the zoom window, which plots a whole recording, or with PlotZoomChart a span of it, into
 * Graph(0) of its figure. Each test fills the fixture's store, builds a winZoom or calls
 * PlotZoomChart with the fixture's store, recording and state, then checks the traces, limits,
 * ticks and labels that result. The picture tests also build a reference figure with
 * ResetZoomChart, PlotRecords and SetRecordChartLimits over every stored record. They require the
 * zoom's reduced trace to render to the same pixels as that reference. A last group covers event
 * marks and the reuse of one open window through SingleWindow.
 */
#include "RecordWindowsFixture.h"

#include "plot/Figure.h"
#include "plot/FigureCore.h"
#include "plot/Graph.h"
#include "plot/TextLabel.h"
#include "plot/Trace.h"
#include "views/RecordChart.h"
#include "views/SingleWindow.h"
#include "views/ZoomChart.h"
#include "views/winZoom.h"

#include <QImage>
#include <QTime>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

namespace metrolog {
namespace {

TEST_F(OverloadRowsTest, ZoomBreaksTheLineAtAnOverloadAndKeepsTheChartsLimits)
{
    // Building the window is enough to plot it; no show or paint is needed before the graph is
    // read.
    const winZoom zoom(store, recording, state);
    const Graph &graph = *zoom.Figure1->Graph(0);

    ASSERT_EQ(graph.TraceCount(), 1);
    const Trace &trace = *graph.Trace(0);
    EXPECT_EQ(trace.x, (std::vector<double>{0.0, 1.0, 2.0, 3.0}));
    ASSERT_EQ(trace.y.size(), 4u);
    // The rows at seconds 1 and 2 keep their x values but get NaN y values, so the line breaks
    // there. The limits stay at ±2 rather than stretching to the overload.
    EXPECT_DOUBLE_EQ(trace.y[0], 2.5);
    EXPECT_TRUE(std::isnan(trace.y[1]));
    EXPECT_TRUE(std::isnan(trace.y[2]));
    EXPECT_DOUBLE_EQ(trace.y[3], 3.0);
    EXPECT_EQ(graph.MinX(), 0.0);
    EXPECT_EQ(graph.MaxX(), 3.0);
    EXPECT_EQ(graph.MinY(), -2.0);
    EXPECT_EQ(graph.MaxY(), 2.0);
}

// A span from second 100 still counts its clock time from the recording's
// first sample, at 10:00:00, and names the date of its own start.
TEST_F(RecordWindowsTest, ZoomClockTimeOfASpanCountsFromTheFirstSample)
{
    insertSeconds(0, 250);
    state.ClockTime = true;
    FigureCore figure;
    // Only seconds 100 to 150 are plotted, on a 668 by 477 figure.
    PlotZoomChart(figure, store, recording, state, 668, 477, ZoomSpan{100, 150});
    const Graph &graph = *figure.Graph(0);

    EXPECT_EQ(graph.XLabel, QStringLiteral("time (1 Mar 2026)"));
    ASSERT_GE(graph.XTick().size(), 2u);
    for (std::size_t i = 0; i < graph.XTick().size(); ++i) {
        // Tick values are seconds counted from the first sample, so tick 100 gives 10:00:00 + 100
        // s = 10:01:40. The same value is expected as the first label below.
        const QTime at = QTime(10, 0, 0).addSecs(static_cast<int>(graph.XTick()[i]));
        EXPECT_EQ(graph.XTickLabel()[i], at.toString(QStringLiteral("HH:mm:ss")));
    }
    EXPECT_EQ(graph.XTickLabel().front(), QStringLiteral("10:01:40"));
}

TEST_F(RecordWindowsTest, ZoomPlotsTheWholeRecordingOverTheChartsLimits)
{
    // 0 to 0.25 V: drawn in millivolts, the limits of 2 V as 2000 mV.
    insertSeconds(0, 250);
    const winZoom zoom(store, recording, state);
    const Graph &graph = *zoom.Figure1->Graph(0);

    ASSERT_EQ(graph.TraceCount(), 1);
    // Seconds 0 through 250 inclusive give 251 points, the last at 250 mV, which is 0.25 V.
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
    for (int second = 0; second <= 118; ++second) {
        const int ohms = 150 + second;
        // Below 200 Ω the reading carries 100 counts per ohm on range 1; from 200 Ω it carries 10
        // counts per ohm on range 2. The zoom must still give y = 150 + second for every row.
        insertAt(second, ohms < 200 ? ohmsReading(ohms * 100, 1, 0.01) : ohmsReading(ohms * 10, 2, 0.0001));
    }
    // With this exponent the ±2 limits are read in kΩ, and so appear as ±2000 on the Ω axis.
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
    insertAt(0, volts(1500));
    insertAt(1, volts(1600));
    insertAt(2, ohmsReading(15000, 1, 0.01));
    insertAt(3, ohmsReading(16000, 1, 0.01));
    const winZoom zoom(store, recording, state);
    const Graph &graph = *zoom.Figure1->Graph(0);

    const Trace &trace = *graph.Trace(0);
    // The point at 1.5, midway between the last volt row and the first ohm row, carries NaN so the
    // two quantities are not joined.
    EXPECT_EQ(trace.x, (std::vector<double>{0.0, 1.0, 1.5, 2.0, 3.0}));
    ASSERT_EQ(trace.y.size(), 5u);
    EXPECT_DOUBLE_EQ(trace.y[1], 1.6);
    EXPECT_TRUE(std::isnan(trace.y[2]));
    // 15000 counts on range 1 are drawn as 150 Ω. The y label lists both units in the order they
    // appear.
    EXPECT_DOUBLE_EQ(trace.y[3], 150.0);
    EXPECT_EQ(graph.YLabel, QStringLiteral("V=, \u2126"));
}

// Whether the ticks lie one step of 1, 2 or 5 x 10^n apart on its multiples.
::testing::AssertionResult OnRoundSteps(const std::vector<double> &ticks)
{
    // At least three ticks are needed so that the spacing after the first step can be checked too.
    if (ticks.size() < 3)
        return ::testing::AssertionFailure() << ticks.size() << " ticks";
    const double step = ticks[1] - ticks[0];
    // Splits the step into mantissa times a power of ten. For example, step 0.2 gives floor(log10
    // 0.2) = -1, power 0.1 and mantissa 2, which passes; step 25 gives power 10 and mantissa 2.5,
    // which fails.
    const double power = std::pow(10.0, std::floor(std::log10(step)));
    const double mantissa = step / power;
    const bool round = std::abs(mantissa - 1) < 1e-9 || std::abs(mantissa - 2) < 1e-9
        || std::abs(mantissa - 5) < 1e-9;
    if (!round)
        return ::testing::AssertionFailure() << "step " << step;
    // Every tick must be a whole multiple of the step, and each gap must equal the step within a
    // tolerance relative to it.
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        const double multiple = ticks[i] / step;
        if (std::abs(multiple - std::round(multiple)) > 1e-9
            || (i > 0 && std::abs(ticks[i] - ticks[i - 1] - step) > 1e-9 * step))
            return ::testing::AssertionFailure() << "tick " << ticks[i] << " with step " << step;
    }
    return ::testing::AssertionSuccess();
}

TEST_F(RecordWindowsTest, ZoomTicksFallOnRoundSteps)
{
    // Recordings of 164, 200000 and 1000000 seconds; only the first and
    // last second count for the axes.
    for (const std::int64_t last : {163, 199999, 999999}) {
        SCOPED_TRACE(last);
        open();
        // Two rows are enough, since only the first and last second count for the axes; ±1500
        // counts keep y inside the limits.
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
        // Each x tick must get exactly one label place.
        EXPECT_EQ(graph.XTickLabelPlaces().size(), graph.XTick().size());
    }
}

// Recordings of (second, counts) pairs for the zoom, in volts at 0.001 per
// count against the window's limits of -2 V ... 2 V.
struct ZoomShape {
    const char *name;
    // Pairs of (second, counts); seconds may repeat, jump or go backwards.
    std::vector<std::pair<std::int64_t, std::int32_t>> samples;
};

std::vector<ZoomShape> zoomShapes()
{
    // The fixed seed makes every run produce the same shapes.
    std::mt19937 random(7);
    const auto noise = [&random](int amplitude) {
        return std::uniform_int_distribution<int>(-amplitude, amplitude)(random);
    };
    const auto sine = [](std::int64_t i, double period, double amplitude) {
        // The sine's argument is i / period radians, so one full cycle spans about 6.28 × period
        // samples.
        return static_cast<std::int32_t>(std::lround(amplitude * std::sin(static_cast<double>(i) / period)));
    };
    std::vector<ZoomShape> shapes;
    const auto shape = [&shapes](const char *name, std::int64_t rows, auto sample) {
        ZoomShape made{name, {}};
        for (std::int64_t i = 0; i < rows; ++i)
            made.samples.push_back(sample(i));
        shapes.push_back(std::move(made));
    };
    // ±2600 counts is ±2.6 V, which crosses the ±2 V limits.
    shape("noise across the limits", 5000, [&](std::int64_t i) { return std::pair{i, noise(2600)}; });
    shape("noise inside the limits", 30000, [&](std::int64_t i) { return std::pair{i, noise(1900)}; });
    shape("steps", 20000, [&](std::int64_t i) {
        // Levels cycle through -1300, -400, 500 and 1400 counts, each held for 2500 samples with
        // ±3 counts of noise.
        return std::pair{i, static_cast<std::int32_t>((i / 2500) % 4 * 900 - 1300 + noise(3))};
    });
    // Counts over the window's MaxCounts of 20000 are overloads.
    shape("overload holes", 20000, [&](std::int64_t i) {
        // Gives runs of 20 overloads every 997 samples plus single ones on every 53rd sample;
        // 30000 counts exceed MaxCounts.
        const bool overload = i % 997 < 20 || i % 53 == 0;
        return std::pair{i, overload ? 30000 : sine(i, 700.0, 1500.0) + noise(40)};
    });
    shape("gaps", 20000, [&](std::int64_t i) {
        // After every 3000 samples the second jumps ahead by 500. For example, i = 3000 lands on
        // second 3500.
        return std::pair{i + i / 3000 * 500, sine(i, 900.0, 1700.0) + noise(20)};
    });
    shape("above and below the limits", 20000, [&](std::int64_t i) {
        // An amplitude of 4000 counts plus ±300 of noise swings to about ±4.3 V, well past both
        // limits.
        return std::pair{i, sine(i, 1500.0, 4000.0) + noise(300)};
    });
    shape("equal seconds and a clock set back", 6000, [&](std::int64_t i) {
        // The first 3000 rows give three rows per second, seconds 0 to 999. Row 3000 then drops to
        // second -600 and counts up to 2399.
        const std::int64_t second = i < 3000 ? i / 3 : i - 3000 - 600;
        return std::pair{second, sine(i, 200.0, 1800.0)};
    });
    shapes.push_back({"one sample", {{0, 1500}}});
    // Seconds 0 and 1 lie one second apart on an axis of 2000 seconds.
    shapes.push_back({"two samples in one column", {{0, 100}, {1, 1800}, {2000, -500}}});
    return shapes;
}

// Some thousand samples on each pixel column of the plot.
ZoomShape denseShape()
{
    std::mt19937 random(8);
    ZoomShape dense{"a thousand samples a pixel", {}};
    // Samples 600000 points of a sine with amplitude 1800 and ±60 counts of noise, seeded so every
    // run is the same.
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
        open();
        insertMany(shape.samples);
        const winZoom zoom(store, recording, state);
        const QImage thinned = zoom.Figure1->Render(zoom.Figure1->width(), zoom.Figure1->height());

        FigureCore everySample;
        // The reference plots every record of the query with the same steps the chart uses: reset,
        // plot, then limits from the first and last record's seconds. PlotRecords returns the
        // exponent those limits need.
        Graph &graph = ResetZoomChart(everySample);
        const std::vector<SampleRecord> records = store.recordingRecords();
        const std::int32_t axisExponent = PlotRecords(graph, records, state.MaxCounts, recording.RecordInterval);
        SetRecordChartLimits(graph, static_cast<double>(records.front().SECONDS),
                             static_cast<double>(records.back().SECONDS), state, axisExponent);
        // Both pictures are rendered at the zoom figure's size, so they can be compared pixel for
        // pixel.
        const QImage every = everySample.Render(zoom.Figure1->width(), zoom.Figure1->height());

        ASSERT_EQ(thinned.size(), every.size());
        // Pixel equality means thinning may drop points but must not change any drawn pixel.
        EXPECT_TRUE(thinned == every);
    }
};

TEST_F(ZoomPictureTest, ZoomDrawsThePictureOfEverySample)
{
    for (const ZoomShape &shape : zoomShapes())
        expectThePictureOfEverySample(shape);
}

TEST_F(ZoomPictureTest, ZoomOfAThousandSamplesAPixelDrawsThePictureOfEverySample)
{
    expectThePictureOfEverySample(denseShape());
}

TEST_F(RecordWindowsTest, ZoomThinsADenseRecordingToAFewPointsPerPixelColumn)
{
    std::vector<std::pair<std::int64_t, std::int32_t>> samples;
    for (std::int64_t i = 0; i < 100000; ++i)
        samples.push_back({i, static_cast<std::int32_t>(std::lround(1500.0 * std::sin(i / 9000.0)))});
    insertMany(samples);
    const winZoom zoom(store, recording, state);
    const Trace &trace = *zoom.Figure1->Graph(0)->Trace(0);

    // 100000 samples reduce to fewer than 5000 points, yet the first and last sample stay as the
    // ends of the trace.
    EXPECT_LT(trace.x.size(), 5000u);
    EXPECT_EQ(trace.x.front(), 0.0);
    EXPECT_EQ(trace.x.back(), 99999.0);
}

TEST_F(RecordWindowsTest, ZoomOfOneSampleHasAZeroWidthXAxisAndStillDraws)
{
    insertAt(0, volts(1500));
    const winZoom zoom(store, recording, state);
    const Graph &graph = *zoom.Figure1->Graph(0);

    EXPECT_EQ(graph.MinX(), 0.0);
    // One sample gives MinX equal to MaxX, and rendering must still produce an image.
    EXPECT_EQ(graph.MaxX(), 0.0);
    EXPECT_FALSE(zoom.Figure1->Render(668, 477).isNull());
}

TEST_F(RecordWindowsTest, ZoomOfAnEmptyStoreSpansDataCountSeconds)
{
    const winZoom zoom(store, recording, state);
    const Graph &graph = *zoom.Figure1->Graph(0);

    // With no rows there is no trace and no unit label. The x axis spans 0 to 100 and y stays at
    // the unscaled ±2, where millivolt data gives ±2000.
    EXPECT_EQ(graph.TraceCount(), 0);
    EXPECT_EQ(graph.YLabel, QString());
    EXPECT_EQ(graph.MinX(), 0.0);
    EXPECT_EQ(graph.MaxX(), 100.0);
    EXPECT_EQ(graph.MinY(), -2.0);
    EXPECT_EQ(graph.MaxY(), 2.0);
}

TEST_F(RecordWindowsTest, AnOpenZoomWindowIsReusedAndAClosedOneRebuilt)
{
    SingleWindow<winZoom> zoom;
    auto make = [this] { return new winZoom(store, recording, state); };
    auto points = [](winZoom *window) {
        const Graph &graph = *window->Figure1->Graph(0);
        // An empty graph has no trace, so it counts as zero points.
        return graph.TraceCount() == 0 ? std::size_t{0} : graph.Trace(0)->x.size();
    };
    insertSeconds(0, 9);

    winZoom *first = zoom.show(make);
    insertSeconds(10, 19);
    // While the first window is open, show returns it again instead of calling make.
    EXPECT_EQ(zoom.show(make), first);
    // The open window is not replotted, so it still holds only the 10 points it had when built.
    EXPECT_EQ(points(first), 10u);

    first->PushButton1->click();
    // The button closes the window, and processing deferred deletes lets SingleWindow see it as
    // gone; the next show then builds a window with all 20 rows.
    runDeferredDeletes();
    winZoom *second = zoom.show(make);
    EXPECT_EQ(points(second), 20u);
    second->close();
    // Closes and deletes the second window so that no window outlives the test.
    runDeferredDeletes();
}

TEST_F(RecordWindowsTest, ZoomMarksEveryEventOfTheRecording)
{
    // Three pages' worth of the main chart; the stop is noted a second
    // after the last sample, and the axis takes it in.
    insertSeconds(0, 250);
    for (const RecordingEvent &event :
         {RecordingEvent{QStringLiteral("2026-01-01 00:00:00"), 30, QStringLiteral("raised"),
                         QStringLiteral("below 3 V (2.95 V)")},
          RecordingEvent{QStringLiteral("2026-01-01 00:00:00"), 40, QStringLiteral("cleared"),
                         QStringLiteral("below 3 V (3.1 V)")},
          RecordingEvent{QStringLiteral("2026-01-01 00:00:00"), 251, QStringLiteral("stopped"),
                         QStringLiteral("above 5 V")}})
        ASSERT_TRUE(store.insertEvent(event));

    const winZoom zoom(store, recording, state);
    const Graph &graph = *zoom.Figure1->Graph(0);

    ASSERT_EQ(graph.TraceCount(), 2);
    const Trace &marks = *graph.Trace(1);
    // Only two of the three events get marks. Each mark is a vertical pair of points at its
    // second, and the pairs are separated by a NaN point, which gives 2 × 2 + 1 = 5 points.
    ASSERT_EQ(marks.x.size(), 5u);
    EXPECT_EQ(marks.x[0], 30.0);
    EXPECT_EQ(marks.x[1], 30.0);
    EXPECT_TRUE(std::isnan(marks.y[2]));
    EXPECT_EQ(marks.x[3], 251.0);
    EXPECT_EQ(marks.x[4], 251.0);
    EXPECT_EQ(marks.LineStyle, Trace::LineDashed);
    ASSERT_EQ(graph.TextLabelCount(), 2);
    EXPECT_EQ(graph.TextLabel(0)->Text, QStringLiteral("below 3 V"));
    // The raised event's label drops its bracketed value, and the stop's label gets a "stop: "
    // prefix.
    EXPECT_EQ(graph.TextLabel(1)->Text, QStringLiteral("stop: above 5 V"));
    // The last label would run out of the box on the right: it ends at its line.
    EXPECT_EQ(graph.TextLabel(0)->HorizontalAlignment, TextLabel::AlignLeft);
    EXPECT_EQ(graph.TextLabel(1)->HorizontalAlignment, TextLabel::AlignRight);
    EXPECT_EQ(graph.MinX(), 0.0);
    // The stop at second 251 widens the x axis one second past the last sample, at 250.
    EXPECT_EQ(graph.MaxX(), 251.0);
    EXPECT_EQ(graph.MinY(), -2000.0);
    EXPECT_EQ(graph.MaxY(), 2000.0);
}

TEST_F(ZoomPictureTest, EventsWithoutMarksLeaveTheZoomAsItWas)
{
    insertSeconds(0, 250);
    const winZoom plain(store, recording, state);
    const QImage before = plain.Figure1->Render(plain.Figure1->width(), plain.Figure1->height());
    ASSERT_TRUE(store.insertEvent(RecordingEvent{QStringLiteral("2026-01-01 00:00:00"), 300,
                                                 QStringLiteral("cleared"), QStringLiteral("below 3 V")}));
    const winZoom withEvent(store, recording, state);
    EXPECT_EQ(withEvent.Figure1->Graph(0)->TraceCount(), 1);
    // The unmarked event must leave both the trace count and the rendered pixels unchanged,
    // including the x axis, which does not stretch to second 300.
    EXPECT_TRUE(withEvent.Figure1->Render(plain.Figure1->width(), plain.Figure1->height()) == before);
}

} // namespace
} // namespace metrolog
