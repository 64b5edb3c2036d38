/*
 * Checks that TickFormatter::Labels writes a list of tick values at one precision shared by the
 * whole list, so rounding noise such as 0.30000000000000004 disappears while needed digits, such
 * as the .5 of 43199.5, stay. On a logarithmic axis a few ticks are all labelled, but a crowded
 * one keeps text only at the decades.
 */
#include "plot/TickFormatter.h"

#include <gtest/gtest.h>
#include <limits>

namespace metrolog {
namespace {

struct FormatCase {
    const char *name;
    bool logarithmic;
    std::vector<double> ticks;
    std::vector<std::string> labels;
};

TEST(TickFormatterTest, LabelsReadTheTicksAtTheShownPrecision)
{
    const double inf = std::numeric_limits<double>::infinity();
    // A value tiny beside the spacing of its neighbours, such as 1e-300 among ticks 1e299 apart,
    // is written as 0.
    const FormatCase cases[] = {
        {"noise hidden", false, {0, 0.1, 0.2, 0.30000000000000004}, {"0", "0.1", "0.2", "0.3"}},
        {"noise near zero", false, {-0.2, -2.220446049250313e-16, 0.2}, {"-0.2", "0", "0.2"}},
        {"a half never rounded away", false, {34559.6, 43199.5, 51839.4},
         {"34559.6", "43199.5", "51839.4"}},
        {"one precision for all", false, {0, 0.25, 0.5}, {"0", "0.25", "0.5"}},
        {"no short decimal", false, {0, 1.0 / 30, 2.0 / 30}, {"0", "0.03333", "0.06667"}},
        {"far from the spacing", false, {1e-300, 1e299, 2e299}, {"0", "1e+299", "2e+299"}},
        {"below the normal doubles", false, {0, 5e-324}, {"0", "4.94065645841247e-324"}},
        {"one tick", false, {1.0 / 3}, {"0.333333333333333"}},
        {"not finite", false, {-inf, 1, 2}, {"-inf", "1", "2"}},
        {"few log ticks all labelled", true, {1, 2, 5, 10}, {"1", "2", "5", "10"}},
        {"decade within its tolerance", true, {1000.0000001, 2000.0000001},
         {"1000", "2000.0000001"}},
    };
    for (const FormatCase &c : cases) {
        std::vector<std::string> labels;
        for (const QString &label : TickFormatter::Labels(c.ticks, c.logarithmic))
            labels.push_back(label.toStdString());
        EXPECT_EQ(labels, c.labels) << c.name;
    }
}

TEST(TickFormatterTest, CrowdedLogAxisLabelsOnlyDecades)
{
    std::vector<double> ticks;
    for (int e = 0; e < 2; ++e)
        for (int j = 1; j <= 9; ++j)
            ticks.push_back(j * (e == 0 ? 1.0 : 10.0));
    ticks.push_back(100);
    const std::vector<QString> labels = TickFormatter::Labels(ticks, true);
    ASSERT_EQ(labels.size(), 19u);
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const bool decade = i == 0 || i == 9 || i == 18;
        // Unlabelled ticks get an empty string rather than a missing entry, so labels stay aligned
        // with their ticks.
        EXPECT_EQ(labels[i].isEmpty(), !decade) << i;
    }
    EXPECT_EQ(labels[18], "100");
}

} // namespace
} // namespace metrolog
