/*
 * Chooses the port entry from the port list or from the bare name, opens it through the link's
 * serial control, and sets the link's state from the outcome.
 */
#include "recording/StoredPort.h"

#include "meter/MeterLink.h"
#include "meter/PortList.h"
#include "meter/SerialControl.h"
#include "recording/SerialOpenMessages.h"

#include <optional>

namespace metrolog {

QString openStoredPort(MeterLink &link, const PortList &ports, const QString &name)
{
    const std::optional<SerialPortEntry> found = ports.FindByDeviceName(name);
    SerialControl &serial = link.serial();
    // A name the list lacks becomes an entry with that name in all three fields.
    serial.setSerialPort(found ? *found : SerialPortEntry{name, name, name});
    if (serial.Open()) {
        link.setConnected(true);
        return QString();
    }
    link.setConnected(false);
    link.setTimeOut(false);
    link.stopSupervision();
    return startupOpenFailureMessage(serial);
}

} // namespace metrolog
