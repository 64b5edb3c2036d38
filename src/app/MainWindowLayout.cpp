/*
 * Builds the main window's widgets from one table. Each ControlRow names a MainWindowControls
 * field by member pointer, and createMainWindowControls() walks the table in order: std::visit
 * picks the make() overload from the field's type, the new widget is stored in that field, then it
 * is placed and given its alignment and tooltip. The group box row comes first, so the box rows
 * after it find the box already made. Afterwards a few controls get settings the table has no
 * column for, and displayControlsOf() hands the meter display's subset on as DisplayControls.
 */
#include "MainWindowLayout.h"

#include "BevelButton.h"
#include "MainWindowControls.h"
#include "PixelFont.h"
#include "UntitledGroupBox.h"

#include "display/Canvas.h"
#include "display/CountLabel.h"
#include "display/Digit.h"
#include "display/DisplayControls.h"
#include "display/Pictures.h"
#include "plot/Figure.h"

#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include <type_traits>
#include <variant>

namespace metrolog {

namespace {

// Shared with connectToolTip(), which appends the count of damaged frames to this same text.
const char ConnectToolTip[] = "USB Connection";

// A control of MainWindowControls, by its kind.
using Control =
    std::variant<QGroupBox *MainWindowControls::*, QLabel *MainWindowControls::*, CountLabel *MainWindowControls::*,
                 QLineEdit *MainWindowControls::*, Canvas *MainWindowControls::*, Digit *MainWindowControls::*,
                 BevelButton *MainWindowControls::*, Figure *MainWindowControls::*>;

// Inside the meter display's box or on the window itself.
enum class Parent { Window, Box };

// A font by family (empty: the system's) and pixel size (0: the system's).
struct LayoutFont {
    const char *family;
    int pixels;
};

// The row value for most non-text controls, whose make() never reads the font: only QLabel and
// CountLabel rows apply theirs.
const LayoutFont SystemFont{"", 0};
const LayoutFont Verdana{"Verdana", 11};
const LayoutFont Annunciator{"", 16};
const LayoutFont Unit{"", 22};

// Left also fills the rows that are neither labels nor text fields, since setAlignment() touches
// only those two kinds.
constexpr Qt::Alignment Left = Qt::AlignLeft | Qt::AlignVCenter;
constexpr Qt::Alignment Right = Qt::AlignRight | Qt::AlignVCenter;

struct ControlRow {
    // The field of MainWindowControls the made widget goes to; the field's pointee type also picks
    // the make() overload.
    Control control;
    Parent parent;
    // In the window's coordinates, also for the box's controls.
    QRect geometry;
    // A label's or a text field's text.
    const char *text;
    // Empty means none: only a non-empty tip is set.
    const char *toolTip;
    // A canvas's backdrop, a button's icon.
    QImage (*picture)();
    LayoutFont font;
    Qt::Alignment alignment;
};

using C = MainWindowControls;
// The shared top of all five digits, which sit 60 pixels apart, from Digit5 at x 92 to Digit1 at x
// 332.
constexpr int DigitTop = 65;

// In the order of creation, which is the order of the keyboard focus and of
// the stacking of any overlap.
const ControlRow Layout[] = {
    {&C::GroupBox1, Parent::Window, QRect(8, 51, 450, 161), "", "Measured Value", nullptr, SystemFont, Left},
    {&C::labAUTO, Parent::Box, QRect(28, 65, 62, 20), "AUTO", "", nullptr, Annunciator, Left},
    {&C::labACDC, Parent::Box, QRect(28, 132, 62, 20), "DC+AC", "", nullptr, Annunciator, Left},
    {&C::cvsAnalog, Parent::Box, QRect(17, 169, 433, 23), "", "", nullptr, SystemFont, Left},
    {&C::lblText1, Parent::Box, QRect(17, 192, 16, 20), "0", "", nullptr, SystemFont, Left},
    {&C::lblText2, Parent::Box, QRect(442, 192, 16, 20), "2", "", nullptr, SystemFont, Left},
    {&C::lblText3, Parent::Box, QRect(230, 192, 16, 20), "1", "", nullptr, SystemFont, Left},
    {&C::labUNIT, Parent::Box, QRect(386, 125, 64, 31), "Unit", "", nullptr, Unit, Left},
    {&C::Digit1, Parent::Box, QRect(332, DigitTop, Digit::kWidth, Digit::kHeight), "", "", nullptr, SystemFont, Left},
    {&C::Digit2, Parent::Box, QRect(272, DigitTop, Digit::kWidth, Digit::kHeight), "", "", nullptr, SystemFont, Left},
    {&C::Digit3, Parent::Box, QRect(212, DigitTop, Digit::kWidth, Digit::kHeight), "", "", nullptr, SystemFont, Left},
    {&C::Digit4, Parent::Box, QRect(152, DigitTop, Digit::kWidth, Digit::kHeight), "", "", nullptr, SystemFont, Left},
    {&C::Digit5, Parent::Box, QRect(92, DigitTop, Digit::kWidth, Digit::kHeight), "", "", nullptr, SystemFont, Left},
    {&C::cvsPOINT4, Parent::Box, QRect(325, 140, 6, 10), "", "", dot, SystemFont, Left},
    {&C::cvsPOINT3, Parent::Box, QRect(265, 140, 6, 10), "", "", dot, SystemFont, Left},
    {&C::cvsPOINT1, Parent::Box, QRect(145, 140, 6, 10), "", "", dot, SystemFont, Left},
    {&C::cvsPOINT2, Parent::Box, QRect(204, 140, 6, 10), "", "", dot, SystemFont, Left},
    {&C::cvsPiep, Parent::Box, QRect(386, 65, 32, 32), "", "", piep_32, SystemFont, Left},
    {&C::cvsDiode, Parent::Box, QRect(386, 96, 32, 32), "", "", diode_32, SystemFont, Left},
    {&C::cvsNEG, Parent::Box, QRect(45, 105, 32, 8), "", "", neg, SystemFont, Left},
    {&C::bvlConnect, Parent::Window, QRect(414, 7, 40, 40), "", ConnectToolTip, plugs_usb_A_micro_usb32, SystemFont,
     Left},
    {&C::bvlExit, Parent::Window, QRect(8, 7, 40, 40), "", "Exit", exit_32, SystemFont, Left},
    {&C::labRecords, Parent::Window, QRect(116, 227, 51, 21), "", "Number of records", nullptr, Verdana, Right},
    {&C::bvlStart, Parent::Window, QRect(20, 216, 40, 40), "", "Start Recording", start_32, SystemFont, Left},
    {&C::bvlStop, Parent::Window, QRect(68, 216, 40, 40), "", "Stop Recording", stop_32, SystemFont, Left},
    {&C::bvlClear, Parent::Window, QRect(289, 216, 40, 40), "", "Delete Records", delete_32, SystemFont, Left},
    {&C::bvlUp, Parent::Window, QRect(20, 485, 40, 40), "", "Increase Range", plus_32, SystemFont, Left},
    {&C::bvlFit, Parent::Window, QRect(68, 485, 40, 40), "", "Fit", fit_32, SystemFont, Left},
    {&C::bvlDown, Parent::Window, QRect(116, 485, 40, 40), "", "Reduce Range", minus_32, SystemFont, Left},
    {&C::bvlSave, Parent::Window, QRect(187, 216, 40, 40), "", "Save Records", save_32, SystemFont, Left},
    {&C::txtInterval, Parent::Window, QRect(408, 222, 38, 22), "1", "Record interval in seconds", nullptr, SystemFont,
     Right},
    {&C::bvlLLeft, Parent::Window, QRect(227, 485, 40, 40), "", "First Page", rewind2_32, SystemFont, Left},
    {&C::bvlLeft, Parent::Window, QRect(270, 485, 40, 40), "", "Previous Page", rewind_32, SystemFont, Left},
    {&C::bvlRRight, Parent::Window, QRect(414, 485, 40, 40), "", "Last Page", forward2_32, SystemFont, Left},
    {&C::bvlRight, Parent::Window, QRect(371, 485, 40, 40), "", "Next Page", forward_32, SystemFont, Left},
    {&C::labInterv, Parent::Window, QRect(345, 212, 57, 20), "Interval:", "", nullptr, Verdana, Left},
    {&C::bvlHelp, Parent::Window, QRect(212, 7, 40, 40), "", "Info", Info_32, SystemFont, Left},
    {&C::Label1, Parent::Window, QRect(116, 212, 51, 20), "Records:", "", nullptr, Verdana, Left},
    {&C::labPage, Parent::Window, QRect(314, 502, 52, 23), "1", "Actual page", nullptr, Verdana, Qt::AlignCenter},
    {&C::labRecords1, Parent::Window, QRect(345, 227, 51, 21), "[sec]", "Recording interval in seconds", nullptr,
     Verdana, Right},
    {&C::bvlTable, Parent::Window, QRect(239, 216, 40, 39), "", "Table view", table_321, SystemFont, Left},
    {&C::labInterv1, Parent::Window, QRect(322, 485, 37, 20), "Page:", "", nullptr, Verdana, Left},
    {&C::bvlZoom, Parent::Window, QRect(168, 485, 40, 39), "", "Zoom Graph", zoom_in_32, SystemFont, Left},
    {&C::Figure1, Parent::Window, QRect(8, 260, 450, 220), "", "Graph of recorded values", nullptr, SystemFont, Left},
};

// Converts the table's UTF-8 family to QString and leaves the meaning of an empty family or zero
// size to pixelFont().
QFont fontOf(const LayoutFont &font)
{
    return pixelFont(QString::fromUtf8(font.family), font.pixels);
}

QImage pictureOf(const ControlRow &row)
{
    // Rows with no picture function get a null QImage; the Canvas takes it as its backdrop, and
    // the button treats it as no icon.
    return row.picture ? row.picture() : QImage();
}

// The first argument is a null pointer of the field's type, used only to choose the overload; each
// kind reads only the row columns it needs.
QWidget *make(QGroupBox *, const ControlRow &, QWidget *parent)
{
    return new UntitledGroupBox(parent);
}

QWidget *make(QLabel *, const ControlRow &row, QWidget *parent)
{
    auto *label = new QLabel(QString::fromUtf8(row.text), parent);
    label->setFont(fontOf(row.font));
    return label;
}

QWidget *make(CountLabel *, const ControlRow &row, QWidget *parent)
{
    auto *label = new CountLabel(fontOf(row.font), parent);
    label->setFittedText(QString::fromUtf8(row.text));
    return label;
}

QWidget *make(QLineEdit *, const ControlRow &row, QWidget *parent)
{
    // The line edit gets no font from the row and keeps the one it inherits.
    return new QLineEdit(QString::fromUtf8(row.text), parent);
}

QWidget *make(Canvas *, const ControlRow &row, QWidget *parent)
{
    auto *canvas = new Canvas(parent);
    canvas->setBackdrop(pictureOf(row));
    return canvas;
}

QWidget *make(Digit *, const ControlRow &, QWidget *parent)
{
    return new Digit(parent);
}

QWidget *make(BevelButton *, const ControlRow &row, QWidget *parent)
{
    auto *button = new BevelButton(parent);
    const QImage picture = pictureOf(row);
    // Only a non-null image becomes an icon, so a button row without a picture keeps the default
    // empty icon.
    if (!picture.isNull())
        button->setIcon(QIcon(QPixmap::fromImage(picture)));
    return button;
}

QWidget *make(Figure *, const ControlRow &, QWidget *parent)
{
    return new Figure(parent);
}

void setAlignment(QWidget *control, Qt::Alignment alignment)
{
    // Other widgets have no text alignment to set, so their rows' alignment is ignored.
    if (auto *label = qobject_cast<QLabel *>(control))
        label->setAlignment(alignment);
    else if (auto *field = qobject_cast<QLineEdit *>(control))
        field->setAlignment(alignment);
}

QTimer *makeTimer(QObject *parent, int periodMs)
{
    // The timer starts at once and is parented to the window, which deletes it with itself.
    auto *timer = new QTimer(parent);
    timer->setInterval(periodMs);
    timer->start();
    return timer;
}

} // namespace

// Returns the plain tip when nothing was dropped; otherwise, for 3, "USB Connection (3 damaged
// frames dropped)", and for 1 the singular "frame".
QString connectToolTip(qint64 droppedFrames)
{
    const QString tip = QString::fromUtf8(ConnectToolTip);
    if (droppedFrames == 0)
        return tip;
    return QStringLiteral("%1 (%2 damaged %3 dropped)")
        .arg(tip)
        .arg(droppedFrames)
        .arg(droppedFrames == 1 ? QStringLiteral("frame") : QStringLiteral("frames"));
}

void createMainWindowControls(QWidget &window, MainWindowControls &ui)
{
    // The timers are made and started before the widgets; nothing is connected to them here.
    ui.Timer1_UI = makeTimer(&window, 250);
    ui.Timer2_Link = makeTimer(&window, 10);
    for (const ControlRow &row : Layout) {
        // Read anew for each row, because GroupBox1 is null until its own row, the first, has run;
        // every Box row must therefore come after it.
        QWidget *const box = ui.GroupBox1;
        QWidget *const parent = row.parent == Parent::Box ? box : &window;
        QWidget *control = std::visit(
            [&](auto member) {
                using Pointer = std::remove_reference_t<decltype(ui.*member)>;
                QWidget *made = make(Pointer(), row, parent);
                ui.*member = static_cast<Pointer>(made);
                return made;
            },
            row.control);
        // The box's controls are placed in its coordinates.
        control->setGeometry(row.parent == Parent::Box ? row.geometry.translated(-box->pos()) : row.geometry);
        setAlignment(control, row.alignment);
        if (*row.toolTip != '\0')
            control->setToolTip(QString::fromUtf8(row.toolTip));
    }

    // The three scale labels under the analog bar get their grey through a style sheet.
    for (QLabel *scale : {ui.lblText1, ui.lblText2, ui.lblText3})
        scale->setStyleSheet(QStringLiteral("color: #4C4C4C;"));
    // The connect button is left out of the keyboard focus chain.
    ui.bvlConnect->setCaption(QStringLiteral("°°°"));
    ui.bvlConnect->setFocusPolicy(Qt::NoFocus);
    ui.labRecords->setCount(0);
    // At most three characters can be typed; an emptied field shows "1" as its placeholder.
    ui.txtInterval->setPlaceholderText(QStringLiteral("1"));
    ui.txtInterval->setMaxLength(3);
}

// Copies pointers only, so it must be called after createMainWindowControls(); before that, each
// entry is null. The points are listed 1, 2, 3, 4, although the table makes them 4, 3, 1, 2.
DisplayControls displayControlsOf(const MainWindowControls &ui)
{
    DisplayControls display;
    display.digits = {ui.Digit1, ui.Digit2, ui.Digit3, ui.Digit4, ui.Digit5};
    display.points = {ui.cvsPOINT1, ui.cvsPOINT2, ui.cvsPOINT3, ui.cvsPOINT4};
    display.cvsNEG = ui.cvsNEG;
    display.cvsPiep = ui.cvsPiep;
    display.cvsDiode = ui.cvsDiode;
    display.cvsAnalog = ui.cvsAnalog;
    display.labACDC = ui.labACDC;
    display.labAUTO = ui.labAUTO;
    display.labUNIT = ui.labUNIT;
    display.labPage = ui.labPage;
    display.labRecords = ui.labRecords;
    return display;
}

} // namespace metrolog
