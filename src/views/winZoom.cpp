#include "views/winZoom.h"

#include "meter/UnitAxis.h"
#include "plot/Figure.h"
#include "plot/Graph.h"
#include "store/RecordStore.h"
#include "store/RecordingState.h"
#include "store/RecordingStream.h"
#include "views/ChartState.h"
#include "views/EventMarks.h"
#include "views/LineReduction.h"
#include "views/RecordChart.h"

#include <QPushButton>

#include <algorithm>
#include <limits>

namespace metrolog {

winZoom::winZoom(RecordStore &store, const RecordingState &recording, const ChartState &state, QWidget *parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::WindowMinimizeButtonHint)
    , Figure1(new Figure(this))
    , PushButton1(new QPushButton(QStringLiteral("OK"), this))
{
    setWindowTitle(QStringLiteral("Recorded values – whole recording"));
    setFixedSize(708, 536);
    setSizeGripEnabled(false);

    Figure1->setGeometry(20, 14, 668, 477);
    Figure1->setToolTip(QStringLiteral("Graph of recorded values"));

    PushButton1->setGeometry(608, 502, 80, 20);
    PushButton1->setDefault(true);

    connect(PushButton1, &QPushButton::clicked, this, &winZoom::PushButton1_Action);

    Event_Open(store, recording, state);
}

void winZoom::Event_Open(RecordStore &store, const RecordingState &recording, const ChartState &state)
{
    Graph &graph = ResetZoomChart(*Figure1);
    RecordingStream rows(store.database(), store.plotRowsInTimeOrder());
    if (!rows.open() || rows.empty()) {
        // DataCount alone, unlike the main chart's empty frame; without rows
        // there is no unit to name.
        graph.SetLimits(0.0, state.DataCount, state.LineRangeMin, state.LineRangeMax);
        Figure1->Refresh();
        return;
    }
    // The axis's unit and prefix come from every row, so a first reading
    // of the rows finds them.
    UnitAxis axis;
    RowQuantity quantities;
    SampleRecord row;
    while (rows.next(row)) {
        const QuantityUnit &quantity = quantities.of(row);
        axis.add(quantity, quantity.toBase(RecordChartValue(row, state.MaxCounts)));
    }
    // Rows come in time order: the recording's first and last second. The
    // limits, the unit label and the figure's size fix the pixel columns
    // before the rows are read again, so that the line is thinned as it is
    // read (LineReduction) and never held whole.
    const SampleRecord &first = rows.first();
    // Every mark is shown, one noted just after the last sample (a stop)
    // too: the axis widens to take it in.
    const std::vector<EventMark> marks = EventMarksOf(store.events());
    double firstSecond = static_cast<double>(first.SECONDS);
    double lastSecond = static_cast<double>(rows.lastSeconds());
    for (const EventMark &mark : marks) {
        firstSecond = std::min(firstSecond, static_cast<double>(mark.SECONDS));
        lastSecond = std::max(lastSecond, static_cast<double>(mark.SECONDS));
    }
    graph.YLabel = axis.text();
    SetRecordChartLimits(graph, firstSecond, lastSecond, state, axis.exponent());
    Figure1->Layout(Figure1->width(), Figure1->height());

    LineReduction line(graph);
    RecordingStream again(store.database(), store.plotRowsInTimeOrder());
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::int32_t axisExponent = axis.exponent();
    std::int64_t previous = first.SECONDS;
    quantities = RowQuantity();
    if (again.open()) {
        while (again.next(row)) {
            const QuantityUnit &quantity = quantities.of(row);
            if (quantities.changed() || RecordChartGap(previous, row.SECONDS, recording.RecordInterval))
                line.add(0.5 * static_cast<double>(row.SECONDS + previous), nan);
            line.add(static_cast<double>(row.SECONDS),
                     RecordChartAxisValue(row, quantity, state.MaxCounts, axisExponent));
            previous = row.SECONDS;
        }
    }
    line.finish();
    graph.Plot(line.x(), line.y(), QString::fromLatin1(RecordChartStyle));
    // Plotting fits the limits to the points; the zoom keeps its own.
    SetRecordChartLimits(graph, firstSecond, lastSecond, state, axis.exponent());
    DrawEventMarks(graph, marks);
    Figure1->Refresh();
}

void winZoom::PushButton1_Action()
{
    close();
}

} // namespace metrolog
