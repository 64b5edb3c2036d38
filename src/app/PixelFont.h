#pragma once

#include <QFont>
#include <QString>

namespace metrolog {

// The windows' one rule for text sizes: the original layout gives them in
// points of a 72 dpi screen, which are pixels, and pixel sizes keep the texts
// inside their controls at any dpi. An empty family is the system font; a
// size of 0 keeps the system size.
inline QFont pixelFont(const QString &family, int pixelSize)
{
    QFont font = family.isEmpty() ? QFont() : QFont(family);
    if (pixelSize > 0)
        font.setPixelSize(pixelSize);
    return font;
}

} // namespace metrolog
