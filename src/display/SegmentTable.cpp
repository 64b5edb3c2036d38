#include "SegmentTable.h"

#include <array>

namespace metrolog {

namespace {

// Written g f e d c b a, so each literal reads as the segments it lights.
constexpr std::array<unsigned long, 14> kSegmentsByCode = {
    0b0111111, // 0
    0b0000110, // 1
    0b1011011, // 2
    0b1001111, // 3
    0b1100110, // 4
    0b1101101, // 5
    0b1111101, // 6, with its top bar
    0b0000111, // 7, without the upper left bar
    0b1111111, // 8
    0b1101111, // 9, with its bottom bar
    0b0000000, // blank
    0b1000000, // dash
    0b0111000, // L
    0b1110110, // H
};

} // namespace

SegmentSet litSegments(int code)
{
    if (code < 0 || code >= static_cast<int>(kSegmentsByCode.size()))
        return SegmentSet();
    return SegmentSet(kSegmentsByCode[static_cast<std::size_t>(code)]);
}

} // namespace metrolog
