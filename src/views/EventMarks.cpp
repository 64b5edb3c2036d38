#include "views/EventMarks.h"

#include "plot/Graph.h"
#include "plot/TextLabel.h"
#include "plot/Trace.h"
#include "store/RecordStore.h"
#include "store/SqliteStatement.h"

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
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<double> x;
    std::vector<double> y;
    for (const EventMark &mark : marks) {
        const double second = static_cast<double>(mark.SECONDS);
        if (!x.empty()) {
            x.push_back(second);
            y.push_back(nan);
        }
        x.insert(x.end(), {second, second});
        y.insert(y.end(), {graph.MinY(), graph.MaxY()});
        TextLabel *label = graph.AddTextLabel(mark.label, second, graph.MaxY());
        label->TextColor = Trace::GetColor(QString::fromLatin1(EventMarkStyle));
        label->TextSize = 10;
        label->VerticalAlignment = TextLabel::AlignTop;
    }
    graph.Plot(x, y, QString::fromLatin1(EventMarkStyle));
    graph.setLimits(limits);
}

} // namespace metrolog
