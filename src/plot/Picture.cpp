/*
 * Pairs a transparent premultiplied ARGB32 image with a PainterGraphics on it; image() and Clear()
 * end that surface's painter before the pixels are read or refilled.
 */
#include "Picture.h"

#include <algorithm>

namespace metrolog {

Picture::Picture(int width, int height)
    : mImage(std::max(width, 0), std::max(height, 0), QImage::Format_ARGB32_Premultiplied),
      mGraphics(&mImage)
{
    mImage.fill(Qt::transparent);
}

const QImage &Picture::image()
{
    mGraphics.End();
    return mImage;
}

void Picture::Clear()
{
    mGraphics.End();
    mImage.fill(Qt::transparent);
}

} // namespace metrolog
