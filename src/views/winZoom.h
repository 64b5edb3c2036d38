#pragma once

#include "views/ChartPictureActions.h"
#include "views/ChartState.h"
#include "views/ZoomChart.h"
#include "views/ZoomRecording.h"
#include "views/ZoomView.h"

#include <QDialog>
#include <QPoint>

#include <cstdint>
#include <optional>

class QAction;
class QMenu;
class QPushButton;

namespace metrolog {

class Figure;
class FigureCore;
class RecordStore;
class ZoomSpanBand;
struct RecordingState;

// The zoom window "Recorded values – whole recording": the whole recording
// in one plot, over the value limits the main chart had when the window was
// made, with the marks of all its events (EventMarks.h). It does not
// follow a running recording; the main window makes a fresh one to see new
// rows and events (SingleWindow.h):
//
//   bvlZoom_Action:
//       mZoom.show([this] { return new winZoom(mStore, mRecorder.state(), mChartState, this, pictureSeams()); });
//
// The wheel zooms the x axis about the pointer, a drag with the right
// button or the arrow keys move along it, Home shows the whole recording
// again; a drag with the left button chooses a span, shaded, which a
// double-click clears. A right click that does not drag opens the menu of
// Figure1's actions: "Save picture…" and "Copy picture" of the view
// (ChartPictureActions.h), "Statistics…", and "Clock time on the x axis",
// the choice of ChartState::ClockTime: choosing it there redraws this
// window and tells the main window (clockTimeChosen); the main window's
// choice comes in through showClockTime().
class winZoom : public QDialog
{
    Q_OBJECT

public:
    // Reads the store, the recording's RecordInterval and the chart's
    // DataCount, MaxCounts and value limits once, here, into memory; the
    // store is not read again.
    winZoom(RecordStore &store, const RecordingState &recording, const ChartState &state,
            QWidget *parent = nullptr, ChartPictureSeams pictureSeams = {});

    // The span chosen, SECONDS from and to, both given; none when nothing
    // is chosen.
    std::optional<ZoomSpan> selection() const { return mSelection; }

    // Fills `figure` with the chart the window shows, the same seconds,
    // thinned for width x height: a picture of the view at any size.
    void DrawView(FigureCore &figure, int width, int height) const;

    // Redraws the chart with clock time on the x axis or without.
    void showClockTime(bool on);

    Figure *Figure1;
    QPushButton *PushButton1;
    ChartPictureActions *Pictures;
    // "Statistics…", Ctrl+I, on the plot's menu.
    QAction *statisticsAction;
    // Checkable, on the plot's menu.
    QAction *clockTimeAction() const { return mClockTimeAction; }

signals:
    void selectionChanged();
    // The user asked for the statistics of the span chosen here.
    void statisticsRequested();
    // The user chose clock time (or seconds) in this window.
    void clockTimeChosen(bool on);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A button held down on the figure.
    struct Press {
        Qt::MouseButton button = Qt::NoButton;
        QPoint at;
        double second = 0.0;
        double viewFrom = 0.0;
        double secondsPerPixel = 0.0;
        bool dragged = false;
    };

    void Event_Open(RecordStore &store, const RecordingState &recording, const ChartState &state);
    void PushButton1_Action();
    void WholeRecording_Action();
    void ClockTime_Action(bool on);
    void Redraw();
    void PlaceBand();
    void ShowMenu(const QPoint &at);
    // The second under a pixel column, the column held within the plot.
    double SecondAt(int x) const;
    bool InPlot(const QPoint &at) const;
    void ZoomAbout(int x, double factor);
    void PanBy(double fraction);
    void MousePress(QMouseEvent *event);
    void MouseMove(QMouseEvent *event);
    void MouseRelease(QMouseEvent *event);
    void SetSelection(const std::optional<ZoomSpan> &selection);

    ZoomRecording mRecording;
    ChartState mState;
    ZoomView mView;
    std::optional<ZoomSpan> mSelection;
    std::optional<Press> mPress;
    ZoomSpanBand *mBand = nullptr;
    QMenu *mMenu = nullptr;
    QAction *mWholeAction = nullptr;
    QAction *mClockTimeAction = nullptr;
};

} // namespace metrolog
