#pragma once

#include "PortList.h"

#include <memory>
#include <vector>

namespace metrolog {

// Several port lists shown as one, in the order given: the serial ports and
// the HID cables in one dialog. A name that no part lists is offered to each
// part in turn as an unlisted device.
class CombinedPortList : public PortList
{
public:
    explicit CombinedPortList(std::vector<std::unique_ptr<PortList>> parts);

    int SerialPortCount() const override;
    SerialPortEntry SerialPort(int index) const override;

protected:
    std::optional<SerialPortEntry> UnlistedDevice(const QString &deviceName) const override;

private:
    std::vector<std::unique_ptr<PortList>> mParts;
};

} // namespace metrolog
