#pragma once

#include "HidBackend.h"
#include "PortList.h"

#include <memory>

namespace metrolog {

// Every port of the system the meter can be on: Qt's serial ports, then the
// USB HID cables that `hid` finds, listed as they are now.
std::unique_ptr<PortList> systemPortList(HidBackend &hid);

} // namespace metrolog
