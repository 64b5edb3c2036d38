#include "PortList.h"

#include "HidCable.h"

#include <algorithm>

namespace metrolog {

namespace {

enum class Match { None, SameCable, OtherCase, Exact };

// Two HID device names name the same cable when vendor and product id agree;
// the node is only a tie-break, as it changes at every plug-in.
Match hidMatchOf(const HidDeviceName &name, const HidDeviceName &device)
{
    if (name.vendorId != device.vendorId || name.productId != device.productId)
        return Match::None;
    return name.path == device.path ? Match::Exact : Match::SameCable;
}

// How well `name` names `deviceName`: its path or its short name, as
// QSerialPort turns a short name into a path under /dev; for HID cables,
// their ids.
Match matchOf(const QString &name, const QString &deviceName)
{
    if (deviceName.isEmpty())
        return Match::None;
    const std::optional<HidDeviceName> hidName = parseHidDeviceName(name);
    const std::optional<HidDeviceName> hidDevice = parseHidDeviceName(deviceName);
    if (hidName || hidDevice)
        return hidName && hidDevice ? hidMatchOf(*hidName, *hidDevice) : Match::None;
    static const QString devicePrefix = QStringLiteral("/dev/");
    const QString shortName
        = deviceName.startsWith(devicePrefix) ? deviceName.mid(devicePrefix.size()) : QString();
    if (name == deviceName || (!shortName.isEmpty() && name == shortName))
        return Match::Exact;
    if (name.compare(deviceName, Qt::CaseInsensitive) == 0
        || (!shortName.isEmpty() && name.compare(shortName, Qt::CaseInsensitive) == 0))
        return Match::OtherCase;
    return Match::None;
}

} // namespace

int PortList::RowOfDeviceName(const QString &deviceName) const
{
    if (deviceName.isEmpty())
        return -1;
    int row = -1;
    Match best = Match::None;
    for (int i = 0; i < SerialPortCount(); ++i) {
        const SerialPortEntry port = SerialPort(i);
        const Match match
            = std::max(matchOf(deviceName, port.InputDriverName), matchOf(deviceName, port.OutputDriverName));
        if (match != Match::None && match >= best) {
            best = match;
            row = i;
        }
    }
    return row;
}

std::optional<SerialPortEntry> PortList::FindByDeviceName(const QString &deviceName) const
{
    const int row = RowOfDeviceName(deviceName);
    if (row >= 0)
        return SerialPort(row);
    if (deviceName.isEmpty())
        return std::nullopt;
    return UnlistedDevice(deviceName);
}

std::optional<SerialPortEntry> PortList::UnlistedDevice(const QString &) const
{
    return std::nullopt;
}

} // namespace metrolog
