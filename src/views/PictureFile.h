#pragma once

#include <QString>

#include <array>

namespace metrolog {

// A kind of picture the save dialog offers for a chart: its filter text,
// the extension a file of it gets, and how many pixels a PNG of it has per
// pixel of the chart on the screen (1 for vector drawings, whose size is
// in points).
struct PictureFileType {
    const char *filter;
    const char *extension;
    double scale;
};

// In the order the save dialog lists them; the first is the default.
inline constexpr std::array<PictureFileType, 4> PictureFileTypes{{
    {"PNG image (*.png)", "png", 1.0},
    {"PNG image, twice the size (*.png)", "png", 2.0},
    {"SVG drawing (*.svg)", "svg", 1.0},
    {"PDF document (*.pdf)", "pdf", 1.0},
}};

// What the user answered in the picture save dialog: the file as chosen
// and the filter of the chosen kind.
struct PictureFileAnswer {
    QString file;
    QString filter;
};

// The picture to write for an answer.
struct PictureTarget {
    QString path;
    double scale = 1.0;
};

// The filter decides the scale, the file's extension the form (PNG, SVG or
// PDF). A name without one of those extensions gets the filter's, so that
// "chart" and "run 2.5" are written as pictures, not refused. A filter not
// offered counts as the first.
PictureTarget PictureTargetOf(const PictureFileAnswer &answer);

} // namespace metrolog
