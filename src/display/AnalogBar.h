#pragma once

#include <QtGlobal>

#include <cstdint>
#include <memory>

namespace metrolog {

class Picture;

// The analog bar of the live display in a new width x height picture: a
// scale of 21 black ticks over 20000 counts and a translucent grey bar of
// the count from the left. Counts beyond 20000 fill the whole width; a
// count of 0 or less draws no bar. At a devicePixelRatio other than 1 the
// picture has width x height logical pixels of that many device pixels each
// (its size is in device pixels); ticks are then a whole number of device
// pixels wide, the same for all of them.
std::unique_ptr<Picture> RenderMeter(std::int32_t count, int width, int height,
                                     qreal devicePixelRatio = 1.0);

} // namespace metrolog
