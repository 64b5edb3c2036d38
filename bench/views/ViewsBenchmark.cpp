#include "meter/Reading.h"
#include "plot/Figure.h"
#include "store/RecordStore.h"
#include "store/RecordingState.h"
#include "views/MainChart.h"
#include "views/winTable.h"
#include "views/winZoom.h"

#include <QDateTime>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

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
    RecordingState chartState;
    Figure figure;
    MainChart chart(figure, store, chartState);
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
    RecordingState chartState;
    chartState.Page = rows / chartState.DataCount + 1;
    Figure figure;
    MainChart chart(figure, store, chartState);
    for (auto _ : state) {
        chartState.LineRangeMax = chartState.LineRangeMax == 200.0 ? 20.0 : 200.0;
        chartState.LineRangeMin = -chartState.LineRangeMax;
        chart.refresh();
    }
    reportPeakMemory(state);
}
BENCHMARK(BM_ChartRefreshRebuild)->Arg(0)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// Making the zoom window and its first paint.
void BM_OpenZoomWindow(benchmark::State &state)
{
    RecordStore &store = storeOf(static_cast<int>(state.range(0)));
    RecordingState chartState;
    for (auto _ : state) {
        winZoom zoom(store, chartState);
        benchmark::DoNotOptimize(zoom.Figure1->Render(zoom.Figure1->width(), zoom.Figure1->height()));
    }
    reportPeakMemory(state);
}
BENCHMARK(BM_OpenZoomWindow)->Arg(50000)->Unit(benchmark::kMillisecond);

// Making the table window and painting its first screen of rows.
void BM_OpenTableWindow(benchmark::State &state)
{
    RecordStore &store = storeOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        winTable table(store, RecordingState().MaxCounts);
        benchmark::DoNotOptimize(table.grab());
    }
    reportPeakMemory(state);
}
BENCHMARK(BM_OpenTableWindow)->Arg(50000)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace metrolog
