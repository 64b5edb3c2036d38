#include "AnalogBar.h"

#include "plot/Color.h"
#include "plot/Picture.h"

#include <algorithm>
#include <limits>

namespace metrolog {

namespace {

constexpr int kTicks = 20;
constexpr double kFullScaleCounts = 20000.0;
// Mid-grey with &h4F of transparency, so the ticks show through the bar.
constexpr Color kBarColor = 0x4F7F7F7F;

// A huge count on a wide canvas would overflow the int conversion; the
// picture clips such a bar anyway.
int saturatedInt(double value)
{
    return static_cast<int>(std::clamp(value, static_cast<double>(std::numeric_limits<int>::min()),
                                       static_cast<double>(std::numeric_limits<int>::max())));
}

} // namespace

std::unique_ptr<Picture> RenderMeter(std::int32_t count, int width, int height, qreal devicePixelRatio)
{
    // Laid out in device pixels, so that every tick covers the same whole
    // number of them at any scale: ticks placed in logical pixels and then
    // scaled by 1.25 come out one or two pixels wide.
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    const int w = qRound(width * ratio);
    const int h = qRound(height * ratio);
    const int unit = std::max(1, qRound(ratio));
    auto picture = std::make_unique<Picture>(w, h);
    Graphics &g = picture->Graphics();
    const double step = (w - unit) / static_cast<double>(kTicks);
    for (int i = 0; i <= kTicks; ++i) {
        const int x = static_cast<int>(step * i);
        const int bottom = i % 10 == 0 ? h : static_cast<int>(h * (i % 5 == 0 ? 0.7 : 0.5));
        g.FillRect(x, unit, unit, bottom - unit + 1);
    }
    g.setForeColor(kBarColor);
    g.FillRect(unit, unit, saturatedInt(count / kFullScaleCounts * w), static_cast<int>(h * 0.4));
    return picture;
}

} // namespace metrolog
