#pragma once

#include <QString>

namespace metrolog {

class SerialControl;

// "Couldn't open the serial device: " + the error's text, for a stored port
// that fails to open at start-up.
QString startupOpenFailureMessage(const SerialControl &serial);

// "Couldn't open the device: " + the error number, for a port chosen in the
// port dialog.
QString chosenPortOpenFailureMessage(const SerialControl &serial);

} // namespace metrolog
