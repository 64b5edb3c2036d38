#include "StoreRows.h"

#include "plot/Figure.h"
#include "plot/Graph.h"
#include "plot/TextLabel.h"
#include "plot/Trace.h"
#include "store/RecordingState.h"
#include "views/ChartState.h"
#include "views/EventMarks.h"
#include "views/MainChart.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace metrolog {
namespace {

// The rows of volts() below 1000 counts are under a volt: the
// charts draw them in millivolts.
constexpr int Milli = -3;

class MainChartTest : public ::testing::Test, public StoreRows
{
protected:
    void SetUp() override
    {
        open();
        state.DataCount = 100;
        state.LineRangeMin = -20.0;
        state.LineRangeMax = 20.0;
    }

    Graph &graph() const { return *figure.Graph(0); }

    std::vector<double> plottedX() const
    {
        return graph().TraceCount() == 1 ? graph().Trace(0)->x : std::vector<double>();
    }

    // The value limits are volts (LineRangeExponent 0); an axis drawn in
    // millivolts (axisExponent -3) counts them in millivolts.
    void expectLimits(double minX, double maxX, int axisExponent = 0) const
    {
        double perVolt = 1.0;
        for (int e = axisExponent; e < 0; ++e)
            perVolt *= 10.0;
        EXPECT_EQ(graph().MinX(), minX);
        EXPECT_EQ(graph().MaxX(), maxX);
        EXPECT_EQ(graph().MinY(), state.LineRangeMin * perVolt);
        EXPECT_EQ(graph().MaxY(), state.LineRangeMax * perVolt);
    }

    RecordingState recording;
    ChartState state;
    Figure figure;
    MainChart chart{figure, store, recording, state};
};

TEST_F(MainChartTest, ASampleOnThePageBoundaryIsOnBothPages)
{
    insertSeconds(0, 150);

    chart.RenderLine();
    std::vector<double> x = plottedX();
    ASSERT_EQ(x.size(), 101u);
    EXPECT_EQ(x.front(), 0.0);
    EXPECT_EQ(x.back(), 100.0);
    expectLimits(0.0, 100.0, Milli);

    state.Page = 2;
    chart.RenderLine();
    x = plottedX();
    ASSERT_EQ(x.size(), 51u);
    EXPECT_EQ(x.front(), 100.0);
    EXPECT_EQ(x.back(), 150.0);
    expectLimits(100.0, 200.0, Milli);
}

TEST_F(MainChartTest, TheXAxisStartsAtTheFirstSampleOfThePage)
{
    // Page 2 of 10 samples of 2 s covers seconds 20 to 40.
    state.DataCount = 10;
    recording.RecordInterval = 2;
    state.Page = 2;
    insertAt(0, volts(1));
    insertAt(37, volts(2));
    insertAt(39, volts(3));

    chart.RenderLine();

    EXPECT_EQ(plottedX(), (std::vector<double>{37.0, 39.0}));
    expectLimits(37.0, 57.0, Milli);
}

TEST_F(MainChartTest, ClockTimeCountsFromTheRecordingsFirstSample)
{
    // Page 2 of 10 samples of 2 s covers seconds 20 to 40; the recording
    // began at 10:00:00.
    state.DataCount = 10;
    recording.RecordInterval = 2;
    state.Page = 2;
    state.ClockTime = true;
    insertAt(0, volts(1));
    insertAt(37, volts(2));
    insertAt(39, volts(3));

    chart.RenderLine();
    figure.Render(450, 220);

    expectLimits(37.0, 57.0, Milli);
    EXPECT_EQ(graph().XLabel, QStringLiteral("time (1 Mar 2026)"));
    ASSERT_GE(graph().XTick().size(), 2u);
    for (std::size_t i = 0; i < graph().XTick().size(); ++i) {
        const QTime at = QTime(10, 0, 0).addSecs(static_cast<int>(graph().XTick()[i]));
        EXPECT_EQ(graph().XTickLabel()[i], at.toString(QStringLiteral("HH:mm:ss")));
    }

    state.ClockTime = false;
    chart.refresh();
    EXPECT_EQ(graph().XLabel, QStringLiteral("sec"));
}

TEST_F(MainChartTest, AfterTheClockWentBackThePageStartsAtItsEarliestSample)
{
    // Page 2 of 2 samples of 10 minutes covers 20 to 40 minutes. The clock
    // went back an hour after the sample at 50 minutes; the repeated hour
    // has samples at 20, 30 and 40 minutes, the first pass one at 35.
    state.DataCount = 2;
    recording.RecordInterval = 600;
    state.Page = 2;
    for (int minute : {0, 35, 50, 0, 20, 30, 40})
        insertAt(minute * 60, volts(minute));

    chart.RenderLine();

    EXPECT_EQ(plottedX(), (std::vector<double>{2100.0, 1200.0, 1800.0, 2400.0}));
    expectLimits(1200.0, 2400.0, Milli);
}

TEST_F(MainChartTest, PlotsTheValuesInBlueUnderTheirUnit)
{
    Reading negative = volts(12345);
    negative.UT_Sign = -1.0;
    insertAt(0, negative);
    insertAt(1, volts(2500));

    chart.RenderLine();

    ASSERT_EQ(graph().TraceCount(), 1);
    const Trace &trace = *graph().Trace(0);
    ASSERT_EQ(trace.y.size(), 2u);
    EXPECT_DOUBLE_EQ(trace.y[0], -12.345);
    EXPECT_DOUBLE_EQ(trace.y[1], 2.5);
    EXPECT_EQ(trace.LineColor, Color(0x0000FF));
    EXPECT_EQ(trace.LineStyle, Trace::LineSolid);
    EXPECT_EQ(trace.MarkerStyle, Trace::MarkerPoint);
    EXPECT_EQ(graph().YLabel, QStringLiteral("V="));
    EXPECT_EQ(graph().XLabel, QStringLiteral("sec"));
    EXPECT_EQ(figure.BackGroundColor(), Color(0xE7E7E7));
}

// The value axis as the range buttons leave it reads in tenths of -/+ a
// full scale; a band fitted to the data reads in round values, which its
// own tenths (3.87955, 3.89154 ...) are not. The time axis keeps its tenths.
TEST_F(MainChartTest, AFittedValueAxisIsLabelledInRoundValues)
{
    insertAt(0, volts(3990));
    insertAt(1, volts(3880));
    struct Band {
        double min, max;
        std::vector<double> ticks;
    };
    const Band bands[] = {
        {-20.0, 20.0, {-20, -16, -12, -8, -4, 0, 4, 8, 12, 16, 20}},
        {3.87955, 3.99945, {3.88, 3.9, 3.92, 3.94, 3.96, 3.98}},
    };
    for (const Band &band : bands) {
        SCOPED_TRACE(band.min);
        state.LineRangeMin = band.min;
        state.LineRangeMax = band.max;
        chart.RenderLine();
        const std::vector<double> &ticks = graph().YTick();
        ASSERT_EQ(ticks.size(), band.ticks.size());
        for (std::size_t i = 0; i < ticks.size(); ++i)
            EXPECT_NEAR(ticks[i], band.ticks[i], 1e-9);
        const std::vector<double> &timeTicks = graph().XTick();
        ASSERT_EQ(timeTicks.size(), 11u);
        EXPECT_DOUBLE_EQ(timeTicks[1], 10.0);
    }
}

// A resistance rising from 150 Ω to 268 Ω while the meter ranges up from
// Ω (0.01 per count) to kΩ (0.0001 per count) at 200 Ω: one rising line in
// Ω, under the limits fitted in the Ω range.
TEST_F(MainChartTest, AnAutoRangeChangeKeepsOneUnit)
{
    state.LineRangeMax = 2000.0;
    state.LineRangeMin = -2000.0;
    for (int second = 0; second <= 118; ++second) {
        const int ohms = 150 + second;
        if (ohms < 200)
            insertAt(second, ohmsReading(ohms * 100, 1, 0.01));
        else
            insertAt(second, ohmsReading(ohms * 10, 2, 0.0001));
    }

    chart.RenderLine();

    ASSERT_EQ(graph().TraceCount(), 1);
    const std::vector<double> &y = graph().Trace(0)->y;
    ASSERT_EQ(y.size(), 101u);
    for (std::size_t i = 0; i < y.size(); ++i)
        EXPECT_NEAR(y[i], 150.0 + double(i), 1e-9) << i;
    EXPECT_EQ(graph().YLabel, QStringLiteral("\u2126"));
    expectLimits(0.0, 100.0);

    // Fitted in the kΩ range, the limits are 2 kΩ, drawn as 2000 Ω.
    state.LineRangeMax = 2.0;
    state.LineRangeMin = -2.0;
    state.LineRangeExponent = 3;
    chart.RenderLine();
    EXPECT_EQ(graph().MaxY(), 2000.0);
    EXPECT_EQ(graph().MinY(), -2000.0);

    // Page 2 holds only kΩ rows up to 268 Ω, still drawn in Ω.
    state.Page = 2;
    chart.RenderLine();
    EXPECT_EQ(graph().YLabel, QStringLiteral("\u2126"));
    EXPECT_NEAR(graph().Trace(0)->y.back(), 268.0, 1e-9);
}

// Megaohms are drawn in MΩ, whatever ranges the rows came in.
TEST_F(MainChartTest, TheAxisPrefixSuitsThePlottedMagnitudes)
{
    insertAt(0, ohmsReading(15000, 5, 0.0001));   // 1.5 MΩ
    insertAt(1, ohmsReading(19999, 4, 0.01));     // 199.99 kΩ
    state.LineRangeMax = 2.0;
    state.LineRangeMin = -2.0;
    state.LineRangeExponent = 6;

    chart.RenderLine();

    EXPECT_EQ(graph().YLabel, QStringLiteral("M\u2126"));
    const std::vector<double> &y = graph().Trace(0)->y;
    ASSERT_EQ(y.size(), 2u);
    EXPECT_DOUBLE_EQ(y[0], 1.5);
    EXPECT_DOUBLE_EQ(y[1], 0.19999);
    EXPECT_EQ(graph().MaxY(), 2.0);
}

// The switch turned from volts to ohms and back: the line breaks at each
// turn, and the axis names both units.
TEST_F(MainChartTest, TwoQuantitiesAreNotJoined)
{
    insertAt(0, volts(1500));
    insertAt(1, volts(1600));
    insertAt(2, ohmsReading(15000, 1, 0.01));
    insertAt(3, ohmsReading(16000, 1, 0.01));
    insertAt(4, volts(1700));

    chart.RenderLine();

    const Trace &trace = *graph().Trace(0);
    EXPECT_EQ(trace.x, (std::vector<double>{0.0, 1.0, 1.5, 2.0, 3.0, 3.5, 4.0}));
    ASSERT_EQ(trace.y.size(), 7u);
    EXPECT_DOUBLE_EQ(trace.y[1], 1.6);
    EXPECT_TRUE(std::isnan(trace.y[2]));
    EXPECT_DOUBLE_EQ(trace.y[3], 150.0);
    EXPECT_DOUBLE_EQ(trace.y[4], 160.0);
    EXPECT_TRUE(std::isnan(trace.y[5]));
    EXPECT_DOUBLE_EQ(trace.y[6], 1.7);
    EXPECT_EQ(graph().YLabel, QStringLiteral("V=, \u2126"));
}

TEST_F(MainChartTest, AnOverloadBreaksTheLineAndStaysOutOfTheValueFit)
{
    state.MaxCounts = 3000;
    insertAt(0, volts(2500));
    insertAt(1, volts(110130));
    insertAt(2, volts(3001));
    insertAt(3, volts(1000));

    chart.RenderLine();

    ASSERT_EQ(graph().TraceCount(), 1);
    const Trace &trace = *graph().Trace(0);
    EXPECT_EQ(trace.x, (std::vector<double>{0.0, 1.0, 2.0, 3.0}));
    ASSERT_EQ(trace.y.size(), 4u);
    EXPECT_DOUBLE_EQ(trace.y[0], 2.5);
    EXPECT_TRUE(std::isnan(trace.y[1]));
    EXPECT_TRUE(std::isnan(trace.y[2]));
    EXPECT_DOUBLE_EQ(trace.y[3], 1.0);
    expectLimits(0.0, 100.0);

    // Fitted to the plotted values, the value axis spans only the readings.
    graph().AutoFitY();
    EXPECT_DOUBLE_EQ(graph().MinY(), 1.0);
    EXPECT_DOUBLE_EQ(graph().MaxY(), 2.5);
}

// Rows more than two intervals apart were recorded on both sides of a
// silent meter: the line breaks across the gap; a late sample within two
// intervals still joins its neighbours.
TEST_F(MainChartTest, AGapInTimeBreaksTheLine)
{
    recording.RecordInterval = 2;
    insertAt(0, volts(1000));
    insertAt(2, volts(1100));
    insertAt(6, volts(1200));
    insertAt(11, volts(1300));
    insertAt(13, volts(1400));

    chart.RenderLine();

    const Trace &trace = *graph().Trace(0);
    EXPECT_EQ(trace.x, (std::vector<double>{0.0, 2.0, 6.0, 8.5, 11.0, 13.0}));
    ASSERT_EQ(trace.y.size(), 6u);
    EXPECT_DOUBLE_EQ(trace.y[2], 1.2);
    EXPECT_TRUE(std::isnan(trace.y[3]));
    EXPECT_DOUBLE_EQ(trace.y[4], 1.3);
}

TEST_F(MainChartTest, AnEmptyChartFollowsTheTypedInterval)
{
    recording.Interval = 5;
    chart.ShowEmptyChart();
    EXPECT_EQ(graph().TraceCount(), 0);
    EXPECT_EQ(graph().YLabel, QString());
    EXPECT_EQ(graph().XLabel, QStringLiteral("sec"));
    EXPECT_EQ(figure.BackGroundColor(), Color(0xE7E7E7));
    expectLimits(0.0, 500.0);

    // A page past the recording is drawn the same way, with Interval and
    // not RecordInterval.
    insertSeconds(0, 10);
    recording.RecordInterval = 2;
    recording.Interval = 3;
    state.Page = 4;
    chart.RenderLine();
    EXPECT_EQ(graph().TraceCount(), 0);
    EXPECT_EQ(graph().YLabel, QString());
    expectLimits(0.0, 300.0);
}

TEST_F(MainChartTest, PageZeroAfterLastOnAnEmptyStoreShowsTheEmptyChart)
{
    state.Page = 0;
    chart.RenderLine();
    EXPECT_EQ(graph().TraceCount(), 0);
    expectLimits(0.0, 100.0);
}

TEST_F(MainChartTest, LargePagesAndIntervalsDoNotOverflow)
{
    insertSeconds(0, 3);
    state.DataCount = 2000000000;
    recording.RecordInterval = 999;
    chart.RenderLine();
    EXPECT_EQ(plottedX().size(), 4u);
    expectLimits(0.0, 2000000000.0 * 999, Milli);

    state.Page = 2000000000;
    chart.RenderLine();
    EXPECT_EQ(graph().TraceCount(), 0);
}

TEST_F(MainChartTest, DataCount0ShowsTheFirstSecondOnAZeroWidthAxis)
{
    insertSeconds(0, 5);
    state.DataCount = 0;
    chart.RenderLine();
    EXPECT_EQ(plottedX(), std::vector<double>{0.0});
    expectLimits(0.0, 0.0);
    EXPECT_FALSE(figure.Render(600, 300).isNull());
}

TEST_F(MainChartTest, AStoreThatCannotBeReadShowsTheEmptyChart)
{
    RecordStore unopened;
    MainChart unreadable(figure, unopened, recording, state);
    unreadable.RenderLine();
    EXPECT_EQ(graph().TraceCount(), 0);
    EXPECT_EQ(graph().YLabel, QString());
    expectLimits(0.0, 100.0);
}

// A marker on the drawn graph survives only as long as the chart is not
// rebuilt, since every rebuild replaces the graph.
constexpr const char *Marker = "not rebuilt";

TEST_F(MainChartTest, RefreshLeavesAnUnchangedChartAlone)
{
    insertSeconds(0, 20);
    chart.refresh();
    ASSERT_EQ(plottedX().size(), 21u);
    graph().Title = QString::fromLatin1(Marker);

    chart.refresh();
    chart.refresh();

    EXPECT_EQ(graph().Title, QString::fromLatin1(Marker));
}

struct ChangeCase {
    std::string name;
    std::function<void(MainChartTest &test, RecordingState &recording, ChartState &state)> change;
};

class MainChartChangeTest : public MainChartTest, public ::testing::WithParamInterface<ChangeCase>
{
};

TEST_P(MainChartChangeTest, RefreshRebuildsAfterTheChange)
{
    insertSeconds(0, 20);
    chart.refresh();
    graph().Title = QString::fromLatin1(Marker);

    GetParam().change(*this, recording, state);
    chart.refresh();

    EXPECT_TRUE(graph().Title.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, MainChartChangeTest,
    ::testing::Values(
        ChangeCase{"Insert", [](MainChartTest &t, RecordingState &, ChartState &) { t.insertAt(21, volts(1)); }},
        ChangeCase{"DeleteAll", [](MainChartTest &t, RecordingState &, ChartState &) { t.store.deleteAll(); }},
        ChangeCase{"Page", [](MainChartTest &, RecordingState &, ChartState &s) { s.Page = 2; }},
        ChangeCase{"DataCount", [](MainChartTest &, RecordingState &, ChartState &s) { s.DataCount = 10; }},
        ChangeCase{"RecordInterval", [](MainChartTest &, RecordingState &s, ChartState &) { s.RecordInterval = 2; }},
        ChangeCase{"Interval", [](MainChartTest &, RecordingState &s, ChartState &) { s.Interval = 2; }},
        ChangeCase{"MaxCounts", [](MainChartTest &, RecordingState &, ChartState &s) { s.MaxCounts = 10; }},
        ChangeCase{"RangeUp", [](MainChartTest &, RecordingState &, ChartState &s) {
            s.LineRangeMax = 200.0;
            s.LineRangeMin = -200.0;
        }},
        ChangeCase{"LimitsUnit", [](MainChartTest &, RecordingState &, ChartState &s) { s.LineRangeExponent = 3; }},
        ChangeCase{"ClockTime", [](MainChartTest &, RecordingState &, ChartState &s) { s.ClockTime = true; }},
        ChangeCase{"Event", [](MainChartTest &t, RecordingState &, ChartState &) {
            t.store.insertEvent(RecordingEvent{QStringLiteral("2026-01-01 00:00:05"), 5, QStringLiteral("raised"),
                                               QStringLiteral("below 3 V (2.95 V)")});
        }}),
    [](const ::testing::TestParamInfo<ChangeCase> &info) { return info.param.name; });

TEST_F(MainChartTest, RefreshShowsAnInsertedSample)
{
    insertSeconds(0, 20);
    chart.refresh();
    insertAt(21, volts(21));
    chart.refresh();
    EXPECT_EQ(plottedX().size(), 22u);
}

// Events on two pages of 100 seconds: a raise on page 1, a stop on page 2
// and a clear, which has no mark.
class MainChartMarksTest : public MainChartTest
{
protected:
    void SetUp() override
    {
        MainChartTest::SetUp();
        insertSeconds(0, 150);
        addEvent(30, "raised", "below 3 V (2.95 V)");
        addEvent(40, "cleared", "below 3 V (3.1 V)");
        addEvent(120, "stopped", "above 5 V");
    }

    void addEvent(std::int64_t seconds, const char *kind, const char *text)
    {
        ASSERT_TRUE(store.insertEvent(RecordingEvent{QStringLiteral("2026-01-01 00:00:00"), seconds,
                                                     QString::fromLatin1(kind), QString::fromLatin1(text)}));
    }

    // The marks trace: the one after the data line.
    const Trace *marks() const { return graph().TraceCount() == 2 ? graph().Trace(1) : nullptr; }
};

TEST_F(MainChartMarksTest, EachPageShowsTheMarksOfItsOwnEvents)
{
    struct PageCase {
        std::int32_t page;
        double second;
        QString label;
    };
    for (const PageCase &c : {PageCase{1, 30.0, QStringLiteral("below 3 V")},
                              PageCase{2, 120.0, QStringLiteral("stop: above 5 V")}}) {
        SCOPED_TRACE(c.page);
        state.Page = c.page;
        chart.RenderLine();
        const Trace *trace = marks();
        ASSERT_NE(trace, nullptr);
        EXPECT_EQ(trace->x, (std::vector<double>{c.second, c.second}));
        EXPECT_EQ(trace->y, (std::vector<double>{graph().MinY(), graph().MaxY()}));
        EXPECT_EQ(trace->LineStyle, Trace::LineDashed);
        EXPECT_NE(trace->LineColor, graph().Trace(0)->LineColor);
        ASSERT_EQ(graph().TextLabelCount(), 1);
        EXPECT_EQ(graph().TextLabel(0)->Text, c.label);
        EXPECT_EQ(graph().TextLabel(0)->x, c.second);
        EXPECT_EQ(graph().TextLabel(0)->y, graph().MaxY());
        // The marks leave the page's limits alone.
        expectLimits(100.0 * (c.page - 1), 100.0 * c.page, Milli);
    }
}

TEST_F(MainChartMarksTest, LabelsOfNearbyMarksGoOneUnderTheOther)
{
    // Seconds 30 and 32 lie a few pixels apart, 90 far from both.
    figure.SetSize(450, 220);
    addEvent(32, "raised", "above 5 V for 5 s (5.2 V)");
    addEvent(90, "raised", "above 5 V for 5 s (5.3 V)");
    chart.RenderLine();

    ASSERT_EQ(graph().TextLabelCount(), 3);
    const double top = graph().MaxY();
    EXPECT_EQ(graph().TextLabel(0)->y, top);
    EXPECT_LT(graph().TextLabel(1)->y, top);
    EXPECT_GT(graph().TextLabel(1)->y, graph().MinY());
    EXPECT_EQ(graph().TextLabel(2)->y, top);
}

TEST_F(MainChartMarksTest, APageWithoutEventsHasNoMarks)
{
    insertSeconds(151, 250);
    state.Page = 3;
    chart.RenderLine();
    EXPECT_EQ(graph().TraceCount(), 1);
    EXPECT_EQ(graph().TextLabelCount(), 0);
}

TEST_F(MainChartMarksTest, RefreshShowsAnEventNotedDuringTheRecording)
{
    chart.refresh();
    ASSERT_NE(marks(), nullptr);
    ASSERT_EQ(marks()->x.size(), 2u);
    addEvent(60, "raised", "above 5 V (5.2 V)");
    chart.refresh();
    ASSERT_NE(marks(), nullptr);
    EXPECT_EQ(marks()->x.size(), 5u);
    EXPECT_EQ(graph().TextLabelCount(), 2);
}

TEST_F(MainChartTest, EventsWithoutMarksLeaveTheChartAsItWas)
{
    insertSeconds(0, 150);
    chart.RenderLine();
    const QImage before = figure.Render(400, 300);
    for (const char *kind : {"cleared", "waiting"})
        ASSERT_TRUE(store.insertEvent(RecordingEvent{QStringLiteral("2026-01-01 00:00:00"), 50,
                                                     QString::fromLatin1(kind), QStringLiteral("below 3 V")}));
    chart.RenderLine();
    EXPECT_EQ(graph().TraceCount(), 1);
    EXPECT_EQ(figure.Render(400, 300), before);
}

} // namespace
} // namespace metrolog
