#pragma once

#include "PortList.h"

#include <QList>

namespace metrolog {

// The serial ports Qt Serial Port finds, listed once at construction so that
// indexes stay stable while a dialog shows them; make a new list to see
// ports plugged in since.
//
// FindByDeviceName also accepts an existing character device that the
// system list does not show, such as a pseudo-terminal, so that a simulated
// meter can be opened by its path.
class QtPortList : public PortList
{
public:
    QtPortList();

    int SerialPortCount() const override;
    SerialPortEntry SerialPort(int index) const override;

protected:
    std::optional<SerialPortEntry> UnlistedDevice(const QString &deviceName) const override;

private:
    QList<SerialPortEntry> mPorts;
};

} // namespace metrolog
