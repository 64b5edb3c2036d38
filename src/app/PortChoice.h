#pragma once

#include <QString>

namespace metrolog {

class MeterLink;
class MessageReporter;
class PortList;

// What the port selection dialog works on: the main window's link, its
// stored device name and the system's ports.
struct PortChoice {
    MeterLink &link;
    const PortList &ports;
    MessageReporter &messages;
    QString &serialPortName;
};

// Row to preselect: the port that start-up finds by the stored name
// (PortList::RowOfDeviceName), or -1 when none does.
int preselectedPortRow(const PortList &ports, const QString &serialPortName);

// Opens the port at `row` on the link (closing the current one first). On
// failure reports "Couldn't open the device: " with the device and why. The
// port's output device name is remembered either way, so the next start
// tries it again. A row outside the list does nothing and returns false.
bool openChosenPort(PortChoice &choice, int row);

} // namespace metrolog
