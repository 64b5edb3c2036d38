#pragma once

#include "SerialPortEntry.h"

#include <QString>
#include <optional>

namespace metrolog {

// The system's serial ports. Production code uses QtPortList; tests use
// fakes.
//
// Start-up finds the stored port and the port dialog preselects it by the
// one rule of RowOfDeviceName, so a name that opens a port at start also
// selects it in the dialog.
class PortList
{
public:
    virtual ~PortList() = default;

    virtual int SerialPortCount() const = 0;
    // The port at index 0 to SerialPortCount() - 1.
    virtual SerialPortEntry SerialPort(int index) const = 0;

    // The row of the listed port that deviceName names, or -1. A name names
    // a port when it equals one of the port's device names (InputDriverName,
    // OutputDriverName) or their short form without "/dev/" (ttyUSB0, as
    // the serial facility accepts it), in any letter case. A HID device name
    // ("hid:1a86:e008", optionally "@" and a node) names a port whose device
    // name has the same vendor and product id, whatever its node. An exact
    // match wins over one in another letter case or at another node; among
    // equal matches the later port wins.
    int RowOfDeviceName(const QString &deviceName) const;

    // The port at RowOfDeviceName; otherwise an unlisted device that can
    // still be opened by that name (UnlistedDevice); otherwise nothing.
    std::optional<SerialPortEntry> FindByDeviceName(const QString &deviceName) const;

protected:
    // A device the list does not show but that can be opened by its name.
    // None by default.
    virtual std::optional<SerialPortEntry> UnlistedDevice(const QString &deviceName) const;
};

} // namespace metrolog
