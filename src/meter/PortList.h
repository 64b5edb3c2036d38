#pragma once

#include "SerialPortEntry.h"

#include <QString>
#include <optional>

namespace metrolog {

// The system's serial ports. Production code uses QtPortList; tests use
// fakes.
class PortList
{
public:
    virtual ~PortList() = default;

    virtual int SerialPortCount() const = 0;
    // The port at index 0 to SerialPortCount() - 1.
    virtual SerialPortEntry SerialPort(int index) const = 0;
    // The port whose device name (InputDriverName or OutputDriverName) is
    // deviceName; nothing when there is none.
    virtual std::optional<SerialPortEntry> FindByDeviceName(const QString &deviceName) const = 0;
};

} // namespace metrolog
