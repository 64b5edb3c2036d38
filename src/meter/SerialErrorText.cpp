/*
 * Turns a serial error code into display text: fixed names for codes 0 to 5, and the caller's text
 * for any other code, such as the codes 6 to 12 and SerialUnsupportedCable.
 */
#include "SerialErrorText.h"

namespace metrolog {

QString serialErrorText(int code, const QString &otherText)
{
    switch (code) {
    case SerialNoError: return QStringLiteral("No Error");
    case SerialAccessDenied: return QStringLiteral("Access Denied");
    case SerialPortNotFound: return QStringLiteral("Port Not Found");
    case SerialInvalidOptions: return QStringLiteral("Invalid Options");
    case SerialBreakCondition: return QStringLiteral("Break Condition");
    case SerialFramingError: return QStringLiteral("Framing Error");
    default: return otherText;
    }
}

} // namespace metrolog
