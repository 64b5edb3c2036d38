#include "AppFakes.h"

#include "app/PortChoice.h"
#include "app/winHelp.h"
#include "app/winSerial.h"
#include "meter/MeterLink.h"
#include "meter/QtSerialControl.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace metrolog {
namespace {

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
    winSerial &dialog()
    {
        if (!mDialog)
            mDialog = std::make_unique<winSerial>(PortChoice{link, ports, messages, serialPortName});
        return *mDialog;
    }

    MeterLink link{std::make_unique<QtSerialControl>()};
    FixedPortList ports{threePorts()};
    RecordingMessages messages;
    QString serialPortName;
    std::unique_ptr<winSerial> mDialog;
};

struct PreselectCase {
    const char *name;
    const char *stored;
    int row;
};

TEST_F(PortDialog, PreselectsTheStoredPort)
{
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
        if (found)
            EXPECT_EQ(found->OutputDriverName, ports.SerialPort(c.row).OutputDriverName);
    }
}

TEST_F(PortDialog, AnExactDeviceNameWinsOverOneInAnotherLetterCase)
{
    ports = FixedPortList({
        {QStringLiteral("ttyS0"), QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyS0")},
        {QStringLiteral("ttys0"), QStringLiteral("/dev/ttys0"), QStringLiteral("/dev/ttys0")},
    });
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

TEST_F(PortDialog, OkWithoutASelectionKeepsTheDialogOpen)
{
    serialPortName = QStringLiteral("/dev/ttyACM0");
    QSignalSpy finished(&dialog(), &QDialog::finished);
    dialog().btnOK_Action();
    EXPECT_EQ(finished.count(), 0);
    EXPECT_EQ(serialPortName, QStringLiteral("/dev/ttyACM0"));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(PortDialog, OkOnAPortThatFailsReportsTheNumberAndRemembersThePort)
{
    link.setConnected(true);
    dialog().PopupMenu1()->setCurrentIndex(2);
    QSignalSpy finished(&dialog(), &QDialog::finished);
    dialog().btnOK_Action();

    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown.front(), QStringLiteral("Couldn't open the device: 2"));
    EXPECT_FALSE(link.Connected());
    EXPECT_EQ(serialPortName, QStringLiteral("/dev/ttyUSB1"));
    EXPECT_EQ(finished.count(), 1);
}

TEST_F(PortDialog, CancelChangesNothing)
{
    serialPortName = QStringLiteral("/dev/ttyUSB0");
    link.setConnected(true);
    dialog().PopupMenu1()->setCurrentIndex(2);
    dialog().btnCancel_Action();
    EXPECT_EQ(dialog().result(), QDialog::Rejected);
    EXPECT_EQ(serialPortName, QStringLiteral("/dev/ttyUSB0"));
    EXPECT_TRUE(link.Connected());
    EXPECT_TRUE(messages.shown.empty());
}

TEST(HelpWindow, ShowsNameAndVersionAndClosesOnReturn)
{
    winHelp help;
    EXPECT_EQ(help.windowTitle(), QStringLiteral("Metrolog HELP"));
    EXPECT_EQ(help.Label1()->text(), QStringLiteral("Metrolog"));
    EXPECT_TRUE(help.Label2()->text().startsWith(QStringLiteral("Version V0.10")));
    help.show();
    QSignalSpy finished(&help, &QDialog::finished);
    QTest::keyClick(&help, Qt::Key_Return);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(help.result(), QDialog::Accepted);
}

} // namespace
} // namespace metrolog
