#include "../support/ResidentMemory.h"

#include "meter/Reading.h"
#include "store/RecordExporter.h"
#include "store/RecordStore.h"
#include "store/RecordingState.h"

#include <QDate>
#include <QDateTime>
#include <QTemporaryDir>
#include <QTime>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>

namespace metrolog {
namespace {

// A store of `rows` one-second samples of a drifting DC voltage with an
// overload now and then, as a long unattended recording looks.
void fill(RecordStore &store, int rows)
{
    store.open();
    const QDateTime start(QDate(2026, 3, 1), QTime(8, 0, 0));
    Reading reading;
    reading.UT_Unit = 1;
    reading.UT_ACDC = 2;
    reading.UT_AUTO = 1;
    reading.UT_Multiply = 0.001;
    reading.UT_Sign = 1.0;
    store.database().exec("BEGIN;");
    for (int i = 0; i < rows; ++i) {
        reading.UT_Digits = i % 997 == 0 ? 110130 : 12000 + (i * 37) % 900;
        store.insertSample(reading, start.addSecs(i));
    }
    store.database().exec("COMMIT;");
}

double seconds(std::chrono::steady_clock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

double cpuSeconds()
{
    return double(std::clock()) / CLOCKS_PER_SEC;
}

// The workbook export of `rows` rows against the CSV export of the same
// store in the same iteration. "ratio" is workbook over CSV in wall time,
// "cpu_ratio" in processor time. "peak_kb" is how far the resident memory
// rose at its peak above what it held before the workbook export, which
// must not grow with the rows; the process's peak is set back first, as
// filling the store went far above any export. The second argument 1 writes
// the cells through libxlsxwriter's own calls, as a build whose library the
// fast rows do not allow does.
void BM_ExportWorkbook(benchmark::State &state)
{
    const int rows = int(state.range(0));
    const RecordExporter::WorkbookCells cells =
        state.range(1) != 0 ? RecordExporter::WorkbookCells::Public : RecordExporter::WorkbookCells::Fastest;
    RecordStore store;
    fill(store, rows);
    QTemporaryDir folder;
    const RecordingState limits;
    RecordExporter exporter(store, limits, [](const QString &) {});
    // With a progress callback, as the window and the command line export.
    exporter.setProgress([](std::int64_t done, std::int64_t total) {
        benchmark::DoNotOptimize(done + total);
        return true;
    });
    const QString csv = folder.filePath("export.csv");
    const QString book = folder.filePath("export.xlsx");

    double bookTime = 0;
    double csvTime = 0;
    double bookCpu = 0;
    double csvCpu = 0;
    double peak = 0;
    for (auto _ : state) {
        auto begin = std::chrono::steady_clock::now();
        double cpuBegin = cpuSeconds();
        if (exporter.SaveTXT(2, csv) != rows)
            state.SkipWithError("CSV export failed");
        csvCpu += cpuSeconds() - cpuBegin;
        csvTime += seconds(std::chrono::steady_clock::now() - begin);

        double elapsed = 0;
        const double growth = residentGrowthMiB([&] {
            begin = std::chrono::steady_clock::now();
            cpuBegin = cpuSeconds();
            if (exporter.SaveXLSX(book, QString(), cells) != rows)
                state.SkipWithError("workbook export failed");
            bookCpu += cpuSeconds() - cpuBegin;
            elapsed = seconds(std::chrono::steady_clock::now() - begin);
        });
        peak = std::max(peak, growth * 1024);
        bookTime += elapsed;
        state.SetIterationTime(elapsed);
    }
    state.counters["csv_ms"] = benchmark::Counter(csvTime * 1000 / double(state.iterations()));
    state.counters["ratio"] = bookTime / csvTime;
    state.counters["cpu_ratio"] = bookCpu / csvCpu;
    state.counters["peak_kb"] = peak;
}
BENCHMARK(BM_ExportWorkbook)->Args({50000, 0})->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportWorkbook)->Args({50000, 1})->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportWorkbook)->Args({1000000, 0})->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
} // namespace metrolog
