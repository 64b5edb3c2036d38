/*
 * Holds the helpers the record charts share: resetting a figure to one graph, turning rows into
 * values on a single prefixed axis, and adding limits and clock time. PlotRecords makes two passes
 * over the rows with RowQuantity. The first lets UnitAxis pick a prefix from every base-unit
 * value, and the second plots each value against that prefix. Its returned exponent must reach
 * SetRecordChartLimits, and SetRecordChartClock reads the limits, so it is called last.
 */
#include "views/RecordChart.h"

#include "meter/Overload.h"
#include "meter/UnitAxis.h"
#include "plot/FigureCore.h"
#include "plot/Graph.h"
#include "plot/TickFormatter.h"
#include "store/RecordingGap.h"
#include "store/SampleDate.h"
#include "store/SampleRecord.h"
#include "views/ChartState.h"

#include <cmath>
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
    return isRecordingGap(previous, seconds, recordInterval);
}

const QuantityUnit &RowQuantity::of(const SampleRecord &row)
{
    // The codes match the row before, so the cached quantity is reused and nothing has changed.
    if (mAny && row.UNIT == mUnit && row.RANGE == mRange && row.AUTO == mStatus) {
        mChanged = false;
        return mQuantity;
    }
    QuantityUnit quantity = QuantityUnitOf(row.UNIT, row.RANGE, row.AUTO);
    // Only a new base unit counts as a change, so a range switch such as 150 Ω to 0.2680 kΩ keeps
    // the line joined; the first row never counts.
    mChanged = mAny && quantity.base != mQuantity.base;
    mQuantity = std::move(quantity);
    mUnit = row.UNIT;
    mRange = row.RANGE;
    mStatus = row.AUTO;
    mAny = true;
    return mQuantity;
}

std::int32_t PlotRecords(Graph &graph, const std::vector<SampleRecord> &records, std::int32_t maxCounts,
                         std::int32_t recordInterval)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    UnitAxis axis;
    RowQuantity quantities;
    for (const SampleRecord &record : records) {
        const QuantityUnit &quantity = quantities.of(record);
        axis.add(quantity, quantity.toBase(RecordChartValue(record, maxCounts)));
    }
    const std::int32_t axisExponent = axis.exponent();
    std::vector<double> x;
    std::vector<double> y;
    x.reserve(records.size());
    y.reserve(records.size());
    // Reset so the second pass compares its first row with nothing, not with the last row of the
    // first pass.
    quantities = RowQuantity();
    for (std::size_t i = 0; i < records.size(); ++i) {
        const SampleRecord &record = records[i];
        const QuantityUnit &quantity = quantities.of(record);
        if (i > 0
            && (quantities.changed() || RecordChartGap(records[i - 1].SECONDS, record.SECONDS, recordInterval))) {
            // Rows at SECONDS 10 and 30 get their break at x = 20.
            x.push_back(0.5 * static_cast<double>(record.SECONDS + records[i - 1].SECONDS));
            y.push_back(nan);
        }
        x.push_back(static_cast<double>(record.SECONDS));
        y.push_back(RecordChartAxisValue(record, quantity, maxCounts, axisExponent));
    }
    graph.Plot(x, y, QString::fromLatin1(RecordChartStyle));
    graph.YLabel = axis.text();
    return axis.exponent();
}

std::optional<std::int64_t> RecordChartClockOrigin(const SampleRecord &row)
{
    const QByteArray text = row.SDATE.toLatin1();
    const std::optional<std::int64_t> second = sampleSecond(text.constData(), int(text.size()));
    if (!second)
        return std::nullopt;
    // A row dated at clock second 1000 with SECONDS 40 gives origin 960.
    return *second - row.SECONDS;
}

void SetRecordChartClock(Graph &graph, std::int64_t origin)
{
    graph.setXClockOrigin(origin);
    // The label's date is that of the left limit, rounded down to a whole second; a limit that is
    // not finite falls back to the origin itself.
    const double left = std::isfinite(graph.MinX()) ? std::floor(graph.MinX()) : 0.0;
    graph.XLabel = QStringLiteral("time (%1)")
                       .arg(TickFormatter::ClockDate(origin + static_cast<std::int64_t>(left)));
}

void SetRecordChartLimits(Graph &graph, double minX, double maxX, const ChartState &state,
                          std::int32_t axisExponent)
{
    // Limits stated under prefix 10^3 and drawn on an axis of 10^0 get a shift of 3, the same step
    // the rows were scaled by.
    const std::int32_t shift = state.LineRangeExponent - axisExponent;
    graph.SetLimits(minX, maxX, scaleByPowerOfTen(state.LineRangeMin, shift),
                    scaleByPowerOfTen(state.LineRangeMax, shift));
}

} // namespace metrolog
