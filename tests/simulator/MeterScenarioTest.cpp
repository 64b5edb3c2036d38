/*
 * Runs named simulator scenarios through the same frame assembler and decoder a reader of the
 * meter uses, so each check sees decoded frames rather than raw bytes. The noisy scenario must
 * give exactly the frames of the clean one. The walk, overload and discharge scenarios are judged
 * by the unit, range, status and digit fields their frames decode to. An unknown scenario name
 * must give null.
 */
#include "simulator/MeterScenario.h"
#include "meter/FrameAssembler.h"
#include "meter/FrameDecoder.h"

#include <gtest/gtest.h>
#include <set>
#include <tuple>
#include <vector>

namespace metrolog {
namespace {

// Calls next() once per requested frame and feeds each chunk, as Latin-1 text, to a single
// assembler that keeps partial frames between calls; the result holds every complete frame the
// assembler returned, in order.
std::vector<MeterFrame> assemble(MeterScenario &scenario, int frames)
{
    FrameAssembler assembler;
    std::vector<MeterFrame> out;
    for (int i = 0; i < frames; ++i) {
        for (const MeterFrame &f : assembler.append(QString::fromLatin1(scenario.next())))
            out.push_back(f);
    }
    return out;
}

// The noise between the frames must cost no frame and add none.
TEST(MeterScenario, NoisyGivesTheSameFramesAsTheCleanOne)
{
    auto clean = MeterScenario::create(QStringLiteral("dc"));
    auto noisy = MeterScenario::create(QStringLiteral("noisy"));
    ASSERT_TRUE(clean && noisy);
    // Comparing the whole vectors checks the count and order of the frames as well as their
    // contents.
    EXPECT_EQ(assemble(*noisy, 300), assemble(*clean, 300));
}

TEST(MeterScenario, WalkCoversEveryUnitRangeSignAndMode)
{
    auto walk = MeterScenario::create(QStringLiteral("walk"));
    std::set<std::tuple<int, int, int>> seen;
    // With 512 frames and 16 × 8 × 4 = 512 combinations expected, no combination may repeat among
    // these frames if each call yields one frame.
    for (const MeterFrame &frame : assemble(*walk, 512)) {
        const Reading r = DecodeStream(frame);
        seen.insert({r.UT_Unit, r.UT_Range, r.UT_AUTO});
    }
    // Status 1 AUTO, 2 MAN, 5 and 6 the same with the sign bit.
    EXPECT_EQ(seen.size(), 16u * 8u * 4u);
}

TEST(MeterScenario, OverloadSendsOverloadDigits)
{
    auto overload = MeterScenario::create(QStringLiteral("overload"));
    // 20000 is the default maxcounts named in the discharge test, so every overload frame must lie
    // beyond it.
    for (const MeterFrame &frame : assemble(*overload, 7))
        EXPECT_GT(DecodeStream(frame).UT_Digits, 20000);
}

// A battery's curve: from full to cut-off over 150 frames, never rising,
// faster at both ends than in the middle, then held at the cut-off.
TEST(MeterScenario, DischargeFallsLikeABatteryAndStaysAtTheCutOff)
{
    auto discharge = MeterScenario::create(QStringLiteral("discharge"));
    ASSERT_TRUE(discharge);
    std::vector<double> volts;
    // 200 frames: 150 for the fall from full to cut-off, then 50 that must stay at the cut-off.
    for (const MeterFrame &frame : assemble(*discharge, 200)) {
        const Reading r = DecodeStream(frame);
        ASSERT_EQ(r.UT_Unit, 1);
        ASSERT_EQ(r.UT_Range, 2);
        ASSERT_LE(r.UT_Digits, 20000) << "inside the default maxcounts";
        // Unit 1 in range 2 is read here as thousandths of a volt: 4200 digits give the 4.2
        // expected of the first frame.
        volts.push_back(r.UT_Digits / 1000.0);
    }
    ASSERT_EQ(volts.size(), 200u);
    EXPECT_DOUBLE_EQ(volts.front(), 4.2);
    for (std::size_t i = 1; i < volts.size(); ++i)
        ASSERT_LE(volts[i], volts[i - 1]) << "frame " << i;
    EXPECT_GT(volts[149], 2.8);
    for (std::size_t i = 150; i < volts.size(); ++i)
        ASSERT_DOUBLE_EQ(volts[i], 2.8) << "frame " << i;
    // Drops over three 15-frame windows at the start, middle and end; if the middle drops 0.1 V,
    // each end must drop more than 0.3 V.
    const double first = volts[0] - volts[15];
    const double middle = volts[60] - volts[75];
    const double last = volts[135] - volts[150];
    EXPECT_GT(first, 3 * middle);
    EXPECT_GT(last, 3 * middle);
    // The midpoint must lie well inside the span, between 3.5 and 3.9.
    EXPECT_LT(volts[75], 3.9);
    EXPECT_GT(volts[75], 3.5);
}

TEST(MeterScenario, UnknownNameGivesNone)
{
    EXPECT_EQ(MeterScenario::create(QStringLiteral("storm")), nullptr);
}

} // namespace
} // namespace metrolog
