#pragma once

#include <bitset>

namespace metrolog {

// Bit i is segment i of a seven-segment figure: 0 a (top), 1 b (upper
// right), 2 c (lower right), 3 d (bottom), 4 e (lower left), 5 f (upper
// left), 6 g (middle).
using SegmentSet = std::bitset<7>;

// The segments lit by a display code: 0 to 9 the digits, 10 blank, 11 a
// dash, 12 the letter L, 13 the letter H; every other code is blank.
SegmentSet litSegments(int code);

} // namespace metrolog
