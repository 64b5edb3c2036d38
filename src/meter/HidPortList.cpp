/*
 * Builds the port list once from one enumeration. Known cable models are kept, each hidraw node
 * only once, and every entry gets a readable name and a device name that parseHidDeviceName can
 * read back.
 */
#include "HidPortList.h"

#include "HidCable.h"

#include <algorithm>

namespace metrolog {

namespace {

QString hexId(std::uint16_t id)
{
    return QStringLiteral("%1").arg(id, 4, 16, QLatin1Char('0'));
}

} // namespace

HidPortList::HidPortList(HidBackend &backend)
{
    std::vector<HidDeviceInfo> cables;
    for (const HidDeviceInfo &info : backend.enumerate()) {
        // A device with several interfaces or collections can be listed
        // more than once under one node.
        const bool known = hidCableFor(info.vendorId, info.productId).has_value();
        // Duplicates are found by path alone, so the first listing of a node is the one kept.
        const bool seen = std::any_of(cables.begin(), cables.end(),
                                      [&](const HidDeviceInfo &c) { return c.path == info.path; });
        if (known && !seen)
            cables.push_back(info);
    }
    for (const HidDeviceInfo &info : cables) {
        // The model is present, since only devices hidCableFor knows were kept above.
        const HidCableModel model = *hidCableFor(info.vendorId, info.productId);
        // Counting the kept cables with the same vendor and product decides whether the path is
        // added: two CH9325 cables both get "@/dev/hidrawN", a lone one does not.
        const auto sameKind = std::count_if(cables.begin(), cables.end(), [&](const HidDeviceInfo &c) {
            return c.vendorId == info.vendorId && c.productId == info.productId;
        });
        const QString device
            = hidDeviceName(info.vendorId, info.productId, sameKind > 1 ? info.path : QString());
        const QString name = QStringLiteral("USB cable (%1) %2:%3 %4")
                                 .arg(model.chipName, hexId(info.vendorId), hexId(info.productId), info.path);
        // The device name goes into both of the entry's driver-name fields.
        mPorts.push_back({name, device, device});
    }
}

int HidPortList::SerialPortCount() const
{
    return static_cast<int>(mPorts.size());
}

SerialPortEntry HidPortList::SerialPort(int index) const
{
    // An index outside 0 to count − 1 yields an empty entry rather than failing.
    if (index < 0 || index >= SerialPortCount())
        return {};
    return mPorts.at(static_cast<std::size_t>(index));
}

} // namespace metrolog
