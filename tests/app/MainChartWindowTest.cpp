// The main chart of the window: while recording it moves on to the newest
// page unless the user paged back; "Fit to data" bands the page's values.

#include "MainWindowFixture.h"
#include "Readings.h"

#include "app/MainWindowControls.h"
#include "app/winMain.h"
#include "plot/Figure.h"
#include "plot/Graph.h"
#include "views/ChartState.h"

#include <QAction>
#include <QDateTime>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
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
        if (c.designedFont)
            EXPECT_EQ(QFontInfo(label.font()).pixelSize(), designedPixels);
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

} // namespace
} // namespace metrolog
