// Pictures of the live display: the segments, decimal point, minus sign and
// the two function annunciators, all in the flat ink of an LCD.
#include "PaintKit.h"
#include "PictureRecipe.h"
#include "SevenSegment.h"

#include <QPainter>

namespace metrolog::pictures {

namespace {

void useInk(QPainter &painter)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(lcdInk());
}

void paintMinusBar(QPainter &painter)
{
    // The bevel of the digits' middle bar, as thick as the picture allows.
    useInk(painter);
    painter.drawPolygon(hexagonalBar({0, 4}, {32, 4}, 4));
}

void paintBeeper(QPainter &painter)
{
    useInk(painter);
    painter.drawRect(QRectF(3, 12, 5, 8));
    painter.drawPolygon(QPolygonF({{8, 12}, {14, 6}, {14, 26}, {8, 20}}));
    for (qreal radius : {5.0, 9.5, 14.0}) {
        QPainterPath wave;
        wave.arcMoveTo(QRectF(14 - radius, 16 - radius, 2 * radius, 2 * radius), 40);
        wave.arcTo(QRectF(14 - radius, 16 - radius, 2 * radius, 2 * radius), 40, -80);
        strokeLine(painter, wave, lcdInk(), 2.2);
    }
}

void paintDiode(QPainter &painter)
{
    QPainterPath leads;
    leads.moveTo(2, 16);
    leads.lineTo(30, 16);
    strokeLine(painter, leads, lcdInk(), 2.2);
    useInk(painter);
    painter.drawPolygon(QPolygonF({{9, 6}, {22, 16}, {9, 26}}));
    painter.drawRect(QRectF(22, 6, 2.6, 20));
}

} // namespace

std::vector<PictureRecipe> lcdPictures()
{
    std::vector<PictureRecipe> recipes;
    for (Segment segment : kAllSegments) {
        recipes.push_back({segmentFileName(segment), {kDigitCellWidth, kDigitCellHeight},
                           [segment](QPainter &painter) {
                               useInk(painter);
                               painter.drawPolygon(segmentOutline(segment));
                           }});
    }
    recipes.push_back({"dot.png", {6, 10}, paintDecimalPoint});
    recipes.push_back({"neg.png", {32, 8}, paintMinusBar});
    recipes.push_back({"piep_32.png", {32, 32}, paintBeeper});
    recipes.push_back({"diode_32.png", {32, 32}, paintDiode});
    return recipes;
}

} // namespace metrolog::pictures
