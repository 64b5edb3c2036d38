#pragma once

#include "Color.h"

#include <QImage>
#include <functional>
#include <memory>
#include <vector>

namespace metrolog {

class Graph;
class Graphics;
class Picture;
class Trace;

// Everything of the figure control but the widget: a grid of graphs in
// row-major order, painting through an off-screen picture, and the walk that
// turns mouse activity into events naming the graph, trace and data values
// under the pointer. The widget `Figure` (Figure.h) adds itself around it;
// tests, benchmarks and tools use this class alone.
//
// The events are callbacks the owner may attach. One without a handler
// counts as returning false, and the data values are computed only for an
// attached handler. The figure itself never selects or zooms anything.
class FigureCore
{
public:
    FigureCore();
    virtual ~FigureCore();

    FigureCore(const FigureCore &) = delete;
    FigureCore &operator=(const FigureCore &) = delete;

    // Both arguments are highest indices, not counts. More graphs than an
    // int counts throw std::out_of_range and leave the figure as it was.
    void Initialize(int rows, int columns);
    // n + 1 graphs in a grid as near square as possible, within the same
    // limit.
    void Initialize(int n);
    // One graph.
    void Initialize();

    // Indices must lie within the grid; others throw std::out_of_range.
    metrolog::Graph *Graph(int row, int column) const;
    metrolog::Graph *Graph(int index) const;
    int IndexOfGraph(const metrolog::Graph *graph) const;
    int GraphCount() const { return static_cast<int>(mGraphs.size()); }
    const std::vector<std::unique_ptr<metrolog::Graph>> &Graphs() const { return mGraphs; }

    // Every Initialize puts both colours back to their defaults.
    Color BackGroundColor() const { return mBackGroundColor; }
    void setBackGroundColor(Color color) { mBackGroundColor = color; }
    Color FrameColor() const { return mFrameColor; }
    void setFrameColor(Color color) { mFrameColor = color; }

    void DeselectAll();

    // The control's size, which the layout follows.
    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    void SetSize(int width, int height);

    // Composes the whole figure off-screen at the surface's size, then copies
    // it onto the surface in one operation.
    void Draw(Graphics &surface);
    // Draws the whole figure at this size straight onto the surface, with
    // no off-screen picture between: on a vector surface (SVG, PDF) the
    // lines and texts stay lines and texts.
    void Paint(Graphics &surface, int width, int height);
    // Places the graphs and sets their margins as a drawing at this size
    // would, so that their mappings are those of the next drawing.
    void Layout(int width, int height);
    // The figure as an image of the given size, without a widget.
    QImage Render(int width, int height);

    void AutoScaleOccured(metrolog::Graph *graph, int axis);

    // Returns whether the press is taken, that is whether the matching
    // release should be delivered.
    bool Event_MouseDown(int x, int y);
    void Event_MouseUp(int x, int y);
    void Event_MouseMove(int x, int y);
    void Event_Open();

    bool EnableMouseEvents = true;

    using GraphEvent = std::function<bool(metrolog::Graph &graph, int x, int y)>;
    using BoxEvent = std::function<bool(metrolog::Graph &graph, int x, int y, double xValue,
                                        double yValue)>;
    using TraceEvent = std::function<bool(metrolog::Graph &graph, metrolog::Trace &trace, int x,
                                          int y, double xValue, double yValue, int index)>;
    using PointEvent = std::function<void(int x, int y)>;

    GraphEvent GraphClick;
    TraceEvent TraceClick;
    BoxEvent MouseOverBox;
    GraphEvent MouseOverGraph;
    PointEvent MouseMove;
    BoxEvent BoxClick;
    TraceEvent MouseOverTrace;
    PointEvent FigureClick;
    TraceEvent MouseDownTrace;
    BoxEvent MouseDownBox;
    GraphEvent MouseDownGraph;
    PointEvent MouseDownFigure;
    std::function<void(metrolog::Graph &graph, int axis)> AutoScale;
    std::function<void()> Open;

private:
    void SetGraphLocations(int width, int height);
    // The off-screen picture at this size, cleared.
    Picture &Canvas(int width, int height);
    void Cleanup();
    void SetDefaults();
    // The press and release walk: returns true when a handler stopped it.
    bool WalkGraphs(int x, int y, const TraceEvent &traceEvent, const BoxEvent &boxEvent,
                    const GraphEvent &graphEvent) const;
    bool RaiseTrace(const TraceEvent &event, metrolog::Graph &graph, int x, int y) const;
    static bool RaiseBox(const BoxEvent &event, metrolog::Graph &graph, int x, int y);

    std::vector<std::unique_ptr<metrolog::Graph>> mGraphs;
    int mRows = 0;
    int mColumns = 0;
    Color mBackGroundColor = 0xC0C0C0;
    Color mFrameColor = 0x000000;
    int mWidth = 0;
    int mHeight = 0;
    // The off-screen picture of the last paint, cleared and reused while the
    // size stays: allocating a fresh one costs more than painting a page.
    std::unique_ptr<Picture> mCanvas;
};

} // namespace metrolog
