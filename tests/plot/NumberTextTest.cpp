/*
 * Checks that NumberText writes doubles in a short natural form, hiding binary rounding noise such
 * as 0.1 + 0.2, dropping the sign of negative zero, and switching to exponent form only for very
 * large or tiny magnitudes.
 */
#include "plot/NumberText.h"

#include <gtest/gtest.h>
#include <limits>

namespace metrolog {
namespace {

struct NumberCase {
    const char *name;
    double value;
    const char *text;
};

TEST(NumberTextTest, GivesShortNaturalForms)
{
    const double inf = std::numeric_limits<double>::infinity();
    const NumberCase cases[] = {
        {"fraction", 0.8, "0.8"},
        {"negative fraction", -0.4, "-0.4"},
        {"whole number", 100, "100"},
        {"binary artefact", 0.1 + 0.2, "0.3"},
        {"tick arithmetic", 3 * 0.8, "2.4"},
        {"negative zero", -0.0, "0"},
        {"small value in plain form", 1e-05, "0.00001"},
        {"large whole number", 123456789012.0, "123456789012"},
        {"too long for plain form", 1e20, "1e+20"},
        {"tiny value", 1.5e-13, "1.5e-13"},
        {"many digits", 123456.789, "123456.789"},
        {"infinity", inf, "inf"},
        {"negative infinity", -inf, "-inf"},
    };
    // Each case is named in the failure message, so one loop reports every mismatch separately.
    for (const NumberCase &c : cases)
        EXPECT_EQ(NumberText(c.value).toStdString(), c.text) << c.name;
}

} // namespace
} // namespace metrolog
