/*
 * Tests DecodeStream, which turns an 11-element frame into a Reading. The case table pins each
 * field for chosen frames: the first five elements are weighted as decimal digits, element 5 gives
 * the range, 6 the unit, 7 the coupling and 8 the auto bits. The sign and multiplier are derived
 * from these fields. Two sweeps over every unit and range byte check the multiplier, once against
 * a table of decimal places and once against isMultiplierConstant.
 */
#include "meter/FrameDecoder.h"

#include <gtest/gtest.h>

namespace metrolog {
namespace {

// Digits weight the first five elements 10000 down to 1, even above 9: the OverloadDigits frame
// 10,10,0,12,10 gives 100000+10000+0+120+10 = 110130, and five 15s give 166665. The sign is
// negative when element 8 has its 4 bit set (4, 5, 6 or 7), except for hertz, unit 12. The range
// keeps the low three bits of element 5 and the coupling the low two of element 7; an all-zero
// frame gives multiplier 0.01.
struct DecodeCase {
    const char *name;
    MeterFrame data;
    int digits;
    int range;
    int unit;
    int coupling;
    int autoBits;
    double sign;
    double multiply;
};

// Frames as Data holds them: the low four bits of each character.
const DecodeCase DecodeCases[] = {
    {"AllZeroBeforeFirstFrame", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, 0, 0, 0, 0, 1.0, 0.01},
    {"DcVoltsRange4", {1, 2, 3, 4, 5, 4, 1, 2, 1, 13, 10}, 12345, 4, 1, 2, 1, 1.0, 0.1},
    {"DcVoltsRange1FourDecimals", {0, 0, 0, 0, 1, 1, 1, 0, 1, 13, 10}, 1, 1, 1, 0, 1, 1.0, 0.0001},
    {"AcVoltsRange3", {0, 2, 2, 0, 0, 3, 2, 1, 2, 13, 10}, 2200, 3, 2, 1, 2, 1.0, 0.01},
    {"AcVoltsRange0NoDecimals", {0, 0, 0, 0, 7, 0, 2, 1, 2, 13, 10}, 7, 0, 2, 1, 2, 1.0, 1},
    {"NegativeAuto", {0, 0, 1, 0, 0, 2, 1, 0, 5, 13, 10}, 100, 2, 1, 0, 5, -1.0, 0.001},
    {"NegativeWithoutRangeBits", {0, 0, 1, 0, 0, 2, 1, 0, 4, 13, 10}, 100, 2, 1, 0, 4, -1.0, 0.001},
    {"NegativeManual", {0, 0, 1, 0, 0, 2, 1, 0, 6, 13, 10}, 100, 2, 1, 0, 6, -1.0, 0.001},
    {"MilliVoltsDc", {0, 9, 9, 6, 1, 0, 3, 0, 0, 13, 10}, 9961, 0, 3, 0, 0, 1.0, 0.01},
    {"RangeMaskedTo7", {0, 0, 0, 0, 1, 15, 4, 0, 1, 13, 10}, 1, 7, 4, 0, 1, 1.0, 0.01},
    {"CouplingMaskedTo3", {0, 0, 0, 0, 1, 1, 2, 7, 1, 13, 10}, 1, 1, 2, 3, 1, 1.0, 0.0001},
    {"OhmRange1", {0, 0, 0, 0, 1, 1, 4, 0, 1, 13, 10}, 1, 1, 4, 0, 1, 1.0, 0.01},
    {"KiloOhmRange2", {0, 0, 0, 0, 1, 2, 4, 0, 1, 13, 10}, 1, 2, 4, 0, 1, 1.0, 0.0001},
    {"MegaOhmRange5", {0, 0, 0, 0, 1, 5, 4, 0, 1, 13, 10}, 1, 5, 4, 0, 1, 1.0, 0.0001},
    {"MegaOhmRange7", {0, 0, 0, 0, 1, 7, 4, 0, 1, 13, 10}, 1, 7, 4, 0, 1, 1.0, 0.01},
    {"CapacitanceRange1", {0, 0, 0, 0, 1, 1, 5, 0, 1, 13, 10}, 1, 1, 5, 0, 1, 1.0, 0.001},
    {"CapacitanceRange3", {0, 0, 0, 0, 1, 3, 5, 0, 1, 13, 10}, 1, 3, 5, 0, 1, 1.0, 0.0001},
    {"CapacitanceRange7", {0, 0, 0, 0, 1, 7, 5, 0, 1, 13, 10}, 1, 7, 5, 0, 1, 1.0, 0.001},
    {"CelsiusRange0", {0, 0, 2, 5, 3, 0, 6, 0, 0, 13, 10}, 253, 0, 6, 0, 0, 1.0, 0.1},
    {"MicroAmpsRange1", {0, 0, 0, 0, 1, 1, 7, 0, 1, 13, 10}, 1, 1, 7, 0, 1, 1.0, 0.1},
    {"MilliAmpsRange0", {0, 0, 0, 0, 1, 0, 8, 0, 1, 13, 10}, 1, 0, 8, 0, 1, 1.0, 0.001},
    {"AmpsRange1", {0, 0, 0, 0, 1, 1, 9, 0, 1, 13, 10}, 1, 1, 9, 0, 1, 1.0, 0.001},
    {"AmpsRange0NoDecimals", {0, 0, 0, 0, 1, 0, 9, 0, 1, 13, 10}, 1, 0, 9, 0, 1, 1.0, 1},
    {"Continuity", {0, 0, 0, 0, 1, 0, 10, 0, 1, 13, 10}, 1, 0, 10, 0, 1, 1.0, 0.01},
    {"Diode", {0, 0, 0, 0, 1, 0, 11, 0, 1, 13, 10}, 1, 0, 11, 0, 1, 1.0, 0.0001},
    {"HertzRange0", {0, 0, 0, 0, 1, 0, 12, 0, 1, 13, 10}, 1, 0, 12, 0, 1, 1.0, 0.001},
    {"KiloHertzRange2", {0, 0, 0, 0, 1, 2, 12, 0, 1, 13, 10}, 1, 2, 12, 0, 1, 1.0, 0.0001},
    {"MegaHertzRange7", {0, 0, 0, 0, 1, 7, 12, 0, 1, 13, 10}, 1, 7, 12, 0, 1, 1.0, 0.01},
    {"DutyCycleIsNeverNegative", {0, 5, 0, 0, 0, 1, 12, 0, 5, 13, 10}, 5000, 1, 12, 0, 5, 1.0, 0.01},
    {"Fahrenheit", {0, 0, 7, 7, 0, 0, 13, 0, 0, 13, 10}, 770, 0, 13, 0, 0, 1.0, 0.1},
    {"WattsRange0", {0, 0, 0, 0, 1, 0, 14, 0, 1, 13, 10}, 1, 0, 14, 0, 1, 1.0, 1},
    {"WattsRange4", {0, 0, 0, 0, 1, 4, 14, 0, 1, 13, 10}, 1, 4, 14, 0, 1, 1.0, 1},
    {"Percent4To20mA", {0, 0, 0, 0, 1, 0, 15, 0, 1, 13, 10}, 1, 0, 15, 0, 1, 1.0, 0.01},
    {"OverloadDigits", {10, 10, 0, 12, 10, 5, 4, 0, 1, 13, 10}, 110130, 5, 4, 0, 1, 1.0, 0.0001},
    {"LargestCount", {15, 15, 15, 15, 15, 7, 15, 3, 7, 15, 15}, 166665, 7, 15, 3, 7, -1.0, 1},
};

class DecodeStreamTest : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeStreamTest, DecodesTheReadingFields)
{
    const DecodeCase &c = GetParam();
    // LargestCount puts 15 where CR and LF belong and still decodes, and it keeps the auto bits
    // whole as 7.
    const Reading r = DecodeStream(c.data);
    EXPECT_EQ(r.UT_Digits, c.digits);
    EXPECT_EQ(r.UT_Range, c.range);
    EXPECT_EQ(r.UT_Unit, c.unit);
    EXPECT_EQ(r.UT_ACDC, c.coupling);
    EXPECT_EQ(r.UT_AUTO, c.autoBits);
    EXPECT_EQ(r.UT_Sign, c.sign);
    // Bitwise equality: the display compares with these literal constants.
    EXPECT_EQ(r.UT_Multiply, c.multiply);
}

INSTANTIATE_TEST_SUITE_P(Frames, DecodeStreamTest, testing::ValuesIn(DecodeCases),
                         [](const testing::TestParamInfo<DecodeCase> &info) { return info.param.name; });

// The design's multiplier table written as decimal places per cell (range 0
// to 7 from left to right): one character per cell, so every one of the 128
// cells is pinned and a slipped entry shows in the failure's unit and range.
constexpr const char *DecimalPlaces[16] = {
    "20000000", // 0 mV~
    "04321000", // 1 V=
    "04321000", // 2 V~
    "20000000", // 3 mV=
    "02432432", // 4 ohm
    "03243243", // 5 farad
    "10000000", // 6 degrees C
    "21000000", // 7 microamps
    "32000000", // 8 milliamps
    "03000000", // 9 amps
    "20000000", // 10 continuity
    "40000000", // 11 diode
    "32432432", // 12 hertz
    "10000000", // 13 degrees F
    "00000000", // 14 watts
    "20000000", // 15 percent of 4-20 mA
};

TEST(DecodeStreamMultiplier, MatchesTheDesignTableInEveryCell)
{
    // exact is indexed by decimal places, so unit 4 (ohm) at range 2 reads '4' from the table and
    // expects 0.0001, as KiloOhmRange2 does.
    constexpr double exact[] = {1, 0.1, 0.01, 0.001, 0.0001};
    for (int unit = 0; unit < 16; ++unit) {
        for (int range = 0; range < 8; ++range) {
            // Each table character is one cell, and subtracting '0' gives 0 to 4 places.
            const int places = DecimalPlaces[unit][range] - '0';
            // The range byte's fourth bit is not part of the range.
            for (int rangeByte : {range, range + 8}) {
                // All other elements are zero, so only the range byte in element 5 and the unit in
                // element 6 can choose the multiplier.
                MeterFrame data{};
                data[5] = static_cast<std::uint8_t>(rangeByte);
                data[6] = static_cast<std::uint8_t>(unit);
                EXPECT_EQ(DecodeStream(data).UT_Multiply, exact[places])
                    << "unit " << unit << " range byte " << rangeByte;
            }
        }
    }
}

// All 256 combinations, range bytes 8 to 15 included, must give one of the constants
// isMultiplierConstant accepts.
TEST(DecodeStreamMultiplier, IsAlwaysOneOfTheExactConstants)
{
    for (int unit = 0; unit < 16; ++unit) {
        for (int range = 0; range < 16; ++range) {
            MeterFrame data{};
            data[5] = static_cast<std::uint8_t>(range);
            data[6] = static_cast<std::uint8_t>(unit);
            EXPECT_TRUE(isMultiplierConstant(DecodeStream(data).UT_Multiply))
                << "unit " << unit << " range " << range;
        }
    }
}

} // namespace
} // namespace metrolog
