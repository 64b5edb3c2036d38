#pragma once

#include <cstdint>

namespace metrolog {

// A colour as the settings file keeps it, "&hRRGGBB": red, green and blue
// only, no transparency. A type of its own rather than a bare uint32_t, so
// that an unsigned number never silently picks the colour overload of
// classini_file::Get or Put instead of the int32 one.
struct RgbColor {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
};

inline bool operator==(RgbColor a, RgbColor b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

} // namespace metrolog
