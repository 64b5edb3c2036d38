// Painting costs of the two figures the program shows: the zoom window's
// (668 x 477, a whole recording) against a bare QPainter::drawPolyline of
// the same points, and the main window's chart (450 x 220, one page of 101
// samples), which the display rebuilds and repaints four times a second,
// with its x axis in seconds and in clock time (whose layout tries clock
// steps against measured labels).
//
// Compare BM_ZoomFigure50k with BM_ZoomBaselinePolyline of the same run:
//   plot_bench --benchmark_repetitions=10 --benchmark_report_aggregates_only
#include "plot/FigureCore.h"
#include "plot/Graph.h"
#include "plot/Picture.h"

#include <QPainter>
#include <QPolygon>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

using metrolog::FigureCore;
using metrolog::Graph;

constexpr int kZoomWidth = 668;
constexpr int kZoomHeight = 477;
constexpr int kZoomPoints = 50000;

// One sample a second: a slow drift with the meter's last-digit noise, so
// that neighbouring samples rarely share a pixel.
struct Recording {
    std::vector<double> x;
    std::vector<double> y;
};

Recording MakeRecording(int count)
{
    Recording recording;
    std::mt19937 random(71);
    std::uniform_int_distribution<int> noise(-50, 50);
    for (int i = 0; i < count; ++i) {
        recording.x.push_back(i);
        recording.y.push_back(5.0 + 2.0 * std::sin(i / 3000.0) + noise(random) * 0.001);
    }
    return recording;
}

void BuildChart(FigureCore &figure, const Recording &recording, double xMax)
{
    figure.Initialize();
    figure.setBackGroundColor(0xE7E7E7);
    Graph *graph = figure.Graph(0);
    graph->AutoTick();
    graph->XLabel = "sec";
    graph->YLabel = "Unit";
    graph->Plot(recording.x, recording.y, "- . b 1");
    graph->SetLimits(0, xMax, 0, 10);
}

void BM_ZoomFigure50k(benchmark::State &state)
{
    const Recording recording = MakeRecording(kZoomPoints);
    FigureCore figure;
    figure.SetSize(kZoomWidth, kZoomHeight);
    BuildChart(figure, recording, kZoomPoints - 1);
    for (auto _ : state) {
        metrolog::Picture target(kZoomWidth, kZoomHeight);
        figure.Draw(target.Graphics());
        benchmark::DoNotOptimize(target.image().constBits());
    }
}
BENCHMARK(BM_ZoomFigure50k)->Unit(benchmark::kMillisecond);

void BM_ZoomBaselinePolyline(benchmark::State &state)
{
    const Recording recording = MakeRecording(kZoomPoints);
    FigureCore figure;
    figure.SetSize(kZoomWidth, kZoomHeight);
    BuildChart(figure, recording, kZoomPoints - 1);
    figure.Render(kZoomWidth, kZoomHeight);
    const Graph &graph = *figure.Graph(0);
    QPolygon points;
    for (int i = 0; i < kZoomPoints; ++i)
        points << QPoint(graph.Value2PixelX(recording.x[i]), graph.Value2PixelY(recording.y[i]));
    for (auto _ : state) {
        QImage image(kZoomWidth, kZoomHeight, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setPen(QPen(Qt::blue, 0));
        painter.drawPolyline(points);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_ZoomBaselinePolyline)->Unit(benchmark::kMillisecond);

void BM_MainChart101(benchmark::State &state)
{
    const Recording recording = MakeRecording(101);
    FigureCore figure;
    figure.SetSize(450, 220);
    for (auto _ : state) {
        BuildChart(figure, recording, 100);
        metrolog::Picture target(450, 220);
        figure.Draw(target.Graphics());
        benchmark::DoNotOptimize(target.image().constBits());
    }
}
BENCHMARK(BM_MainChart101)->Unit(benchmark::kMicrosecond);

void BM_MainChart101ClockTime(benchmark::State &state)
{
    // 2026-12-15 10:14:37 as a sample's date counts it.
    constexpr std::int64_t kOrigin = 1797329677;
    const Recording recording = MakeRecording(101);
    FigureCore figure;
    figure.SetSize(450, 220);
    for (auto _ : state) {
        BuildChart(figure, recording, 100);
        figure.Graph(0)->setXClockOrigin(kOrigin);
        metrolog::Picture target(450, 220);
        figure.Draw(target.Graphics());
        benchmark::DoNotOptimize(target.image().constBits());
    }
}
BENCHMARK(BM_MainChart101ClockTime)->Unit(benchmark::kMicrosecond);

} // namespace
