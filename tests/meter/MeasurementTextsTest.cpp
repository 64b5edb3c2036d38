/*
 * Checks the texts that GetUNITtxt, GetACDCtxt and GetAUTOtxt give for numeric codes, running each
 * row of one table as a separate named Google Test case. Each row names the function to call,
 * passes up to three codes and holds the expected text as UTF-8 bytes. The table mixes in-range
 * codes with codes past a table's end, negative codes and odd bit patterns, so it records the
 * empty, "?" and fallback results too.
 */
#include "meter/MeasurementTexts.h"

#include <gtest/gtest.h>

namespace metrolog {
namespace {

// Chooses which of the three functions a row calls; Coupling and Mode rows use only `a`.
enum class Text { Unit, Coupling, Mode };

// `a`, `b` and `c` keep their meaning per function: for units, `a` picks the quantity, `b` the
// range and `c` a status that can switch frequency to duty cycle.
struct TextCase {
    const char *name;
    Text text;
    int a;
    int b;
    int c;
    // Compared with the QString after conversion to UTF-8, so non-ASCII symbols are checked byte
    // for byte.
    const char *expectedUtf8;
};

// Frequency shows the duty-cycle rule: status 5 or 4 gives "%" at range 2 or 9, but status -1
// gives "Hz" even though all its bits are set. For Mode, 1 and 5 give "AUTO", 2 and 6 give "MAN",
// while 3, 4, 7 and 9 give nothing.
const TextCase TextCases[] = {
    {"MilliVoltsAc", Text::Unit, 0, 3, 0, "mV~"},
    {"VoltsDc", Text::Unit, 1, 9, 7, "V="},
    {"VoltsAc", Text::Unit, 2, 0, 0, "V~"},
    {"MilliVoltsDc", Text::Unit, 3, 0, 0, "mV="},
    {"OhmRange1", Text::Unit, 4, 1, 0, "\u2126"},
    {"KiloOhmRange3", Text::Unit, 4, 3, 0, "k\u2126"},
    {"MegaOhmRange5", Text::Unit, 4, 5, 0, "M\u2126"},
    {"OhmRangeOutsideTable", Text::Unit, 4, 8, 0, ""},
    {"OhmNegativeRange", Text::Unit, 4, -1, 0, ""},
    {"NanoFaradRange2", Text::Unit, 5, 2, 0, "nF"},
    {"MicroFaradRange3", Text::Unit, 5, 3, 0, "\u00B5F"},
    {"MilliFaradRange7", Text::Unit, 5, 7, 0, "mF"},
    {"FaradRangeOutsideTable", Text::Unit, 5, 8, 0, ""},
    {"Celsius", Text::Unit, 6, 0, 0, "\u00B0C"},
    {"MicroAmps", Text::Unit, 7, 0, 0, "\u00B5A"},
    {"MilliAmps", Text::Unit, 8, 0, 0, "mA"},
    {"Amps", Text::Unit, 9, 0, 0, "A"},
    {"Continuity", Text::Unit, 10, 0, 0, "\u2126"},
    {"Diode", Text::Unit, 11, 0, 0, "V"},
    {"HertzRange1", Text::Unit, 12, 1, 0, "Hz"},
    {"KiloHertzAuto", Text::Unit, 12, 2, 1, "kHz"},
    {"MegaHertzRange6", Text::Unit, 12, 6, 3, "MHz"},
    {"HertzRangeOutsideTable", Text::Unit, 12, 8, 0, ""},
    {"DutyCycleBit2", Text::Unit, 12, 2, 5, "%"},
    {"DutyCycleAnyRange", Text::Unit, 12, 9, 4, "%"},
    {"NegativeStatusIsNotDutyCycle", Text::Unit, 12, 0, -1, "Hz"},
    {"Fahrenheit", Text::Unit, 13, 0, 0, "\u00B0F"},
    {"Watts", Text::Unit, 14, 0, 0, "W"},
    {"Percent", Text::Unit, 15, 0, 0, "%"},
    {"UnknownUnit16", Text::Unit, 16, 0, 0, "?"},
    {"UnknownUnitNegative", Text::Unit, -1, 0, 0, "?"},
    {"CouplingNone", Text::Coupling, 0, 0, 0, ""},
    {"CouplingAc", Text::Coupling, 1, 0, 0, "AC"},
    {"CouplingDc", Text::Coupling, 2, 0, 0, "DC"},
    {"CouplingAcDc", Text::Coupling, 3, 0, 0, "AC+DC"},
    {"CouplingOutside", Text::Coupling, 4, 0, 0, ""},
    {"ModeNone", Text::Mode, 0, 0, 0, ""},
    {"ModeAuto", Text::Mode, 1, 0, 0, "AUTO"},
    {"ModeManual", Text::Mode, 2, 0, 0, "MAN"},
    {"ModeBothBits", Text::Mode, 3, 0, 0, ""},
    {"ModeNegativeWithoutRangeBits", Text::Mode, 4, 0, 0, ""},
    {"ModeAutoNegative", Text::Mode, 5, 0, 0, "AUTO"},
    {"ModeManualNegative", Text::Mode, 6, 0, 0, "MAN"},
    {"ModeAllBits", Text::Mode, 7, 0, 0, ""},
    {"ModeOutside", Text::Mode, 9, 0, 0, ""},
};

// Has no state of its own; each row comes in through GetParam.
class MeasurementTextTest : public testing::TestWithParam<TextCase> {};

TEST_P(MeasurementTextTest, GivesTheText)
{
    const TextCase &c = GetParam();
    QString text;
    switch (c.text) {
    case Text::Unit: text = GetUNITtxt(c.a, c.b, c.c); break;
    case Text::Coupling: text = GetACDCtxt(c.a); break;
    case Text::Mode: text = GetAUTOtxt(c.a); break;
    }
    // Comparing std::string values makes a failing case print both texts.
    EXPECT_EQ(text.toUtf8().toStdString(), std::string(c.expectedUtf8));
}

// Google Test builds each test name from the row's `name`, so the names must stay unique and made
// of letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Codes, MeasurementTextTest, testing::ValuesIn(TextCases),
                         [](const testing::TestParamInfo<TextCase> &info) { return info.param.name; });

} // namespace
} // namespace metrolog
