#include "views/winZoom.h"

#include "plot/Figure.h"
#include "plot/Graph.h"
#include "store/RecordStore.h"
#include "store/RecordingState.h"
#include "views/RecordChart.h"

#include <QPushButton>

namespace metrolog {

winZoom::winZoom(RecordStore &store, const RecordingState &state, QWidget *parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::WindowMinimizeButtonHint)
    , Figure1(new Figure(this))
    , PushButton1(new QPushButton(QStringLiteral("OK"), this))
{
    setWindowTitle(QStringLiteral("Recorded Values"));
    setFixedSize(708, 536);
    setSizeGripEnabled(false);

    Figure1->setGeometry(20, 14, 668, 477);
    Figure1->setToolTip(QStringLiteral("Graph of recorded values"));

    PushButton1->setGeometry(608, 502, 80, 20);
    PushButton1->setDefault(true);

    connect(PushButton1, &QPushButton::clicked, this, &winZoom::PushButton1_Action);

    Event_Open(store, state);
}

void winZoom::Event_Open(RecordStore &store, const RecordingState &state)
{
    const std::vector<SampleRecord> records = store.recordingRecords();
    Graph &graph = ResetRecordChart(*Figure1);
    if (records.empty()) {
        // DataCount alone, unlike the main chart's empty frame.
        graph.YLabel = QStringLiteral("Unit");
        graph.SetLimits(0.0, state.DataCount, state.LineRangeMin, state.LineRangeMax);
    } else {
        PlotRecords(graph, records, state.MaxCounts, state.RecordInterval);
        // Rows come in time order: the recording's first and last second.
        graph.SetLimits(static_cast<double>(records.front().SECONDS),
                        static_cast<double>(records.back().SECONDS), state.LineRangeMin,
                        state.LineRangeMax);
    }
    Figure1->Refresh();
}

void winZoom::PushButton1_Action()
{
    close();
}

} // namespace metrolog
