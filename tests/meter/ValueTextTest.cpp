#include "meter/ValueText.h"

#include <gtest/gtest.h>
#include <limits>

namespace metrolog {
namespace {

struct ValueCase {
    const char *name;
    double value;
    const char *expected;
};

const ValueCase ValueCases[] = {
    {"Zero", 0.0, "0"},
    {"NegativeZero", -0.0, "0"},
    {"BinaryFractionArtefact", 12345 * 1.0 * 0.0001, "1.2345"},
    {"NegativeMilli", 12345 * -1.0 * 0.001, "-12.345"},
    {"SmallestCount", 1 * 1.0 * 0.0001, "0.0001"},
    {"WholeNumber", 9961.0, "9961"},
    {"TrailingZerosInteger", 120000.0, "120000"},
    {"TrailingZerosDropped", 22000 * 1.0 * 0.01, "220"},
    {"Hundredths", 9961 * 1.0 * 0.01, "99.61"},
    {"LargestCount", 166665.0, "166665"},
    {"TenthsNegative", 5 * -1.0 * 0.1, "-0.5"},
    {"TinyNoExponent", 1.5e-7, "0.00000015"},
    {"LargeNoExponent", 1.0e20, "100000000000000000000"},
    {"FifteenSignificantDigits", 0.1 + 0.2, "0.3"},
    {"RoundsAtFifteenDigits", 1.23456789012345678, "1.23456789012346"},
    {"RoundingCarriesIntoNewDigit", 9.999999999999999, "10"},
    {"Infinity", std::numeric_limits<double>::infinity(), "inf"},
    {"NegativeInfinity", -std::numeric_limits<double>::infinity(), "-inf"},
    {"NotANumber", std::numeric_limits<double>::quiet_NaN(), "nan"},
};

class ValueTextTest : public testing::TestWithParam<ValueCase> {};

TEST_P(ValueTextTest, PrintsPlainDecimal)
{
    EXPECT_EQ(valueText(GetParam().value).toStdString(), std::string(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Values, ValueTextTest, testing::ValuesIn(ValueCases),
                         [](const testing::TestParamInfo<ValueCase> &info) { return info.param.name; });

} // namespace
} // namespace metrolog
