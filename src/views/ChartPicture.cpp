/*
 * Chooses a picture format from a file's extension and draws a FigureCore into PNG, SVG or PDF
 * bytes held in memory. The file is written only after the drawing succeeds, and always through
 * AtomicFile. WriteChartPicture checks the format and the size, sizes the figure and hands it to
 * one drawer per format. The PNG drawer renders through ChartPictureImage, which also serves the
 * clipboard on its own. Each drawer paints through a PainterGraphics on its device and ends it
 * before the bytes are used.
 */
#include "views/ChartPicture.h"

#include "files/AtomicFile.h"
#include "plot/FigureCore.h"
#include "plot/PainterGraphics.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSvgGenerator>

#include <cmath>

namespace metrolog {

PictureFormat PictureFormatOf(const QString &path)
{
    // The suffix is lowercased and taken after the last dot, so "Chart.PNG" is Png. A name without
    // an extension is Unknown.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("png"))
        return PictureFormat::Png;
    if (suffix == QLatin1String("svg"))
        return PictureFormat::Svg;
    if (suffix == QLatin1String("pdf"))
        return PictureFormat::Pdf;
    return PictureFormat::Unknown;
}

namespace {

bool DrawPng(FigureCore &figure, QBuffer &out, int width, int height, double scale)
{
    const QImage image = ChartPictureImage(figure, width, height, scale);
    // An image too large to allocate comes back null and is reported as a failure, with nothing
    // saved.
    return !image.isNull() && image.save(&out, "PNG");
}

void DrawSvg(FigureCore &figure, QBuffer &out, int width, int height)
{
    QSvgGenerator generator;
    generator.setOutputDevice(&out);
    generator.setSize(QSize(width, height));
    // The view box equals the size, so one SVG unit is one unit of the figure.
    generator.setViewBox(QRect(0, 0, width, height));
    // Text sizes are points at 72 dpi on every surface (PainterGraphics):
    // one unit of the picture is one point.
    generator.setResolution(72);
    generator.setTitle(QStringLiteral("Recorded values"));
    PainterGraphics graphics(&generator);
    figure.Paint(graphics, width, height);
    graphics.End();
}

void DrawPdf(FigureCore &figure, QBuffer &out, int width, int height)
{
    QPdfWriter writer(&out);
    writer.setResolution(72);
    // A single page of exactly width x height points, with no margins, so the figure fills it at
    // 72 dpi.
    writer.setPageLayout(QPageLayout(QPageSize(QSizeF(width, height), QPageSize::Point),
                                     QPageLayout::Portrait, QMarginsF()));
    writer.setTitle(QStringLiteral("Recorded values"));
    writer.setCreator(QStringLiteral("Metrolog"));
    PainterGraphics graphics(&writer);
    figure.Paint(graphics, width, height);
    graphics.End();
}

} // namespace

QImage ChartPictureImage(FigureCore &figure, int width, int height, double scale)
{
    // For a width of 400, a height of 300 and a scale of 2, the image is 800 x 600 pixels, with
    // each side rounded to the nearest pixel.
    QImage image(static_cast<int>(std::lround(width * scale)), static_cast<int>(std::lround(height * scale)),
                 QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    figure.SetSize(width, height);
    // The painter draws in the figure's own units, `scale` pixels each.
    image.setDevicePixelRatio(scale);
    image.fill(Qt::white);
    {
        PainterGraphics graphics(&image);
        figure.Paint(graphics, width, height);
        graphics.End();
    }
    // The ratio goes back to 1, so the image's users see it as plain pixels.
    image.setDevicePixelRatio(1.0);
    return image;
}

QString WriteChartPicture(FigureCore &figure, const QString &path, int width, int height, double scale)
{
    const PictureFormat format = PictureFormatOf(path);
    if (format == PictureFormat::Unknown)
        return QStringLiteral("%1: a picture is written as .png, .svg or .pdf").arg(path);
    // The negated test also turns away a NaN scale.
    if (width <= 0 || height <= 0 || !(scale > 0.0))
        return QStringLiteral("%1: a picture needs a width and a height above 0").arg(path);
    // The figure is sized before any drawer runs. The PNG path sizes it again inside
    // ChartPictureImage.
    figure.SetSize(width, height);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    switch (format) {
    case PictureFormat::Png:
        if (!DrawPng(figure, buffer, width, height, scale))
            return QStringLiteral("%1: a picture of %2 x %3 pixels is too large")
                .arg(path).arg(std::lround(width * scale)).arg(std::lround(height * scale));
        break;
    case PictureFormat::Svg:
        DrawSvg(figure, buffer, width, height);
        break;
    case PictureFormat::Pdf:
        DrawPdf(figure, buffer, width, height);
        break;
    // Unknown has already returned above. This case only completes the switch.
    case PictureFormat::Unknown:
        break;
    }
    buffer.close();
    AtomicFile out(path);
    if (!out.open() || !out.write(bytes) || !out.commit())
        return out.errorString();
    // An empty text means the picture was written.
    return QString();
}

} // namespace metrolog
