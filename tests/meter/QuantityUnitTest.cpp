/*
 * Checks the mapping from the meter's unit, range and status codes to a base unit with a
 * power-of-ten prefix, and the axis that picks one shared prefix for a series of readings.
 * QuantityUnitOf gives each code triple a base unit, an exponent, a known flag and toBase, which
 * converts a shown value into the base unit. UnitAxis takes these converted values through add and
 * then reports one exponent and a joined unit text. toAxis converts base values into that prefix.
 * The local prefix helper rebuilds the display text so it can be compared with GetUNITtxt for
 * every code.
 */
#include "CaseName.h"
#include "meter/MeasurementTexts.h"
#include "meter/QuantityUnit.h"
#include "meter/UnitAxis.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace metrolog {
namespace {

// Spells an exponent as its SI prefix. Any other exponent prints as "(10^e)", so an unexpected
// exponent shows up plainly in a failing comparison instead of matching by chance.
QString prefix(std::int32_t exponent)
{
    switch (exponent) {
    case -9: return "n";
    case -6: return QStringLiteral("\u00B5");
    case -3: return "m";
    case 0: return "";
    case 3: return "k";
    case 6: return "M";
    default: return "(10^" + QString::number(exponent) + ")";
    }
}

// Every code the meter can send names, through its prefix and base unit,
// the very unit text the display and the table show; a range without a unit
// text has no known size.
TEST(QuantityUnitTest, PrefixAndBaseSpellTheUnitTextOfEveryCode)
{
    // Sweeps one step past each end of the unit and range codes, so out-of-range codes are covered
    // too. Any code with an empty display text must come out as unknown.
    for (int unit = -1; unit <= 16; ++unit)
        for (int range = -1; range <= 8; ++range)
            for (int status : {0, 1, 2, 5, 6}) {
                const QuantityUnit quantity = QuantityUnitOf(unit, range, status);
                const QString shown = GetUNITtxt(unit, range, status);
                SCOPED_TRACE(testing::Message() << "unit " << unit << " range " << range << " status " << status);
                if (shown.isEmpty()) {
                    EXPECT_FALSE(quantity.known);
                    // An unknown quantity converts every value to NaN, so no size is implied for
                    // it.
                    EXPECT_TRUE(std::isnan(quantity.toBase(1.0)));
                } else {
                    EXPECT_TRUE(quantity.known);
                    // Prefix text plus base unit must equal the display text exactly. For example,
                    // unit 4, range 2 gives exponent 3 and base Ω, which must match the text "kΩ".
                    EXPECT_EQ((prefix(quantity.exponent) + quantity.base).toStdString(), shown.toStdString());
                }
            }
}

// One code triple, a value as the meter shows it, and the expected base unit and converted value.
// takesPrefix is false for quantities such as temperature and percent, where a prefix would not
// make sense.
struct QuantityCase
{
    const char *name;
    int unit;
    int range;
    int status;
    double value;
    const char *base;
    double inBase;
    bool takesPrefix;
};

// For example, "kiloohms" converts 0.268 at range 2 into 268 Ω. "duty cycle" shows that status 5
// turns the frequency code 12 into a bare percentage. "unknown code" expects base "?" with the
// value passed through unchanged.
const QuantityCase QuantityCases[] = {
    {"ohms", 4, 1, 1, 199.99, "\u2126", 199.99, true},
    {"kiloohms", 4, 2, 1, 0.268, "\u2126", 268.0, true},
    {"megaohms", 4, 5, 1, 1.5, "\u2126", 1.5e6, true},
    {"continuity", 10, 0, 0, 12.5, "\u2126", 12.5, true},
    {"millivolts direct", 3, 0, 0, 99.61, "V=", 0.09961, true},
    {"volts direct", 1, 2, 1, 12.345, "V=", 12.345, true},
    {"millivolts alternating", 0, 0, 0, 150.0, "V~", 0.15, true},
    {"volts alternating", 2, 4, 2, 230.1, "V~", 230.1, true},
    {"diode", 11, 0, 0, 0.6543, "V", 0.6543, true},
    {"nanofarads", 5, 1, 1, 4.7, "F", 4.7e-9, true},
    {"microfarads", 5, 4, 1, 22.0, "F", 22e-6, true},
    {"millifarads", 5, 7, 1, 1.2, "F", 1.2e-3, true},
    {"microamps", 7, 0, 0, 1.2345, "A", 1.2345e-6, true},
    {"milliamps", 8, 1, 0, 150.5, "A", 0.1505, true},
    {"amps", 9, 1, 0, -2.5, "A", -2.5, true},
    {"kilohertz", 12, 3, 1, 1.5, "Hz", 1500.0, true},
    {"duty cycle", 12, 3, 5, 50.1, "%", 50.1, false},
    {"celsius", 6, 0, 0, -21.5, "\u00B0C", -21.5, false},
    {"fahrenheit", 13, 0, 0, 70.7, "\u00B0F", 70.7, false},
    {"unknown code", 16, 0, 0, 7.0, "?", 7.0, false},
};

class QuantityOfRow : public testing::TestWithParam<QuantityCase> {};

TEST_P(QuantityOfRow, GivesTheBaseUnitAndTheValueInIt)
{
    const QuantityCase &c = GetParam();
    const QuantityUnit quantity = QuantityUnitOf(c.unit, c.range, c.status);
    EXPECT_EQ(quantity.base.toStdString(), std::string(c.base));
    EXPECT_EQ(quantity.takesPrefix, c.takesPrefix);
    EXPECT_DOUBLE_EQ(quantity.toBase(c.value), c.inBase);
}

INSTANTIATE_TEST_SUITE_P(Cases, QuantityOfRow, testing::ValuesIn(QuantityCases),
                         caseName<QuantityCase>);

// Readings fed to one axis in order, with the exponent and the unit text the axis must then
// report.
struct AxisCase
{
    const char *name;
    // Rows as ((unit, range, status), value).
    std::vector<std::pair<std::array<int, 3>, double>> rows;
    int exponent;
    const char *text;
};

// The prefix follows the magnitudes, not the range codes. For example, 0.5 at a megaohm range is
// 500000 Ω and gets kΩ, and values up to 268 Ω stay in plain Ω. Zeros and NaN keep exponent 0 but
// still name the unit. Mixed quantities share one exponent, and their texts are joined with ", "
// in first-seen order with each base named once. So V=, °C, V=, V~ gives "mV=, °C, mV~", and °C
// stays bare because it takes no prefix.
const AxisCase AxisCases[] = {
    {"nothing", {}, 0, ""},
    {"ohms then kiloohms",
     {{{4, 1, 1}, 150.0}, {{4, 1, 1}, 199.99}, {{4, 2, 1}, 0.2}, {{4, 2, 1}, 0.268}}, 0, "\u2126"},
    {"megaohm range", {{{4, 5, 1}, 1.2}, {{4, 6, 1}, 15.0}}, 6, "M\u2126"},
    {"half a megaohm", {{{4, 5, 1}, 0.5}}, 3, "k\u2126"},
    {"exactly a kilohertz", {{{12, 2, 1}, 1.0}}, 3, "kHz"},
    {"microamps", {{{7, 0, 0}, 12.34}, {{7, 0, 0}, -150.0}}, -6, "\u00B5A"},
    {"milliamps into amps", {{{8, 1, 0}, 150.0}, {{9, 1, 0}, 1.5}}, 0, "A"},
    {"nanofarads", {{{5, 1, 1}, 4.7}}, -9, "nF"},
    {"millivolts", {{{3, 0, 0}, 99.61}}, -3, "mV="},
    {"all zero kiloohms", {{{4, 3, 1}, 0.0}}, 0, "\u2126"},
    {"celsius takes no prefix", {{{6, 0, 0}, 1500.0}}, 0, "\u00B0C"},
    {"overload only names its unit", {{{4, 2, 1}, NAN}}, 0, "\u2126"},
    {"two quantities in order, one prefix",
     {{{1, 2, 1}, 0.5}, {{6, 0, 0}, 21.5}, {{1, 1, 1}, 0.25}, {{2, 1, 1}, 0.1}}, -3,
     "mV=, \u00B0C, mV~"},
    {"a quantity coming back is named once", {{{4, 2, 1}, 1.5}, {{9, 1, 0}, 2.0}, {{4, 3, 1}, 15.0}}, 3,
     "k\u2126, kA"},
};

class AxisOfRows : public testing::TestWithParam<AxisCase> {};

TEST_P(AxisOfRows, PicksThePrefixThatSuitsTheMagnitudes)
{
    UnitAxis axis;
    for (const auto &[codes, value] : GetParam().rows) {
        const QuantityUnit quantity = QuantityUnitOf(codes[0], codes[1], codes[2]);
        // Values are converted to base units before they reach the axis, which sees only base
        // magnitudes and the quantity.
        axis.add(quantity, quantity.toBase(value));
    }
    EXPECT_EQ(axis.exponent(), GetParam().exponent);
    EXPECT_EQ(axis.text().toStdString(), std::string(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(Cases, AxisOfRows, testing::ValuesIn(AxisCases),
                         caseName<AxisCase>);

TEST(UnitAxisTest, CountsBaseValuesInTheAxisPrefix)
{
    UnitAxis axis;
    const QuantityUnit kiloOhm = QuantityUnitOf(4, 3, 1);
    axis.add(kiloOhm, kiloOhm.toBase(15.0));
    ASSERT_EQ(axis.exponent(), 3);
    EXPECT_EQ(axis.toAxis(kiloOhm.toBase(12.5)), 12.5);
    EXPECT_EQ(axis.toAxis(2000.0), 2.0);
}

} // namespace
} // namespace metrolog
