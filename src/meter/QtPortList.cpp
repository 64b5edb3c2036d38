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
        Port port;
        port.shortName = info.portName();
        port.entry.Name = info.description().isEmpty()
            ? info.portName()
            : QStringLiteral("%1 (%2)").arg(info.portName(), info.description());
        port.entry.InputDriverName = info.systemLocation();
        port.entry.OutputDriverName = info.systemLocation();
        mPorts.append(port);
    }
}

int QtPortList::SerialPortCount() const
{
    return static_cast<int>(mPorts.size());
}

SerialPortEntry QtPortList::SerialPort(int index) const
{
    if (index < 0 || index >= mPorts.size())
        return {};
    return mPorts.at(index).entry;
}

std::optional<SerialPortEntry> QtPortList::FindByDeviceName(const QString &deviceName) const
{
    if (deviceName.isEmpty())
        return std::nullopt;
    for (const Port &port : mPorts) {
        if (port.entry.OutputDriverName.compare(deviceName, Qt::CaseInsensitive) == 0
            || port.entry.InputDriverName.compare(deviceName, Qt::CaseInsensitive) == 0
            || port.shortName.compare(deviceName, Qt::CaseInsensitive) == 0)
            return port.entry;
    }
    if (isCharacterDevice(deviceName))
        return SerialPortEntry{deviceName, deviceName, deviceName};
    return std::nullopt;
}

} // namespace metrolog
