/*
 * Checks the two ways numbers are printed as text. valueText prints any double as a plain decimal
 * with no exponent, rounded to fifteen significant digits, trailing zeros dropped, negative zero
 * shown as "0", and inf, -inf and nan as words. readingValueText prints a decoded reading, count
 * times sign times multiplier, with as many decimals as the range's multiplier implies. It falls
 * back to the plain form when the row's sign or multiplier did not come from a decode.
 * readingValueDecimals must agree with the number of decimals in that text. The point stays a
 * point whatever the default locale.
 */
#include "meter/ValueText.h"

#include <QLocale>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>

namespace metrolog {
namespace {

struct ValueCase {
    const char *name;
    double value;
    const char *expected;
};

// Several values are built as count × sign × multiplier, the same arithmetic a decode does. So
// 12345 × 0.0001 is not exactly 1.2345 in binary, yet must still print as "1.2345".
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

struct ReadingCase {
    const char *name;
    std::int32_t digits;
    double sign;
    double multiply;
    const char *expected;
};

// Trailing zeros are kept here: 15000 counts at 0.0001 prints "1.5000" and 0 at 0.01 prints
// "0.00". A multiplier of 0.0 or 0.5, or a sign of 0.5, is not a range step, so those rows print
// the plain value, such as 12345 × 0.5 = "6172.5".
const ReadingCase ReadingCases[] = {
    {"VoltsFourDecimals", 15000, 1.0, 0.0001, "1.5000"},
    {"KiloOhmLeadingZero", 2000, 1.0, 0.0001, "0.2000"},
    {"NegativeHundredths", 12345, -1.0, 0.01, "-123.45"},
    {"NegativeThousandths", 12345, -1.0, 0.001, "-12.345"},
    {"WholeCountsKeepTheirZeros", 20000, 1.0, 1, "20000"},
    {"TenthsTrailingZero", 2500, 1.0, 0.1, "250.0"},
    {"OneCount", 1, 1.0, 0.0001, "0.0001"},
    {"NegativeBelowOne", 5, -1.0, 0.001, "-0.005"},
    {"ZeroKeepsDecimals", 0, 1.0, 0.01, "0.00"},
    {"NegativeZeroHasNoSign", 0, -1.0, 0.001, "0.000"},
    {"AboveTheDisplay", 166665, 1.0, 0.001, "166.665"},
    // Rows that no decode wrote fall back to the plain value.
    {"MultiplyBeforeTheFirstDecode", 0, 1.0, 0.0, "0"},
    {"MultiplyFromElsewhere", 12345, 1.0, 0.5, "6172.5"},
    {"SignFromElsewhere", 15, 0.5, 0.1, "0.75"},
};

class ReadingValueTextTest : public testing::TestWithParam<ReadingCase> {};

TEST_P(ReadingValueTextTest, ShowsTheDecimalsOfTheRange)
{
    const ReadingCase &c = GetParam();
    EXPECT_EQ(readingValueText(c.digits, c.sign, c.multiply).toStdString(), std::string(c.expected));
    // The expected decimal count is read off the expected text. "-123.45" has its point at index 4
    // and length 7, so 7 − 4 − 1 = 2. Text with no point means 0.
    const std::string expected = c.expected;
    const std::size_t point = expected.find('.');
    EXPECT_EQ(readingValueDecimals(c.digits, c.sign, c.multiply),
              point == std::string::npos ? 0 : int(expected.size() - point - 1));
}

INSTANTIATE_TEST_SUITE_P(Readings, ReadingValueTextTest, testing::ValuesIn(ReadingCases),
                         [](const testing::TestParamInfo<ReadingCase> &info) { return info.param.name; });

// A decimal comma in the user's locale changes nothing.
TEST(ReadingValueText, KeepsThePointUnderADecimalCommaLocale)
{
    // A default-constructed QLocale captures the current default, so it can be restored before the
    // check. This keeps the German default from leaking into later tests in the same process.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const std::string text = readingValueText(123456, -1.0, 0.0001).toStdString();
    QLocale::setDefault(previous);
    EXPECT_EQ(text, "-12.3456");
}

} // namespace
} // namespace metrolog
