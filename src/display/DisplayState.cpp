#include "DisplayState.h"

#include "meter/MeasurementTexts.h"
#include "meter/Overload.h"
#include "meter/Reading.h"

namespace metrolog {

namespace {

constexpr int kBlank = 10;
constexpr int kDash = 11;
constexpr int kLetterL = 12;

constexpr int kContinuityUnit = 10;
constexpr int kDiodeUnit = 11;

// The decoder only ever stores these exact constants, so equality is safe.
constexpr std::array<double, 4> kPointMultipliers = {0.0001, 0.001, 0.01, 0.1};

int pointFor(double multiplier)
{
    for (std::size_t index = 0; index < kPointMultipliers.size(); ++index) {
        if (multiplier == kPointMultipliers[index])
            return static_cast<int>(index) + 1;
    }
    return 0;
}

std::array<int, 5> digitCodesFor(std::int32_t count, std::int32_t maxCounts)
{
    // Reads " 0L " as the meter's own overload sign does.
    if (isOverload(count, maxCounts))
        return {kBlank, kLetterL, 0, kBlank, kBlank};
    // The top position is not reduced modulo 10: a count of 100000 or more
    // gives a code that shows blank, a dash, L or H.
    return {count % 10, count % 100 / 10, count % 1000 / 100, count % 10000 / 1000,
            count / 10000};
}

} // namespace

DisplayState displayStateFor(const Reading &reading, bool connected, bool timeOut,
                             std::int32_t maxCounts, std::int32_t page)
{
    DisplayState state;
    state.labPage = QString::number(page);
    if (!connected || timeOut) {
        state.digitCodes.fill(timeOut ? kDash : kBlank);
        return state;
    }
    state.labACDC = GetACDCtxt(reading.UT_ACDC);
    state.labAUTO = GetAUTOtxt(reading.UT_AUTO);
    state.labUNIT = GetUNITtxt(reading.UT_Unit, reading.UT_Range, reading.UT_AUTO);
    state.cvsPiep = reading.UT_Unit == kContinuityUnit;
    state.cvsDiode = reading.UT_Unit == kDiodeUnit;
    state.cvsNEG = reading.UT_Sign < 0;
    state.point = pointFor(reading.UT_Multiply);
    state.digitCodes = digitCodesFor(reading.UT_Digits, maxCounts);
    state.meterCount = reading.UT_Digits;
    return state;
}

} // namespace metrolog
