#include "CombinedPortList.h"

namespace metrolog {

CombinedPortList::CombinedPortList(std::vector<std::unique_ptr<PortList>> parts)
    : mParts(std::move(parts))
{
}

int CombinedPortList::SerialPortCount() const
{
    int count = 0;
    for (const auto &part : mParts)
        count += part->SerialPortCount();
    return count;
}

SerialPortEntry CombinedPortList::SerialPort(int index) const
{
    if (index < 0)
        return {};
    for (const auto &part : mParts) {
        if (index < part->SerialPortCount())
            return part->SerialPort(index);
        index -= part->SerialPortCount();
    }
    return {};
}

std::optional<SerialPortEntry> CombinedPortList::UnlistedDevice(const QString &deviceName) const
{
    // No part lists the name (RowOfDeviceName looked at all of them), so
    // what a part finds by it is an unlisted device of that part.
    for (const auto &part : mParts) {
        if (std::optional<SerialPortEntry> found = part->FindByDeviceName(deviceName))
            return found;
    }
    return std::nullopt;
}

} // namespace metrolog
