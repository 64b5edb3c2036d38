/*
 * Builds the about window: three pictures on Canvas widgets, the name and version labels, a
 * getting-started page and an OK button, all placed at fixed pixel positions in a 600×560 window.
 * The constructor creates every child with this window as its Qt parent, so they are deleted with
 * it. Pressing OK accepts the dialog, which ends the modal run that showed it.
 */
#include "winHelp.h"

#include "PixelFont.h"

#include "display/Canvas.h"
#include "display/Pictures.h"

#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>

namespace metrolog {

namespace {

// Makes a picture-only Canvas as a child of `parent`, so Qt's parent ownership deletes it with the
// window; the image is its backdrop and `geometry` fixes its place and size.
Canvas *pictureCanvas(QWidget *parent, const QRect &geometry, const QImage &picture)
{
    auto *canvas = new Canvas(parent);
    canvas->setGeometry(geometry);
    canvas->setBackdrop(picture);
    return canvas;
}

// What a new user needs before the first reading: the meter sends only on
// request, the cable has to be chosen (and on Linux be accessible), and
// recordings survive a crash.
const char *const kGettingStarted = R"(
<p style="font-size:15px"><b>Getting started</b></p>
<p><b>Port.</b> Plug in the meter's interface cable and choose its port with the plug button at the top
right of the main window: serial ports are listed by their names (ttyUSB0), USB HID cables as
"USB cable" with their chip. A cable plugged in later shows after Refresh.</p>
<p><b>SEND.</b> Hold the meter's SEND key for about a second; only then does the meter send its
readings. The three dots on the plug button flicker while they arrive.</p>
<p><b>udev rule.</b> On Linux, USB HID cables (/dev/hidraw…) need Metrolog's udev rule
70-metrolog.rules, which gives the logged-in user access to them. The package installs it; for a
build of your own see "Installing" in the README, then replug the cable. Serial ports need the user
in the group dialout.</p>
<p><b>Recordings.</b> Every recording is kept in ~/.local/share/Metrolog/recordings. After a crash
the next start offers to restore it. <tt>metrolog FILE.db</tt>, or dropping the file on the main
window, opens a recording or an exported .db file.</p>
<p><b>Keys.</b> Ctrl+L opens the alarms, Ctrl+I Statistics, Ctrl+Shift+S saves a chart as a picture, Ctrl+Shift+C copies it (all on a right click); there
are no other shortcut keys: Tab moves between the buttons and Space presses one; in a dialog Return
presses OK and Escape cancels. Escape puts an alarm's banner away.</p>
)";

} // namespace

// Members are initialized in their declaration order, which this list follows.
winHelp::winHelp(QWidget *parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint)
    , mBtnOK(new QPushButton(QStringLiteral("OK"), this))
    , mCanvas1(pictureCanvas(this, QRect(20, 17, 173, 370), UT71B_370()))
    , mCvsAnalog(pictureCanvas(this, QRect(136, 36, 154, 85), usb_plug()))
    , mLabel1(new QLabel(QStringLiteral("Metrolog"), this))
    , mLabel2(new QLabel(QStringLiteral("Version V0.10"), this))
    , mCanvas4(pictureCanvas(this, QRect(516, 17, 64, 64), Logo_KW_64()))
    , mTxtGettingStarted(new QTextBrowser(this))
{
    setWindowTitle(QStringLiteral("Metrolog HELP"));
    resize(600, 560);
    // No layout moves the children, so shrinking the window below 600×560 clips them rather than
    // rearranging them.
    setMinimumSize(64, 64);
    setModal(true);

    mBtnOK->setGeometry(500, 520, 80, 20);
    // Default button: Return presses OK.
    mBtnOK->setDefault(true);
    // A disabled widget receives no mouse or keyboard events, so the meter picture stays inert.
    mCanvas1->setEnabled(false);

    // Name and version beside the logo, leaving the room below for the
    // getting-started text.
    mLabel1->setFont(pixelFont(QStringLiteral("Verdana"), 24));
    mLabel1->setGeometry(213, 17, 290, 42);

    mLabel2->setFont(pixelFont(QString(), 10));
    mLabel2->setGeometry(213, 61, 290, 16);
    mLabel2->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // The page lines up with the labels at x 213 and ends at 580, level with the logo's right edge
    // (516 + 64). It starts below the version label, which ends at 77 (61 + 16), and ends at 508
    // (91 + 417), above OK at 520.
    mTxtGettingStarted->setGeometry(213, 91, 367, 417);
    mTxtGettingStarted->setFont(pixelFont(QString(), 12));
    mTxtGettingStarted->setFrameShape(QFrame::NoFrame);
    // Reads as part of the window, not as a field to type in.
    QPalette page = mTxtGettingStarted->palette();
    page.setColor(QPalette::Base, page.color(QPalette::Window));
    mTxtGettingStarted->setPalette(page);
    // With no document margin the text starts flush at x 213, aligned with the labels above it.
    mTxtGettingStarted->document()->setDocumentMargin(0);
    // Decoded as UTF-8 because the page contains non-ASCII characters such as the ellipsis.
    mTxtGettingStarted->setHtml(QString::fromUtf8(kGettingStarted));

    connect(mBtnOK, &QPushButton::clicked, this, &winHelp::btnOK_Action);
}

// Closes the dialog with the Accepted result.
void winHelp::btnOK_Action()
{
    accept();
}

} // namespace metrolog
