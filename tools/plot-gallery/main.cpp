// Renders a few figures of the plotting library to PNG files, one per kind
// of use: a grid of graphs, log axes, stems, every line and marker style,
// legends at each place, text labels, the main window's chart (a first page
// and a page a million seconds in) and the zoom window's (a day's
// recording, 200000 and 1000000 seconds, and a single sample).
// Usage: plot-gallery [output folder]
#include "plot/FigureCore.h"
#include "plot/Graph.h"
#include "plot/Legend.h"
#include "plot/TextLabel.h"
#include "plot/Trace.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using metrolog::FigureCore;
using metrolog::Graph;

// Each value is computed as from + i * step rather than by repeated adding, so rounding does not
// accumulate; Range(60, 0.0, 0.1) ends at 5.9.
std::vector<double> Range(int count, double from, double step)
{
    std::vector<double> values(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        values[static_cast<std::size_t>(i)] = from + i * step;
    return values;
}

// Applies f to each x in order, giving a y vector of the same length.
template <typename F>
std::vector<double> Map(const std::vector<double> &x, F f)
{
    std::vector<double> y;
    for (double v : x)
        y.push_back(f(v));
    return y;
}

void GraphGrid(FigureCore &figure)
{
    figure.Initialize(3);
    const std::vector<double> x = Range(60, 0.0, 0.1);
    Graph *sine = figure.Graph(0);
    sine->Title = "Sine";
    sine->XLabel = "t";
    sine->YLabel = "V";
    sine->Plot(x, Map(x, [](double t) { return std::sin(t); }), "-");
    sine->Plot(x, Map(x, [](double t) { return 0.5 * std::cos(t); }), "--");
    Graph *drift = figure.Graph(1);
    drift->Title = "Drift";
    // Drift rises from 2 at t = 0 to 2 + 45 * 5.9 / 6 = 46.25 at the last x.
    drift->Plot(x, Map(x, [](double t) { return 2 + 45 * t / 6; }), "-. r 2");
    drift->MinorGrid = true;
    Graph *negative = figure.Graph(2);
    negative->Title = "Offset";
    // Offset runs from -3.2 to -3.2 + 8.3 = 5.1 at t = 5.9, so it crosses zero.
    negative->Plot(x, Map(x, [](double t) { return -3.2 + 8.3 * t / 5.9; }), ": . g");
    Graph *flat = figure.Graph(3);
    flat->Title = "All equal";
    // A constant series gives the y axis a data range of zero width.
    flat->Plot(x, Map(x, [](double) { return 5.0; }), "- s m");
}

void LogAxes(FigureCore &figure)
{
    figure.Initialize(0, 1);
    Graph *logX = figure.Graph(0);
    logX->Title = "Log x, 3 ... 250";
    logX->setXScaleType(Graph::ScaleLog);
    // x spans 3 to 250, less than two decades, and sqrt gives y values from about 1.73 to about
    // 15.8.
    const std::vector<double> x = {3, 5, 10, 20, 50, 100, 250};
    logX->Plot(x, Map(x, [](double v) { return std::sqrt(v); }), "- o b");
    Graph *logY = figure.Graph(1);
    logY->Title = "Log y with a zero";
    logY->setYScaleType(Graph::ScaleLog);
    const std::vector<double> t = Range(9, 0.0, 1.0);
    // The first y value is 0, which a log axis cannot place.
    logY->Plot(t, {0.0, 0.3, 2, 9, 40, 300, 900, 2000, 9000}, "- x r");
    logY->XLabel = "sample";
}

void Stems(FigureCore &figure)
{
    figure.Initialize(0, 1);
    Graph *up = figure.Graph(0);
    up->Title = "Stems 2 ... 9";
    // StemPlot receives only y values; the second graph's stems are all negative.
    up->StemPlot({2, 5, 3, 9, 4, 7, 6, 8});
    Graph *down = figure.Graph(1);
    down->Title = "Stems -5 ... -1";
    down->StemPlot({-5, -1, -3, -2, -4});
}

void Styles(FigureCore &figure)
{
    figure.Initialize();
    Graph *graph = figure.Graph(0);
    graph->Title = "Line and marker styles";
    // Trace number row is centred on y = row with an amplitude of 0.3, so with y limits 0 to 10
    // the ten rows stack without overlapping; each trace's legend name is its own spec string.
    const char *specs[] = {"- . 1", ": o 1", "-. x 1", "-- + 1", "- * 2",
                           "- s", "- d", "- t", "n o", "- Triangle 3"};
    const std::vector<double> x = Range(8, 0.0, 1.0);
    int row = 0;
    for (const char *spec : specs) {
        metrolog::Trace *trace =
            graph->Plot(x, Map(x, [row](double v) { return row + 0.3 * std::sin(v + row); }), spec);
        trace->DisplayName = QString::fromLatin1(spec);
        ++row;
    }
    graph->Traces()[8]->MarkerSolid = true;
    graph->Traces()[9]->Selected = true;
    graph->setShowLegend(true);
    graph->Legend()->setLocation(metrolog::Legend::MiddleRight);
    // The x limit of 12 leaves empty space to the right of the data, which end at x = 7; the
    // MiddleRight legend sits there.
    graph->SetLimits(0, 12, 0, 10);
}

void Legends(FigureCore &figure)
{
    figure.Initialize(8);
    const std::vector<double> x = Range(20, 0.0, 1.0);
    // Each place number 0 to 7 is passed to setLocation, one graph per value.
    for (int place = 0; place < 8; ++place) {
        Graph *graph = figure.Graph(place);
        graph->Title = QStringLiteral("Place %1").arg(place);
        graph->TitleSize = 12;
        auto *a = graph->Plot(x, Map(x, [](double v) { return std::sin(v / 3); }), "-");
        auto *b = graph->Plot(x, Map(x, [](double v) { return std::cos(v / 3); }), "o n");
        a->DisplayName = "sin";
        b->DisplayName = "cos";
        graph->setShowLegend(true);
        graph->Legend()->setLocation(place);
    }
    // Too many rows for the box: the last drawn row reads "...".
    Graph *crowded = figure.Graph(8);
    crowded->Title = "Overflow";
    crowded->TitleSize = 12;
    // Twelve named traces, each offset by 1, all go into a single legend.
    for (int i = 0; i < 12; ++i)
        crowded->Plot(x, Map(x, [i](double v) { return i + v / 20; }), "-")->DisplayName =
            QStringLiteral("trace %1").arg(i);
    crowded->setShowLegend(true);
}

void Labels(FigureCore &figure)
{
    figure.Initialize();
    Graph *graph = figure.Graph(0);
    graph->Title = "Text labels";
    graph->Plot({0, 10}, {0, 10}, "n +");
    graph->SetLimits(0, 10, 0, 10);
    // h and v index these arrays and are also written as the alignments, so each label names the
    // alignment it got; for example, h = 2 and v = 0 put "right bottom" at (8, 2).
    const char *horizontal[] = {"left", "centre", "right"};
    const char *vertical[] = {"bottom", "middle", "top"};
    for (int h = 0; h < 3; ++h)
        for (int v = 0; v < 3; ++v) {
            const double x = 2 + 3 * h;
            const double y = 2 + 3 * v;
            // A marker at each anchor point shows the point the label is aligned to.
            graph->Plot({x}, {y}, "n + r");
            metrolog::TextLabel *label = graph->AddTextLabel(
                QStringLiteral("%1 %2").arg(horizontal[h], vertical[v]), x, y);
            label->HorizontalAlignment = h;
            label->VerticalAlignment = v;
        }
}

void MainChart(FigureCore &figure)
{
    figure.Initialize();
    figure.setBackGroundColor(0xE7E7E7);
    Graph *graph = figure.Graph(0);
    graph->XLabel = "sec";
    graph->YLabel = "Unit";
    // 101 samples at 0 to 100 s fill the x limits exactly; at t = 100 the quadratic term adds
    // 0.002 * 100 * 100 / 10 = 2.
    const std::vector<double> x = Range(101, 0.0, 1.0);
    graph->Plot(x, Map(x, [](double t) { return 2.5 + std::sin(t / 9) + 0.002 * t * t / 10; }),
                "- . b 1");
    graph->SetLimits(0, 100, 0, 10);
}

// The last page of a recording a million seconds long, over -2 ... 2: the
// widest x labels meet the y labels at the box's corner and the last one,
// "1000000", ends on the box's right edge.
void MainChartFarPage(FigureCore &figure)
{
    figure.Initialize();
    figure.setBackGroundColor(0xE7E7E7);
    Graph *graph = figure.Graph(0);
    graph->XLabel = "sec";
    graph->YLabel = "V=";
    // x runs from 999900 to 1000000, the last 101 seconds before a million.
    const std::vector<double> x = Range(101, 999900.0, 1.0);
    graph->Plot(x, Map(x, [](double t) { return 1.2 * std::sin(t / 7); }), "- . b 1");
    graph->SetLimits(999900, 1000000, -2, 2);
}

// The zoom window's chart: round ticks over the recording's length.
Graph *ZoomChart(FigureCore &figure)
{
    figure.Initialize();
    figure.setBackGroundColor(0xE7E7E7);
    Graph *graph = figure.Graph(0);
    graph->setRoundTicks(true);
    return graph;
}

// A recording of `seconds` seconds at one sample a second, value limits
// -limit ... limit.
void ZoomOf(FigureCore &figure, double seconds, double limit)
{
    Graph *graph = ZoomChart(figure);
    graph->XLabel = "sec";
    graph->YLabel = "V=";
    // 2001 points spread evenly over 0 to seconds - 1; for 200000 seconds the step is 199999 /
    // 2000, about 100 s, and the last point lands on the right limit.
    const std::vector<double> x = Range(2001, 0.0, (seconds - 1) / 2000);
    // An amplitude of 0.6 * limit keeps the curve inside the y limits.
    graph->Plot(x, Map(x, [limit](double t) { return limit * 0.6 * std::sin(t / 40000); }), "- . b 1");
    graph->SetLimits(0, seconds - 1, -limit, limit);
}

void ZoomTwoHundredThousand(FigureCore &figure)
{
    ZoomOf(figure, 200000, 2);
}

void ZoomMillion(FigureCore &figure)
{
    // A limit of 20000 gives wide y labels such as -20000 beside x labels near a million.
    ZoomOf(figure, 1000000, 20000);
}

// A whole day's recording at one sample a second, as the zoom window shows it.
void ZoomRecording(FigureCore &figure)
{
    Graph *graph = ZoomChart(figure);
    graph->XLabel = "sec";
    graph->YLabel = "V DC";
    // 86400 points make one per second of a day; the x limit 86399 is the last sample's time.
    const std::vector<double> x = Range(86400, 0.0, 1.0);
    graph->Plot(x, Map(x, [](double t) {
                    return 5 + 2 * std::sin(t / 9000) + 0.05 * std::sin(t * 1.7);
                }),
                "- . b 1");
    graph->SetLimits(0, 86399, 0, 10);
}

void ZoomOneSample(FigureCore &figure)
{
    Graph *graph = ZoomChart(figure);
    graph->XLabel = "sec";
    graph->YLabel = "Unit";
    graph->Plot({0.0}, {3.3}, "- . b 1");
    // Both x limits are 0, so the x range around the single sample has zero width.
    graph->SetLimits(0, 0, 0, 10);
}

// Writes folder/name.png at width by height pixels. On success the path goes to standard output;
// on failure an error goes to standard error.
bool Save(FigureCore &figure, const QDir &folder, const char *name, int width, int height)
{
    const QString path = folder.filePath(QString::fromLatin1(name) + ".png");
    if (!figure.Render(width, height).save(path)) {
        std::fprintf(stderr, "Couldn't write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // The final 0 keeps a QT_QPA_PLATFORM that is already set; otherwise the offscreen platform
    // lets figures render without a display.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    // The folder is the first argument, else the current directory; mkpath creates it with any
    // missing parents.
    const QDir folder(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());
    if (!folder.exists() && !QDir().mkpath(folder.path())) {
        std::fprintf(stderr, "Couldn't create %s\n", qPrintable(folder.path()));
        return 1;
    }

    struct Entry {
        const char *name;
        void (*build)(FigureCore &);
        int width;
        int height;
    };
    const Entry entries[] = {
        {"grid", GraphGrid, 800, 600},      {"log-axes", LogAxes, 800, 360},
        {"stems", Stems, 800, 320},         {"styles", Styles, 700, 480},
        {"legends", Legends, 900, 600},     {"labels", Labels, 600, 420},
        {"main-chart", MainChart, 450, 220}, {"zoom-recording", ZoomRecording, 668, 477},
        {"zoom-one-sample", ZoomOneSample, 668, 477},
        {"main-chart-far-page", MainChartFarPage, 450, 220},
        {"zoom-200000", ZoomTwoHundredThousand, 668, 477},
        {"zoom-1000000", ZoomMillion, 668, 477},
    };
    bool ok = true;
    for (const Entry &entry : entries) {
        // Each entry gets a fresh FigureCore, so no settings carry over between figures.
        FigureCore figure;
        entry.build(figure);
        // Save comes first in the &&, so every entry is still saved after an earlier failure; any
        // failure makes the exit status 1.
        ok = Save(figure, folder, entry.name, entry.width, entry.height) && ok;
    }
    return ok ? 0 : 1;
}
