#pragma once

#include <QString>

namespace metrolog {

// The general text of a double, as tick labels show it: at most 15
// significant digits, so binary artefacts such as 0.30000000000000004 read
// 0.3; plain decimals (0.8, -0.4, 100, 0.00001) unless the plain form would
// be longer than 12 characters, then the exponent form (1e+20, 1.5e-13).
// "." is the decimal point whatever the locale; NaN and infinities give
// "nan", "inf" and "-inf".
QString NumberText(double value);

} // namespace metrolog
