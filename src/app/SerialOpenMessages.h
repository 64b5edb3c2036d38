#pragma once

#include <QString>

namespace metrolog {

class SerialControl;

// "Couldn't open the serial device: " + the error's text, for a stored port
// that fails to open at start-up. On Access Denied a second paragraph says
// what to do: close the other program that holds the port, join the
// device's group, or for a USB HID cable install the udev rule.
QString startupOpenFailureMessage(const SerialControl &serial);

// "Couldn't open the device: " + the error number, for a port chosen in the
// port dialog; the same second paragraph on Access Denied, and the reason
// for a USB cable that cannot work with the meter.
QString chosenPortOpenFailureMessage(const SerialControl &serial);

} // namespace metrolog
