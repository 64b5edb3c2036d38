#include "../../tests/store/StatisticsRecording.h"
#include "../support/ResidentMemory.h"

#include "LargeRecording.h"

#include "store/LiveStatistics.h"
#include "store/RecordExporter.h"
#include "store/RecordStore.h"
#include "store/RecordingFile.h"
#include "store/RecordingFileStatistics.h"
#include "store/RecordingState.h"
#include "store/RecordingStatistics.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

namespace metrolog {
namespace {

// The accumulator alone over rows in memory; "per_sample" is the time of
// one sample.
void BM_StatisticsPerSample(benchmark::State &state)
{
    const std::vector<StatisticsRow> rows = statisticsRecording(int(state.range(0)));
    for (auto _ : state) {
        RecordingStatistics statistics(StatisticsMaxCounts, StatisticsInterval);
        for (const StatisticsRow &row : rows)
            statistics.add(row.record);
        benchmark::DoNotOptimize(statistics.quantities().front().mean);
    }
    state.counters["per_sample"] = benchmark::Counter(
        double(rows.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_StatisticsPerSample)->Arg(1000000)->Unit(benchmark::kMillisecond);

double secondsSince(std::chrono::steady_clock::time_point begin)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

// The statistics of a recording file against its CSV export, both read
// from the file a row at a time as metrolog-cli reads it; "ratio" is the
// statistics' time over the export's, "rise_MiB" the most the resident
// memory rose while the statistics were read.
void BM_StatisticsOfAFile(benchmark::State &state)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("recording.db"));
    const std::vector<StatisticsRow> rows = statisticsRecording(int(state.range(0)));
    {
        SqliteDatabase database;
        if (!database.open(path) || !writeStatisticsRecording(database, rows)) {
            state.SkipWithError("recording not written");
            return;
        }
    }
    const RecordingState limits;
    double statisticsTime = 0;
    double exportTime = 0;
    double rise = 0;
    for (auto _ : state) {
        auto begin = std::chrono::steady_clock::now();
        RecordingFile file;
        if (!file.openRecording(path).isEmpty()) {
            state.SkipWithError("recording not opened");
            return;
        }
        RecordingFileStatistics reader(file, StatisticsMaxCounts);
        bool read = false;
        rise = std::max(rise, residentGrowthMiB([&] { read = reader.read().has_value(); }));
        if (!read)
            state.SkipWithError("statistics failed");
        const double elapsed = secondsSince(begin);
        statisticsTime += elapsed;
        state.SetIterationTime(elapsed);

        begin = std::chrono::steady_clock::now();
        RecordingFile exported;
        exported.openRecording(path);
        RecordExporter exporter(exported, limits, [](const QString &) {});
        if (exporter.Save(folder.filePath(QStringLiteral("export.csv"))) != static_cast<int>(rows.size()))
            state.SkipWithError("export failed");
        exportTime += secondsSince(begin);
    }
    state.counters["export_ms"] = benchmark::Counter(exportTime * 1000 / double(state.iterations()));
    state.counters["ratio"] = statisticsTime / exportTime;
    state.counters["rise_MiB"] = rise;
}
BENCHMARK(BM_StatisticsOfAFile)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The window's live statistics taking one new sample into the whole
// recording and the chart's last page, on a store that already holds
// range(0) samples; only the update is timed, not the insert before it.
// The figure should be the same at 1,000 and 1,000,000. "first_read_ms" is
// the read of the samples held, as after opening a recording.
void BM_LiveStatisticsPerSample(benchmark::State &state)
{
    RecordStore store;
    const std::int64_t held = state.range(0);
    const QDateTime start(QDate(2026, 3, 1), QTime(8, 0, 0), Qt::UTC);
    if (!store.open() || !writeLargeRecording(store.database(), held, start)) {
        state.SkipWithError("recording not written");
        return;
    }
    RecordingState recording;
    recording.RecordInterval = 1;
    constexpr std::int32_t DataCount = 1000;
    LiveStatistics live(store, recording);
    live.recordingChanged(RecordingUpdate::Change::Restored);
    live.setPage(static_cast<std::int32_t>(held / DataCount) + 1, DataCount);
    // The one read of every row that an opened recording costs.
    const auto read = std::chrono::steady_clock::now();
    live.update();
    state.counters["first_read_ms"] = secondsSince(read) * 1000;
    std::int64_t next = held;
    for (auto _ : state) {
        if (!store.insertSample(driftingVolts(next), start.addSecs(next))) {
            state.SkipWithError("sample not inserted");
            return;
        }
        ++next;
        const auto begin = std::chrono::steady_clock::now();
        live.update();
        state.SetIterationTime(secondsSince(begin));
    }
    benchmark::DoNotOptimize(live.whole().quantities().front().mean);
    if (live.whole().quantities().front().samples != next)
        state.SkipWithError("a sample was not counted");
}
BENCHMARK(BM_LiveStatisticsPerSample)->Arg(1000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace metrolog
