#include "SerialOpenMessages.h"

#include "meter/HidCable.h"
#include "meter/SerialControl.h"
#include "meter/SerialErrorText.h"

namespace metrolog {

namespace {

bool boundToHidCable(const SerialControl &serial)
{
    const SerialPortEntry port = serial.serialPort();
    return parseHidDeviceName(port.OutputDriverName.isEmpty() ? port.InputDriverName : port.OutputDriverName)
        .has_value();
}

// Serial devices on Linux belong to a group (dialout on Debian); without
// membership the open fails with "Access Denied", which alone does not tell
// a user what to do. A port that another program holds is refused with the
// same code, and there the group advice would mislead. hidraw nodes belong
// to root alone unless a udev rule opens them to the logged-in user.
QString accessHint(const SerialControl &serial)
{
    if (serial.LastErrorCode() != SerialAccessDenied)
        return {};
    if (boundToHidCable(serial))
        return QStringLiteral("\n\nOn Linux, USB cables need Metrolog's udev rule 70-metrolog.rules "
                              "(the package installs it; for a build of your own the README says how); "
                              "then unplug the cable and plug it in again.");
    if (serial.LastErrorIsPortInUse())
        return QStringLiteral("\n\nThe device is in use by another program; "
                              "close that program and try again.");
    return QStringLiteral("\n\nOn Linux, add your user to the group that owns the device "
                          "(usually dialout: sudo usermod -aG dialout $USER) and log in again.");
}

} // namespace

QString startupOpenFailureMessage(const SerialControl &serial)
{
    const int code = serial.LastErrorCode();
    return QStringLiteral("Couldn't open the serial device: ")
        + serialErrorText(code, serial.LastErrorText()) + accessHint(serial);
}

QString chosenPortOpenFailureMessage(const SerialControl &serial)
{
    const int code = serial.LastErrorCode();
    // The number alone cannot tell that the chosen cable is of a kind that
    // never works with the meter.
    const QString why = code == SerialUnsupportedCable ? QStringLiteral("\n\n") + serial.LastErrorText() : QString();
    return QStringLiteral("Couldn't open the device: ") + QString::number(code) + why + accessHint(serial);
}

} // namespace metrolog
