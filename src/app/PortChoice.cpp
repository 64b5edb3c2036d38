#include "PortChoice.h"

#include "MessageReporter.h"
#include "SerialOpenMessages.h"
#include "meter/MeterLink.h"
#include "meter/PortList.h"
#include "meter/SerialControl.h"

namespace metrolog {

int preselectedPortRow(const PortList &ports, const QString &serialPortName)
{
    int selected = -1;
    for (int i = 0; i < ports.SerialPortCount(); ++i) {
        if (ports.SerialPort(i).InputDriverName == serialPortName)
            selected = i;
    }
    return selected;
}

bool openChosenPort(PortChoice &choice, int row)
{
    if (row < 0 || row >= choice.ports.SerialPortCount())
        return false;
    const SerialPortEntry port = choice.ports.SerialPort(row);
    SerialControl &serial = choice.link.Serial1();
    if (serial.isOpen())
        serial.Close();
    serial.setSerialPort(port);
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
