#include "SerialOpenMessages.h"

#include "meter/SerialControl.h"
#include "meter/SerialErrorText.h"

namespace metrolog {

namespace {

// Serial devices on Linux belong to a group (dialout on Debian); without
// membership the open fails with "Access Denied", which alone does not tell
// a user what to do.
QString accessHint(int code)
{
    if (code != SerialAccessDenied)
        return {};
    return QStringLiteral("\n\nOn Linux, add your user to the group that owns the device "
                          "(usually dialout: sudo usermod -aG dialout $USER) and log in again.");
}

} // namespace

QString startupOpenFailureMessage(const SerialControl &serial)
{
    const int code = serial.LastErrorCode();
    return QStringLiteral("Couldn't open the serial device: ")
        + serialErrorText(code, serial.LastErrorText()) + accessHint(code);
}

QString chosenPortOpenFailureMessage(const SerialControl &serial)
{
    const int code = serial.LastErrorCode();
    return QStringLiteral("Couldn't open the device: ") + QString::number(code) + accessHint(code);
}

} // namespace metrolog
