/*
 * Tabulates displayStateFor over live readings, overloads, special units and the three link
 * states, and checks every field of the resulting DisplayState. Each case lists the five digit
 * codes in the order the display reads them, left to right. It also gives the decimal point
 * number, the sign, beep and diode flags, the label texts and the count handed to the analog bar.
 * Page 7 is passed in every case, so the page label must read 7 whether or not the meter is live.
 */
#include "display/DisplayState.h"
#include "meter/Reading.h"

#include <gtest/gtest.h>

namespace metrolog {
namespace {

// These are the segment table's codes for blank, dash and the letter L.
constexpr int kBlank = 10;
constexpr int kDash = 11;
constexpr int kL = 12;

// Fixes UT_ACDC at 2, which a live state shows as DC, and UT_Range at 1. Unit defaults to 1, shown
// as V=, and auto status to 1, shown as AUTO.
Reading reading(std::int32_t digits, double sign, double multiply, std::int32_t unit = 1,
                std::int32_t autoStatus = 1)
{
    Reading r;
    r.UT_Digits = digits;
    r.UT_Sign = sign;
    r.UT_Multiply = multiply;
    r.UT_Unit = unit;
    r.UT_AUTO = autoStatus;
    r.UT_ACDC = 2;
    r.UT_Range = 1;
    return r;
}

struct DisplayCase {
    const char *name;
    Reading reading;
    bool connected;
    bool timeOut;
    std::int32_t maxCounts;
    // Digit5 .. Digit1, as the display reads from left to right.
    std::array<int, 5> leftToRight;
    int point;
    bool neg;
    bool piep;
    bool diode;
    const char *autoText;
    const char *unitText;
    std::int32_t meterCount;
    const char *pageText;
    // Whether the state counts as live; here that decides only whether the AC/DC label is filled.
    bool live;
};

TEST(DisplayState, ShowsEachReadingAndLinkState)
{
    const QString dc = QStringLiteral("DC");
    // A count of 20001 against MaxCounts 20000 shows the overload pattern blank, blank, 0, L,
    // blank, yet still hands 20001 to the bar. With MaxCounts 200000, 123456 puts 123456 / 10000 =
    // 12 in the top digit unreduced, and the table draws code 12 as L. A time-out shows dashes
    // with or without a port; only a port never opened, neither connected nor timed out, gives
    // blanks.
    const DisplayCase cases[] = {
        {"live 1234.5", reading(12345, 1, 0.1), true, false, 20000,
         {1, 2, 3, 4, 5}, 4, false, false, false, "AUTO", "V=", 12345, "7", true},
        {"leading zeros shown", reading(123, 1, 0.01), true, false, 20000,
         {0, 0, 1, 2, 3}, 3, false, false, false, "AUTO", "V=", 123, "7", true},
        {"point before the thousands", reading(5, 1, 0.0001), true, false, 20000,
         {0, 0, 0, 0, 5}, 1, false, false, false, "AUTO", "V=", 5, "7", true},
        {"point before the hundreds", reading(5, 1, 0.001), true, false, 20000,
         {0, 0, 0, 0, 5}, 2, false, false, false, "AUTO", "V=", 5, "7", true},
        {"count equal to MaxCounts still shown", reading(20000, 1, 1), true, false, 20000,
         {2, 0, 0, 0, 0}, 0, false, false, false, "AUTO", "V=", 20000, "7", true},
        {"one count over MaxCounts is overload", reading(20001, 1, 0.1), true, false, 20000,
         {kBlank, kBlank, 0, kL, kBlank}, 4, false, false, false, "AUTO", "V=", 20001, "7", true},
        {"top digit not reduced modulo 10", reading(123456, 1, 1), true, false, 200000,
         {kL, 3, 4, 5, 6}, 0, false, false, false, "AUTO", "V=", 123456, "7", true},
        {"continuity", reading(30, 1, 0.1, 10), true, false, 20000,
         {0, 0, 0, 3, 0}, 4, false, true, false, "AUTO", "\u2126", 30, "7", true},
        {"diode", reading(512, 1, 0.001, 11), true, false, 20000,
         {0, 0, 5, 1, 2}, 2, false, false, true, "AUTO", "V", 512, "7", true},
        {"negative in manual range", reading(42, -1, 1, 1, 6), true, false, 20000,
         {0, 0, 0, 4, 2}, 0, true, false, false, "MAN", "V=", 42, "7", true},
        {"timed out", reading(12345, -1, 0.1, 10), true, true, 20000,
         {kDash, kDash, kDash, kDash, kDash}, 0, false, false, false, "", "", 0, "7", false},
        {"timed out without a port", reading(12345, -1, 0.1, 10), false, true, 20000,
         {kDash, kDash, kDash, kDash, kDash}, 0, false, false, false, "", "", 0, "7", false},
        {"port never opened", reading(12345, -1, 0.1, 11), false, false, 20000,
         {kBlank, kBlank, kBlank, kBlank, kBlank}, 0, false, false, false, "", "", 0, "7", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const DisplayState state = displayStateFor(c.reading, c.connected, c.timeOut, c.maxCounts, 7);
        // digitCodes[0] is Digit1, the rightmost, so the codes are read in reverse to compare with
        // the left-to-right lists.
        const std::array<int, 5> leftToRight = {state.digitCodes[4], state.digitCodes[3],
                                                state.digitCodes[2], state.digitCodes[1],
                                                state.digitCodes[0]};
        EXPECT_EQ(leftToRight, c.leftToRight);
        EXPECT_EQ(state.point, c.point);
        EXPECT_EQ(state.cvsNEG, c.neg);
        EXPECT_EQ(state.cvsPiep, c.piep);
        EXPECT_EQ(state.cvsDiode, c.diode);
        EXPECT_EQ(state.labAUTO, QString::fromUtf8(c.autoText));
        EXPECT_EQ(state.labUNIT, QString::fromUtf8(c.unitText));
        // The AC/DC label reads DC only while live, and is empty on time-out or with no port.
        EXPECT_EQ(state.labACDC, c.live ? dc : QString());
        EXPECT_EQ(state.meterCount, c.meterCount);
        EXPECT_EQ(state.labPage, QString::fromUtf8(c.pageText));
    }
}

} // namespace
} // namespace metrolog
