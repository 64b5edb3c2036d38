#pragma once

#include "Color.h"

#include <QString>

namespace metrolog {

// A line of text drawn centred on an anchor point, along and across the
// line, and turned about that point by Rotation radians (negative values
// turn it counter-clockwise on screen, so -pi/2 reads bottom to top).
struct StringShape {
    QString Text;
    QString TextFont = QStringLiteral("Arial");
    double TextSize = 12.0;
    Color FillColor = 0x000000;
    double Rotation = 0.0;
};

} // namespace metrolog
