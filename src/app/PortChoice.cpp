#include "PortChoice.h"

#include "MessageReporter.h"
#include "meter/MeterLink.h"
#include "meter/PortList.h"
#include "meter/SerialControl.h"
#include "recording/SerialOpenMessages.h"

namespace metrolog {

int preselectedPortRow(const PortList &ports, const QString &serialPortName)
{
    return ports.RowOfDeviceName(serialPortName);
}

bool openChosenPort(PortChoice &choice, const PortList &ports, int row)
{
    if (row < 0 || row >= ports.SerialPortCount()) {
        choice.messages.showMessage(QStringLiteral("Choose a port first."));
        return false;
    }
    const SerialPortEntry port = ports.SerialPort(row);
    SerialControl &serial = choice.link.serial();
    // The user's choice ends any attempt to get the last port back.
    choice.link.stopReconnect();
    if (serial.isOpen())
        serial.Close();
    serial.setSerialPort(port);
    // Half a frame of the old port would join the new port's first frame.
    choice.link.resetFrame();
    if (serial.Open()) {
        choice.link.setConnected(true);
        choice.link.startSupervision();
    } else {
        choice.messages.showMessage(chosenPortOpenFailureMessage(serial));
        choice.link.setConnected(false);
    }
    choice.serialPortName = port.OutputDriverName;
    return true;
}

} // namespace metrolog
