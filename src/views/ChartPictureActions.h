#pragma once

#include "views/PictureFile.h"

#include <QObject>

#include <functional>
#include <optional>

class QAction;
class QWidget;

namespace metrolog {

class FigureCore;

// The platform the picture actions work with; the window that owns the
// chart fills it (the main window from its save dialog and message box).
struct ChartPictureSeams {
    // Asks where to save the picture, offering PictureFileTypes; nothing
    // when the user cancels. Without it "Save picture…" does nothing.
    std::function<std::optional<PictureFileAnswer>(QWidget *parent)> chooseFile;
    // Tells the user why a picture was not written.
    std::function<void(const QString &text)> showMessage;
};

// "Save picture…" (Ctrl+Shift+S) and "Copy picture" (Ctrl+Shift+C) for a
// window's chart. Each draws the chart afresh into a figure of its own
// through `draw`, at the size the chart has on the screen, so a picture
// is the program's drawing of the chart, not a copy of the screen, and a
// line thinned to pixel columns is thinned for the picture's own layout.
// A PNG twice the size is that layout drawn two pixels per unit: the chart
// maps its points to whole units, so a line thinned for the units stays
// exact at twice the size.
//
// Both actions go on the window, so their shortcuts work without the
// menu, and on the chart widget, whose right-click menu lists them. They
// answer only within that window, so the main window's and the zoom
// window's do not clash.
class ChartPictureActions : public QObject
{
    Q_OBJECT

public:
    using Draw = std::function<void(FigureCore &figure, int width, int height)>;

    // The window and the chart must outlive the actions (make them
    // children of the window).
    ChartPictureActions(QWidget &window, QWidget &chart, Draw draw, ChartPictureSeams seams);

    QAction *saveAction() const { return mSave; }
    QAction *copyAction() const { return mCopy; }

    // Asks for a file and writes the picture; a failure shows a message
    // naming the file and the reason, and leaves an earlier file as it was.
    void savePicture();
    // Puts the PNG at the chart's size on the clipboard.
    void copyPicture();

private:
    QWidget &mWindow;
    QWidget &mChart;
    Draw mDraw;
    ChartPictureSeams mSeams;
    QAction *mSave;
    QAction *mCopy;
};

} // namespace metrolog
