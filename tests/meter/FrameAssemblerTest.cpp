/*
 * Tests the FrameAssembler, which cuts text read from the meter into 11-element frames that end at
 * a line feed. Each read goes through append, which returns the frames that read completes and
 * keeps the unfinished tail in pending(); candidates that fail the character checks are counted in
 * droppedFrames(). Two case tables fix the frames, tail and drop count for given reads. Further
 * tests cover every split of one stream, the cap on pending text and clear().
 */
#include "meter/FrameAssembler.h"

#include <QByteArray>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace metrolog {
namespace {

// Expected frames keep only the low four bits of each of the first 11 characters, as the assembler
// does: ':' (0x3A) becomes 10, '\r' becomes 13 and '\n' becomes 10; a string shorter than 11
// throws from at().
MeterFrame frameOf(const std::string &text)
{
    MeterFrame frame{};
    for (std::size_t i = 0; i < frame.size(); ++i)
        frame[i] = static_cast<std::uint8_t>(static_cast<unsigned char>(text.at(i)) & 15);
    return frame;
}

// Latin-1 turns each byte into one character, high-bit bytes included, and the same assembler is
// reused so its state carries from chunk to chunk.
std::vector<MeterFrame> feed(FrameAssembler &assembler, const std::vector<std::string> &chunks)
{
    std::vector<MeterFrame> frames;
    for (const std::string &chunk : chunks) {
        const QString text = QString::fromLatin1(chunk.data(), static_cast<qsizetype>(chunk.size()));
        for (const MeterFrame &f : assembler.append(text))
            frames.push_back(f);
    }
    return frames;
}

const std::string A = "000001102\r\n";
const std::string B = "099610300\r\n";
const std::string C = "::0<:5401\r\n";

struct StreamCase {
    const char *name;
    std::vector<std::string> chunks;
    std::vector<std::string> frames;
    std::string pending;
};

// A line feed ends a frame only after 11 characters: a shorter tail, like the 10 characters in
// TenCharactersAreAPartialFrame, yields nothing, a longer run gives just its last 11, and 0x8a
// counts as a line feed.
const StreamCase StreamCases[] = {
    {"OneFrame", {A}, {A}, ""},
    {"SeveralFramesInOneRead", {A + B + C}, {A, B, C}, ""},
    {"FrameAndStartOfNext", {A + "0996"}, {A}, "0996"},
    {"StartedMidFrame", {"401\r\n" + B}, {B}, ""},
    {"StartedMidFrameSplitReads", {"01\r", "\n0996", "10300\r\n"}, {B}, ""},
    {"TenCharactersAreAPartialFrame", {"00001102\r\n"}, {}, ""},
    {"PartialFrameBetweenFrames", {A + "1102\r\n" + B}, {A, B}, ""},
    {"GarbagePrefixTakesLastEleven", {"xyz" + A}, {A}, ""},
    {"LineFeedWithHighBit", {"000001102\r\x8a"}, {A}, ""},
    {"ReadEndingJustPastLineFeed", {A + "0", "99610300\r\n"}, {A, B}, ""},
    {"PendingWithoutLineFeed", {"0000011"}, {}, "0000011"},
};

class FrameAssemblerStreamTest : public testing::TestWithParam<StreamCase> {};

TEST_P(FrameAssemblerStreamTest, YieldsTheFramesInOrder)
{
    const StreamCase &c = GetParam();
    FrameAssembler assembler;
    std::vector<MeterFrame> expected;
    for (const std::string &f : c.frames)
        expected.push_back(frameOf(f));
    EXPECT_EQ(feed(assembler, c.chunks), expected);
    EXPECT_EQ(assembler.pending().toStdString(), c.pending);
}

// The case name becomes the test name, so each name must be unique and a valid identifier.
INSTANTIATE_TEST_SUITE_P(Streams, FrameAssemblerStreamTest, testing::ValuesIn(StreamCases),
                         [](const testing::TestParamInfo<StreamCase> &info) { return info.param.name; });

// The character as a port set to 8 data bits delivers it: the meter's odd
// parity bit in bit 7.
std::string withOddParity(std::string text)
{
    // Counts the ones in the low seven bits and sets bit 7 when the count is even: '0' (0x30, two
    // ones) becomes 0xB0, '\n' (0x0A) becomes 0x8A, and '1' (three ones) stays as it is.
    for (char &c : text) {
        int ones = 0;
        for (int bit = 0; bit < 7; ++bit)
            ones += (c >> bit) & 1;
        if (ones % 2 == 0)
            c = static_cast<char>(c | 0x80);
    }
    return text;
}

std::string withBit7(std::string text)
{
    // Sets bit 7 on every character, parity or not, to show the check ignores that bit.
    for (char &c : text)
        c = static_cast<char>(c | 0x80);
    return text;
}

struct CheckCase {
    const char *name;
    std::string stream;
    std::vector<std::string> frames;
    qint64 dropped;
};

// Each place must hold what the meter could send: the cases reject characters below '0' or above
// '?' in data places, accept '?' in the digit places, and need CR then LF at the end, with bit 7
// ignored. An 11-character run that fails counts as dropped; a shorter tail does not.
const CheckCase CheckCases[] = {
    {"LetterInADigitPlace", "0500X2102\r\n", {}, 1},
    {"LetterInTheStatusPlace", "00000110A\r\n", {}, 1},
    {"SlashBelowTheDigits", "0000/1102\r\n", {}, 1},
    {"AtSignAboveTheCodes", "000001@02\r\n", {}, 1},
    {"CarriageReturnInADigitPlace", "00000\r102\r\n", {}, 1},
    {"VerticalTabInPlaceOfCarriageReturn", "000001102\v\n", {}, 1},
    {"DigitInPlaceOfCarriageReturn", "0000011021\n", {}, 1},
    {"LetterWithBit7Set", "0500\xD8" "2102\r\n", {}, 1},
    {"HighestCodeCharacter", "?????5401\r\n", {"?????5401\r\n"}, 0},
    {"Overload", C, {C}, 0},
    {"ParityBitsSet", withOddParity(A + B + C), {A, B, C}, 0},
    {"Bit7SetEverywhere", withBit7(A + C), {A, C}, 0},
    {"GarbageBeforeAFrame", "\x01\xff\x7fzq" + A, {A}, 0},
    {"DamagedFrameBeforeAFrame", "0500X2102\r\n" + A, {A}, 1},
    {"TailOfAMissedFrameIsNoDamage", "401\r\n" + B, {B}, 0},
    {"DamagedFramesBetweenFrames", A + "abcdefghij\n" + B + "0000011020\n" + C, {A, B, C}, 2},
};

class FrameAssemblerCheckTest : public testing::TestWithParam<CheckCase> {};

TEST_P(FrameAssemblerCheckTest, TakesOnlyWhatTheMeterCouldHaveSent)
{
    const CheckCase &c = GetParam();
    FrameAssembler assembler;
    std::vector<MeterFrame> expected;
    for (const std::string &f : c.frames)
        expected.push_back(frameOf(f));
    EXPECT_EQ(feed(assembler, {c.stream}), expected);
    EXPECT_EQ(assembler.droppedFrames(), c.dropped);
}

INSTANTIATE_TEST_SUITE_P(Characters, FrameAssemblerCheckTest, testing::ValuesIn(CheckCases),
                         [](const testing::TestParamInfo<CheckCase> &info) { return info.param.name; });

TEST(FrameAssembler, KeepsTheLowFourBitsOfEachCharacter)
{
    FrameAssembler assembler;
    const MeterFrame expected = {10, 10, 0, 12, 10, 5, 4, 0, 1, 13, 10};
    // ':' is 0x3A and '<' is 0x3C, so their low nibbles give 10 and 12 in the digit places.
    EXPECT_EQ(assembler.append(u"::0<:5401\r\n"), std::vector<MeterFrame>{expected});
}

TEST(FrameAssembler, SplitAtEveryPositionGivesTheSameFrames)
{
    // The 40 characters are a 3-character tail with no frame, three frames and a pending start,
    // cut at all 861 pairs of points, empty pieces included.
    const std::string stream = "0\r\n" + A + B + C + "0000";
    const std::vector<MeterFrame> expected = {frameOf(A), frameOf(B), frameOf(C)};
    for (std::size_t first = 0; first <= stream.size(); ++first) {
        for (std::size_t second = first; second <= stream.size(); ++second) {
            FrameAssembler assembler;
            const auto frames = feed(assembler, {stream.substr(0, first), stream.substr(first, second - first),
                                                 stream.substr(second)});
            ASSERT_EQ(frames, expected) << "split at " << first << " and " << second;
            ASSERT_EQ(assembler.pending(), QStringLiteral("0000"));
        }
    }
}

TEST(FrameAssembler, StreamWithoutLineFeedsStaysBounded)
{
    FrameAssembler assembler;
    const std::string noise(100, '7');
    for (int i = 0; i < 1000; ++i) {
        // 100,000 characters with no line feed yield no frame, and pending never passes
        // MaxPending.
        ASSERT_TRUE(assembler.append(QString::fromStdString(noise)).empty());
        ASSERT_LE(assembler.pending().size(), FrameAssembler::MaxPending);
    }
    EXPECT_EQ(assembler.pending().size(), FrameAssembler::MaxPending);
    // The next line feed still ends a frame from the last 11 characters.
    EXPECT_EQ(feed(assembler, {A}), std::vector<MeterFrame>{frameOf(A)});
}

TEST(FrameAssembler, ClearDropsThePendingStart)
{
    FrameAssembler assembler;
    assembler.append(u"000001");
    assembler.clear();
    EXPECT_TRUE(assembler.pending().isEmpty());
    // The 5 characters after clear() are too few for a frame, which shows the cleared start was
    // not joined to them.
    EXPECT_TRUE(assembler.append(u"102\r\n").empty());
}

} // namespace
} // namespace metrolog
