/*
 * Drives the main window through its fixture with a pty meter simulator, a HID backend, dialog
 * runners and a settings file, and checks what the display, the chart state and the written
 * settings show. Most tests write settings to settingsPath, build the window with makeWindow, and
 * call Event_Open to read them and open the stored port. They then feed frames with receive or
 * through the HID backend and call UpdateUI before reading any control. Close paths write the
 * settings back, so those tests read the file afterwards. The last tests check tool tips, geometry
 * and painting of the built controls without any meter.
 */
#include "FileSizeLimit.h"
#include "MainWindowFixture.h"
#include "Readings.h"

#include "app/BevelButton.h"
#include "app/winMain.h"
#include "app/winSerial.h"
#include "display/Canvas.h"
#include "display/Digit.h"
#include "display/Pictures.h"
#include "display/SegmentTable.h"
#include "meter/MeterLink.h"
#include "meter/QtSerialControl.h"
#include "plot/Figure.h"
#include "plot/Graph.h"
#include "plot/Trace.h"
#include "store/RecordingJournal.h"

#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace metrolog {
namespace {

using namespace std::chrono_literals;

// One frame and what the display must show after it: digits holds the digit codes from left to
// right, points the numbers of the decimal points left visible, and the three flags the sign,
// beeper and diode symbols.
struct LiveCase {
    const char *name;
    QByteArray frame;
    std::vector<int> digits;
    std::vector<int> points;
    bool negative;
    bool piep;
    bool diode;
    const char *unit;
    const char *mode;
};

TEST_F(MainWindowFixture, ShowsLiveReadingsFromTheMeter)
{
    openOnMeter();
    const LiveCase cases[] = {
        {"12345 at 0.1 V", meterFrameBytes(countDigits(12345), 4, 1, 0, 1), {1, 2, 3, 4, 5}, {4}, false, false, false, "V=", "AUTO"},
        {"overload", meterFrameBytes(OverloadDigits, 5, 4, 0, 1), {10, 10, 0, 12, 10}, {1}, false, false, false, "M\u2126", "AUTO"},
        {"continuity", meterFrameBytes(countDigits(123), 0, 10, 0, 1), {0, 0, 1, 2, 3}, {3}, false, true, false, "\u2126", "AUTO"},
        {"diode", meterFrameBytes(countDigits(5120), 0, 11, 0, 2), {0, 5, 1, 2, 0}, {1}, false, false, true, "V", "MAN"},
        {"negative, manual range", meterFrameBytes(countDigits(4321), 2, 1, 0, 6), {0, 4, 3, 2, 1}, {2}, true, false, false, "V=", "MAN"},
    };
    const MainWindowControls &ui = window->controls();
    // All frames go through the same open link in turn, so each case also checks that nothing from
    // the frame before lingers, such as the beeper symbol of the continuity case before the diode
    // case.
    for (const LiveCase &c : cases) {
        SCOPED_TRACE(c.name);
        receive(c.frame);
        window->UpdateUI();
        EXPECT_EQ(digitsLeftToRight(), c.digits);
        EXPECT_EQ(visiblePoints(), c.points);
        EXPECT_EQ(ui.cvsNEG->isVisibleTo(ui.GroupBox1), c.negative);
        EXPECT_EQ(ui.cvsPiep->isVisibleTo(ui.GroupBox1), c.piep);
        EXPECT_EQ(ui.cvsDiode->isVisibleTo(ui.GroupBox1), c.diode);
        EXPECT_EQ(ui.labUNIT->text(), QString::fromUtf8(c.unit));
        EXPECT_EQ(ui.labAUTO->text(), QString::fromUtf8(c.mode));
        // A live frame never moves the page, which stays at 1 in every case.
        EXPECT_EQ(ui.labPage->text(), QStringLiteral("1"));
    }
}

// A meter on a USB HID cable: the stored cable opens at start, its reports
// reach the display, and when the cable is pulled and comes back at another
// hidraw node the display is live again by itself.
TEST_F(MainWindowFixture, ShowsLiveReadingsThroughAUsbHidCableAcrossAReplug)
{
    hid->plug(QStringLiteral("/dev/hidraw3"), 0x1a86, 0xe008);
    writeFile(settingsPath, "[Serial]\nSerialPort = hid:1a86:e008\n");
    makeWindow();
    window->Event_Open();
    ASSERT_TRUE(window->link().Connected());
    EXPECT_TRUE(messages.shown.empty());

    // Reports that arrive before the cable is configured are dropped as
    // stale.
    const auto sendFrame = [&](const QString &path, const QByteArray &frame) {
        // A frame is sent only once the backend has a read waiting, which shows the cable has been
        // configured; reports sent earlier would be dropped.
        ASSERT_TRUE(waitUntil([&] { return hid->waitingReads() > 0; }, 2s));
        // ch9325Reports splits one meter frame into the HID reports that carry it, and each is
        // delivered to the node given.
        for (const QByteArray &report : ch9325Reports(frame))
            hid->send(path, report);
    };
    sendFrame(QStringLiteral("/dev/hidraw3"), meterFrameBytes(countDigits(12345), 4, 1, 0, 1));
    // Reports arrive apart from this thread, so the test polls, refreshing the display each time,
    // until the digits appear or two seconds pass.
    ASSERT_TRUE(waitUntil(
        [&] {
            window->UpdateUI();
            return digitsLeftToRight() == std::vector<int>{1, 2, 3, 4, 5};
        },
        2s));
    const MainWindowControls &ui = window->controls();
    EXPECT_EQ(visiblePoints(), std::vector<int>{4});
    EXPECT_EQ(ui.labUNIT->text(), QStringLiteral("V="));
    EXPECT_EQ(ui.labAUTO->text(), QStringLiteral("AUTO"));

    // Pulling the cable must leave the link reconnecting, and the same ids plugged in at a new
    // node must reopen it within five seconds with no step from the user.
    hid->unplug(QStringLiteral("/dev/hidraw3"));
    ASSERT_TRUE(waitUntil([&] { return window->link().reconnecting(); }, 2s));
    hid->plug(QStringLiteral("/dev/hidraw4"), 0x1a86, 0xe008);
    ASSERT_TRUE(waitUntil([&] { return window->link().serial().isOpen(); }, 5s));
    sendFrame(QStringLiteral("/dev/hidraw4"), meterFrameBytes(countDigits(4321), 2, 1, 0, 6));
    ASSERT_TRUE(waitUntil(
        [&] {
            window->UpdateUI();
            return digitsLeftToRight() == std::vector<int>{0, 4, 3, 2, 1};
        },
        2s));
    EXPECT_TRUE(ui.cvsNEG->isVisibleTo(ui.GroupBox1));
    EXPECT_EQ(ui.labAUTO->text(), QStringLiteral("MAN"));
    // No message is shown at any point of the unplug and replug.
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(MainWindowFixture, ShowsDashesOnceTheMeterStopsSending)
{
    openOnMeter();
    receive(meterFrameBytes(countDigits(12345), 4, 1, 0, 1));
    window->UpdateUI();
    // Closing the pty stops the frames; the link's timeout then fires within two seconds even
    // though the port stays open.
    meter.close();
    ASSERT_TRUE(waitUntil([&] { return window->link().TimeOut(); }, 2s));
    window->UpdateUI();

    const MainWindowControls &ui = window->controls();
    // Code 11 on every digit is the dash, and the unit and mode labels are emptied rather than
    // keeping the last reading's text.
    EXPECT_EQ(digitsLeftToRight(), (std::vector<int>{11, 11, 11, 11, 11}));
    EXPECT_TRUE(visiblePoints().empty());
    EXPECT_EQ(ui.labUNIT->text(), QString());
    EXPECT_EQ(ui.labAUTO->text(), QString());
    // A timeout is not a disconnect: the link still counts as connected.
    EXPECT_TRUE(window->link().Connected());
}

// Between the port's opening and the meter's first frame there is no
// reading: the display shows dashes, and a recording started then takes its
// first sample from the first frame, never a zero reading of no unit.
TEST_F(MainWindowFixture, NothingIsShownOrRecordedBeforeTheFirstFrameAfterTheOpen)
{
    openOnMeter();
    window->UpdateUI();
    EXPECT_EQ(digitsLeftToRight(), (std::vector<int>{11, 11, 11, 11, 11}));
    // Starting a recording before any frame records nothing, so the count stays at 0 until a
    // reading exists.
    window->bvlStart_Action();
    ASSERT_TRUE(window->state().Record);
    EXPECT_EQ(window->GetRecordCount(), 0);

    receive(meterFrameBytes(countDigits(12345), 4, 1, 0, 1));
    window->UpdateUI();
    EXPECT_EQ(digitsLeftToRight(), (std::vector<int>{1, 2, 3, 4, 5}));
    // The fixture's clock is moved on one second so the record timer's next tick is due; its
    // single sample comes from the frame just received.
    clock.time = clock.time.addSecs(1);
    window->Timer3_Interval_Action();
    EXPECT_EQ(window->GetRecordCount(), 1);
}

TEST_F(MainWindowFixture, StoredPortThatFailsToOpenLeavesTheDisplayBlank)
{
    // A leading blank line and section and key names in other letter case must still find the
    // stored port.
    writeFile(settingsPath, "\n[SERIAL]\nserialport=/dev/metrolog-no-such-port\n");
    makeWindow();
    window->Event_Open();
    window->UpdateUI();

    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown.front(),
              QStringLiteral("Couldn't open the serial device: /dev/metrolog-no-such-port does not exist"));
    // A stored port that fails to open reports once and does not fall back to running the port
    // dialog.
    EXPECT_EQ(modal.runs, 0);
    EXPECT_FALSE(window->link().Connected());
    EXPECT_FALSE(window->link().supervisionActive());
    // After 400 ms the display shows code 10 on every digit, not the dashes of a timeout, as no
    // supervision is running to raise one.
    spinFor(400ms);
    window->UpdateUI();
    EXPECT_EQ(digitsLeftToRight(), (std::vector<int>{10, 10, 10, 10, 10}));
}

// The record count and the page describe the recording, not the meter, so
// they hold without one: a file opened with the port missing, then paged.
TEST_F(MainWindowFixture, AnOpenedRecordingIsCountedAndPagedWithoutAMeter)
{
    JournalHeader header;
    // 160 samples one second apart are written to a journal outside the window's own files, then
    // finished so it can be opened.
    header.started = QDateTime(QDate(2026, 12, 14), QTime(8, 0, 0));
    RecordingJournal journal;
    ASSERT_TRUE(journal.create(dir.filePath(QStringLiteral("elsewhere")), header));
    for (int i = 0; i < 160; ++i)
        ASSERT_TRUE(journal.append(volts(1234), header.started.addSecs(i)));
    journal.finish();

    writeFile(settingsPath, "[Serial]\nserialport=/dev/metrolog-no-such-port\n");
    makeWindow();
    window->Event_Open();
    // Opening a recording does not need a connected link.
    ASSERT_TRUE(window->openRecording(journal.filePath()));
    window->UpdateUI();
    const MainWindowControls &ui = window->controls();
    EXPECT_EQ(ui.labRecords->text(), QStringLiteral("160"));
    EXPECT_EQ(ui.labPage->text(), QStringLiteral("1"));

    // With the default 100 samples per page, 160 records make two pages; the second page's single
    // trace starts at sample 100.
    window->bvlRight_Action();
    window->UpdateUI();
    EXPECT_EQ(ui.labPage->text(), QStringLiteral("2"));
    ASSERT_EQ(ui.Figure1->Graph(0)->TraceCount(), 1);
    EXPECT_DOUBLE_EQ(ui.Figure1->Graph(0)->Trace(0)->x.front(), 100.0);
    EXPECT_EQ(ui.labRecords->text(), QStringLiteral("160"));
}

TEST_F(MainWindowFixture, StoredPortHeldByAnotherProgramIsReportedInUse)
{
    // A second QSerialPort opens the pty before the window does, so the window's open of the same
    // device fails as held by another program.
    ASSERT_TRUE(meter.open()) << meter.errorText().toStdString();
    QSerialPort holder(meter.devicePath());
    ASSERT_TRUE(holder.open(QIODevice::ReadWrite)) << holder.errorString().toStdString();
    ports = {{QStringLiteral("Simulated meter"), meter.devicePath(), meter.devicePath()}};
    writeFile(settingsPath, "[Serial]\nserialport=" + meter.devicePath().toUtf8() + "\n");
    makeWindow();
    window->Event_Open();

    ASSERT_EQ(messages.shown.size(), 1u);
    const QString &message = messages.shown.front();
    EXPECT_TRUE(message.startsWith(QStringLiteral("Couldn't open the serial device: %1 is in use by another program")
                                       .arg(meter.devicePath()))) << message.toStdString();
    // The message must not send the user to join the dialout group, since permissions are not the
    // cause here.
    EXPECT_FALSE(message.contains(QStringLiteral("dialout"))) << message.toStdString();
    EXPECT_FALSE(window->link().Connected());
}

TEST_F(MainWindowFixture, WithoutSettingsAsksForAPortAndUsesTheDefaults)
{
    makeWindow();
    // The modal runner hands the dialog to this answer, which checks it is the port dialog and
    // cancels it.
    modal.answer = [](QDialog &dialog) {
        ASSERT_NE(dynamic_cast<winSerial *>(&dialog), nullptr);
        static_cast<winSerial &>(dialog).btnCancel_Action();
    };
    window->Event_Open();

    EXPECT_EQ(modal.runs, 1);
    EXPECT_TRUE(messages.shown.empty());
    // Defaults when no settings exist: the value axis limits are plus and minus MaxCounts divided
    // by 100, so 20000 gives 200 and -200.
    EXPECT_EQ(window->state().MaxCounts, 20000);
    EXPECT_EQ(window->state().MaxRecords, 1000000);
    EXPECT_EQ(window->chartState().DataCount, 100);
    EXPECT_DOUBLE_EQ(window->chartState().LineRangeMax, 200.0);
    EXPECT_DOUBLE_EQ(window->chartState().LineRangeMin, -200.0);
    // The supervision timer still runs from creation, so the display turns
    // to dashes.
    ASSERT_TRUE(waitUntil([&] { return window->link().TimeOut(); }, 2s));
    window->UpdateUI();
    EXPECT_EQ(digitsLeftToRight(), (std::vector<int>{11, 11, 11, 11, 11}));
}

TEST_F(MainWindowFixture, MaxCountsFromTheSettingsSetsOverloadAndValueAxis)
{
    ASSERT_TRUE(meter.open());
    ports = {{QStringLiteral("Simulated meter"), meter.devicePath(), meter.devicePath()}};
    writeFile(settingsPath, "[serial]\nserialport=" + meter.devicePath().toUtf8()
                                + "\n[ut71]\nmaxcounts=40000\n");
    makeWindow();
    window->Event_Open();
    // The value axis limit follows MaxCounts divided by 100: 40000 gives 400.
    EXPECT_DOUBLE_EQ(window->chartState().LineRangeMax, 400.0);
    // 39999 stays under the 40000 limit, so it shows as digits rather than as overload.
    receive(meterFrameBytes(countDigits(39999), 4, 1, 0, 1));
    window->UpdateUI();
    EXPECT_EQ(digitsLeftToRight(), (std::vector<int>{3, 9, 9, 9, 9}));
}

TEST_F(MainWindowFixture, TheLowestMaxCountsGivesTheValueAxisOppositeLimits)
{
    writeFile(settingsPath, "[Serial]\nserialport=/dev/metrolog-no-such-port\n"
                            "[UT71]\nmaxcounts=-99999999999\n");
    makeWindow();
    window->Event_Open();
    // A value below the 32-bit range is clamped to the smallest int32, -2147483648, in both the
    // window state and the chart state.
    EXPECT_EQ(window->state().MaxCounts, std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(window->chartState().MaxCounts, std::numeric_limits<std::int32_t>::min());
    // Divided by 100 that gives -21474836.48 as the maximum, and the minimum is its negation, so
    // the two limits swap sides.
    EXPECT_DOUBLE_EQ(window->chartState().LineRangeMax, -21474836.48);
    EXPECT_DOUBLE_EQ(window->chartState().LineRangeMin, 21474836.48);
}

TEST_F(MainWindowFixture, CloseWritesThePortAndMaxCountsAndKeepsTheOtherLimits)
{
    writeFile(settingsPath, "[Serial]\nserialport=/dev/metrolog-no-such-port\n[DB]\nmaxrecords=123\n");
    makeWindow();
    window->Event_Open();
    // The port name is set directly so the close has a new value to write.
    window->SerialPortName = QStringLiteral("/dev/ttyUSB7");
    window->close();

    EXPECT_EQ(quits, 1);
    // The file is rewritten with section names upper-cased and keys lower-cased; the DB section is
    // kept, and UT71 gets the default maxcounts though the file never held it.
    EXPECT_EQ(readFile(settingsPath),
              QStringLiteral("\n[DB]\nmaxrecords=123\n\n[SERIAL]\nserialport=/dev/ttyUSB7\n\n"
                             "[UT71]\nmaxcounts=20000\n"));
}

TEST_F(MainWindowFixture, CloseOfAFreshInstallWritesJustTheTwoKeys)
{
    makeWindow();
    window->Event_Open();
    // A fresh install writes an empty serial port and the default maxcounts, nothing more.
    window->bvlExit_Action();

    EXPECT_EQ(quits, 1);
    EXPECT_EQ(readFile(settingsPath), QStringLiteral("\n[SERIAL]\nserialport=\n\n[UT71]\nmaxcounts=20000\n"));
}

// The export dialog starts in the folder of the last export, in this run
// and after a restart; a cancelled dialog moves nothing.
TEST_F(MainWindowFixture, SaveDialogStartsInTheFolderLastSavedTo)
{
    const QString exports = dir.filePath(QStringLiteral("exports"));
    ASSERT_TRUE(QDir().mkpath(exports));
    makeWindow();
    window->Event_Open();
    // Answering with a path makes this export land in exports; resetting the answer makes the
    // following dialogs act as cancelled.
    saveDialog.answer = exports + QStringLiteral("/run.csv");
    window->bvlSave_Action();
    saveDialog.answer.reset();
    window->bvlSave_Action();
    window->bvlSave_Action();
    window->close();
    makeWindow();
    window->Event_Open();
    window->bvlSave_Action();

    // The first dialog has no folder; each one after the export starts in exports, a cancelled one
    // leaves it as it was, and the folder outlives the window being closed and built again.
    EXPECT_EQ(saveDialog.folders, (std::vector<QString>{QString(), exports, exports, exports}));
}

// Qt holds a settings file this small in memory until it is closed, so only
// the last write fails, as on a full disk.
TEST_F(MainWindowFixture, CloseOnAFullDiskKeepsTheSettingsAndSaysSo)
{
    const QByteArray earlier = "[Serial]\nserialport=/dev/metrolog-no-such-port\n[DB]\nmaxrecords=123\n";
    // Both ways out of the window are checked against the same settings.
    const std::pair<const char *, void (winMain::*)()> routes[] = {
        {"close button", &winMain::Event_Close},
        {"exit button", &winMain::bvlExit_Action},
    };
    for (const auto &[name, route] : routes) {
        SCOPED_TRACE(name);
        // Each route starts from the same file, so the read-back comparison tests that route
        // alone.
        writeFile(settingsPath, earlier);
        makeWindow();
        window->Event_Open();
        messages.shown.clear();
        {
            // The limit lasts only for this block, so reading the file back afterwards is not
            // limited.
            FileSizeLimit limit(8);
            ((*window).*route)();
        }
        // The failed write leaves the earlier file untouched, and one message names the settings
        // path.
        EXPECT_EQ(readFile(settingsPath), QString::fromUtf8(earlier));
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_TRUE(messages.shown.front().startsWith(QStringLiteral("Couldn't save the settings: ") + settingsPath))
            << messages.shown.front().toStdString();
    }
    // Each route still quits the program after the failed save, one quit per route.
    EXPECT_EQ(quits, 2);
}

TEST_F(MainWindowFixture, ReceiveIndicatorIsBlackWhileAFrameIsUnderWay)
{
    openOnMeter();
    const QByteArray frame = meterFrameBytes(countDigits(1), 1, 1, 0, 1);
    // Only the first five bytes are sent, so the link's buffer holds part of a frame.
    ASSERT_TRUE(meter.send(frame.left(5)));
    ASSERT_TRUE(waitUntil([&] { return !window->link().ReceiveBuffer().isEmpty(); }, 2s));
    // Timer2_Link_Action is called by hand to refresh the indicator; its caption is black while
    // the buffer holds a partial frame.
    window->Timer2_Link_Action();
    EXPECT_EQ(window->controls().bvlConnect->captionColor(), QColor(Qt::black));
    ASSERT_TRUE(meter.send(frame.mid(5)));
    ASSERT_TRUE(waitUntil([&] { return window->link().ReceiveBuffer().isEmpty(); }, 2s));
    // Once the rest arrives and the buffer empties, the caption goes back to white.
    window->Timer2_Link_Action();
    EXPECT_EQ(window->controls().bvlConnect->captionColor(), QColor(Qt::white));
}

// The black "°°°" must stand out wherever it is painted: the picture under
// it has to leave the button face bare there, or the black state merges
// with a black part of the picture.
TEST_F(MainWindowFixture, ReceiveIndicatorStandsOnTheBareButtonFace)
{
    makeWindow();
    BevelButton *button = window->controls().bvlConnect;
    ASSERT_FALSE(button->icon().isNull());
    // Three grabs are taken: black caption, white caption and no caption; the caption text is put
    // back at the end.
    button->setCaptionColor(Qt::black);
    const QImage black = button->grab().toImage();
    button->setCaptionColor(Qt::white);
    const QImage white = button->grab().toImage();
    button->setCaption(QString());
    const QImage bare = button->grab().toImage();
    button->setCaption(QStringLiteral("°°°"));

    // Caption pixels are those the two colours paint far apart.
    int captionPixels = 0;
    std::vector<QPoint> darkBelow;
    for (int y = 0; y < bare.height(); ++y) {
        for (int x = 0; x < bare.width(); ++x) {
            // A pixel counts as caption only when the white caption makes it at least 96 grey
            // levels lighter than the black one.
            if (qGray(white.pixel(x, y)) - qGray(black.pixel(x, y)) < 96)
                continue;
            ++captionPixels;
            // Below grey 160 in the captionless grab, the ground under that caption pixel is dark.
            if (qGray(bare.pixel(x, y)) < 160)
                darkBelow.emplace_back(x, y);
        }
    }
    // More than six caption pixels shows the comparison found the caption at all.
    EXPECT_GT(captionPixels, 6);
    // The message is only built when the expectation fails, that is when darkBelow has an entry,
    // so front() has something to read.
    EXPECT_TRUE(darkBelow.empty()) << darkBelow.size() << " caption pixels on a dark ground, first at "
                                   << darkBelow.front().x() << "," << darkBelow.front().y();
}

TEST_F(MainWindowFixture, HelpTagsReadAsDesigned)
{
    makeWindow();
    const MainWindowControls &ui = window->controls();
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
    for (const auto &[control, tag] : tags)
        EXPECT_EQ(control->toolTip(), QString::fromUtf8(tag));
    // The window opens at a fixed size of 466 by 531.
    EXPECT_EQ(window->size(), QSize(466, 531));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Metrolog"));
}

// designed is the rectangle in window coordinates; inGroup says whether the control's parent must
// be GroupBox1.
struct PlacedControl {
    const char *name;
    QWidget *control;
    QRect designed;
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
    for (const PlacedControl &row : layout) {
        SCOPED_TRACE(row.name);
        ASSERT_NE(row.control, nullptr);
        // The control's origin is mapped into window coordinates, so group box children are
        // compared where they appear on screen.
        EXPECT_EQ(QRect(row.control->mapTo(window.get(), QPoint(0, 0)), row.control->size()),
                  row.designed);
        // The parent must be the group box itself, not just some ancestor, for the inGroup rows.
        EXPECT_EQ(row.control->parentWidget() == ui.GroupBox1, row.inGroup);
    }
}

// The group box has no title, so its frame belongs at the box's top edge,
// not lowered by the room a style keeps for a title.
TEST_F(MainWindowFixture, GroupBoxFrameStartsAtTheDesignedTop)
{
    makeWindow();
    QGroupBox *box = window->controls().GroupBox1;
    const QImage painted = box->grab().toImage();
    // ground is the palette's window colour as grey; scanning the middle column from the top, the
    // first pixel more than 12 grey levels away is taken as the frame, and it must be row 0.
    const int ground = qGray(box->palette().color(QPalette::Window).rgb());
    const int middle = painted.width() / 2;
    int frameTop = -1;
    for (int y = 0; y < painted.height() && frameTop < 0; ++y) {
        if (std::abs(qGray(painted.pixel(middle, y)) - ground) > 12)
            frameTop = y;
    }
    EXPECT_EQ(frameTop, 0);
}

TEST_F(MainWindowFixture, OpensWithoutAnyPicture)
{
    QTemporaryDir empty;
    // The resource folder points at an empty temporary directory, so no picture can be loaded.
    setResourceFolder(empty.path());
    makeWindow();
    const MainWindowControls &ui = window->controls();
    EXPECT_TRUE(ui.bvlExit->icon().isNull());
    EXPECT_TRUE(ui.cvsNEG->backdrop().isNull());
    // Without its picture the connect button keeps its text caption, and the window still shows
    // and paints.
    EXPECT_EQ(ui.bvlConnect->caption(), QStringLiteral("°°°"));
    window->show();
    window->UpdateUI();
    EXPECT_FALSE(window->grab().isNull());
    setResourceFolder(QString());
}

} // namespace
} // namespace metrolog
