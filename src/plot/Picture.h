#pragma once

#include "PainterGraphics.h"

#include <QImage>

namespace metrolog {

// An off-screen 32-bit picture whose pixels start transparent, with its own
// drawing surface.
class Picture
{
public:
    Picture(int width, int height);

    Picture(const Picture &) = delete;
    Picture &operator=(const Picture &) = delete;

    metrolog::Graphics &Graphics() { return mGraphics; }
    int Width() const { return mImage.width(); }
    int Height() const { return mImage.height(); }
    // Finishes any drawing in progress; drawing may go on afterwards.
    const QImage &image();
    // Makes every pixel transparent again, as in a new picture.
    void Clear();

private:
    QImage mImage;
    PainterGraphics mGraphics;
};

} // namespace metrolog
