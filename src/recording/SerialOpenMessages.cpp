#include "recording/SerialOpenMessages.h"

#include "meter/HidCable.h"
#include "meter/SerialControl.h"
#include "meter/SerialErrorText.h"

#include <QStringList>

namespace metrolog {

namespace {

QString deviceName(const SerialControl &serial)
{
    const SerialPortEntry port = serial.serialPort();
    return port.OutputDriverName.isEmpty() ? port.InputDriverName : port.OutputDriverName;
}

bool boundToHidCable(const SerialControl &serial)
{
    return parseHidDeviceName(deviceName(serial)).has_value();
}

// The failure as a sentence naming the device: the bare error texts
// ("Access Denied", "Invalid Options") say neither which device nor what
// the user can do.
QString failure(const SerialControl &serial)
{
    const QString device = deviceName(serial);
    switch (serial.LastErrorCode()) {
    case SerialAccessDenied:
        if (serial.LastErrorIsPortInUse())
            return QStringLiteral("%1 is in use by another program").arg(device);
        return QStringLiteral("this user may not open %1").arg(device);
    case SerialPortNotFound:
        if (boundToHidCable(serial))
            return QStringLiteral("no USB cable %1 is plugged in").arg(device);
        return QStringLiteral("%1 does not exist").arg(device);
    // The serial line settings are refused by a device that is no terminal
    // (/dev/null, a regular file) and by no serial port with the meter's.
    case SerialInvalidOptions: return QStringLiteral("%1 is not a serial port").arg(device);
    // The cable's text names it and says why.
    case SerialUnsupportedCable: return serial.LastErrorText();
    default: return device + QStringLiteral(": ") + serial.LastErrorText();
    }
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
        return QStringLiteral("\n\nClose that program and try again.");
    return QStringLiteral("\n\nOn Linux, add your user to the group that owns the device "
                          "(usually dialout: sudo usermod -aG dialout $USER) and log in again.");
}

} // namespace

QString startupOpenFailureMessage(const SerialControl &serial)
{
    return QStringLiteral("Couldn't open the serial device: ") + failure(serial) + accessHint(serial);
}

QString chosenPortOpenFailureMessage(const SerialControl &serial)
{
    return QStringLiteral("Couldn't open the device: ") + failure(serial) + accessHint(serial);
}

QString oneLineMessage(const QString &message)
{
    QStringList paragraphs = message.split(QStringLiteral("\n\n"));
    for (int i = 0; i + 1 < paragraphs.size(); ++i) {
        if (!paragraphs[i].endsWith(QLatin1Char('.')))
            paragraphs[i] += QLatin1Char('.');
    }
    return paragraphs.join(QLatin1Char(' '));
}

} // namespace metrolog
