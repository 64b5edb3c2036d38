// metrolog-cli plot of a million samples to SVG against the CSV export of
// the same file, both run as a user runs them; the SVG's size is reported
// as the counter svg_bytes. Besides the slow drift, a random walk over most
// of the value range and noise over all of it, which cover most pixels.
#include "LargeRecording.h"
#include "Readings.h"

#include "store/RecordExporter.h"
#include "store/RecordStore.h"
#include "store/RecordingState.h"

#include <QDateTime>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <random>

namespace metrolog {
namespace {

constexpr std::int64_t Samples = 1000000;

enum class Shape { Drift, Walk, Noise };

// Direct volts of either sign, up to 19 V.
Reading signedVolts(std::int32_t digits)
{
    Reading r = volts(std::abs(digits));
    r.UT_Sign = digits < 0 ? -1.0 : 1.0;
    return r;
}

bool writeShape(SqliteDatabase &database, Shape shape)
{
    if (shape == Shape::Drift)
        return writeLargeRecording(database, Samples);
    std::mt19937 random(11);
    std::uniform_int_distribution<std::int32_t> noise(-19000, 19000);
    std::uniform_int_distribution<std::int32_t> step(-40, 40);
    std::int32_t walk = 0;
    const QDateTime start(QDate(2026, 3, 1), QTime(8, 0, 0), Qt::UTC);
    if (!database.exec("BEGIN;"))
        return false;
    SqliteStatement insert = database.prepare(InsertSampleSql);
    bool written = insert.isValid();
    for (std::int64_t i = 0; written && i < Samples; ++i) {
        walk = std::clamp(walk + step(random), -17000, 17000);
        insert.reset();
        bindSample(insert, signedVolts(shape == Shape::Walk ? walk : noise(random)), start.addSecs(i));
        written = insert.step() == SqliteStatement::Step::Done;
    }
    insert = SqliteStatement();
    return database.exec(written ? "COMMIT;" : "ROLLBACK;") && written;
}

// The recording files, each made once for every benchmark.
const QString &recordingFile(Shape shape = Shape::Drift)
{
    static QTemporaryDir folder;
    static QString paths[3];
    QString &path = paths[static_cast<int>(shape)];
    if (path.isEmpty()) {
        const QString file = folder.filePath(QStringLiteral("million%1.db").arg(static_cast<int>(shape)));
        RecordStore store;
        RecordingState state;
        if (store.open() && writeShape(store.database(), shape))
            RecordExporter(store, state, [](const QString &) {}).Save(file);
        path = file;
    }
    return path;
}

bool runCli(benchmark::State &state, const QStringList &arguments)
{
    QProcess cli;
    cli.start(QStringLiteral(METROLOG_CLI_PATH), arguments);
    if (!cli.waitForFinished(600000) || cli.exitCode() != 0) {
        state.SkipWithError(cli.readAllStandardError().constData());
        return false;
    }
    return true;
}

void BM_PlotMillionSamplesToSvg(benchmark::State &state)
{
    QTemporaryDir out;
    const QString svg = out.filePath(QStringLiteral("chart.svg"));
    const Shape shape = static_cast<Shape>(state.range(0));
    state.SetLabel(shape == Shape::Drift ? "drift" : shape == Shape::Walk ? "walk" : "noise");
    const QString &recording = recordingFile(shape);
    for (auto _ : state)
        if (!runCli(state, {QStringLiteral("plot"), recording, QStringLiteral("--output"), svg}))
            return;
    state.counters["svg_bytes"] = static_cast<double>(QFileInfo(svg).size());
}
BENCHMARK(BM_PlotMillionSamplesToSvg)
    ->ArgName("shape")
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

void BM_ExportMillionSamplesToCsv(benchmark::State &state)
{
    QTemporaryDir out;
    const QString csv = out.filePath(QStringLiteral("rows.csv"));
    const QString &recording = recordingFile();
    for (auto _ : state)
        if (!runCli(state, {QStringLiteral("export"), recording, QStringLiteral("--output"), csv}))
            return;
}
BENCHMARK(BM_ExportMillionSamplesToCsv)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
} // namespace metrolog
