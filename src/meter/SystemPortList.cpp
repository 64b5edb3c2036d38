/*
 * Builds the system list from Qt's serial ports followed by the backend's HID cables, joined into
 * one combined list.
 */
#include "SystemPortList.h"

#include "CombinedPortList.h"
#include "HidPortList.h"
#include "QtPortList.h"

namespace metrolog {

std::unique_ptr<PortList> systemPortList(HidBackend &hid)
{
    std::vector<std::unique_ptr<PortList>> parts;
    parts.push_back(std::make_unique<QtPortList>());
    parts.push_back(std::make_unique<HidPortList>(hid));
    return std::make_unique<CombinedPortList>(std::move(parts));
}

} // namespace metrolog
