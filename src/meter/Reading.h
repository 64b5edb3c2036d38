#pragma once

#include <array>
#include <cstdint>

namespace metrolog {

// One meter frame as kept by the link: the low four bits of each of the
// 11 characters, in order of arrival.
using MeterFrame = std::array<std::uint8_t, 11>;

// The reading fields decoded from one frame. The measured value is
// UT_Digits * UT_Sign * UT_Multiply; UT_Multiply only ever holds one of the
// exact constants 1, 0.1, 0.01, 0.001 and 0.0001 (0 before any decode).
struct Reading {
    std::int32_t UT_Range = 0;
    std::int32_t UT_Unit = 0;
    std::int32_t UT_ACDC = 0;
    std::int32_t UT_AUTO = 0;
    std::int32_t UT_Digits = 0;
    double UT_Sign = 0.0;
    double UT_Multiply = 0.0;
};

} // namespace metrolog
