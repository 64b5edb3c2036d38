#pragma once

#include <QDialog>

#include <cstdint>

class QAction;
class QPushButton;

namespace metrolog {

class Figure;
class RecordStore;
struct ChartState;
struct RecordingState;

// The zoom window "Recorded values – whole recording": the whole recording
// in one plot, over the value limits the main chart had when the window was
// made, with the marks of all its events (EventMarks.h). It does not
// follow a running recording; the main window makes a fresh one to see new
// rows and events (SingleWindow.h):
//
//   bvlZoom_Action:
//       mZoom.show([this] { return new winZoom(mStore, mRecorder.state(), mChartState, this); });
class winZoom : public QDialog
{
    Q_OBJECT

public:
    // Reads the store, the recording's RecordInterval and the chart's
    // DataCount, MaxCounts and value limits once, here; none is kept.
    winZoom(RecordStore &store, const RecordingState &recording, const ChartState &state,
            QWidget *parent = nullptr);

    Figure *Figure1;
    QPushButton *PushButton1;
    // "Statistics…", Ctrl+I, on the plot's menu.
    QAction *statisticsAction;

signals:
    // The user asked for the statistics of the span chosen here.
    void statisticsRequested();

private:
    void Event_Open(RecordStore &store, const RecordingState &recording, const ChartState &state);
    void PushButton1_Action();
};

} // namespace metrolog
