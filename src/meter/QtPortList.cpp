/*
 * Builds the list once from Qt's available ports, copying each system location into both driver
 * names and labelling each entry with its port name and description. Lookups then index that fixed
 * list. A name outside the list is accepted only when stat finds a character device at that path.
 */
#include "QtPortList.h"

#include <QFile>
#include <QSerialPortInfo>
#include <sys/stat.h>

namespace metrolog {

namespace {

bool isCharacterDevice(const QString &path)
{
    struct stat info {};
    return stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISCHR(info.st_mode);
}

} // namespace

QtPortList::QtPortList()
{
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts()) {
        SerialPortEntry port;
        // With no description the label is the bare port name (ttyUSB0); otherwise it reads
        // "ttyUSB0 (description)".
        port.Name = info.description().isEmpty()
            ? info.portName()
            : QStringLiteral("%1 (%2)").arg(info.portName(), info.description());
        port.InputDriverName = info.systemLocation();
        port.OutputDriverName = info.systemLocation();
        mPorts.append(port);
    }
}

int QtPortList::SerialPortCount() const
{
    return static_cast<int>(mPorts.size());
}

SerialPortEntry QtPortList::SerialPort(int index) const
{
    // An index out of range yields an empty entry instead of failing.
    if (index < 0 || index >= mPorts.size())
        return {};
    return mPorts.at(index);
}

std::optional<SerialPortEntry> QtPortList::UnlistedDevice(const QString &deviceName) const
{
    if (isCharacterDevice(deviceName))
        return SerialPortEntry{deviceName, deviceName, deviceName};
    return std::nullopt;
}

} // namespace metrolog
