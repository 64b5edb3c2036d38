#include "views/RecordChart.h"

#include "meter/MeasurementTexts.h"
#include "meter/Overload.h"
#include "plot/FigureCore.h"
#include "plot/Graph.h"
#include "store/SampleRecord.h"

#include <algorithm>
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

Graph &ResetZoomChart(FigureCore &figure)
{
    Graph &graph = ResetRecordChart(figure);
    graph.setRoundTicks(true);
    return graph;
}

double RecordChartValue(const SampleRecord &record, std::int32_t maxCounts)
{
    return isOverload(record.DIGITS, maxCounts) ? std::numeric_limits<double>::quiet_NaN()
                                                : record.value();
}

bool RecordChartGap(std::int64_t previous, std::int64_t seconds, std::int32_t recordInterval)
{
    const std::int64_t widestStep = 2 * static_cast<std::int64_t>(std::max(recordInterval, 1));
    return seconds - previous > widestStep;
}

void PlotRecords(Graph &graph, const std::vector<SampleRecord> &records, std::int32_t maxCounts,
                 std::int32_t recordInterval)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<double> x;
    std::vector<double> y;
    x.reserve(records.size());
    y.reserve(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        const SampleRecord &record = records[i];
        if (i > 0 && RecordChartGap(records[i - 1].SECONDS, record.SECONDS, recordInterval)) {
            x.push_back(0.5 * static_cast<double>(record.SECONDS + records[i - 1].SECONDS));
            y.push_back(nan);
        }
        x.push_back(static_cast<double>(record.SECONDS));
        y.push_back(RecordChartValue(record, maxCounts));
    }
    graph.Plot(x, y, QString::fromLatin1(RecordChartStyle));
    const SampleRecord &first = records.front();
    graph.YLabel = GetUNITtxt(first.UNIT, first.RANGE, first.AUTO);
}

} // namespace metrolog
