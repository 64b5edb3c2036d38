#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace metrolog {

class MeterLink;
class MessageReporter;
class PortList;

// What the port selection dialog works on: the main window's link, its
// stored device name and the system's ports.
struct PortChoice {
    MeterLink &link;
    // Lists the system's ports as they are at the call, so that asking again
    // finds a cable plugged in since.
    std::function<std::unique_ptr<PortList>()> listPorts;
    MessageReporter &messages;
    QString &serialPortName;
};

// Row to preselect: the port that start-up finds by the stored name
// (PortList::RowOfDeviceName), or -1 when none does.
int preselectedPortRow(const PortList &ports, const QString &serialPortName);

// Opens the port at `row` of `ports` on the link (closing the current one
// first). On failure reports "Couldn't open the device: " with the device and
// why. The port's output device name is remembered either way, so the next
// start tries it again. A row outside the list says "Choose a port first."
// and returns false.
bool openChosenPort(PortChoice &choice, const PortList &ports, int row);

} // namespace metrolog
