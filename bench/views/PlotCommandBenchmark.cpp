// metrolog-cli plot of a million samples to SVG against the CSV export of
// the same file, both run as a user runs them; the SVG's size is reported
// as the counter svg_bytes.
#include "LargeRecording.h"

#include "store/RecordExporter.h"
#include "store/RecordStore.h"
#include "store/RecordingState.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace metrolog {
namespace {

constexpr std::int64_t Samples = 1000000;

// The recording file, made once for both benchmarks.
const QString &recordingFile()
{
    static QTemporaryDir folder;
    static const QString path = [] {
        const QString file = folder.filePath(QStringLiteral("million.db"));
        RecordStore store;
        RecordingState state;
        if (store.open() && writeLargeRecording(store.database(), Samples))
            RecordExporter(store, state, [](const QString &) {}).Save(file);
        return file;
    }();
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
    const QString &recording = recordingFile();
    for (auto _ : state)
        if (!runCli(state, {QStringLiteral("plot"), recording, QStringLiteral("--output"), svg}))
            return;
    state.counters["svg_bytes"] = static_cast<double>(QFileInfo(svg).size());
}
BENCHMARK(BM_PlotMillionSamplesToSvg)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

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
