#include "SerialOpenMessages.h"

#include "meter/SerialControl.h"
#include "meter/SerialErrorText.h"

namespace metrolog {

namespace {

// Serial devices on Linux belong to a group (dialout on Debian); without
// membership the open fails with "Access Denied", which alone does not tell
// a user what to do. A port that another program holds is refused with the
// same code, and there the group advice would mislead.
QString accessHint(const SerialControl &serial)
{
    if (serial.LastErrorCode() != SerialAccessDenied)
        return {};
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
    return QStringLiteral("Couldn't open the device: ") + QString::number(code) + accessHint(serial);
}

} // namespace metrolog
