// The main window's look: its tips, every control's place and size, the
// group box's frame and the pictures it opens without.

#include "MainWindowFixture.h"

#include "app/BevelButton.h"
#include "app/winMain.h"
#include "display/Canvas.h"
#include "display/Digit.h"
#include "display/Pictures.h"
#include "plot/Figure.h"
#include "plot/Graph.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>

namespace metrolog {
namespace {

// Only makeWindow runs here, never Event_Open, so the tooltips, size and title checked below are
// those the constructor sets up.
TEST_F(MainWindowFixture, HelpTagsReadAsDesigned)
{
    makeWindow();
    const MainWindowControls &ui = window->controls();
    // Each pair names a control and its exact tooltip. Unlike the layout table, no null check
    // guards these entries, so every control listed must exist once makeWindow returns.
    const std::pair<QWidget *, const char *> tags[] = {
        {ui.GroupBox1, "Measured Value"}, {ui.bvlConnect, "USB Connection"},
        {ui.bvlExit, "Exit"}, {ui.labRecords, "Number of records"},
        {ui.bvlStart, "Start Recording"}, {ui.bvlStop, "Stop Recording"},
        {ui.bvlClear, "Delete Records"}, {ui.bvlUp, "Increase Range"}, {ui.bvlFit, "Fit"},
        {ui.bvlDown, "Reduce Range"}, {ui.bvlSave, "Save Records"},
        {ui.txtInterval, "Record interval in seconds"}, {ui.bvlLLeft, "First Page"},
        {ui.bvlLeft, "Previous Page"}, {ui.bvlRRight, "Last Page"}, {ui.bvlRight, "Next Page"},
        {ui.bvlHelp, "Info"}, {ui.labPage, "Actual page"}, {ui.labRecords1, "Recording interval in seconds"},
        {ui.bvlTable, "Table view"}, {ui.bvlZoom, "Zoom Graph"},
        {ui.Figure1, "Graph of recorded values"},
    };
    // The comparison is exact, so a changed case, a trailing space or a reworded tag fails for
    // that control alone while the loop goes on.
    for (const auto &[control, tag] : tags)
        EXPECT_EQ(control->toolTip(), QString::fromUtf8(tag));
    // The outer size bounds the layout below: Figure1 ends at y 480 (260 + 220), the bottom row of
    // buttons at y 525 (485 + 40), and the group box at x 458.
    EXPECT_EQ(window->size(), QSize(466, 531));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Metrolog"));
}

// One row of the layout table: the name shown in the failure trace, the control, its expected
// rectangle in window coordinates, and whether its parent must be the group box.
struct PlacedControl {
    const char *name;
    QWidget *control;
    QRect designed;
    // Compared with parentWidget() == GroupBox1, so a control nested one level deeper inside the
    // box would count as outside it.
    bool inGroup;
};

// Every control at its designed place and size, in window coordinates;
// those of the meter display are children of the group box and move with it.
TEST_F(MainWindowFixture, EveryControlSitsWhereTheLayoutPutsIt)
{
    makeWindow();
    const MainWindowControls &ui = window->controls();
    const PlacedControl layout[] = {
        {"GroupBox1", ui.GroupBox1, {8, 51, 450, 161}, false},
        {"labAUTO", ui.labAUTO, {28, 65, 62, 20}, true},
        {"labACDC", ui.labACDC, {28, 132, 62, 20}, true},
        {"cvsAnalog", ui.cvsAnalog, {17, 169, 433, 23}, true},
        {"lblText1", ui.lblText1, {17, 192, 16, 20}, true},
        {"lblText2", ui.lblText2, {442, 192, 16, 20}, true},
        {"lblText3", ui.lblText3, {230, 192, 16, 20}, true},
        {"labUNIT", ui.labUNIT, {386, 125, 64, 31}, true},
        {"Digit1", ui.Digit1, {332, 65, 51, 90}, true},
        {"Digit2", ui.Digit2, {272, 65, 51, 90}, true},
        {"Digit3", ui.Digit3, {212, 65, 51, 90}, true},
        {"Digit4", ui.Digit4, {152, 65, 51, 90}, true},
        {"Digit5", ui.Digit5, {92, 65, 51, 90}, true},
        {"cvsPOINT4", ui.cvsPOINT4, {325, 140, 6, 10}, true},
        {"cvsPOINT3", ui.cvsPOINT3, {265, 140, 6, 10}, true},
        {"cvsPOINT1", ui.cvsPOINT1, {145, 140, 6, 10}, true},
        {"cvsPOINT2", ui.cvsPOINT2, {204, 140, 6, 10}, true},
        {"cvsPiep", ui.cvsPiep, {386, 65, 32, 32}, true},
        {"cvsDiode", ui.cvsDiode, {386, 96, 32, 32}, true},
        {"cvsNEG", ui.cvsNEG, {45, 105, 32, 8}, true},
        {"bvlConnect", ui.bvlConnect, {414, 7, 40, 40}, false},
        {"bvlExit", ui.bvlExit, {8, 7, 40, 40}, false},
        {"labRecords", ui.labRecords, {116, 227, 51, 21}, false},
        {"bvlStart", ui.bvlStart, {20, 216, 40, 40}, false},
        {"bvlStop", ui.bvlStop, {68, 216, 40, 40}, false},
        {"bvlClear", ui.bvlClear, {289, 216, 40, 40}, false},
        {"bvlUp", ui.bvlUp, {20, 485, 40, 40}, false},
        {"bvlFit", ui.bvlFit, {68, 485, 40, 40}, false},
        {"bvlDown", ui.bvlDown, {116, 485, 40, 40}, false},
        {"bvlSave", ui.bvlSave, {187, 216, 40, 40}, false},
        {"txtInterval", ui.txtInterval, {408, 222, 38, 22}, false},
        {"bvlLLeft", ui.bvlLLeft, {227, 485, 40, 40}, false},
        {"bvlLeft", ui.bvlLeft, {270, 485, 40, 40}, false},
        {"bvlRRight", ui.bvlRRight, {414, 485, 40, 40}, false},
        {"bvlRight", ui.bvlRight, {371, 485, 40, 40}, false},
        {"labInterv", ui.labInterv, {345, 212, 57, 20}, false},
        {"bvlHelp", ui.bvlHelp, {212, 7, 40, 40}, false},
        {"Label1", ui.Label1, {116, 212, 51, 20}, false},
        {"labPage", ui.labPage, {314, 502, 52, 23}, false},
        {"labRecords1", ui.labRecords1, {345, 227, 51, 21}, false},
        {"bvlTable", ui.bvlTable, {239, 216, 40, 39}, false},
        {"labInterv1", ui.labInterv1, {322, 485, 37, 20}, false},
        {"bvlZoom", ui.bvlZoom, {168, 485, 40, 39}, false},
        {"Figure1", ui.Figure1, {8, 260, 450, 220}, false},
    };
    // SCOPED_TRACE tags every failure with the row's name, and ASSERT_NE ends the test at the
    // first null control, before mapTo would dereference it.
    for (const PlacedControl &row : layout) {
        SCOPED_TRACE(row.name);
        ASSERT_NE(row.control, nullptr);
        // mapTo adds up offsets from the control to the window, so a group-box child's rectangle
        // includes the box's position: Digit1 at 332,65 lies at 324,14 inside a box placed at
        // 8,51.
        EXPECT_EQ(QRect(row.control->mapTo(window.get(), QPoint(0, 0)), row.control->size()),
                  row.designed);
        EXPECT_EQ(row.control->parentWidget() == ui.GroupBox1, row.inGroup);
    }
}

// The group box has no title, so its frame belongs at the box's top edge,
// not lowered by the room a style keeps for a title.
TEST_F(MainWindowFixture, GroupBoxFrameStartsAtTheDesignedTop)
{
    makeWindow();
    QGroupBox *box = window->controls().GroupBox1;
    // grab renders the box alone, so row 0 of the image is the box's own top edge, wherever the
    // box sits in the window.
    const QImage painted = box->grab().toImage();
    // The ground is the grey level of the palette's window colour, the background expected above
    // the frame line.
    const int ground = qGray(box->palette().color(QPalette::Window).rgb());
    const int middle = painted.width() / 2;
    int frameTop = -1;
    // The scan stops at the first row in the middle column whose grey differs from the ground by
    // more than 12, so faint shading does not count. If no row differs, frameTop stays -1 and the
    // expectation fails.
    for (int y = 0; y < painted.height() && frameTop < 0; ++y) {
        if (std::abs(qGray(painted.pixel(middle, y)) - ground) > 12)
            frameTop = y;
    }
    EXPECT_EQ(frameTop, 0);
}

// With the resource folder pointed at an empty scratch folder, no picture can be loaded, yet the
// window must still build, keep the text caption on the connect button and paint.
TEST_F(MainWindowFixture, OpensWithoutAnyPicture)
{
    QTemporaryDir empty;
    // Every check below is an EXPECT, so the test always reaches the reset at its end; an ASSERT
    // added in between would skip it and leave the resource folder pointed at the empty one.
    setResourceFolder(empty.path());
    makeWindow();
    const MainWindowControls &ui = window->controls();
    EXPECT_TRUE(ui.bvlExit->icon().isNull());
    EXPECT_TRUE(ui.cvsNEG->backdrop().isNull());
    EXPECT_EQ(ui.bvlConnect->caption(), QStringLiteral("°°°"));
    // The window is shown and updated before grabbing, so the paint covers the display as UpdateUI
    // leaves it; a null pixmap would mean nothing could be rendered.
    window->show();
    window->UpdateUI();
    EXPECT_FALSE(window->grab().isNull());
    setResourceFolder(QString());
}

} // namespace
} // namespace metrolog
