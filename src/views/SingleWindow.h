#pragma once

#include <QPointer>
#include <QWidget>

namespace metrolog {

// The one instance of a record window that the main window shows: made on
// first use, brought forward unchanged (and out of the dock) while it is
// open, and made afresh
// (so reading the store again) after it has been closed. Closing deletes
// the window.
//
//   SingleWindow<winTable> mTable;
//   bvlTable_Action:
//       mTable.show([this] { return new winTable(mStore, mChartState.MaxCounts, this); });
template <typename Window>
class SingleWindow
{
public:
    // `make` returns a new window, parented to the main window so that it
    // stays in front of it. Returns the window shown.
    template <typename Make>
    Window *show(Make make)
    {
        // A closed window is only hidden until its deferred deletion runs.
        if (!mWindow || !mWindow->isVisible()) {
            if (mWindow)
                mWindow->deleteLater();
            mWindow = make();
            mWindow->setAttribute(Qt::WA_DeleteOnClose);
        }
        mWindow->setWindowState(mWindow->windowState() & ~Qt::WindowMinimized);
        mWindow->show();
        mWindow->raise();
        mWindow->activateWindow();
        return mWindow;
    }

    // The window while it is open; null otherwise.
    Window *window() const { return mWindow && mWindow->isVisible() ? mWindow.data() : nullptr; }

private:
    QPointer<Window> mWindow;
};

} // namespace metrolog
