// The table window, and what the table and the zoom window share: their
// fixed sizes, captions and tips, and a store that cannot be read.

#include "RecordWindowsFixture.h"

#include "meter/MeasurementTexts.h"
#include "plot/Figure.h"
#include "plot/Graph.h"
#include "plot/Trace.h"
#include "views/SingleWindow.h"
#include "views/winTable.h"
#include "views/winZoom.h"

#include <QAbstractItemModel>
#include <QPushButton>
#include <QTableView>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace metrolog {
namespace {

std::vector<std::string> rowTexts(const QAbstractItemModel &model, int row)
{
    std::vector<std::string> texts;
    for (int column = 0; column < model.columnCount(); ++column)
        texts.push_back(model.index(row, column).data().toString().toStdString());
    return texts;
}

// The three readings differ in sign, AC/DC flag, auto flag, unit, range and multiplier, so each of
// the six columns is checked on a different text. The value column multiplies counts by
// UT_Multiply and keeps that multiplier's decimals: 7 × 0.01 reads 0.07, and 2000 × 0.0001 reads
// 0.2000.
TEST_F(RecordWindowsTest, TableListsTheRowsInTimeOrderWithTheirTexts)
{
    Reading negative = volts(12345);
    negative.UT_Sign = -1.0;
    // Built from volts() and then given another unit, AC flag and multiplier: the row's texts
    // follow only the fields set here.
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

    // The table gets MaxCounts so it can decide which counts read as OL.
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

// Each row is compared with the texts that the same text functions make from recordingRecords(),
// so this checks the table's row order and row lookup rather than its formatting. Seconds jump by
// 40 after every 500 rows (row 500 lands on second 540), and every 97th row has 30000 counts.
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
    // The test takes its order from this query and does not assume one of its own.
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

// The table does not switch to a new recording at once. Until pending events run, a row it never
// read gives no data, and afterwards it lists only the new rows: 600 of them, from second 5000,
// which is 1 h 23 min 20 s after second 0.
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
    // The checks below need the table to have taken up the new recording, which it has done once
    // pending events are run.
    QCoreApplication::processEvents();

    ASSERT_EQ(model.rowCount(), 600);
    EXPECT_EQ(rowTexts(model, 0)[0], "2026-03-01 11:23:20");
    EXPECT_EQ(rowTexts(model, 599)[5], "599");
}

// The fixture sets MaxCounts to 3000. The 3001 and 110130 counts read OL, while exactly 3000
// counts still reads 3.000, so a count equal to the limit is not an overload.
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

// The six headings are there even with no rows, and they name the columns that rowTexts returns in
// order.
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

// A single row at second 0 is inserted so that index(0, column) exists and its alignment role can
// be read. The value and seconds columns are right-aligned, and the rest are centred.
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

// The minimum size equals the maximum size, so neither window can be resized, and neither has a
// maximize button.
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

// While the window is open, show() returns the same window and restores it from minimized. That
// window keeps the 10 rows it read when it was made, even though the store now holds 20.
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
    // Closing only schedules the deletion; this runs it before the test ends.
    runDeferredDeletes();
}

// A RecordStore that was never opened: the table has no rows, and the zoom has no trace and no
// unit label.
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
