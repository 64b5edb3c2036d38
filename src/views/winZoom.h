#pragma once

#include "store/RecordingState.h"
#include "views/ChartPictureActions.h"
#include "views/ChartState.h"

#include <QDialog>

#include <cstdint>

class QAction;
class QPushButton;

namespace metrolog {

class Figure;
class RecordStore;

// The zoom window "Recorded values – whole recording": the whole recording
// in one plot, over the value limits the main chart had when the window was
// made, with the marks of all its events (EventMarks.h). It does not
// follow a running recording; the main window makes a fresh one to see new
// rows and events (SingleWindow.h):
//
//   bvlZoom_Action:
//       mZoom.show([this] { return new winZoom(mStore, mRecorder.state(), mChartState, this, pictureSeams()); });
//
// Its chart's "Save picture…" and "Copy picture" (ChartPictureActions.h)
// draw the chart afresh from the store, with the states as they were here.
class winZoom : public QDialog
{
    Q_OBJECT

public:
    // Reads the recording's RecordInterval and the chart's DataCount,
    // MaxCounts and value limits once, here, and keeps copies of them; the
    // store must outlive the window.
    winZoom(RecordStore &store, const RecordingState &recording, const ChartState &state,
            QWidget *parent = nullptr, ChartPictureSeams pictureSeams = {});

    Figure *Figure1;
    QPushButton *PushButton1;
    ChartPictureActions *Pictures;
    // "Statistics…", Ctrl+I, on the plot's menu.
    QAction *statisticsAction;

signals:
    // The user asked for the statistics of the span chosen here.
    void statisticsRequested();

private:
    void Event_Open(RecordStore &store, const RecordingState &recording, const ChartState &state);
    void PushButton1_Action();

    RecordStore &mStore;
    const RecordingState mRecording;
    const ChartState mChartState;
};

} // namespace metrolog
