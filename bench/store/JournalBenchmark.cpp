// What the recording journal costs: one sample written to the in-memory
// store alone and to the store and the journal file, with a recording of 0
// and of 50,000 samples behind it; one sample with the journal synced on
// every commit (synchronous=FULL), the choice not taken; and restoring a
// recording file of 50,000 and 1,000,000 samples into the store.

#include "meter/Reading.h"
#include "store/RecordStore.h"
#include "store/RecordingJournal.h"
#include "store/SampleInsert.h"
#include "store/SqliteDatabase.h"
#include "store/SqliteStatement.h"

#include <QDateTime>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace metrolog {
namespace {

const QDateTime Start(QDate(2026, 3, 1), QTime(8, 0, 0));

Reading sample(std::int64_t i)
{
    Reading reading;
    reading.UT_Unit = 1;
    reading.UT_ACDC = 2;
    reading.UT_AUTO = 1;
    reading.UT_Multiply = 0.001;
    reading.UT_Sign = 1.0;
    reading.UT_Digits = static_cast<std::int32_t>(12000 + (i * 37) % 900);
    return reading;
}

// Writes `rows` samples into the SampleRecords of an open database in one
// transaction: the fast way to make a large recording for the benchmarks.
void bulkFill(SqliteDatabase &database, std::int64_t rows)
{
    database.exec("BEGIN;");
    SqliteStatement insert = database.prepare(InsertSampleSql);
    for (std::int64_t i = 0; i < rows; ++i) {
        insert.reset();
        bindSample(insert, sample(i), Start.addSecs(i));
        insert.step();
    }
    insert = SqliteStatement();
    database.exec("COMMIT;");
}

JournalHeader header()
{
    JournalHeader h;
    h.version = QStringLiteral("0.10");
    h.started = Start;
    h.device = QStringLiteral("/dev/ttyUSB0");
    return h;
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
    if (!journal.create(dir.path(), header())) {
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
    for (auto _ : state) {
        RecordStore store;
        store.open();
        if (!store.restoreFrom(path).isEmpty())
            state.SkipWithError("restore failed");
    }
}
BENCHMARK(BM_Restore)->Arg(50000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
} // namespace metrolog
