/*
 * Builds the bytes of one simulated meter reading: five digit characters, four one-character
 * codes, then carriage return and line feed.
 */
#include "MeterFrameBytes.h"

namespace metrolog {

QByteArray countDigits(int count)
{
    return QByteArray::number(count).rightJustified(5, '0', true);
}

QByteArray meterFrameBytes(const QByteArray &digits, int range, int unit, int coupling, int status)
{
    QByteArray frame = digits.leftJustified(5, '0', true);
    // Only the low four bits of each code count, so 12 is sent as '<' and 17 as '1'.
    for (const int code : {range, unit, coupling, status})
        frame.append(static_cast<char>('0' + (code & 15)));
    frame.append("\r\n");
    return frame;
}

} // namespace metrolog
