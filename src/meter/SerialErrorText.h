#pragma once

#include <QString>

namespace metrolog {

// Codes of SerialControl::LastErrorCode(). Codes above SerialFramingError stand
// for the serial facility's other errors and carry its own text.
enum SerialErrorCode {
    SerialNoError = 0,
    SerialAccessDenied = 1,
    SerialPortNotFound = 2,
    SerialInvalidOptions = 3,
    SerialBreakCondition = 4,
    SerialFramingError = 5,
    // A USB cable that cannot carry the meter's line at all; its text says
    // why.
    SerialUnsupportedCable = 13,
};

// "No Error", "Access Denied", "Port Not Found", "Invalid Options",
// "Break Condition", "Framing Error" for the codes 0 to 5; otherText for
// any other code.
QString serialErrorText(int code, const QString &otherText);

} // namespace metrolog
