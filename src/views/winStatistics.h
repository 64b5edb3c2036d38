#pragma once

#include "store/RecordingStatistics.h"
#include "views/ZoomChart.h"

#include <QDialog>

#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace metrolog {

class LiveStatistics;
struct ChartState;

// The window "Statistics": per quantity the figures of the whole
// recording, of the main chart's page or of the span chosen in the zoom
// window, with the gaps, and a button that copies them for a spreadsheet
// (StatisticsText). The whole recording and the page come from the live
// statistics and follow a running recording on each refresh();
// the zoom span's are read once when the span is set. The main window
// shows one (SingleWindow.h) and refreshes it on its display tick, which
// stops while a long operation has the store:
//
//   Statistics_Action:
//       mStatistics.show([this] { return new winStatistics(*mLiveStatistics, mChartState, this); });
//   display update:
//       if (winStatistics *open = mStatistics.window()) open->refresh();
class winStatistics : public QDialog
{
    Q_OBJECT

public:
    // The order of the spans in cboSpan: "Whole recording", "This page",
    // "Zoom span".
    enum Span { Whole, Page, Zoom };

    // The live statistics and the chart's state must outlive the window.
    winStatistics(LiveStatistics &live, const ChartState &chart, QWidget *parent = nullptr);

    // Shows the figures of `span`; the zoom span only while one is chosen.
    void showSpan(Span span);
    Span span() const;
    // Brings the live figures up to the store and shows the chosen span's.
    void refresh();
    // The chosen span's figures.
    const RecordingStatistics &statistics() const;

    QComboBox *cboSpan;
    QLabel *labSpan;
    QTableWidget *Listbox1;
    QLabel *labGaps;
    QPushButton *btnCopy;
    QPushButton *btnOK;

public slots:
    // The span chosen in the zoom window, or none; its figures are read
    // from the store now.
    void setZoomSpan(std::optional<ZoomSpan> span);

private:
    void cboSpan_Change();
    void btnCopy_Action();
    void btnOK_Action();
    void showFigures(const RecordingStatistics &statistics);

    LiveStatistics &mLive;
    const ChartState &mChart;
    std::optional<RecordingStatistics> mZoom;
};

} // namespace metrolog
