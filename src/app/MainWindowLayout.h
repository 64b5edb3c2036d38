#pragma once

#include <QString>

class QWidget;

namespace metrolog {

struct DisplayControls;
struct MainWindowControls;

// The connect button's tooltip: where a user looks when readings stop, for
// the port may be delivering, only nothing that passes for a frame.
QString connectToolTip(qint64 droppedFrames);

// Creates the main window's controls on `window` as its layout table places
// them, and its display and link timers, running. The interval timer and
// the chart's drawing are the window's own.
void createMainWindowControls(QWidget &window, MainWindowControls &ui);

// The controls a display tick sets, among the window's.
DisplayControls displayControlsOf(const MainWindowControls &ui);

} // namespace metrolog
