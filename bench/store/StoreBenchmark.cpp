#include "meter/Reading.h"
#include "store/RecordExporter.h"
#include "store/RecordStore.h"
#include "store/RecordingState.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <ctime>

namespace metrolog {
namespace {

// A store of `rows` one-second samples of a slowly drifting DC voltage,
// without the store's index on SDATE unless `indexed`.
void fill(RecordStore &store, int rows, bool indexed = true)
{
    store.open();
    if (!indexed)
        store.database().exec("DROP INDEX SampleRecordsBySDATE;");
    const QDateTime start(QDate(2026, 3, 1), QTime(8, 0, 0));
    Reading reading;
    reading.UT_Unit = 1;
    reading.UT_ACDC = 2;
    reading.UT_AUTO = 1;
    reading.UT_Multiply = 0.001;
    reading.UT_Sign = 1.0;
    for (int i = 0; i < rows; ++i) {
        reading.UT_Digits = 12000 + (i * 37) % 900;
        store.insertSample(reading, start.addSecs(i));
    }
}

double seconds(std::chrono::steady_clock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

void BM_RecordCount(benchmark::State &state)
{
    RecordStore store;
    fill(store, int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(store.GetRecordCount());
}
BENCHMARK(BM_RecordCount)->Arg(0)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMicrosecond);

// The chart's query on every display tick: the first page of 100 samples.
void BM_PageQuery(benchmark::State &state)
{
    RecordStore store;
    fill(store, int(state.range(0)), state.range(1) != 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(store.pageRecords(1, 100, 1));
}
BENCHMARK(BM_PageQuery)
    ->ArgsProduct({{0, 1000, 10000, 50000}, {0, 1}})
    ->ArgNames({"rows", "indexed"})
    ->Unit(benchmark::kMicrosecond);

// The query the table and zoom windows run when they open.
void BM_RecordingQuery(benchmark::State &state)
{
    RecordStore store;
    fill(store, int(state.range(0)), state.range(1) != 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(store.recordingRecords());
}
BENCHMARK(BM_RecordingQuery)
    ->ArgsProduct({{50000}, {0, 1}})
    ->ArgNames({"rows", "indexed"})
    ->Unit(benchmark::kMillisecond);

// Steps "SELECT * FROM SampleRecords;" and writes the raw columns: the
// least any CSV export has to do.
bool rawCsv(RecordStore &store, const QString &file)
{
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    sqlite3_stmt *select = nullptr;
    sqlite3_prepare_v2(store.database().handle(), RecordStore::SelectAllSql, -1, &select, nullptr);
    QByteArray block;
    while (sqlite3_step(select) == SQLITE_ROW) {
        for (int column = 1; column < 9; ++column) {
            const char *text = reinterpret_cast<const char *>(sqlite3_column_text(select, column));
            block.append(text, sqlite3_column_bytes(select, column));
            block += column < 8 ? ';' : '\n';
        }
        if (block.size() >= 64 * 1024) {
            out.write(block);
            block.clear();
        }
    }
    sqlite3_finalize(select);
    return out.write(block) == block.size();
}

// Copies the store into a file with SQLite's backup API: the least any
// database export has to do.
bool backupCopy(RecordStore &store, const QString &file)
{
    QFile::remove(file);
    sqlite3 *target = nullptr;
    sqlite3_open(file.toUtf8().constData(), &target);
    sqlite3_backup *backup = sqlite3_backup_init(target, "main", store.database().handle(), "main");
    const bool done = backup && sqlite3_backup_step(backup, -1) == SQLITE_DONE;
    sqlite3_backup_finish(backup);
    sqlite3_close(target);
    return done;
}

double cpuSeconds()
{
    return double(std::clock()) / CLOCKS_PER_SEC;
}

// Times `exportOnce` as the benchmark and `baselineOnce` beside it in every
// iteration. "ratio" is export over baseline in wall time, "cpu_ratio" in
// processor time, which other work on the machine disturbs less.
template <typename Export, typename Baseline>
void compareWithBaseline(benchmark::State &state, Export exportOnce, Baseline baselineOnce)
{
    double exportTime = 0;
    double baselineTime = 0;
    double exportCpu = 0;
    double baselineCpu = 0;
    for (auto _ : state) {
        auto begin = std::chrono::steady_clock::now();
        double cpuBegin = cpuSeconds();
        if (!baselineOnce())
            state.SkipWithError("baseline failed");
        baselineCpu += cpuSeconds() - cpuBegin;
        baselineTime += seconds(std::chrono::steady_clock::now() - begin);
        begin = std::chrono::steady_clock::now();
        cpuBegin = cpuSeconds();
        if (exportOnce() != state.range(0))
            state.SkipWithError("export failed");
        exportCpu += cpuSeconds() - cpuBegin;
        const double elapsed = seconds(std::chrono::steady_clock::now() - begin);
        exportTime += elapsed;
        state.SetIterationTime(elapsed);
    }
    state.counters["baseline_ms"] = benchmark::Counter(baselineTime * 1000 / state.iterations());
    state.counters["ratio"] = exportTime / baselineTime;
    state.counters["cpu_ratio"] = exportCpu / baselineCpu;
}

void BM_ExportCsv(benchmark::State &state)
{
    RecordStore store;
    fill(store, int(state.range(0)));
    QTemporaryDir folder;
    const RecordingState limits;
    RecordExporter exporter(store, limits, [](const QString &) {});
    compareWithBaseline(
        state, [&] { return exporter.SaveTXT(2, folder.filePath("export.csv")); },
        [&] { return rawCsv(store, folder.filePath("raw.csv")); });
}
BENCHMARK(BM_ExportCsv)->Arg(50000)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ExportDb(benchmark::State &state)
{
    RecordStore store;
    fill(store, int(state.range(0)));
    QTemporaryDir folder;
    const RecordingState limits;
    RecordExporter exporter(store, limits, [](const QString &) {});
    compareWithBaseline(
        state, [&] { return exporter.SaveDB(folder.filePath("export.db")); },
        [&] { return backupCopy(store, folder.filePath("backup.db")); });
}
BENCHMARK(BM_ExportDb)->Arg(50000)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
} // namespace metrolog
