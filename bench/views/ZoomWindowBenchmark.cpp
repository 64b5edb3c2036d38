// The zoom window at a million samples: opening it (the recording read
// into memory, reduced and drawn once) and one redraw after a wheel step
// (reduced from memory and drawn). Each must stay well under 300 ms.
#include "LargeRecording.h"

#include "plot/Figure.h"
#include "store/RecordStore.h"
#include "store/RecordingState.h"
#include "views/ChartState.h"
#include "views/winZoom.h"

#include <QCoreApplication>
#include <QWheelEvent>

#include <benchmark/benchmark.h>

namespace metrolog {
namespace {

constexpr std::int64_t Samples = 1000000;

// The store as the main window holds it, its rows known, made once.
RecordStore &millionSamples()
{
    static RecordStore store;
    static const bool made = [] {
        const bool written = store.open() && writeLargeRecording(store.database(), Samples);
        store.plotRowsInTimeOrder();
        return written;
    }();
    static_cast<void>(made);
    return store;
}

ChartState chartState()
{
    ChartState state;
    state.LineRangeMin = 0.0;
    state.LineRangeMax = 20.0;
    return state;
}

void BM_ZoomWindowOpen(benchmark::State &state)
{
    RecordStore &store = millionSamples();
    const RecordingState recording;
    const ChartState chart = chartState();
    for (auto _ : state) {
        winZoom zoom(store, recording, chart);
        benchmark::DoNotOptimize(zoom.Figure1->Render(zoom.Figure1->width(), zoom.Figure1->height()));
    }
}
BENCHMARK(BM_ZoomWindowOpen)->Unit(benchmark::kMillisecond)->UseRealTime();

// Alternately in and out about the middle, so every step draws nearly the
// whole recording: the most rows a step reduces.
void BM_ZoomWindowWheelStep(benchmark::State &state)
{
    RecordStore &store = millionSamples();
    const RecordingState recording;
    const ChartState chart = chartState();
    winZoom zoom(store, recording, chart);
    const QPointF middle(zoom.Figure1->width() / 2.0, zoom.Figure1->height() / 2.0);
    int notch = 120;
    for (auto _ : state) {
        QWheelEvent wheel(middle, zoom.Figure1->mapToGlobal(middle), QPoint(), QPoint(0, notch), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(zoom.Figure1, &wheel);
        benchmark::DoNotOptimize(zoom.Figure1->Render(zoom.Figure1->width(), zoom.Figure1->height()));
        notch = -notch;
    }
}
BENCHMARK(BM_ZoomWindowWheelStep)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace metrolog
