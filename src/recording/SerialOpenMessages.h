#pragma once

#include <QString>

namespace metrolog {

class SerialControl;

// "Couldn't open the serial device: " + what went wrong, naming the device
// ("/dev/ttyUSB0 is in use by another program", "/dev/null is not a serial
// port"), for a stored port that fails to open at start-up. When the user
// can mend it, a second paragraph says how: close the other program that
// holds the port, join the device's group, or for a USB HID cable install
// the udev rule.
QString startupOpenFailureMessage(const SerialControl &serial);

// "Couldn't open the device: " + the same, for a port chosen in the port
// dialog.
QString chosenPortOpenFailureMessage(const SerialControl &serial);

// A message of these as one line, its paragraphs as sentences, for a
// terminal or a log.
QString oneLineMessage(const QString &message);

} // namespace metrolog
