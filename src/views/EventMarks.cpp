#include "views/EventMarks.h"

#include "plot/Graph.h"
#include "plot/TextLabel.h"
#include "plot/Trace.h"
#include "store/RecordStore.h"
#include "store/SqliteStatement.h"

#include <algorithm>
#include <limits>

namespace metrolog {

namespace {

// An event's TEXT is its condition, followed by the reading that met it
// in brackets when there was one: "below 3 V (2.95 V)". The label names
// the condition only.
QString conditionOf(const QString &text)
{
    const int bracket = text.lastIndexOf(QStringLiteral(" ("));
    if (bracket > 0 && text.endsWith(QLatin1Char(')')))
        return text.left(bracket);
    return text;
}

// Labels that would run into each other go a row lower. The graph's font
// metrics come only with a drawing, so the sizes are estimates: a
// character of a LabelSize label is about 6 pixels wide, a row 15 pixels
// high, and the plot box is the graph's cell less about 80 pixels across
// and 90 down for the tick labels, axis labels and margins.
constexpr int LabelSize = 10;
constexpr double CharacterPixels = 6.0;
constexpr double RowPixels = 15.0;
double BoxWidthOf(const Graph &graph) { return graph.Width() - 80.0; }
double BoxHeightOf(const Graph &graph) { return graph.Height() - 90.0; }
// At most this many rows, so that the labels keep off most of the curve.
constexpr int MaxLabelRows = 4;

// A label row's height in the graph's value units; 0 for a box too small
// to hold two rows, where every label keeps the top row.
double LabelRowHeight(const Graph &graph)
{
    const double box = BoxHeightOf(graph);
    return box > 2.0 * RowPixels ? (graph.MaxY() - graph.MinY()) * RowPixels / box : 0.0;
}

struct LabelPlace {
    double row = 0.0;
    // Ends at its line instead of starting there, so as not to run out
    // of the box on the right.
    bool leftOfLine = false;
};

// The place of each mark's label, row 0 at the top: the first row, from
// the top, whose labels end before it starts, or the row whose labels end
// first when none does.
std::vector<LabelPlace> LabelPlacesOf(const std::vector<EventMark> &marks, const Graph &graph)
{
    const double span = graph.MaxX() - graph.MinX();
    const double pixelsPerSecond = span > 0.0 ? std::max(BoxWidthOf(graph), 0.0) / span : 0.0;
    std::vector<std::size_t> order(marks.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return marks[a].SECONDS < marks[b].SECONDS; });
    std::vector<double> rowEnds(MaxLabelRows, -std::numeric_limits<double>::infinity());
    std::vector<LabelPlace> places(marks.size());
    for (const std::size_t i : order) {
        const double line = (static_cast<double>(marks[i].SECONDS) - graph.MinX()) * pixelsPerSecond;
        const double width = CharacterPixels * marks[i].label.size();
        places[i].leftOfLine = pixelsPerSecond > 0.0 && line + width > BoxWidthOf(graph) && line >= width;
        const double start = places[i].leftOfLine ? line - width : line;
        auto row = std::find_if(rowEnds.begin(), rowEnds.end(), [&](double end) { return end < start; });
        if (row == rowEnds.end())
            row = std::min_element(rowEnds.begin(), rowEnds.end());
        *row = start + width;
        places[i].row = static_cast<double>(row - rowEnds.begin());
    }
    return places;
}

} // namespace

std::vector<EventMark> EventMarksOf(const std::vector<RecordingEvent> &events)
{
    std::vector<EventMark> marks;
    for (const RecordingEvent &event : events) {
        const QString condition = conditionOf(event.TEXT);
        if (event.KIND == QLatin1String("raised"))
            marks.push_back({event.SECONDS, condition});
        else if (event.KIND == QLatin1String("started"))
            marks.push_back({event.SECONDS, QStringLiteral("start: ") + condition});
        else if (event.KIND == QLatin1String("stopped"))
            marks.push_back({event.SECONDS, QStringLiteral("stop: ") + condition});
    }
    return marks;
}

std::int64_t RecordingEventCount(RecordStore &store)
{
    SqliteStatement count = store.database().prepare("SELECT COUNT(*) FROM Events;");
    if (!count.isValid() || count.step() != SqliteStatement::Step::Row)
        return -1;
    return count.columnInt64(0);
}

void DrawEventMarks(Graph &graph, const std::vector<EventMark> &marks)
{
    if (marks.empty())
        return;
    const std::vector<double> limits = graph.Limits();
    const std::vector<LabelPlace> places = LabelPlacesOf(marks, graph);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double rowHeight = LabelRowHeight(graph);
    std::vector<double> x;
    std::vector<double> y;
    for (std::size_t i = 0; i < marks.size(); ++i) {
        const double second = static_cast<double>(marks[i].SECONDS);
        if (!x.empty()) {
            x.push_back(second);
            y.push_back(nan);
        }
        x.insert(x.end(), {second, second});
        y.insert(y.end(), {graph.MinY(), graph.MaxY()});
        const double top = graph.MaxY() - places[i].row * rowHeight;
        TextLabel *label = graph.AddTextLabel(marks[i].label, second, top);
        label->TextColor = Trace::GetColor(QString::fromLatin1(EventMarkStyle));
        label->TextSize = LabelSize;
        label->VerticalAlignment = TextLabel::AlignTop;
        if (places[i].leftOfLine)
            label->HorizontalAlignment = TextLabel::AlignRight;
    }
    graph.Plot(x, y, QString::fromLatin1(EventMarkStyle));
    graph.setLimits(limits);
}

} // namespace metrolog
