#pragma once

#include <QString>

namespace metrolog {

class MeterLink;
class PortList;

// Opens the port stored by name at start-up: a serial device path, or a USB
// HID cable as the port dialog stores it ("hid:1a86:e008"), which the port
// list turns into the cable's device; a name the list does not hold is
// opened as the path it is (a simulated meter's pseudo-terminal). On success
// the link is connected. On failure the link is left unconnected and
// unsupervised, and the start-up message says why ("Couldn't open the
// serial device: …"); success returns an empty text.
QString openStoredPort(MeterLink &link, const PortList &ports, const QString &name);

} // namespace metrolog
