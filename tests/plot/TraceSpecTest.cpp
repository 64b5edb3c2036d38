/*
 * Checks how a Trace reads its space-separated style text into line style, marker style, colour
 * and width. Also checks the defaults of a bare Trace: a solid black line of width 1, no marker,
 * marker size 7, and visible.
 */
#include "plot/Trace.h"

#include <gtest/gtest.h>

namespace metrolog {
namespace {

struct SpecCase {
    const char *name;
    const char *spec;
    int lineStyle;
    int markerStyle;
    Color color;
    int width;
};

TEST(TraceSpecTest, ReadsEachPropertyFromItsFirstMatchingToken)
{
    // Tokens are split at spaces, so "r--o" is one unknown token and leaves every default, and
    // "-." is read as dash-dot rather than solid plus point. A width must be a positive number: 0
    // is passed over for the next number, and -1 is neither a width nor a line style. 2.5 is
    // truncated to 2, and 1e30 saturates at the largest int.
    const SpecCase cases[] = {
        {"chart style", "- . b 1", Trace::LineSolid, Trace::MarkerPoint, 0x0000FF, 1},
        {"stem style", "o n", Trace::LineNone, Trace::MarkerCircle, 0x000000, 1},
        {"dash-dot is not solid plus point", "-. r 3", Trace::LineDashDot, Trace::MarkerNone,
         0xFF0000, 3},
        {"dashed", "--", Trace::LineDashed, Trace::MarkerNone, 0x000000, 1},
        {"words", "dotted diamond green", Trace::LineDotted, Trace::MarkerDiamond, 0x00CC00, 1},
        {"letter case ignored", "R TRIANGLE", Trace::LineSolid, Trace::MarkerTriangle, 0xFF0000, 1},
        {"capital X is a cross", "X", Trace::LineSolid, Trace::MarkerCross, 0x000000, 1},
        {"tokens run together", "r--o", Trace::LineSolid, Trace::MarkerNone, 0x000000, 1},
        {"first colour wins", "r b", Trace::LineSolid, Trace::MarkerNone, 0xFF0000, 1},
        {"zero width skipped", "0 2", Trace::LineSolid, Trace::MarkerNone, 0x000000, 2},
        {"negative width ignored", "-1", Trace::LineSolid, Trace::MarkerNone, 0x000000, 1},
        {"fraction dropped", "2.5", Trace::LineSolid, Trace::MarkerNone, 0x000000, 2},
        {"huge width saturates", "1e30", Trace::LineSolid, Trace::MarkerNone, 0x000000,
         2147483647},
        {"double spaces", "y  s", Trace::LineSolid, Trace::MarkerSquare, 0xDDDD00, 1},
        {"empty spec", "", Trace::LineSolid, Trace::MarkerNone, 0x000000, 1},
    };
    for (const SpecCase &c : cases) {
        // The data vectors are empty; only the spec string shapes the trace here.
        const Trace trace(nullptr, {}, {}, QString::fromLatin1(c.spec));
        EXPECT_EQ(trace.LineStyle, c.lineStyle) << c.name;
        EXPECT_EQ(trace.MarkerStyle, c.markerStyle) << c.name;
        EXPECT_EQ(trace.LineColor, c.color) << c.name;
        EXPECT_EQ(trace.LineWidth, c.width) << c.name;
    }
}

TEST(TraceSpecTest, EmptyTraceHasPlainDefaults)
{
    const Trace trace(nullptr);
    EXPECT_TRUE(trace.x.empty());
    EXPECT_EQ(trace.LineStyle, Trace::LineSolid);
    EXPECT_EQ(trace.LineWidth, 1);
    EXPECT_EQ(trace.MarkerStyle, Trace::MarkerNone);
    EXPECT_EQ(trace.MarkerSize, 7);
    EXPECT_TRUE(trace.Visible);
}

} // namespace
} // namespace metrolog
