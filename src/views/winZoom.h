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
// Its right-click menu holds "Clock time on the x axis", the choice of
// ChartState::ClockTime: choosing it there redraws this window and tells
// the main window (clockTimeChosen); the main window's choice comes in
// through showClockTime().
class winZoom : public QDialog
{
    Q_OBJECT

public:
    // Reads the store, the recording's RecordInterval and the chart's
    // DataCount, MaxCounts and value limits here; the store must outlive
    // the window, which reads it again when the clock time choice changes,
    // with the intervals and limits it had at the open.
    winZoom(RecordStore &store, const RecordingState &recording, const ChartState &state,
            QWidget *parent = nullptr, ChartPictureSeams pictureSeams = {});

    Figure *Figure1;
    QPushButton *PushButton1;
    ChartPictureActions *Pictures;
    // "Statistics…", Ctrl+I, on the plot's menu.
    QAction *statisticsAction;

    // Checkable, on the figure's right-click menu.
    QAction *clockTimeAction() const { return mClockTimeAction; }
    // Redraws the chart with clock time on the x axis or without.
    void showClockTime(bool on);

signals:
    // The user asked for the statistics of the span chosen here.
    void statisticsRequested();
    // The user chose clock time (or seconds) in this window.
    void clockTimeChosen(bool on);

private:
    void Event_Open(RecordStore &store, const RecordingState &recording, const ChartState &state);
    void PushButton1_Action();
    void ClockTime_Action(bool on);

    RecordStore &mStore;
    // The recording's and the chart's settings as they were at the open;
    // only the clock time choice changes after.
    RecordingState mRecording;
    ChartState mState;
    QAction *mClockTimeAction;
};

} // namespace metrolog
