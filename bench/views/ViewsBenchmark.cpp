#include "meter/Reading.h"
#include "plot/Figure.h"
#include "plot/FigureCore.h"
#include "plot/Graph.h"
#include "plot/Trace.h"
#include "store/RecordStore.h"
#include "store/SampleInsert.h"
#include "store/RecordingState.h"
#include "views/ChartState.h"
#include "views/MainChart.h"
#include "views/RecordChart.h"
#include "views/winTable.h"
#include "views/winZoom.h"

#include <QDateTime>
#include <QScrollBar>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <memory>

namespace metrolog {
namespace {

// Stores of n one-second samples, made once per size and kept for the run,
// as the program keeps its recording.
RecordStore &storeOf(int rows)
{
    static std::map<int, std::unique_ptr<RecordStore>> stores;
    std::unique_ptr<RecordStore> &store = stores[rows];
    if (!store) {
        store = std::make_unique<RecordStore>();
        store->open();
        const QDateTime start(QDate(2026, 3, 1), QTime(10, 0, 0));
        Reading reading;
        reading.UT_Unit = 1;
        reading.UT_ACDC = 2;
        reading.UT_AUTO = 1;
        reading.UT_Sign = 1.0;
        reading.UT_Multiply = 0.001;
        for (int row = 0; row < rows; ++row) {
            reading.UT_Digits = (row * 37) % 20000;
            store->insertSample(reading, start.addSecs(row));
        }
    }
    return *store;
}

void reportPeakMemory(benchmark::State &state)
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_kB"] = static_cast<double>(usage.ru_maxrss);
}

// The display tick with nothing new: the common case, four times a second.
void BM_ChartRefreshIdle(benchmark::State &state)
{
    RecordStore &store = storeOf(static_cast<int>(state.range(0)));
    const RecordingState recording;
    const ChartState chartState;
    Figure figure;
    MainChart chart(figure, store, recording, chartState);
    chart.refresh();
    for (auto _ : state)
        chart.refresh();
    reportPeakMemory(state);
}
BENCHMARK(BM_ChartRefreshIdle)->Arg(1000)->Arg(50000)->Unit(benchmark::kMicrosecond);

// The display tick after a range button: the page is read and drawn again.
// The last page is the one the query has to look furthest for.
void BM_ChartRefreshRebuild(benchmark::State &state)
{
    const int rows = static_cast<int>(state.range(0));
    RecordStore &store = storeOf(rows);
    const RecordingState recording;
    ChartState chartState;
    chartState.Page = rows / chartState.DataCount + 1;
    Figure figure;
    MainChart chart(figure, store, recording, chartState);
    for (auto _ : state) {
        chartState.LineRangeMax = chartState.LineRangeMax == 200.0 ? 20.0 : 200.0;
        chartState.LineRangeMin = -chartState.LineRangeMax;
        chart.refresh();
    }
    reportPeakMemory(state);
}
BENCHMARK(BM_ChartRefreshRebuild)->Arg(0)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// Stores of n one-second samples for the record windows, filled in one
// transaction: a slow wave with noise on it, as a long recording of a
// drifting quantity looks, well inside the chart's default value limits.
RecordStore &recordingOf(int rows)
{
    static std::map<int, std::unique_ptr<RecordStore>> stores;
    std::unique_ptr<RecordStore> &store = stores[rows];
    if (!store) {
        store = std::make_unique<RecordStore>();
        store->open();
        SqliteDatabase &database = store->database();
        database.exec("BEGIN;");
        SqliteStatement insert = database.prepare(InsertSampleSql);
        const QDateTime start(QDate(2026, 3, 1), QTime(10, 0, 0));
        Reading reading;
        reading.UT_Unit = 1;
        reading.UT_ACDC = 2;
        reading.UT_AUTO = 1;
        reading.UT_Sign = 1.0;
        reading.UT_Multiply = 0.001;
        std::uint32_t noise = 12345;
        for (int row = 0; row < rows; ++row) {
            noise = noise * 1103515245u + 12345u;
            const double wave = 10000.0 + 8000.0 * std::sin(row / 5000.0);
            reading.UT_Digits = static_cast<std::int32_t>(wave) + static_cast<std::int32_t>(noise >> 24) - 128;
            insert.reset();
            bindSample(insert, reading, start.addSecs(row));
            insert.step();
        }
        insert = SqliteStatement();
        database.exec("COMMIT;");
        // A recording the program made knows its order from its own
        // inserts; rows written past the store are read once to know it.
        store->plotRowsInTimeOrder();
    }
    return *store;
}

// Baseline: the query the windows read before, every row with SECONDS.
void BM_RecordingQueryAllRows(benchmark::State &state)
{
    RecordStore &store = recordingOf(static_cast<int>(state.range(0)));
    SqliteStatement query = store.database().prepare(RecordStore::RecordingSql);
    for (auto _ : state) {
        query.reset();
        std::int64_t sum = 0;
        while (query.step() == SqliteStatement::Step::Row)
            sum += query.columnInt64(8) + query.columnInt(4);
        benchmark::DoNotOptimize(sum);
    }
    query.reset();
    reportPeakMemory(state);
}
BENCHMARK(BM_RecordingQueryAllRows)->Arg(1000)->Arg(50000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Baseline: the least any exact zoom reads, the plotted columns of every
// row in time order, stepped bare.
void BM_StepPlottedColumns(benchmark::State &state)
{
    RecordStore &store = recordingOf(static_cast<int>(state.range(0)));
    SqliteStatement query = store.database().prepare(
        "SELECT SDATE, DIGITS, SIGN, MULTIPLY, rowid FROM SampleRecords WHERE SDATE NOT NULL "
        "ORDER BY SDATE, rowid;");
    for (auto _ : state) {
        query.reset();
        double sum = 0.0;
        int size = 0;
        while (query.step() == SqliteStatement::Step::Row) {
            query.columnUtf8(0, &size);
            sum += size + query.columnInt(1) * query.columnDouble(2) * query.columnDouble(3)
                   + static_cast<double>(query.columnInt64(4));
        }
        benchmark::DoNotOptimize(sum);
    }
    query.reset();
    reportPeakMemory(state);
}
BENCHMARK(BM_StepPlottedColumns)->Arg(1000)->Arg(50000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Baseline: the zoom as it was, every row read and every sample drawn.
void BM_ZoomEverySample(benchmark::State &state)
{
    RecordStore &store = recordingOf(static_cast<int>(state.range(0)));
    const RecordingState recording;
    const ChartState chartState;
    for (auto _ : state) {
        FigureCore figure;
        Graph &graph = ResetRecordChart(figure);
        const std::vector<SampleRecord> records = store.recordingRecords();
        PlotRecords(graph, records, chartState.MaxCounts, recording.RecordInterval);
        graph.SetLimits(0.0, static_cast<double>(records.back().SECONDS), chartState.LineRangeMin,
                        chartState.LineRangeMax);
        benchmark::DoNotOptimize(figure.Render(668, 477));
    }
    reportPeakMemory(state);
}
BENCHMARK(BM_ZoomEverySample)->Arg(1000)->Arg(50000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Making the zoom window and its first paint.
void BM_OpenZoomWindow(benchmark::State &state)
{
    RecordStore &store = recordingOf(static_cast<int>(state.range(0)));
    const RecordingState recording;
    const ChartState chartState;
    std::size_t points = 0;
    for (auto _ : state) {
        winZoom zoom(store, recording, chartState);
        benchmark::DoNotOptimize(zoom.Figure1->Render(zoom.Figure1->width(), zoom.Figure1->height()));
        points = zoom.Figure1->Graph(0)->Trace(0)->x.size();
    }
    state.counters["points"] = static_cast<double>(points);
    reportPeakMemory(state);
}
BENCHMARK(BM_OpenZoomWindow)->Arg(1000)->Arg(50000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Baseline: the row count, which the table window needs at least.
void BM_CountRows(benchmark::State &state)
{
    RecordStore &store = recordingOf(static_cast<int>(state.range(0)));
    SqliteStatement count = store.database().prepare("SELECT count(*) FROM SampleRecords;");
    for (auto _ : state) {
        count.reset();
        count.step();
        benchmark::DoNotOptimize(count.columnInt64(0));
    }
    count.reset();
}
BENCHMARK(BM_CountRows)->Arg(1000)->Arg(50000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Making the table window and painting its first screen of rows.
void BM_OpenTableWindow(benchmark::State &state)
{
    RecordStore &store = recordingOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        winTable table(store, ChartState().MaxCounts);
        benchmark::DoNotOptimize(table.grab());
    }
    reportPeakMemory(state);
}
BENCHMARK(BM_OpenTableWindow)->Arg(1000)->Arg(50000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Scrolling: one screen further down, and a jump to a far place (a dragged
// scroll bar), each painted; the jumps read rows not read before.
void BM_TableScroll(benchmark::State &state)
{
    RecordStore &store = recordingOf(static_cast<int>(state.range(0)));
    winTable table(store, ChartState().MaxCounts);
    table.resize(table.size());
    QScrollBar &bar = *table.Listbox1->verticalScrollBar();
    const bool jump = state.range(1) != 0;
    std::uint32_t at = 7;
    for (auto _ : state) {
        if (jump) {
            at = at * 1103515245u + 12345u;
            bar.setValue(static_cast<int>(at % static_cast<std::uint32_t>(bar.maximum() + 1)));
        } else {
            bar.setValue(bar.value() + bar.pageStep() <= bar.maximum() ? bar.value() + bar.pageStep() : 0);
        }
        benchmark::DoNotOptimize(table.Listbox1->viewport()->grab());
    }
}
BENCHMARK(BM_TableScroll)
    ->ArgsProduct({{1000, 50000, 1000000}, {0, 1}})
    ->ArgNames({"rows", "jump"})
    ->Unit(benchmark::kMillisecond);

// The program's memory with a million rows and the chart, the table and
// the zoom window open. Peak resident memory counts the whole process, so
// run this one alone: --benchmark_filter=BM_PeakMemoryAllWindows.
void BM_PeakMemoryAllWindows(benchmark::State &state)
{
    const int rows = static_cast<int>(state.range(0));
    RecordStore &store = recordingOf(rows);
    const RecordingState recording;
    ChartState chartState;
    chartState.Page = rows / chartState.DataCount + 1;
    for (auto _ : state) {
        Figure figure;
        figure.resize(700, 400);
        MainChart chart(figure, store, recording, chartState);
        chart.refresh();
        winTable table(store, chartState.MaxCounts);
        table.show();
        benchmark::DoNotOptimize(table.grab());
        winZoom zoom(store, recording, chartState);
        zoom.show();
        benchmark::DoNotOptimize(zoom.grab());
        benchmark::DoNotOptimize(figure.grab());
    }
    reportPeakMemory(state);
}
BENCHMARK(BM_PeakMemoryAllWindows)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace metrolog
