/*
 * Tests the port dialog winSerial and openChosenPort through a PortChoice, which ties a MeterLink
 * to a port list factory, the message sink and the stored port name. The factory is called again
 * on Refresh, so tests change the list by reassigning ports between calls. OK opens the chosen
 * port on the link and writes its name back into the stored name, and a failure shows one message.
 * Cases cover preselecting the stored name, the hint for an empty list, refresh, the buffer left
 * by the earlier port, and USB HID cables listed after the serial ports.
 */
#include "AppFakes.h"
#include "EventLoopWait.h"
#include "FakeSerialControl.h"
#include "FakeHidBackend.h"
#include "simulator/PtyMeterSimulator.h"

#include "app/PortChoice.h"
#include "app/winSerial.h"
#include "meter/AnyPortControl.h"
#include "meter/CombinedPortList.h"
#include "meter/HidPortList.h"
#include "meter/MeterLink.h"
#include "meter/QtSerialControl.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSerialPort>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace metrolog {
namespace {

// Three serial ports, each given as its label followed by its device path twice.
std::vector<SerialPortEntry> threePorts()
{
    return {
        {QStringLiteral("ttyS0 (built-in)"), QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyS0")},
        {QStringLiteral("ttyUSB0 (USB-Serial)"), QStringLiteral("/dev/ttyUSB0"), QStringLiteral("/dev/ttyUSB0")},
        {QStringLiteral("ttyUSB1 (USB-Serial)"), QStringLiteral("/dev/ttyUSB1"), QStringLiteral("/dev/ttyUSB1")},
    };
}

class PortDialog : public ::testing::Test {
protected:
    // The dialog is built on first use, so a test sets ports and serialPortName before calling
    // this and resets mDialog to build it again; the factory captures this and so copies whatever
    // ports holds at each call.
    winSerial &dialog()
    {
        if (!mDialog)
            mDialog = std::make_unique<winSerial>(PortChoice{
                link, [this] { return std::make_unique<FixedPortList>(ports); }, messages, serialPortName});
        return *mDialog;
    }

    // The link opens real device nodes, so the listed /dev paths fail to open where they do not
    // exist.
    MeterLink link{std::make_unique<QtSerialControl>()};
    FixedPortList ports{threePorts()};
    RecordingMessages messages;
    QString serialPortName;
    std::unique_ptr<winSerial> mDialog;
};

// row is the expected current index, -1 for no selection.
struct PreselectCase {
    const char *name;
    const char *stored;
    int row;
};

TEST_F(PortDialog, PreselectsTheStoredPort)
{
    // The stored name matches by full path or short name, ignoring letter case; no match or
    // nothing stored leaves no row chosen.
    const PreselectCase cases[] = {
        {"second port", "/dev/ttyUSB0", 1},
        {"short name", "ttyUSB0", 1},
        {"other letter case", "/dev/ttyusb1", 2},
        {"short name in other letter case", "TTYS0", 0},
        {"no match", "/dev/ttyACM0", -1},
        {"nothing stored", "", -1},
    };
    for (const PreselectCase &c : cases) {
        SCOPED_TRACE(c.name);
        serialPortName = QString::fromUtf8(c.stored);
        mDialog.reset();
        EXPECT_EQ(dialog().PopupMenu1()->count(), 3);
        EXPECT_EQ(dialog().PopupMenu1()->itemText(1), QStringLiteral("ttyUSB0 (USB-Serial)"));
        EXPECT_EQ(dialog().PopupMenu1()->currentIndex(), c.row);
        // Start-up opens the port that the dialog preselects.
        const std::optional<SerialPortEntry> found = ports.FindByDeviceName(serialPortName);
        ASSERT_EQ(found.has_value(), c.row >= 0);
        if (found) {
            EXPECT_EQ(found->OutputDriverName, ports.SerialPort(c.row).OutputDriverName);
        }
    }
}

TEST_F(PortDialog, AnExactDeviceNameWinsOverOneInAnotherLetterCase)
{
    // Two ports whose names differ only in letter case.
    ports = FixedPortList({
        {QStringLiteral("ttyS0"), QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyS0")},
        {QStringLiteral("ttys0"), QStringLiteral("/dev/ttys0"), QStringLiteral("/dev/ttys0")},
    });
    // An exact match wins; /dev/TTYS0 matches both only when case is ignored, and then row 1 is
    // chosen by both the dialog and FindByDeviceName.
    const PreselectCase cases[] = {
        {"first exactly", "/dev/ttyS0", 0},
        {"second exactly", "/dev/ttys0", 1},
        {"first by short name", "ttyS0", 0},
        {"neither exactly", "/dev/TTYS0", 1},
    };
    for (const PreselectCase &c : cases) {
        SCOPED_TRACE(c.name);
        serialPortName = QString::fromUtf8(c.stored);
        mDialog.reset();
        EXPECT_EQ(dialog().PopupMenu1()->currentIndex(), c.row);
        const std::optional<SerialPortEntry> found = ports.FindByDeviceName(serialPortName);
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(found->OutputDriverName, ports.SerialPort(c.row).OutputDriverName);
    }
}

TEST_F(PortDialog, OkWithoutASelectionAsksForOneAndKeepsTheDialogOpen)
{
    // OK with no selection is checked both with ports listed and with none.
    const std::pair<const char *, std::vector<SerialPortEntry>> lists[] = {
        {"ports listed", threePorts()},
        {"nothing listed", {}},
    };
    for (const auto &[name, list] : lists) {
        SCOPED_TRACE(name);
        ports = FixedPortList(list);
        serialPortName = QStringLiteral("/dev/ttyACM0");
        messages.shown.clear();
        mDialog.reset();
        QSignalSpy finished(&dialog(), &QDialog::finished);
        dialog().btnOK_Action();
        // The dialog does not finish, and the stored name keeps its old value.
        EXPECT_EQ(finished.count(), 0);
        EXPECT_EQ(serialPortName, QStringLiteral("/dev/ttyACM0"));
        EXPECT_EQ(messages.shown, (std::vector<QString>{QStringLiteral("Choose a port first.")}));
    }
}

// The visible controls lie inside the window and apart, and a label is tall
// enough for its wrapped text.
void expectLaidOutApart(const QWidget &window)
{
    std::vector<const QWidget *> shown;
    // Only direct children are checked, and hidden ones are skipped.
    for (const QWidget *child : window.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child->isHidden())
            continue;
        EXPECT_TRUE(window.rect().contains(child->geometry())) << child->metaObject()->className();
        if (const auto *label = qobject_cast<const QLabel *>(child); label && label->wordWrap()) {
            // A word-wrapped label must be at least as tall as its text needs at its current
            // width.
            EXPECT_GE(label->height(), label->heightForWidth(label->width())) << label->text().toStdString();
        }
        // Each child is compared with every shown one before it, so each pair is checked once.
        for (const QWidget *other : shown)
            EXPECT_FALSE(child->geometry().intersects(other->geometry()))
                << child->metaObject()->className() << " over " << other->metaObject()->className();
        shown.push_back(child);
    }
}

// A cable plugged in while the dialog is open shows after Refresh.
TEST_F(PortDialog, AnEmptyListSaysWhatToDoAndRefreshShowsAPortPluggedInLater)
{
    ports = FixedPortList(std::vector<SerialPortEntry>{});
    serialPortName = QStringLiteral("/dev/ttyUSB1");
    EXPECT_EQ(dialog().PopupMenu1()->count(), 0);
    // With nothing listed, the hint label is shown with instructions.
    EXPECT_FALSE(dialog().labHint()->isHidden());
    EXPECT_EQ(dialog().labHint()->text(), QStringLiteral("No serial port or USB cable found. Plug in the meter's "
                                                         "interface cable and press Refresh."));
    expectLaidOutApart(dialog());

    ports = FixedPortList(threePorts());
    // Clicking the button goes through its signal connection rather than calling the action
    // directly.
    dialog().btnRefresh()->click();
    ASSERT_EQ(dialog().PopupMenu1()->count(), 3);
    EXPECT_EQ(dialog().PopupMenu1()->itemText(2), QStringLiteral("ttyUSB1 (USB-Serial)"));
    // After refresh the stored ttyUSB1 is preselected, and the hint is hidden again.
    EXPECT_EQ(dialog().PopupMenu1()->currentIndex(), 2);
    EXPECT_TRUE(dialog().labHint()->isHidden());
    // The dialog keeps the same size whether or not the hint shows.
    EXPECT_EQ(dialog().size(), QSize(384, 64));
    expectLaidOutApart(dialog());
}

TEST_F(PortDialog, RefreshKeepsThePortTheUserPicked)
{
    serialPortName = QStringLiteral("/dev/ttyUSB1");
    // The user's pick, row 1, differs from the stored name so refresh can be seen to keep the pick
    // and not the stored port.
    dialog().PopupMenu1()->setCurrentIndex(1);
    std::vector<SerialPortEntry> more = threePorts();
    // A new port at the front shifts ttyUSB0 to row 2; the dialog keeps the selection by its text,
    // not its index.
    more.insert(more.begin(), {QStringLiteral("ttyACM0 (USB-Serial)"), QStringLiteral("/dev/ttyACM0"),
                               QStringLiteral("/dev/ttyACM0")});
    ports = FixedPortList(more);
    dialog().btnRefresh_Action();
    ASSERT_EQ(dialog().PopupMenu1()->count(), 4);
    EXPECT_EQ(dialog().PopupMenu1()->currentText(), QStringLiteral("ttyUSB0 (USB-Serial)"));
}

// A half frame from the port left behind never joins the first frame of
// the port chosen.
TEST(PortDialogChoice, TheChosenPortStartsWithAnEmptyFrame)
{
    auto serial = std::make_unique<FakeSerialControl>();
    FakeSerialControl &fake = *serial;
    MeterLink link(std::move(serial));
    FixedPortList ports(threePorts());
    RecordingMessages messages;
    QString serialPortName;
    PortChoice choice{link, [&] { return std::make_unique<FixedPortList>(ports); }, messages, serialPortName};
    std::vector<MeterFrame> seen;
    QObject::connect(&link, &MeterLink::frameReceived, [&] { seen.push_back(link.Data()); });

    // Five characters arrive before the port is chosen, leaving part of a frame in the buffer.
    fake.receive(QStringLiteral("09961"));
    ASSERT_TRUE(openChosenPort(choice, ports, 1));
    // Had the five stale characters stayed, they and the next seven would form one line ending in
    // CR LF; with the buffer emptied on open, only the eleven bytes after that make a frame.
    fake.receive(QStringLiteral("01102\r\n000001102\r\n"));

    // Digits are held as values, followed by 13 and 10 for CR and LF.
    const MeterFrame whole = {0, 0, 0, 0, 0, 1, 1, 0, 2, 13, 10};
    EXPECT_EQ(seen, (std::vector<MeterFrame>{whole}));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(PortDialog, OkOnAPortThatFailsSaysWhyAndRemembersThePort)
{
    // The link is marked connected first, so the test can show a failed open leaves it
    // disconnected.
    link.setConnected(true);
    dialog().PopupMenu1()->setCurrentIndex(2);
    QSignalSpy finished(&dialog(), &QDialog::finished);
    dialog().btnOK_Action();

    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown.front(), QStringLiteral("Couldn't open the device: /dev/ttyUSB1 does not exist"));
    EXPECT_FALSE(link.Connected());
    // The chosen name is stored even though the open failed, and the dialog still finishes.
    EXPECT_EQ(serialPortName, QStringLiteral("/dev/ttyUSB1"));
    EXPECT_EQ(finished.count(), 1);
}

// Qt refuses a port that another program holds with the same error as a
// device closed to this user; the advice to join the device's group would
// send the user the wrong way.
TEST_F(PortDialog, OkOnAPortHeldByAnotherProgramSaysItIsInUse)
{
    PtyMeterSimulator meter;
    ASSERT_TRUE(meter.open()) << meter.errorText().toStdString();
    // A second QSerialPort holds the pty, so the dialog's open fails as held by another program.
    QSerialPort holder(meter.devicePath());
    ASSERT_TRUE(holder.open(QIODevice::ReadWrite)) << holder.errorString().toStdString();
    ports = FixedPortList({{QStringLiteral("Simulated meter"), meter.devicePath(), meter.devicePath()}});
    dialog().PopupMenu1()->setCurrentIndex(0);
    dialog().btnOK_Action();

    ASSERT_EQ(messages.shown.size(), 1u);
    const QString &message = messages.shown.front();
    EXPECT_TRUE(message.startsWith(QStringLiteral("Couldn't open the device: %1 is in use by another program")
                                       .arg(meter.devicePath()))) << message.toStdString();
    // The message must not advise joining the dialout group.
    EXPECT_FALSE(message.contains(QStringLiteral("dialout"))) << message.toStdString();
    EXPECT_FALSE(link.Connected());
}

TEST_F(PortDialog, CancelChangesNothing)
{
    serialPortName = QStringLiteral("/dev/ttyUSB0");
    link.setConnected(true);
    dialog().PopupMenu1()->setCurrentIndex(2);
    dialog().btnCancel_Action();
    // Cancel rejects the dialog and leaves the stored name, the connection and the messages as
    // they were.
    EXPECT_EQ(dialog().result(), QDialog::Rejected);
    EXPECT_EQ(serialPortName, QStringLiteral("/dev/ttyUSB0"));
    EXPECT_TRUE(link.Connected());
    EXPECT_TRUE(messages.shown.empty());
}

// USB HID cables are listed after the serial ports by what they are; the
// stored name finds the cable whatever node it got at its last plug-in, and
// choosing it stores the name that finds it after the next one.
TEST(PortDialogWithUsbCables, ListsTheCablesAndStoresTheirIds)
{
    const auto hid = std::make_shared<FakeHidBackend>();
    hid->plug(QStringLiteral("/dev/hidraw3"), 0x1a86, 0xe008);
    hid->plug(QStringLiteral("/dev/hidraw4"), 0x1a86, 0xe429);
    // Serial ports come first, then the HID cables, combined in that order.
    const auto listPorts = [hid] {
        std::vector<std::unique_ptr<PortList>> parts;
        parts.push_back(std::make_unique<FixedPortList>(threePorts()));
        parts.push_back(std::make_unique<HidPortList>(*hid));
        return std::make_unique<CombinedPortList>(std::move(parts));
    };
    MeterLink link(std::make_unique<AnyPortControl>(hid));
    RecordingMessages messages;
    // The stored name ends in an old node after the @, which no longer exists; matching goes by
    // the ids, so the cable now at hidraw3 is found.
    QString serialPortName = QStringLiteral("hid:1a86:e008@/dev/hidraw1");
    winSerial dialog(PortChoice{link, listPorts, messages, serialPortName});

    ASSERT_EQ(dialog.PopupMenu1()->count(), 5);
    EXPECT_EQ(dialog.PopupMenu1()->itemText(3), QStringLiteral("USB cable (CH9325) 1a86:e008 /dev/hidraw3"));
    EXPECT_EQ(dialog.PopupMenu1()->itemText(4), QStringLiteral("USB cable (CH9329) 1a86:e429 /dev/hidraw4"));
    // Row 3 is the first HID cable, right after the three serial ports.
    EXPECT_EQ(dialog.PopupMenu1()->currentIndex(), 3);

    dialog.btnOK_Action();
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(link.Connected());
    EXPECT_TRUE(link.serial().isOpen());
    // The name stored on OK leaves out the node, so the cable is found after any later plug-in.
    EXPECT_EQ(serialPortName, QStringLiteral("hid:1a86:e008"));
    // The cable is configured on the reader's thread.
    ASSERT_TRUE(waitUntil([&] { return hid->waitingReads() > 0; }, std::chrono::seconds(2)));
    // Exactly one feature report configures the cable.
    EXPECT_EQ(hid->featureReports(QStringLiteral("/dev/hidraw3")).size(), 1u);

    // The CH9329 is listed, and choosing it says why it cannot work.
    dialog.PopupMenu1()->setCurrentIndex(4);
    // Choosing the CH9329 fails with a reason, leaves no handle open and disconnects the link, yet
    // its name is still stored.
    dialog.btnOK_Action();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown.front(),
              QStringLiteral("Couldn't open the device: This USB cable (CH9329) runs at 9600 baud and "
                             "cannot talk to this meter, which sends at 2400 baud."));
    EXPECT_FALSE(link.Connected());
    EXPECT_EQ(hid->openHandles(), 0);
    EXPECT_EQ(serialPortName, QStringLiteral("hid:1a86:e429"));
}

} // namespace
} // namespace metrolog
