#pragma once

#include <QImage>
#include <QString>

namespace metrolog {

class FigureCore;

// A figure written as a picture file: the program's own drawing of it, not
// a copy of the screen. The file's extension chooses the form: .png pixels,
// .svg lines and text as SVG elements and text, .pdf one vector page of
// the figure's size in points.
enum class PictureFormat { Unknown, Png, Svg, Pdf };

PictureFormat PictureFormatOf(const QString &path);

// Draws the figure at width x height and writes it to `path` through
// AtomicFile, so a failed write leaves an earlier file as it was. A PNG has
// width x height times `scale` pixels, everything drawn `scale` times as
// large (2 for a picture twice the screen's size). Returns an empty text,
// else what failed, naming the file and the reason.
QString WriteChartPicture(FigureCore &figure, const QString &path, int width, int height,
                          double scale = 1.0);

// The figure drawn at width x height as the PNG of WriteChartPicture has it
// (on white, `scale` pixels per unit); a null image when it is too large
// to hold.
QImage ChartPictureImage(FigureCore &figure, int width, int height, double scale = 1.0);

} // namespace metrolog
