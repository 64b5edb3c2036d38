// The record store at 1,000, 50,000 and 1,000,000 rows: the count, the
// chart's page read, the exports beside the least any export can do, and
// how far memory rises while an export runs.

#include "../support/ResidentMemory.h"

#include "LargeRecording.h"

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

#include <algorithm>
#include <chrono>
#include <ctime>
#include <vector>

namespace metrolog {
namespace {

// A store of `rows` one-second samples of a slowly drifting DC voltage,
// without the store's index on SDATE unless `indexed`, counted and looked
// at once so that the benchmarks see a store as the recording leaves it.
void fill(RecordStore &store, int rows, bool indexed = true)
{
    store.open();
    if (!indexed)
        store.database().exec("DROP INDEX SampleRecordsBySDATE;");
    writeLargeRecording(store.database(), rows, QDateTime(QDate(2026, 3, 1), QTime(8, 0, 0), Qt::UTC));
    store.GetRecordCount();
    store.pageRecords(1, 100, 1);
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
BENCHMARK(BM_RecordCount)->Arg(0)->Arg(1000)->Arg(50000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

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

// Paging through a recording: pages from the first to one past the last,
// 100 one-second samples each. "quoted_ms" is the chart's page query run as
// written on the middle page, the way every page was read before the index
// read; "worst_ms" the slowest page read.
void BM_Paging(benchmark::State &state)
{
    RecordStore store;
    const int rows = int(state.range(0));
    fill(store, rows);
    const std::int32_t last = (rows - 1) / 100 + 1;
    const std::vector<std::int32_t> pages = {1, 2, last / 3, last / 2, last - 1, last, last + 1};

    auto begin = std::chrono::steady_clock::now();
    SqliteStatement quoted = store.database().prepare(RecordStore::pageQuery(last / 2, 100, 1).constData());
    std::size_t quotedRows = 0;
    while (quoted.step() == SqliteStatement::Step::Row)
        ++quotedRows;
    const double quotedTime = seconds(std::chrono::steady_clock::now() - begin);

    std::size_t next = 0;
    double worst = 0;
    double total = 0;
    for (auto _ : state) {
        const std::int32_t page = pages[next++ % pages.size()];
        begin = std::chrono::steady_clock::now();
        const std::vector<SampleRecord> records = store.pageRecords(page, 100, 1);
        const double elapsed = seconds(std::chrono::steady_clock::now() - begin);
        benchmark::DoNotOptimize(records.data());
        if (page == last / 2 && records.size() != quotedRows)
            state.SkipWithError("the page read differs from the page query");
        worst = std::max(worst, elapsed);
        total += elapsed;
        state.SetIterationTime(elapsed);
    }
    state.counters["quoted_ms"] = quotedTime * 1000;
    state.counters["worst_ms"] = worst * 1000;
    state.counters["ratio"] = total / state.iterations() / quotedTime;
}
BENCHMARK(BM_Paging)->Arg(1000)->Arg(50000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMicrosecond);

// What the store pays once when rows may have changed past its own writes
// (anything written through database()): the count, and the check of every
// SDATE, which also gathers the zoom's rows, before the next page is read
// through the index.
void BM_CatchUp(benchmark::State &state)
{
    RecordStore store;
    const int rows = int(state.range(0));
    fill(store, rows);
    store.database().exec("CREATE TEMP TABLE Elsewhere (X INT);");
    for (auto _ : state) {
        state.PauseTiming();
        store.database().exec("INSERT INTO temp.Elsewhere VALUES (1);");
        state.ResumeTiming();
        benchmark::DoNotOptimize(store.GetRecordCount());
        benchmark::DoNotOptimize(store.pageRecords((rows - 1) / 100 + 1, 100, 1));
    }
}
BENCHMARK(BM_CatchUp)->Arg(1000)->Arg(50000)->Arg(1000000)->Unit(benchmark::kMillisecond);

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
// least any text export has to do.
bool rawText(RecordStore &store, const QString &file, char separator)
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
            block += column < 8 ? separator : '\n';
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

// The exports run with a progress callback, as the window and the command
// line run them; this one costs no more than a call.
bool goOn(std::int64_t done, std::int64_t total)
{
    benchmark::DoNotOptimize(done + total);
    return true;
}

double cpuSeconds()
{
    return double(std::clock()) / CLOCKS_PER_SEC;
}

// Times `exportOnce` as the benchmark and `baselineOnce` beside it in every
// iteration. "ratio" is export over baseline in wall time, "cpu_ratio" in
// processor time, which other work on the machine disturbs less;
// "export_rise_MiB" and "baseline_rise_MiB" are the most the resident memory
// rose while one ran, which stays flat in the rows when they stream.
template <typename Export, typename Baseline>
void compareWithBaseline(benchmark::State &state, Export exportOnce, Baseline baselineOnce)
{
    double exportTime = 0;
    double baselineTime = 0;
    double exportCpu = 0;
    double baselineCpu = 0;
    double exportRise = 0;
    double baselineRise = 0;
    for (auto _ : state) {
        auto begin = std::chrono::steady_clock::now();
        double cpuBegin = cpuSeconds();
        bool done = false;
        baselineRise = std::max(baselineRise, residentGrowthMiB([&] { done = baselineOnce(); }));
        if (!done)
            state.SkipWithError("baseline failed");
        baselineCpu += cpuSeconds() - cpuBegin;
        baselineTime += seconds(std::chrono::steady_clock::now() - begin);
        begin = std::chrono::steady_clock::now();
        cpuBegin = cpuSeconds();
        int rows = 0;
        exportRise = std::max(exportRise, residentGrowthMiB([&] { rows = exportOnce(); }));
        if (rows != state.range(0))
            state.SkipWithError("export failed");
        exportCpu += cpuSeconds() - cpuBegin;
        const double elapsed = seconds(std::chrono::steady_clock::now() - begin);
        exportTime += elapsed;
        state.SetIterationTime(elapsed);
    }
    state.counters["baseline_ms"] = benchmark::Counter(baselineTime * 1000 / state.iterations());
    state.counters["ratio"] = exportTime / baselineTime;
    state.counters["cpu_ratio"] = exportCpu / baselineCpu;
    state.counters["export_rise_MiB"] = exportRise;
    state.counters["baseline_rise_MiB"] = baselineRise;
}

void BM_ExportTxt(benchmark::State &state)
{
    RecordStore store;
    fill(store, int(state.range(0)));
    QTemporaryDir folder;
    const RecordingState limits;
    RecordExporter exporter(store, limits, [](const QString &) {});
    exporter.setProgress(goOn);
    compareWithBaseline(
        state, [&] { return exporter.SaveTXT(1, folder.filePath("export.txt")); },
        [&] { return rawText(store, folder.filePath("raw.txt"), '\t'); });
}
BENCHMARK(BM_ExportTxt)->Arg(1000)->Arg(50000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ExportCsv(benchmark::State &state)
{
    RecordStore store;
    fill(store, int(state.range(0)));
    QTemporaryDir folder;
    const RecordingState limits;
    RecordExporter exporter(store, limits, [](const QString &) {});
    exporter.setProgress(goOn);
    compareWithBaseline(
        state, [&] { return exporter.SaveTXT(2, folder.filePath("export.csv")); },
        [&] { return rawText(store, folder.filePath("raw.csv"), ';'); });
}
BENCHMARK(BM_ExportCsv)->Arg(1000)->Arg(50000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ExportDb(benchmark::State &state)
{
    RecordStore store;
    fill(store, int(state.range(0)));
    QTemporaryDir folder;
    const RecordingState limits;
    RecordExporter exporter(store, limits, [](const QString &) {});
    exporter.setProgress(goOn);
    compareWithBaseline(
        state, [&] { return exporter.SaveDB(folder.filePath("export.db")); },
        [&] { return backupCopy(store, folder.filePath("backup.db")); });
}
BENCHMARK(BM_ExportDb)->Arg(1000)->Arg(50000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
} // namespace metrolog
