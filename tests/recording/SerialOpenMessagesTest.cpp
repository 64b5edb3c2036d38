/*
 * Checks how the two open-failure messages are built from a serial control's last error: a fixed
 * prefix, a reason that names the device, and advice chosen by the error code, by whether the port
 * is in use and by whether the device is a cable name or a path. RefusedSerial only holds that
 * error state. Every case goes through startupOpenFailureMessage and chosenPortOpenFailureMessage,
 * which must agree on everything after their prefixes. oneLineMessage is then checked for turning
 * paragraph breaks into sentences.
 */
#include "recording/SerialOpenMessages.h"

#include "meter/SerialControl.h"
#include "meter/SerialErrorText.h"

#include <gtest/gtest.h>

namespace metrolog {
namespace {

// A serial control that only reports how its last open failed.
class RefusedSerial : public SerialControl {
public:
    // Holds the error state it is given. Open always fails and ReadAll always returns nothing, so
    // only serialPort and the LastError methods carry meaning.
    RefusedSerial(int code, bool inUse, const QString &device, const QString &text)
        : mCode(code), mInUse(inUse), mDevice(device), mText(text)
    {
    }
    void setSerialPort(const SerialPortEntry &) override {}
    // The device string fills all three fields of the entry, so the device named in the message is
    // the case's device whichever field is read.
    SerialPortEntry serialPort() const override { return {mDevice, mDevice, mDevice}; }
    bool Open() override { return false; }
    void Close() override {}
    bool isOpen() const override { return false; }
    int LastErrorCode() const override { return mCode; }
    // The text reported is serialErrorText of the code and the case's text, not the case's text
    // alone.
    QString LastErrorText() const override { return serialErrorText(mCode, mText); }
    // The in-use flag is independent of the code: the two code-1 path cases differ only by it, and
    // it swaps the permission reason and group advice for the in-use reason and advice.
    bool LastErrorIsPortInUse() const override { return mInUse; }
    QString ReadAll() override { return QString(); }

private:
    int mCode;
    bool mInUse;
    QString mDevice;
    QString mText;
};

// Each message names the device and why it failed, and where the user can
// mend it, says how in a paragraph of its own.
TEST(SerialOpenMessages, NameTheDeviceAndTheReasonAndAdviseByTheCause)
{
    // Each advice starts with a blank line, so it stands as a paragraph of its own; oneLineMessage
    // later turns it into a following sentence.
    const QString inUse = QStringLiteral("\n\nClose that program and try again.");
    const QString group = QStringLiteral("\n\nOn Linux, add your user to the group that owns the device "
                                         "(usually dialout: sudo usermod -aG dialout $USER) and log in again.");
    const QString udevRule = QStringLiteral("\n\nOn Linux, USB cables need Metrolog's udev rule 70-metrolog.rules "
                                            "(the package installs it; for a build of your own the README says how); "
                                            "then unplug the cable and plug it in again.");
    const QString serialPort = QStringLiteral("/dev/ttyUSB0");
    const QString hidCable = QStringLiteral("hid:1a86:e008");
    const QString slowCable = QStringLiteral("This USB cable (CH9329) runs at 9600 baud and cannot talk to this meter, "
                                             "which sends at 2400 baud.");
    // code, inUse, device and text feed RefusedSerial; failure and advice are the expected parts
    // after the prefix, and an empty advice means nothing is appended.
    struct Case {
        const char *name;
        int code;
        bool inUse;
        QString device;
        QString text;
        QString failure;  // after "Couldn't open the serial device: " or "Couldn't open the device: "
        QString advice;
    };
    // Code 1 splits by inUse and by the form of the device: a path gets the group advice, while a
    // cable name, with or without a node, gets the udevRule advice. Codes 2, 3 and 10 carry no
    // advice. In the code-13 case the case's text is the whole failure.
    const Case cases[] = {
        {"closed to the user", 1, false, serialPort, {}, QStringLiteral("this user may not open /dev/ttyUSB0"), group},
        {"held by another program", 1, true, serialPort, {},
         QStringLiteral("/dev/ttyUSB0 is in use by another program"), inUse},
        {"not found", 2, false, serialPort, {}, QStringLiteral("/dev/ttyUSB0 does not exist"), {}},
        {"not a serial port", 3, false, QStringLiteral("/dev/null"), {}, QStringLiteral("/dev/null is not a serial port"), {}},
        {"another error of the port", 10, false, serialPort, QStringLiteral("Input/output error"),
         QStringLiteral("/dev/ttyUSB0: Input/output error"), {}},
        {"USB cable closed to the user", 1, false, hidCable, {}, QStringLiteral("this user may not open hid:1a86:e008"),
         udevRule},
        {"USB cable at another node", 1, false, hidCable + QStringLiteral("@/dev/hidraw3"), {},
         QStringLiteral("this user may not open hid:1a86:e008@/dev/hidraw3"), udevRule},
        {"USB cable not plugged in", 2, false, hidCable, {}, QStringLiteral("no USB cable hid:1a86:e008 is plugged in"), {}},
        {"USB cable that cannot work", 13, false, QStringLiteral("hid:1a86:e429"), slowCable, slowCable, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const RefusedSerial serial(c.code, c.inUse, c.device, c.text);
        EXPECT_EQ(startupOpenFailureMessage(serial), QStringLiteral("Couldn't open the serial device: ") + c.failure + c.advice);
        // Only the prefix differs from the start-up message; the reason and the advice are the
        // same.
        EXPECT_EQ(chosenPortOpenFailureMessage(serial), QStringLiteral("Couldn't open the device: ") + c.failure + c.advice);
    }
}

// For a terminal or a log: the paragraphs as sentences of one line.
TEST(SerialOpenMessages, OneLineJoinsTheParagraphsAsSentences)
{
    // Where a paragraph break stands and the first paragraph has no full stop, one is added.
    // "First." already ends in one and gets no second, and a single paragraph gains none.
    EXPECT_EQ(oneLineMessage(QStringLiteral("Couldn't open the serial device: /dev/ttyUSB0 is in use by another program"
                                            "\n\nClose that program and try again.")),
              QStringLiteral("Couldn't open the serial device: /dev/ttyUSB0 is in use by another program. "
                             "Close that program and try again."));
    EXPECT_EQ(oneLineMessage(QStringLiteral("First.\n\nSecond.")), QStringLiteral("First. Second."));
    EXPECT_EQ(oneLineMessage(QStringLiteral("Alone")), QStringLiteral("Alone"));
}

} // namespace
} // namespace metrolog
