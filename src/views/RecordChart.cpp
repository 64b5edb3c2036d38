#include "views/RecordChart.h"

#include "meter/MeasurementTexts.h"
#include "meter/Overload.h"
#include "plot/FigureCore.h"
#include "plot/Graph.h"
#include "store/SampleRecord.h"

#include <limits>

namespace metrolog {

Graph &ResetRecordChart(FigureCore &figure)
{
    figure.Initialize();
    figure.setBackGroundColor(0xE7E7E7);
    Graph &graph = *figure.Graph(0);
    graph.XLabel = QStringLiteral("sec");
    return graph;
}

void PlotRecords(Graph &graph, const std::vector<SampleRecord> &records, std::int32_t maxCounts)
{
    std::vector<double> x;
    std::vector<double> y;
    x.reserve(records.size());
    y.reserve(records.size());
    for (const SampleRecord &record : records) {
        x.push_back(static_cast<double>(record.SECONDS));
        y.push_back(isOverload(record.DIGITS, maxCounts) ? std::numeric_limits<double>::quiet_NaN()
                                                         : record.value());
    }
    graph.Plot(x, y, QStringLiteral("- . b 1"));
    const SampleRecord &first = records.front();
    graph.YLabel = GetUNITtxt(first.UNIT, first.RANGE, first.AUTO);
}

} // namespace metrolog
