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

std::unique_ptr<Picture> RenderMeter(std::int32_t count, int width, int height)
{
    auto picture = std::make_unique<Picture>(width, height);
    Graphics &g = picture->Graphics();
    const double step = (width - 1) / static_cast<double>(kTicks);
    for (int i = 0; i <= kTicks; ++i) {
        const int x = static_cast<int>(step * i);
        g.DrawLine(x, 1, x, static_cast<int>(height * 0.5));
        if (i % 10 == 0)
            g.DrawLine(x, 1, x, height);
        if (i % 5 == 0)
            g.DrawLine(x, 1, x, static_cast<int>(height * 0.7));
    }
    g.setForeColor(kBarColor);
    g.FillRect(1, 1, saturatedInt(count / kFullScaleCounts * width), static_cast<int>(height * 0.4));
    return picture;
}

} // namespace metrolog
