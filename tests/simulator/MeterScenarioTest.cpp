#include "simulator/MeterScenario.h"
#include "meter/FrameAssembler.h"
#include "meter/FrameDecoder.h"

#include <gtest/gtest.h>
#include <set>
#include <tuple>

namespace metrolog {
namespace {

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
    EXPECT_EQ(assemble(*noisy, 300), assemble(*clean, 300));
}

TEST(MeterScenario, WalkCoversEveryUnitRangeSignAndMode)
{
    auto walk = MeterScenario::create(QStringLiteral("walk"));
    std::set<std::tuple<int, int, int>> seen;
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
    for (const MeterFrame &frame : assemble(*overload, 7))
        EXPECT_GT(DecodeStream(frame).UT_Digits, 20000);
}

TEST(MeterScenario, UnknownNameGivesNone)
{
    EXPECT_EQ(MeterScenario::create(QStringLiteral("storm")), nullptr);
}

} // namespace
} // namespace metrolog
