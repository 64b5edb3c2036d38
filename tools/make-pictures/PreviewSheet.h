#pragma once

#include <QImage>

namespace metrolog::pictures {

// A contact sheet of every picture, placed the way the program combines
// them: digits from the segment pictures, a display row with point and
// sign, the icons at their real size, and the help window's meter with its
// plug laid over it.
QImage previewSheet();

} // namespace metrolog::pictures
