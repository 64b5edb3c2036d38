#include "FrameDecoder.h"

#include <algorithm>

namespace metrolog {

namespace {

constexpr int UnitFrequency = 12;
constexpr std::uint8_t StatusNegative = 4;

// The value of one count, by unit code (row) and range code (column). The
// entries are the literal constants on purpose: the display places the
// decimal point by comparing with them for equality, so a computed power of
// ten (which can differ in the last bit) must never get here.
constexpr double Multipliers[16][8] = {
    /* 0 mV~ */ {0.01, 1, 1, 1, 1, 1, 1, 1},
    /* 1 V=  */ {1, 0.0001, 0.001, 0.01, 0.1, 1, 1, 1},
    /* 2 V~  */ {1, 0.0001, 0.001, 0.01, 0.1, 1, 1, 1},
    /* 3 mV= */ {0.01, 1, 1, 1, 1, 1, 1, 1},
    /* 4 Ω   */ {1, 0.01, 0.0001, 0.001, 0.01, 0.0001, 0.001, 0.01},
    /* 5 F   */ {1, 0.001, 0.01, 0.0001, 0.001, 0.01, 0.0001, 0.001},
    /* 6 °C  */ {0.1, 1, 1, 1, 1, 1, 1, 1},
    /* 7 µA  */ {0.01, 0.1, 1, 1, 1, 1, 1, 1},
    /* 8 mA  */ {0.001, 0.01, 1, 1, 1, 1, 1, 1},
    /* 9 A   */ {1, 0.001, 1, 1, 1, 1, 1, 1},
    /* 10 continuity */ {0.01, 1, 1, 1, 1, 1, 1, 1},
    /* 11 diode */ {0.0001, 1, 1, 1, 1, 1, 1, 1},
    /* 12 Hz */ {0.001, 0.01, 0.0001, 0.001, 0.01, 0.0001, 0.001, 0.01},
    /* 13 °F */ {0.1, 1, 1, 1, 1, 1, 1, 1},
    /* 14 W  */ {1, 1, 1, 1, 1, 1, 1, 1},
    /* 15 %  */ {0.01, 1, 1, 1, 1, 1, 1, 1},
};

constexpr double MultiplierConstants[] = {1, 0.1, 0.01, 0.001, 0.0001};

} // namespace

Reading DecodeStream(const MeterFrame &data)
{
    Reading reading;
    reading.UT_ACDC = data[7] & 3;
    reading.UT_AUTO = data[8] & 7;
    reading.UT_Unit = data[6] & 15;
    reading.UT_Range = data[5] & 7;
    const bool negative = (data[8] & StatusNegative) != 0 && reading.UT_Unit != UnitFrequency;
    reading.UT_Sign = negative ? -1.0 : 1.0;
    reading.UT_Multiply = Multipliers[reading.UT_Unit][reading.UT_Range];
    reading.UT_Digits = data[0] * 10000 + data[1] * 1000 + data[2] * 100 + data[3] * 10 + data[4];
    return reading;
}

bool isMultiplierConstant(double multiplier)
{
    return std::find(std::begin(MultiplierConstants), std::end(MultiplierConstants), multiplier)
        != std::end(MultiplierConstants);
}

} // namespace metrolog
