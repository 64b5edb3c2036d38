#pragma once

#include <QString>

namespace metrolog {

// One serial port as the port list names it. On Linux both driver names are
// the device path (for example /dev/ttyUSB0); Name is what a person
// recognises: the port name and the adapter's description.
struct SerialPortEntry {
    QString Name;
    QString InputDriverName;
    QString OutputDriverName;
};

} // namespace metrolog
