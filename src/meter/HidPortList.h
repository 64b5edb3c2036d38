#pragma once

#include "HidBackend.h"
#include "PortList.h"

#include <vector>

namespace metrolog {

// The meter's USB HID cables that are plugged in, listed once at
// construction like QtPortList. Each is named for a person by its chip, ids
// and node ("USB cable (CH9325) 1a86:e008 /dev/hidraw3") and carries the
// device name that finds it again after a replug: "hid:1a86:e008", with
// "@/dev/hidraw3" added only while two cables of one kind are plugged in.
// Cables known not to work with the meter are listed too, so that choosing
// one says why it does not.
class HidPortList : public PortList
{
public:
    explicit HidPortList(HidBackend &backend);

    int SerialPortCount() const override;
    SerialPortEntry SerialPort(int index) const override;

private:
    std::vector<SerialPortEntry> mPorts;
};

} // namespace metrolog
