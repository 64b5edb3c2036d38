// What the recording journal costs: one sample written to the in-memory
// store alone and to the store and the journal file, with a recording of 0
// and of 50,000 samples behind it; one sample with the journal synced on
// every commit (synchronous=FULL), the choice not taken; restoring a
// recording file of 1,000, 50,000 and 1,000,000 samples into the store; and
// exporting a recording file of 1,000,000 samples as the command line does,
// read from the file, against restoring it and exporting the store; an
// event noted by the recorder with the sample after it, against the sample
// alone, with a recording of 0 and of 50,000 samples behind them.

#include "JournalHeaders.h"
#include "LargeRecording.h"

#include "meter/Reading.h"
#include "store/RecordExporter.h"
#include "store/Clock.h"
#include "store/RecordStore.h"
#include "store/Recorder.h"
#include "store/RecordingFile.h"
#include "store/RecordingState.h"
#include "store/RecordingJournal.h"
#include "store/SampleInsert.h"
#include "store/SqliteDatabase.h"
#include "store/SqliteStatement.h"

#include <QDateTime>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace metrolog {
namespace {

const QDateTime Start(QDate(2026, 3, 1), QTime(8, 0, 0));

Reading sample(std::int64_t i)
{
    return driftingVolts(i);
}

void bulkFill(SqliteDatabase &database, std::int64_t rows)
{
    writeLargeRecording(database, rows, QDateTime(Start.date(), Start.time(), Qt::UTC));
}

void BM_SampleInMemoryOnly(benchmark::State &state)
{
    RecordStore store;
    store.open();
    bulkFill(store.database(), state.range(0));
    std::int64_t i = state.range(0);
    for (auto _ : state) {
        store.insertSample(sample(i), Start.addSecs(i));
        ++i;
    }
}
BENCHMARK(BM_SampleInMemoryOnly)->Arg(0)->Arg(50000)->Unit(benchmark::kMicrosecond);

void BM_SampleWithJournal(benchmark::State &state)
{
    QTemporaryDir dir;
    RecordStore store;
    store.open();
    bulkFill(store.database(), state.range(0));
    RecordingJournal journal;
    if (!journal.create(dir.path(), journalHeader(Start, 1))) {
        state.SkipWithError("no journal");
        return;
    }
    {
        SqliteDatabase file;
        file.open(journal.filePath());
        bulkFill(file, state.range(0));
    }
    std::int64_t i = state.range(0);
    for (auto _ : state) {
        const QDateTime taken = Start.addSecs(i);
        store.insertSample(sample(i), taken);
        journal.append(sample(i), taken);
        ++i;
    }
}
BENCHMARK(BM_SampleWithJournal)->Arg(0)->Arg(50000)->Unit(benchmark::kMicrosecond);

class SteppingClock : public Clock
{
public:
    QDateTime now() const override { return time; }
    QDateTime time = Start;
};

// A journaled recorder's samples, each after an event when range(1) is 1:
// what an alarm noted every sample costs on top of the sample.
void BM_SampleAfterEvent(benchmark::State &state)
{
    QTemporaryDir dir;
    RecordStore store;
    store.open();
    SteppingClock clock;
    Recorder recorder(store, clock);
    recorder.setJournalFolder(dir.path());
    recorder.Start(true, sample(0));
    for (std::int64_t i = 1; i < state.range(0); ++i) {
        clock.time = Start.addSecs(i);
        recorder.RecordValue(sample(i));
    }
    const bool events = state.range(1) != 0;
    std::int64_t i = state.range(0);
    for (auto _ : state) {
        clock.time = Start.addSecs(i);
        if (events)
            recorder.noteEvent(QStringLiteral("raised"), QStringLiteral("V > 1.2 V"));
        recorder.RecordValue(sample(i));
        ++i;
    }
}
BENCHMARK(BM_SampleAfterEvent)->Args({0, 0})->Args({0, 1})->Args({50000, 0})->Args({50000, 1})
    ->Unit(benchmark::kMicrosecond);

// The alternative to the journal's synchronous=NORMAL: every sample synced.
void BM_SampleSyncedEveryCommit(benchmark::State &state)
{
    QTemporaryDir dir;
    SqliteDatabase file;
    file.open(dir.filePath(QStringLiteral("full.db")));
    file.exec("PRAGMA journal_mode=WAL;");
    file.exec("PRAGMA synchronous=FULL;");
    file.exec(RecordStore::CreateTableSql);
    SqliteStatement insert = file.prepare(InsertSampleSql);
    std::int64_t i = 0;
    for (auto _ : state) {
        insert.reset();
        bindSample(insert, sample(i), Start.addSecs(i));
        insert.step();
        ++i;
    }
}
BENCHMARK(BM_SampleSyncedEveryCommit)->Unit(benchmark::kMicrosecond);

// Copies a database file into a new database without a file with SQLite's
// backup API: the least any restore has to do.
bool backupIntoMemory(const QString &path)
{
    sqlite3 *source = nullptr;
    sqlite3 *target = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &source, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_open(":memory:", &target);
    sqlite3_backup *backup = sqlite3_backup_init(target, "main", source, "main");
    const bool done = backup && sqlite3_backup_step(backup, -1) == SQLITE_DONE;
    sqlite3_backup_finish(backup);
    sqlite3_close(target);
    sqlite3_close(source);
    return done;
}

// "baseline_ms" is backupIntoMemory of the same file, "ratio" restore over
// baseline.
void BM_Restore(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("recording.db"));
    {
        SqliteDatabase file;
        file.open(path);
        file.exec(RecordStore::CreateTableSql);
        bulkFill(file, state.range(0));
    }
    double restoreTime = 0;
    double baselineTime = 0;
    for (auto _ : state) {
        auto begin = std::chrono::steady_clock::now();
        if (!backupIntoMemory(path))
            state.SkipWithError("backup failed");
        baselineTime += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        begin = std::chrono::steady_clock::now();
        {
            RecordStore store;
            store.open();
            // With a progress callback, as the window and the command line
            // restore.
            const QString why = store.restoreFrom(path, [](std::int64_t done, std::int64_t total) {
                benchmark::DoNotOptimize(done + total);
                return true;
            });
            if (!why.isEmpty() || store.GetRecordCount() != state.range(0))
                state.SkipWithError("restore failed");
        }
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        restoreTime += elapsed;
        state.SetIterationTime(elapsed);
    }
    state.counters["baseline_ms"] = baselineTime * 1000 / state.iterations();
    state.counters["ratio"] = restoreTime / baselineTime;
}
BENCHMARK(BM_Restore)
    ->Arg(1000)
    ->Arg(50000)
    ->Arg(1000000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// Runs `work` in a child process; its wall time in seconds and its peak
// resident memory in MB (with what it shares of this process at the fork,
// a few MB), or a negative time when it failed.
template <typename Work>
std::pair<double, double> inChild(Work work)
{
    const auto begin = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0)
        _exit(work() ? 0 : 1);
    int status = 0;
    struct rusage usage {};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {-1, 0};
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    return {seconds, usage.ru_maxrss / 1024.0};
}

// The export of a recording file of state.range(1) rows to CSV (0), a
// database (1) or a workbook (2), read from the file; "peak_MB" its memory,
// "restored_ms" and "restored_peak_MB" those of restoring the file into the
// store and exporting that, as the command line did before.
void BM_ExportFromFile(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("recording.db"));
    {
        SqliteDatabase file;
        file.open(path);
        file.exec(RecordStore::CreateTableSql);
        bulkFill(file, state.range(1));
    }
    const char *formats[] = {"csv", "db", "xlsx"};
    const QString target = dir.filePath(QStringLiteral("out.") + QLatin1String(formats[state.range(0)]));
    const int rows = static_cast<int>(state.range(1));
    RecordingState limits;
    const auto fromFile = [&] {
        RecordingFile file;
        if (!file.openRecording(path).isEmpty())
            return false;
        RecordExporter exporter(file, limits, [](const QString &) {});
        return exporter.Save(target, path) == rows;
    };
    const auto restored = [&] {
        RecordStore store;
        if (!store.open() || !store.restoreFrom(path).isEmpty())
            return false;
        RecordExporter exporter(store, limits, [](const QString &) {});
        return exporter.Save(target, path) == rows;
    };
    double restoredTime = 0;
    double peak = 0;
    double restoredPeak = 0;
    for (auto _ : state) {
        const auto [seconds, megabytes] = inChild(fromFile);
        const auto [restoredSeconds, restoredMegabytes] = inChild(restored);
        if (seconds < 0 || restoredSeconds < 0)
            state.SkipWithError("export failed");
        state.SetIterationTime(seconds);
        restoredTime += restoredSeconds;
        peak = std::max(peak, megabytes);
        restoredPeak = std::max(restoredPeak, restoredMegabytes);
    }
    state.counters["peak_MB"] = peak;
    state.counters["restored_ms"] = restoredTime * 1000 / state.iterations();
    state.counters["restored_peak_MB"] = restoredPeak;
}
BENCHMARK(BM_ExportFromFile)
    ->Args({0, 1000000})
    ->Args({1, 1000000})
    ->Args({2, 1000000})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

} // namespace
} // namespace metrolog
