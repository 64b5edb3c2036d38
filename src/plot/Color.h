#pragma once

#include <QColor>
#include <cstdint>

namespace metrolog {

// &hAARRGGBB: the top byte is transparency, 0 opaque and 255 invisible, so
// a plain &hRRGGBB value is an opaque colour.
using Color = std::uint32_t;

inline QColor ToQColor(Color color)
{
    return QColor(static_cast<int>((color >> 16) & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>(color & 0xFF), 255 - static_cast<int>((color >> 24) & 0xFF));
}

} // namespace metrolog
