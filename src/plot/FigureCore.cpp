/*
 * Holds the figure's graphs in row-major order, places them as equal cells of the control, and
 * routes painting and mouse activity to them. Initialize builds the grid and resets the colours.
 * Initialize, SetSize, Layout and Paint each recompute every graph's cell from a width and height,
 * so positions follow the latest of these calls. Draw and Layout share one cached off-screen
 * picture. Presses and releases walk every graph under the pointer until a handler returns true,
 * while moves go only to the first graph under it.
 */
#include "FigureCore.h"

#include "Graph.h"
#include "Graphics.h"
#include "Picture.h"
#include "Saturate.h"
#include "Trace.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace metrolog {

namespace {

// Graphs are counted and indexed with int.
int GridSize(long long count)
{
    if (count > std::numeric_limits<int>::max())
        throw std::out_of_range("more graphs than an int counts");
    return static_cast<int>(count);
}

} // namespace

FigureCore::FigureCore() = default;

FigureCore::~FigureCore() = default;

void FigureCore::SetDefaults()
{
    mBackGroundColor = 0xC0C0C0;
    mFrameColor = 0x000000;
}

void FigureCore::Cleanup()
{
    mGraphs.clear();
    SetDefaults();
}

void FigureCore::Initialize(int rows, int columns)
{
    // The max with -1 turns any negative highest index into zero rows or columns, and long long
    // keeps the product exact: rows 1 and columns 2 give 2 × 3 = 6 graphs.
    const long long rowCount = std::max(rows, -1) + 1LL;
    const long long columnCount = std::max(columns, -1) + 1LL;
    // GridSize throws here, before any member has changed.
    const int count = GridSize(rowCount * columnCount);
    mRows = static_cast<int>(rowCount - 1);
    mColumns = static_cast<int>(columnCount - 1);
    Cleanup();
    for (int k = 0; k < count; ++k)
        mGraphs.push_back(std::make_unique<metrolog::Graph>(this));
    SetGraphLocations(mWidth, mHeight);
}

void FigureCore::Initialize(int n)
{
    // For n = 5 there are 6 graphs: sqrt(6) rounds to 2 rows, and (6 + 1) / 2 = 3 columns by
    // ceiling division. A negative n gives no graphs and a 1 × 1 grid.
    const int count = GridSize(std::max(n + 1LL, 0LL));
    Cleanup();
    mRows = std::max(SaturatedRound(std::sqrt(static_cast<double>(count))) - 1, 0);
    mColumns = static_cast<int>(std::max((count + static_cast<long long>(mRows)) / (mRows + 1) - 1, 0LL));
    for (int k = 0; k < count; ++k)
        mGraphs.push_back(std::make_unique<metrolog::Graph>(this));
    SetGraphLocations(mWidth, mHeight);
}

void FigureCore::Initialize()
{
    Initialize(0);
}

metrolog::Graph *FigureCore::Graph(int row, int column) const
{
    // Checked here, because a column past the last would otherwise name a
    // graph of the next row.
    const long long index = column + row * (mColumns + 1LL);
    // The size check covers grids with more cells than graphs: Initialize(2) makes 2 × 2 cells for
    // 3 graphs, so row 1, column 1 holds none.
    if (row < 0 || row > mRows || column < 0 || column > mColumns
        || index >= static_cast<long long>(mGraphs.size()))
        throw std::out_of_range("no graph at this row and column");
    return mGraphs[static_cast<std::size_t>(index)].get();
}

metrolog::Graph *FigureCore::Graph(int index) const
{
    // vector::at throws std::out_of_range for any index outside the list, and a negative index
    // cast to size_t is outside it.
    return mGraphs.at(static_cast<std::size_t>(index)).get();
}

int FigureCore::IndexOfGraph(const metrolog::Graph *graph) const
{
    for (std::size_t i = 0; i < mGraphs.size(); ++i)
        if (mGraphs[i].get() == graph)
            return static_cast<int>(i);
    return -1;
}

void FigureCore::DeselectAll()
{
    for (const auto &graph : mGraphs) {
        for (const auto &trace : graph->Traces())
            trace->Selected = false;
        graph->BoxSelected = false;
        graph->GraphSelected = false;
    }
}

void FigureCore::SetSize(int width, int height)
{
    mWidth = width;
    mHeight = height;
    SetGraphLocations(width, height);
}

void FigureCore::SetGraphLocations(int width, int height)
{
    // Cells are equal shares truncated to whole pixels: width 100 over 3 columns gives a width of
    // 33 and lefts of 0, 33 and 66. The products are computed in long long.
    const long long columns = static_cast<long long>(mColumns) + 1;
    const long long rows = static_cast<long long>(mRows) + 1;
    for (long long i = 0; i < rows; ++i)
        for (long long j = 0; j < columns; ++j) {
            const long long k = j + i * columns;
            // A cell past the last graph stays empty, as in the 2 × 2 grid holding three graphs.
            if (k >= static_cast<long long>(mGraphs.size()))
                continue;
            metrolog::Graph &graph = *mGraphs[static_cast<std::size_t>(k)];
            graph.setWidth(SaturatedTrunc(static_cast<double>(width) / columns));
            graph.setHeight(SaturatedTrunc(static_cast<double>(height) / rows));
            graph.setLeft(SaturatedTrunc(static_cast<double>(width * j) / columns));
            graph.setTop(SaturatedTrunc(static_cast<double>(height * i) / rows));
        }
}

Picture &FigureCore::Canvas(int width, int height)
{
    if (mCanvas && mCanvas->Width() == width && mCanvas->Height() == height)
        mCanvas->Clear();
    else
        mCanvas = std::make_unique<Picture>(width, height);
    return *mCanvas;
}

void FigureCore::Layout(int width, int height)
{
    // The canvas's font metrics are those the drawing measures with.
    Graphics &g = Canvas(width, height).Graphics();
    SetGraphLocations(width, height);
    for (const auto &graph : mGraphs)
        graph->Layout(g);
}

void FigureCore::Draw(Graphics &surface)
{
    const int width = surface.Width();
    const int height = surface.Height();
    Picture &picture = Canvas(width, height);
    Paint(picture.Graphics(), width, height);
    surface.DrawPicture(picture, 0, 0);
}

void FigureCore::Paint(Graphics &g, int width, int height)
{
    // The background is drawn first, then a one-pixel frame round the whole figure, then each
    // graph on top in list order.
    g.setForeColor(mBackGroundColor);
    g.FillRect(0, 0, width, height);
    g.setPenWidth(1);
    g.setPenHeight(1);
    g.setForeColor(mFrameColor);
    g.DrawRect(0, 0, width, height);
    // The graphs are placed for this width and height rather than the control's, so painting at
    // another size lays them out correctly.
    SetGraphLocations(width, height);
    for (const auto &graph : mGraphs)
        graph->Draw(g);
}

QImage FigureCore::Render(int width, int height)
{
    // Draw still composes into the shared canvas at this size before copying into the new picture,
    // so the canvas is replaced whenever this size differs from the last paint.
    Picture picture(width, height);
    Draw(picture.Graphics());
    return picture.image();
}

void FigureCore::AutoScaleOccured(metrolog::Graph *graph, int axis)
{
    if (AutoScale && graph)
        AutoScale(*graph, axis);
}

bool FigureCore::RaiseTrace(const TraceEvent &event, metrolog::Graph &graph, int x, int y) const
{
    // Without a handler the hit tests could change nothing.
    if (!event)
        return false;
    // Traces are tried in the order they were added, and the first whose handler returns true ends
    // the search; Contains fills in index for that handler.
    for (const auto &trace : graph.Traces()) {
        int index = -1;
        // A hidden trace is not on screen, so it cannot be under the pointer.
        if (trace->Visible && trace->Contains(x, y, index)
            && event(graph, *trace, x, y, graph.Pixel2ValueX(x), graph.Pixel2ValueY(y), index))
            return true;
    }
    return false;
}

bool FigureCore::RaiseBox(const BoxEvent &event, metrolog::Graph &graph, int x, int y)
{
    return event && event(graph, x, y, graph.Pixel2ValueX(x), graph.Pixel2ValueY(y));
}

bool FigureCore::WalkGraphs(int x, int y, const TraceEvent &traceEvent,
                            const BoxEvent &boxEvent, const GraphEvent &graphEvent) const
{
    for (const auto &graph : mGraphs) {
        if (!graph->Contains(x, y))
            continue;
        // Inside the box the trace handler goes first, then the box handler. If neither stops the
        // walk, the graph handler is still offered the point, and after it the next graph
        // containing the point, since bordering cells share their edge pixels.
        if (graph->BoxContains(x, y)
            && (RaiseTrace(traceEvent, *graph, x, y) || RaiseBox(boxEvent, *graph, x, y)))
            return true;
        if (graphEvent && graphEvent(*graph, x, y))
            return true;
    }
    return false;
}

bool FigureCore::Event_MouseDown(int x, int y)
{
    if (!EnableMouseEvents)
        return false;
    // A press counts as taken whenever mouse events are on, even if no handler took it, so its
    // release still arrives.
    if (!WalkGraphs(x, y, MouseDownTrace, MouseDownBox, MouseDownGraph) && MouseDownFigure)
        MouseDownFigure(x, y);
    return true;
}

void FigureCore::Event_MouseUp(int x, int y)
{
    // A release does not test EnableMouseEvents; the widget only calls this after a taken press.
    if (!WalkGraphs(x, y, TraceClick, BoxClick, GraphClick) && FigureClick)
        FigureClick(x, y);
}

void FigureCore::Event_MouseMove(int x, int y)
{
    if (!EnableMouseEvents)
        return;
    // Unlike presses, moves reach only the first graph whose cell holds the pointer.
    const auto under = std::find_if(mGraphs.begin(), mGraphs.end(),
                                    [&](const auto &graph) { return graph->Contains(x, y); });
    if (under == mGraphs.end()) {
        if (MouseMove)
            MouseMove(x, y);
        return;
    }
    metrolog::Graph &graph = **under;
    if (graph.BoxContains(x, y)) {
        if (!RaiseTrace(MouseOverTrace, graph, x, y))
            RaiseBox(MouseOverBox, graph, x, y);
        return;
    }
    if (MouseOverGraph)
        MouseOverGraph(graph, x, y);
}

void FigureCore::Event_Open()
{
    if (Open)
        Open();
}

} // namespace metrolog
