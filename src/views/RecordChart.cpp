#include "views/RecordChart.h"

#include "meter/MeasurementTexts.h"
#include "plot/FigureCore.h"
#include "plot/Graph.h"
#include "store/SampleRecord.h"

namespace metrolog {

Graph &ResetRecordChart(FigureCore &figure)
{
    figure.Initialize();
    figure.setBackGroundColor(0xE7E7E7);
    Graph &graph = *figure.Graph(0);
    graph.XLabel = QStringLiteral("sec");
    return graph;
}

void PlotRecords(Graph &graph, const std::vector<SampleRecord> &records)
{
    std::vector<double> x;
    std::vector<double> y;
    x.reserve(records.size());
    y.reserve(records.size());
    for (const SampleRecord &record : records) {
        x.push_back(static_cast<double>(record.SECONDS));
        y.push_back(record.value());
    }
    graph.Plot(x, y, QStringLiteral("- . b 1"));
    const SampleRecord &first = records.front();
    graph.YLabel = GetUNITtxt(first.UNIT, first.RANGE, first.AUTO);
}

} // namespace metrolog
