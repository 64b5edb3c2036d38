// The main chart of the window: while recording it moves on to the newest
// page unless the user paged back; "Fit to data" bands the page's values;
// the x axis may read clock time, in the zoom window too.

#include "MainWindowFixture.h"
#include "Readings.h"

#include "app/MainWindowControls.h"
#include "app/winMain.h"
#include "plot/Figure.h"
#include "plot/Graph.h"
#include "views/ChartState.h"
#include "views/winZoom.h"

#include <QAction>
#include <QDateTime>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

namespace metrolog {
namespace {

TEST_F(MainWindowFixture, TheChartFollowsTheRecordingUntilPagedBack)
{
    openOnMeter();
    window->chartState().DataCount = 2;
    receive(meterFrameBytes(countDigits(12345), 4, 1, 0, 1));
    window->UpdateUI();
    window->bvlStart_Action();
    ASSERT_TRUE(window->state().Record);
    const auto sample = [this] {
        clock.time = clock.time.addSecs(1);
        window->Timer3_Interval_Action();
    };
    // The start took the first sample.
    sample();
    sample();
    ASSERT_EQ(window->GetRecordCount(), 3);
    EXPECT_EQ(window->chartState().Page, 2);

    window->bvlLeft_Action();
    sample();
    sample();
    EXPECT_EQ(window->chartState().Page, 1);

    window->bvlRRight_Action();
    sample();
    EXPECT_EQ(window->chartState().Page, 3);
    sample();
    EXPECT_EQ(window->chartState().Page, 4);
}

TEST_F(MainWindowFixture, ThePageLabelHoldsTwoDigitPagesOfPages)
{
    makeWindow();
    const QLabel &label = *window->controls().labPage;
    EXPECT_LE(QFontMetrics(label.font()).horizontalAdvance(QStringLiteral("12 of 34")), label.contentsRect().width());
}

// Three- and four-digit pages of pages are set smaller to fit the designed
// label, which keeps its place and size, and four-digit ones drop "of"
// rather than be set too small to read easily; a text that fits has the
// designed font, also after a longer one.
TEST_F(MainWindowFixture, ThePageLabelFitsPagesOfPagesOfEveryLength)
{
    struct Case
    {
        int samples;
        std::int32_t perPage, page;
        const char *text;
        bool designedFont;
    };
    const Case cases[] = {{34, 1, 12, "12 of 34", true},
                          {456, 1, 123, "123 of 456", false},
                          {5678, 1, 1234, "1234/5678", false},
                          {5678, 200, 12, "12 of 29", true}};
    writeFile(settingsPath, "[Serial]\nserialport=/dev/metrolog-no-such-port\n");
    makeWindow();
    window->Event_Open();
    const QLabel &label = *window->controls().labPage;
    const int designedPixels = QFontInfo(label.font()).pixelSize();
    const QDateTime start(QDate(2026, 3, 1), QTime(10, 0));
    int samples = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        for (; samples < c.samples; ++samples)
            ASSERT_TRUE(window->store().insertSample(volts(12345), start.addSecs(samples)));
        ChartState &chart = window->chartState();
        chart.Follow = false;
        chart.DataCount = c.perPage;
        chart.Page = c.page;
        // Twice: the second tick finds the page label's text as it left it.
        window->UpdateUI();
        window->UpdateUI();
        ASSERT_EQ(label.text(), QString::fromUtf8(c.text));
        EXPECT_LE(QFontMetrics(label.font()).horizontalAdvance(label.text()),
                  label.contentsRect().width() - 2 * label.margin());
        EXPECT_EQ(label.geometry(), QRect(314, 502, 52, 23));
        EXPECT_GE(QFontInfo(label.font()).pixelSize(), 8);
        if (c.designedFont) {
            EXPECT_EQ(QFontInfo(label.font()).pixelSize(), designedPixels);
        }
    }
}

TEST_F(MainWindowFixture, FitToDataBandsThePageAndTheFitButtonGoesBackToFullScale)
{
    openOnMeter();
    window->bvlStart_Action();
    ASSERT_TRUE(window->state().Record);
    for (const int count : {12000, 13000}) {
        receive(meterFrameBytes(countDigits(count), 4, 1, 0, 1));
        window->UpdateUI();
        clock.time = clock.time.addSecs(1);
        window->Timer3_Interval_Action();
    }
    ASSERT_EQ(window->GetRecordCount(), 2);
    const ChartState &chart = window->chartState();

    ASSERT_TRUE(window->controls().Figure1->actions().contains(window->fitToDataAction()));
    window->fitToDataAction()->trigger();
    EXPECT_GT(chart.LineRangeMin, 0.0);
    EXPECT_GT(chart.LineRangeMax, chart.LineRangeMin);
    EXPECT_LT(chart.LineRangeMax - chart.LineRangeMin, 0.5 * chart.LineRangeMax);

    window->bvlFit_Action();
    EXPECT_EQ(chart.LineRangeMin, -chart.LineRangeMax);

    // A double-click on the value axis fits too; one inside the plot does not.
    Figure &figure = *window->controls().Figure1;
    window->show();
    window->UpdateUI();
    figure.grab();
    const Graph &graph = *figure.Graph(0);
    const int middle = graph.Top() + graph.Height() / 2;
    QTest::mouseDClick(&figure, Qt::LeftButton, {}, QPoint(graph.Left() + graph.MarginLeft() + 20, middle));
    EXPECT_EQ(chart.LineRangeMin, -chart.LineRangeMax);
    QTest::mouseDClick(&figure, Qt::LeftButton, {}, QPoint(graph.Left() + 5, middle));
    EXPECT_GT(chart.LineRangeMin, 0.0);
}

// Whether every x label of the figure's chart reads as a time of day, and
// the axis names the first sample's date.
void ExpectClockLabels(const Figure &figure, bool clock)
{
    const Graph &graph = *figure.Graph(0);
    const QRegularExpression timeOfDay(QStringLiteral("^\\d\\d:\\d\\d(:\\d\\d)?$"));
    ASSERT_GE(graph.XTickLabel().size(), 2u);
    for (const QString &label : graph.XTickLabel())
        EXPECT_EQ(timeOfDay.match(label).hasMatch(), clock) << label.toStdString();
    EXPECT_EQ(graph.XLabel, clock ? QStringLiteral("time (15 Dec 2026)") : QStringLiteral("sec"));
}

TEST_F(MainWindowFixture, ClockTimeIsOneChoiceOfBothChartsAndOutlivesTheWindow)
{
    openOnMeter();
    window->bvlStart_Action();
    ASSERT_TRUE(window->state().Record);
    for (const int count : {12000, 13000, 12500}) {
        receive(meterFrameBytes(countDigits(count), 4, 1, 0, 1));
        window->UpdateUI();
        clock.time = clock.time.addSecs(1);
        window->Timer3_Interval_Action();
    }
    const Figure &chart = *window->controls().Figure1;
    window->UpdateUI();
    ExpectClockLabels(chart, false);

    QAction *mainChoice = window->clockTimeAction();
    ASSERT_TRUE(chart.actions().contains(mainChoice));
    EXPECT_FALSE(mainChoice->isChecked());
    mainChoice->trigger();
    window->UpdateUI();
    ExpectClockLabels(chart, true);
    // Each label is the time of the first sample plus its tick's seconds.
    const QDateTime first = QDateTime::fromString(window->store().recordingRecords().front().SDATE,
                                                  QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    ASSERT_TRUE(first.isValid());
    const Graph &graph = *chart.Graph(0);
    for (std::size_t i = 0; i < graph.XTick().size(); ++i)
        EXPECT_EQ(graph.XTickLabel()[i],
                  first.addSecs(static_cast<qint64>(graph.XTick()[i])).toString(QStringLiteral("HH:mm:ss")));

    window->bvlZoom_Action();
    auto *zoom = window->findChild<winZoom *>();
    ASSERT_NE(zoom, nullptr);
    ASSERT_TRUE(zoom->Figure1->actions().contains(zoom->clockTimeAction()));
    EXPECT_TRUE(zoom->clockTimeAction()->isChecked());
    ExpectClockLabels(*zoom->Figure1, true);

    // Seconds again, chosen in the zoom window: the main chart follows at
    // its next redraw, and back.
    zoom->clockTimeAction()->trigger();
    ExpectClockLabels(*zoom->Figure1, false);
    window->UpdateUI();
    ExpectClockLabels(chart, false);
    EXPECT_FALSE(mainChoice->isChecked());
    mainChoice->trigger();
    ExpectClockLabels(*zoom->Figure1, true);
    EXPECT_TRUE(zoom->clockTimeAction()->isChecked());

    window->bvlStop_Action();
    window->Event_Close();
    EXPECT_TRUE(readFile(settingsPath).contains(QStringLiteral("\n[GRAPH]\nclocktime=true\n")))
        << readFile(settingsPath).toStdString();
    window.reset();
    makeWindow();
    window->Event_Open();
    EXPECT_TRUE(window->chartState().ClockTime);
    EXPECT_TRUE(window->clockTimeAction()->isChecked());
}

} // namespace
} // namespace metrolog
