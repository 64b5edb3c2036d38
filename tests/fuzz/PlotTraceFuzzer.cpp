// Draws and hit-tests a trace of arbitrary values (NaN, infinities, huge and
// tiny numbers) with an arbitrary style, cell and limits on either scale,
// checking that every mapping gives a pixel and nothing overflows or hangs.

#include "plot/Graph.h"
#include "plot/Graphics.h"
#include "plot/Trace.h"

#include <QString>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fuzzer/FuzzedDataProvider.h>
#include <vector>

namespace {

// Aborting rather than returning makes libFuzzer report the input as a crash and keep it, so every
// property below is enforced this way.
void check(bool condition)
{
    if (!condition)
        std::abort();
}

// A surface that draws nothing, so the fuzzer needs no fonts and no GUI.
class NullGraphics : public metrolog::Graphics
{
public:
    // The ascent follows the set text size, so code that lays out labels still sees heights that
    // change with the font size.
    int TextAscent() override { return static_cast<int>(TextSize()); }
    // The surface is a fixed 500 by 400; the graph's own left, top, width and height are fuzzed
    // separately below.
    int Width() const override { return 500; }
    int Height() const override { return 400; }
    void DrawLine(int, int, int, int) override {}
    void DrawRect(int, int, int, int) override {}
    void FillRect(int, int, int, int) override {}
    void DrawOval(int, int, int, int) override {}
    void FillOval(int, int, int, int) override {}
    void DrawPolygon(const std::vector<QPoint> &) override {}
    void FillPolygon(const std::vector<QPoint> &) override {}
    void DrawString(const QString &, int, int, int, bool) override {}
    // Six pixels per character gives label layout widths that grow with the text, without loading
    // a font.
    double StringWidth(const QString &text) override { return 6.0 * text.size(); }
    int StringHeight(const QString &, int) override { return 14; }
    void DrawObject(const metrolog::StringShape &, int, int) override {}
    void DrawPicture(metrolog::Picture &, int, int) override {}
};

// Any bit pattern, so NaN, infinities and subnormals all come up.
double ConsumeDouble(FuzzedDataProvider &in)
{
    // Copying the raw bits with memcpy reaches every double encoding and avoids the undefined
    // behaviour of reading through a cast pointer.
    const std::uint64_t bits = in.ConsumeIntegral<std::uint64_t>();
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    metrolog::Graph graph(nullptr);
    // Uses scale types 0 to 2 and a plot box that may start off the surface or have zero width or
    // height.
    graph.setXScaleType(in.ConsumeIntegralInRange(0, 2));
    graph.setYScaleType(in.ConsumeIntegralInRange(0, 2));
    graph.setLeft(in.ConsumeIntegralInRange(-2000, 2000));
    graph.setTop(in.ConsumeIntegralInRange(-2000, 2000));
    graph.setWidth(in.ConsumeIntegralInRange(0, 3000));
    graph.setHeight(in.ConsumeIntegralInRange(0, 3000));

    const QString spec = QString::fromLatin1(in.ConsumeRandomLengthString(24).c_str());
    const std::size_t count = in.ConsumeIntegralInRange<std::size_t>(0, 48);
    std::vector<double> x;
    std::vector<double> y;
    for (std::size_t i = 0; i < count; ++i) {
        x.push_back(ConsumeDouble(in));
        y.push_back(ConsumeDouble(in));
    }
    // Either plotting path must hand back a trace for any data, empty or not, and for any style
    // text.
    metrolog::Trace *trace = in.ConsumeBool() ? graph.StemPlot(x, y) : graph.Plot(x, y, spec);
    check(trace != nullptr);
    trace->Selected = in.ConsumeBool();
    trace->Stem = in.ConsumeBool();
    trace->MarkerSolid = in.ConsumeBool();
    trace->MarkerSize = in.ConsumeIntegral<int>();
    trace->LineWidth = in.ConsumeIntegralInRange(-50, 50);
    // The limits come from raw bits too, so they may be NaN, infinite or reversed.
    if (in.ConsumeBool()) {
        const double minX = ConsumeDouble(in);
        const double maxX = ConsumeDouble(in);
        const double minY = ConsumeDouble(in);
        const double maxY = ConsumeDouble(in);
        graph.SetLimits(minX, maxX, minY, maxY);
    }
    check(graph.XTickLabel().size() <= 8000 && graph.YTickLabel().size() <= 8000);

    NullGraphics surface;
    graph.Draw(surface);
    // -7 is no index the check accepts unless there are no points, so a miss on a non-empty trace
    // proves Contains set the index to -1.
    int index = -7;
    const double px = in.ConsumeFloatingPoint<double>();
    const double py = in.ConsumeFloatingPoint<double>();
    const bool hit = trace->Contains(px, py, index);
    check(hit ? index >= -1 && index < static_cast<int>(count) : index == -1 || count == 0);
    // The results are discarded: these calls only have to return, whatever the pixel position.
    graph.Pixel2ValueX(px);
    graph.Pixel2ValueY(py);
    return 0;
}
