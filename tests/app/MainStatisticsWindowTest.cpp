/*
 * Checks the statistics panel of the main window, opened from Ctrl+I, from the action on the
 * chart's or the zoom window's menu, and showing each quantity's figures for the whole recording,
 * the chart's page or the zoom span. The fixture subclass adds three helpers: one finds the panel
 * now shown, one reads its first sample count, and one feeds a meter frame and then a timer tick,
 * so the tests drive the window as a running recording would. For an opened recording, the figures
 * are compared with those that expectedStatistics works out from the rows that were written.
 */
#include "MainWindowFixture.h"

#include "../store/StatisticsRecording.h"

#include "plot/Figure.h"
#include "store/LiveStatistics.h"
#include "views/winStatistics.h"
#include "views/winZoom.h"

#include <QAction>
#include <QApplication>
#include <QTest>
#include <QComboBox>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace metrolog {
namespace {

class MainStatisticsWindowTest : public MainWindowFixture
{
protected:
    // The statistics window while it is open.
    winStatistics *panel() const
    {
        // Only a visible child counts, so a panel that was closed but is still a child of the
        // window gives null.
        for (winStatistics *open : window->findChildren<winStatistics *>())
            if (open->isVisible())
                return open;
        return nullptr;
    }

    // The samples column of the panel's first quantity.
    static QString samplesShown(const winStatistics &open)
    {
        // Column 1 of row 0 holds the count; an empty table gives an empty string rather than
        // reading a missing item, so a comparison then fails instead of crashing.
        return open.Listbox1->rowCount() > 0 ? open.Listbox1->item(0, 1)->text() : QString();
    }

    // The frame comes first so that the tick records the new reading; the clock moves a second so
    // each sample has its own second, and UpdateUI refreshes the panel before the caller reads it.
    void sample(int count)
    {
        receive(meterFrameBytes(countDigits(count), 4, 1, 0, 1));
        clock.time = clock.time.addSecs(1);
        window->Timer3_Interval_Action();
        window->UpdateUI();
    }
};

TEST_F(MainStatisticsWindowTest, CtrlIAndTheChartsMenuOpenOnePanelThatFollowsTheRecording)
{
    openOnMeter();
    QAction *statistics = window->statisticsAction();
    EXPECT_EQ(statistics->text(), QStringLiteral("Statistics…"));
    EXPECT_EQ(statistics->shortcut(), QKeySequence(QStringLiteral("Ctrl+I")));
    EXPECT_TRUE(window->actions().contains(statistics));
    EXPECT_TRUE(window->controls().Figure1->actions().contains(statistics));

    // Three samples to a page, so eight samples at one a second run onto a third page.
    window->chartState().DataCount = 3;
    receive(meterFrameBytes(countDigits(12000), 4, 1, 0, 1));
    window->UpdateUI();
    window->bvlStart_Action();
    ASSERT_TRUE(window->state().Record);
    window->show();
    QApplication::setActiveWindow(window.get());
    // The key goes to the chart of the active window, so the shortcut fires as it would for the
    // user, not through a direct call of the action.
    QTest::keyClick(window->controls().Figure1, Qt::Key_I, Qt::ControlModifier);
    winStatistics *open = panel();
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->windowTitle(), QStringLiteral("Statistics"));
    // The start itself takes a sample, so the panel counts one before any tick.
    EXPECT_EQ(samplesShown(*open), QStringLiteral("1"));

    for (int i = 2; i <= 8; ++i) {
        sample(12000 + 10 * i);
        SCOPED_TRACE(i);
        EXPECT_EQ(samplesShown(*open), QString::number(i));
    }
    // The chart followed onto page 3, seconds 6 to 9: samples 7 and 8.
    ASSERT_EQ(window->chartState().Page, 3);
    open->showSpan(winStatistics::Page);
    EXPECT_EQ(samplesShown(*open), QStringLiteral("2"));
    // Paged back, the page span counts the samples of the page now shown: four rather than two.
    window->bvlLLeft_Action();
    window->UpdateUI();
    EXPECT_EQ(samplesShown(*open), QStringLiteral("4"));

    // A second trigger brings back the same panel instead of making another.
    statistics->trigger();
    EXPECT_EQ(panel(), open);
    EXPECT_EQ(window->findChildren<winStatistics *>().size(), 1);

    // A new recording starts the figures afresh.
    window->bvlStop_Action();
    // Clearing asks whether to save the stopped recording; Discard lets it go on without writing a
    // file.
    messages.saveChoice = SaveChoice::Discard;
    window->bvlClear_Action();
    window->UpdateUI();
    EXPECT_EQ(open->Listbox1->rowCount(), 0);
    window->bvlStart_Action();
    window->UpdateUI();
    // The whole span now covers only the new recording, whose start took its one sample.
    open->showSpan(winStatistics::Whole);
    EXPECT_EQ(samplesShown(*open), QStringLiteral("1"));
}

TEST_F(MainStatisticsWindowTest, AnOpenedRecordingShowsItsFiguresAndTheZoomWindowsSpanOnRequest)
{
    // The database is closed at the end of the block, before the window opens the same file.
    const std::vector<StatisticsRow> rows = statisticsRecording(1400);
    const QString path = dir.filePath(QStringLiteral("statistics.db"));
    {
        SqliteDatabase database;
        ASSERT_TRUE(database.open(path));
        ASSERT_TRUE(writeStatisticsRecording(database, rows));
    }
    makeWindow();
    window->Event_Open();
    ASSERT_TRUE(window->openRecording(path));
    window->statisticsAction()->trigger();
    winStatistics *open = panel();
    ASSERT_NE(open, nullptr);
    // No bounds on either side means the whole recording.
    const ExpectedStatistics whole = expectedStatistics(rows, std::nullopt, std::nullopt);
    const RecordingStatistics &shown = open->statistics();
    ASSERT_EQ(shown.quantities().size(), whole.quantities.size());
    EXPECT_EQ(shown.gapCount(), whole.gaps);
    for (std::size_t i = 0; i < whole.quantities.size(); ++i) {
        EXPECT_EQ(shown.quantities()[i].unit, whole.quantities[i].unit);
        EXPECT_EQ(shown.quantities()[i].samples, whole.quantities[i].samples);
        EXPECT_EQ(shown.quantities()[i].maximumTime, whole.quantities[i].maximumTime);
        // The tolerance is relative, 1e-9 of the integral, with a floor of 1 so that an integral
        // near zero gets an absolute tolerance of 1e-9.
        EXPECT_NEAR(shown.quantities()[i].integral, whole.quantities[i].integral,
                    1e-9 * std::max(1.0, std::abs(whole.quantities[i].integral)));
    }
    open->close();

    // "Statistics…" on the zoom window's menu opens the panel on the span
    // chosen there.
    window->bvlZoom_Action();
    winZoom *zoom = window->findChild<winZoom *>();
    ASSERT_NE(zoom, nullptr);
    EXPECT_TRUE(zoom->Figure1->actions().contains(zoom->statisticsAction));
    EXPECT_EQ(zoom->statisticsAction->shortcut(), QKeySequence(QStringLiteral("Ctrl+I")));
    // Passes the span as the zoom window does when one is chosen there, so the panel opened next
    // takes it.
    window->zoomSpanChosen(ZoomSpan{1000, 1500});
    zoom->statisticsAction->trigger();
    open = panel();
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->span(), winStatistics::Zoom);
    const ExpectedStatistics span = expectedStatistics(rows, 1000, 1500);
    ASSERT_FALSE(span.quantities.empty());
    EXPECT_EQ(open->statistics().fromTime(), span.from);
    EXPECT_EQ(open->statistics().toTime(), span.to);
    EXPECT_EQ(open->statistics().quantities().front().samples, span.quantities.front().samples);

    // A span cleared in the zoom window goes back to the whole recording.
    window->zoomSpanChosen(std::nullopt);
    EXPECT_EQ(open->span(), winStatistics::Whole);
}

} // namespace
} // namespace metrolog
