#include "PortRefusal.h"

#include <QFile>
#include <cerrno>
#include <unistd.h>

namespace metrolog {

namespace {

// The device path QSerialPort opens for a port name.
QString devicePath(const QString &device)
{
    if (device.startsWith(QLatin1Char('/')) || device.startsWith(QLatin1String("./"))
        || device.startsWith(QLatin1String("../")))
        return device;
    return QStringLiteral("/dev/") + device;
}

} // namespace

PortRefusal PortRefusal::observe(const QString &device, const QString &errorText)
{
    PortRefusal refusal;
    refusal.readWritable = ::access(QFile::encodeName(devicePath(device)).constData(), R_OK | W_OK) == 0;
    // Qt keeps the system's error only as its text.
    refusal.busy = errorText == qt_error_string(EBUSY);
    return refusal;
}

bool PortRefusal::inUse() const
{
    return busy || readWritable;
}

} // namespace metrolog
