/*
 * Checks the statistics window's figures against a direct computation (`expectedStatistics`) over
 * the same `StatisticsRow` list. The figures are checked both on the clipboard after Copy and in
 * the window's table. The fixture writes rows to a `RecordStore`, and `LiveStatistics` picks them
 * up through `update()`. The window reads `live` and `chart` and shows one span at a time: the
 * whole recording, the chart's page, or the zoom window's span. Tests change spans, page the
 * chart, add rows and clear the store, calling `refresh()` where the window must catch up.
 */
#include "../store/StatisticsRecording.h"

#include "store/LiveStatistics.h"
#include "store/RecordStore.h"
#include "store/RecordingState.h"
#include "views/ChartState.h"
#include "views/winStatistics.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <cmath>

namespace metrolog {
namespace {

class StatisticsWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The store is opened before anything writes to it, and `live` is told a recording started
        // before rows arrive.
        ASSERT_TRUE(store.open());
        recording.MaxCounts = StatisticsMaxCounts;
        recording.RecordInterval = StatisticsInterval;
        // In these tests a page spans 400 seconds: page 0 covers 0 to 400, page 2 covers 400 to
        // 800, and page 3 covers 800 to 1200.
        chart.DataCount = 200;
        live.recordingChanged(RecordingUpdate::Change::Started);
    }

    void insert(const std::vector<StatisticsRow> &rows, std::size_t from, std::size_t to)
    {
        // Rows go in from `from` up to but not including `to`.
        for (std::size_t i = from; i < to; ++i)
            ASSERT_TRUE(insertStatisticsRow(store, rows[i].record));
        // A single `update()` after the batch makes `live` take in every new row before the window
        // reads it.
        live.update();
    }

    // The clipboard after Copy, cut into lines of cells.
    static std::vector<QStringList> copied(winStatistics &window)
    {
        // Clicking Copy puts the figures on the system clipboard as tab-separated lines.
        window.btnCopy->click();
        const QString text = QApplication::clipboard()->text();
        EXPECT_TRUE(text.endsWith(QLatin1Char('\n')));
        std::vector<QStringList> cells;
        // The final newline is dropped before splitting, so no empty last line is produced.
        for (const QString &line : text.chopped(1).split(QLatin1Char('\n')))
            cells.push_back(line.split(QLatin1Char('\t')));
        return cells;
    }

    RecordStore store;
    RecordingState recording;
    ChartState chart;
    LiveStatistics live{store, recording};
};

// A cell of plain digits with '.' decimals, as a spreadsheet takes a
// number, close to the figure computed directly.
void expectNumber(const QString &cell, double expected, const char *what)
{
    SCOPED_TRACE(what);
    // A figure that cannot be computed (NaN) must be copied as an empty cell.
    if (std::isnan(expected)) {
        EXPECT_TRUE(cell.isEmpty()) << cell.toStdString();
        return;
    }
    bool ok = false;
    const double value = cell.toDouble(&ok);
    ASSERT_TRUE(ok) << cell.toStdString();
    EXPECT_FALSE(cell.contains(QLatin1Char(','))) << cell.toStdString();
    // The tolerance is relative with a floor of 1. An expected 0.002 allows 1e-9, while an
    // expected 5e6 allows 0.005.
    EXPECT_NEAR(value, expected, 1e-9 * std::max(1.0, std::abs(expected))) << cell.toStdString();
}

// The copied figures, and the window's table beside them, against a direct
// two-pass computation over the rows of the span.
void expectFigures(winStatistics &window, const std::vector<QStringList> &cells, const ExpectedStatistics &expected)
{
    ASSERT_GE(cells.size(), 1u);
    const QStringList headings = {"Quantity",  "Samples", "Overloads", "Minimum", "Min. time",
                                  "Maximum",   "Max. time", "Mean",    "Std. dev.", "First",
                                  "Last",      "Charge/Energy", "Charge/Energy unit"};
    EXPECT_EQ(cells.front(), headings);
    const std::size_t quantities = expected.quantities.size();
    // The copy holds a heading line, one line per quantity, a blank line, the gap heading and the
    // gap figures. Two quantities therefore give 6 lines.
    ASSERT_EQ(cells.size(), quantities + 4);
    ASSERT_EQ(window.Listbox1->rowCount(), int(quantities));
    for (std::size_t i = 0; i < quantities; ++i) {
        const ExpectedQuantity &q = expected.quantities[i];
        const QStringList &row = cells[i + 1];
        SCOPED_TRACE(q.unit.toStdString());
        ASSERT_EQ(row.size(), headings.size());
        EXPECT_EQ(row[0], q.unit);
        EXPECT_EQ(row[1].toLongLong(), q.samples);
        EXPECT_EQ(row[2].toLongLong(), q.overloads);
        expectNumber(row[3], q.minimum, "minimum");
        EXPECT_EQ(row[4], q.minimumTime);
        expectNumber(row[5], q.maximum, "maximum");
        EXPECT_EQ(row[6], q.maximumTime);
        expectNumber(row[7], q.mean, "mean");
        expectNumber(row[8], q.stddev, "standard deviation");
        EXPECT_EQ(row[9], q.first);
        EXPECT_EQ(row[10], q.last);
        // Quantities without a charge or energy unit leave the integral cell empty.
        if (q.integralUnit.isEmpty())
            EXPECT_TRUE(row[11].isEmpty());
        else
            expectNumber(row[11], q.integral, "integral");
        EXPECT_EQ(row[12], q.integralUnit);
        // The table shows the same quantity, count and charge unit.
        const int r = int(i);
        EXPECT_EQ(window.Listbox1->item(r, 0)->text(), q.unit);
        EXPECT_EQ(window.Listbox1->item(r, 1)->text(), QString::number(q.samples));
        EXPECT_EQ(window.Listbox1->item(r, 4)->text(), q.minimumTime);
        const QString charge = window.Listbox1->item(r, 11)->text();
        if (q.integralUnit.isEmpty())
            EXPECT_TRUE(charge.isEmpty()) << charge.toStdString();
        else
            EXPECT_TRUE(charge.endsWith(QLatin1Char(' ') + q.integralUnit)) << charge.toStdString();
    }
    EXPECT_TRUE(cells[quantities + 1].join(QString()).isEmpty());
    EXPECT_EQ(cells[quantities + 2], QStringList({"Gaps", "Gap time (s)"}));
    EXPECT_EQ(cells[quantities + 3],
              QStringList({QString::number(expected.gaps), QString::number(expected.gapSeconds)}));
    // The gap label begins with the count only when there are gaps; with none, it must not begin
    // with "0".
    EXPECT_EQ(window.labGaps->text().startsWith(QString::number(expected.gaps)), expected.gaps > 0);
}

TEST_F(StatisticsWindowTest, EachSpansFiguresAreThoseOfItsRowsOnTheClipboardAndInTheTable)
{
    const std::vector<StatisticsRow> rows = statisticsRecording();
    insert(rows, 0, rows.size());
    // The page is set before the window is made, so the page case expects 800 to 1200.
    chart.Page = 3;
    winStatistics window(live, chart);
    const ZoomSpan zoom{1500, 6000};
    // Giving the window a zoom span is what makes the Zoom choice selectable.
    window.setZoomSpan(zoom);

    struct Case
    {
        winStatistics::Span span;
        const char *name;
        std::optional<std::int64_t> from, to;
    };
    const Case cases[] = {
        {winStatistics::Whole, "Whole recording", std::nullopt, std::nullopt},
        {winStatistics::Page, "This page", 800, 1200},
        {winStatistics::Zoom, "Zoom span", 1500, 6000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        window.showSpan(c.span);
        // `showSpan` must also move the combo box to the matching entry.
        EXPECT_EQ(window.cboSpan->currentText(), QString::fromUtf8(c.name));
        const ExpectedStatistics expected = expectedStatistics(rows, c.from, c.to);
        // The spans differ, so a span mixed up with another shows.
        ASSERT_GE(expected.quantities.size(), 1u);
        // The label shows the first and last dates of the span's rows.
        EXPECT_EQ(window.labSpan->text(), expected.from + QStringLiteral(" to ") + expected.to);
        expectFigures(window, copied(window), expected);
    }
}

TEST_F(StatisticsWindowTest, TheZoomSpanIsOnlyChosenWhileTheZoomWindowHasOne)
{
    const std::vector<StatisticsRow> rows = statisticsRecording(700);
    insert(rows, 0, rows.size());
    winStatistics window(live, chart);
    const auto zoomEnabled = [&window] {
        // A QComboBox's default model is a QStandardItemModel, so each entry is an item with its
        // own enabled flag.
        return static_cast<QStandardItemModel *>(window.cboSpan->model())->item(winStatistics::Zoom)->isEnabled();
    };
    EXPECT_FALSE(zoomEnabled());
    // With the entry disabled, asking for the zoom span leaves the window on the whole recording.
    window.showSpan(winStatistics::Zoom);
    EXPECT_EQ(window.span(), winStatistics::Whole);

    window.setZoomSpan(ZoomSpan{100, 200});
    EXPECT_TRUE(zoomEnabled());
    window.showSpan(winStatistics::Zoom);
    expectFigures(window, copied(window), expectedStatistics(rows, 100, 200));

    // Taking the zoom span away disables the entry and drops the window back to the whole
    // recording.
    window.setZoomSpan(std::nullopt);
    EXPECT_FALSE(zoomEnabled());
    EXPECT_EQ(window.span(), winStatistics::Whole);
    expectFigures(window, copied(window), expectedStatistics(rows, std::nullopt, std::nullopt));
}

TEST_F(StatisticsWindowTest, TheWholeAndThePageFollowTheRecordingAndThePage)
{
    const std::vector<StatisticsRow> rows = statisticsRecording(1400);
    // The window is made with only the first 300 rows stored.
    insert(rows, 0, 300);
    winStatistics window(live, chart);
    window.showSpan(winStatistics::Page);
    expectFigures(window, copied(window), expectedStatistics(rows, 0, 400));

    // Samples arrive; the chart pages on.
    insert(rows, 300, 900);
    chart.Page = 2;
    // Neither new rows nor a new page show until `refresh()` is called.
    window.refresh();
    // Expectations are built from the 900 rows actually stored, not the 1400 generated.
    const std::vector<StatisticsRow> taken(rows.begin(), rows.begin() + 900);
    expectFigures(window, copied(window), expectedStatistics(taken, 400, 800));
    window.showSpan(winStatistics::Whole);
    expectFigures(window, copied(window), expectedStatistics(taken, std::nullopt, std::nullopt));

    // Cleared: nothing to show.
    store.deleteAll();
    // The store is emptied and `live` told so before the refresh that must show nothing.
    live.recordingChanged(RecordingUpdate::Change::Cleared);
    window.refresh();
    EXPECT_EQ(window.Listbox1->rowCount(), 0);
    EXPECT_EQ(window.labSpan->text(), QStringLiteral("No samples"));
    // An empty copy still holds the heading, the blank line and both gap lines.
    expectFigures(window, copied(window), ExpectedStatistics());
}

} // namespace
} // namespace metrolog
