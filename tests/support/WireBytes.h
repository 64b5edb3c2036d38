#pragma once

#include <QByteArray>

#include <initializer_list>

namespace metrolog {

// Bytes written out one by one, for reports and frames a cable delivers.
inline QByteArray bytes(std::initializer_list<int> list)
{
    QByteArray result;
    for (int b : list)
        result.append(static_cast<char>(b));
    return result;
}

// A character as the meter sends it (7 data bits, odd parity) and a port or
// bridge set to 8 data bits delivers it: the parity bit in bit 7.
inline char withOddParity(char c)
{
    int ones = 0;
    for (int bit = 0; bit < 7; ++bit)
        ones += (c >> bit) & 1;
    return static_cast<char>(ones % 2 == 0 ? (c | 0x80) : c);
}

} // namespace metrolog
