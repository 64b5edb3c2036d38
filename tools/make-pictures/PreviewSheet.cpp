#include "PreviewSheet.h"

#include "PictureRecipe.h"
#include "SevenSegment.h"

#include <QHash>
#include <QPainter>

namespace metrolog::pictures {

namespace {

class Sheet {
public:
    Sheet()
    {
        for (const PictureRecipe &recipe : allPictures())
            mPictures.insert(recipe.fileName, render(recipe));
    }

    QImage picture(const QString &fileName) const { return mPictures.value(fileName); }

    void drawGlyph(QPainter &painter, QPointF cell, char glyph) const
    {
        for (Segment segment : kAllSegments) {
            if (isLit(glyph, segment))
                painter.drawImage(cell, picture(segmentFileName(segment)));
        }
    }

    // Glyphs at the digit pitch; a '.' puts the point into the gap after the
    // previous digit, as the display's point canvases do.
    void drawReading(QPainter &painter, QPointF origin, const QString &reading) const
    {
        QPointF cell = origin;
        for (QChar glyph : reading) {
            if (glyph == '.') {
                painter.drawImage(cell - QPointF(kDigitPitch, 0) + kDecimalPointOffset, picture("dot.png"));
                continue;
            }
            drawGlyph(painter, cell, glyph.toLatin1());
            cell.rx() += kDigitPitch;
        }
    }

private:
    QHash<QString, QImage> mPictures;
};

} // namespace

QImage previewSheet()
{
    const Sheet sheet;
    const int margin = 20;
    QImage image(10 * kDigitPitch + 2 * margin, 690, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0xec, 0xec, 0xec));
    QPainter painter(&image);

    sheet.drawReading(painter, {margin, 20}, "0123.456789");

    // One display row as the main window lays it out: sign, five digits,
    // annunciators.
    const QPointF display(margin + 60, 130);
    painter.drawImage(display + QPointF(-47, 40), sheet.picture("neg.png"));
    sheet.drawReading(painter, display, "1.8.8.8.8");
    painter.drawImage(display + QPointF(5 * kDigitPitch - 6, 0), sheet.picture("piep_32.png"));
    painter.drawImage(display + QPointF(5 * kDigitPitch - 6, 31), sheet.picture("diode_32.png"));
    sheet.drawReading(painter, display + QPointF(6 * kDigitPitch, 0), "-LH");

    QPointF slot(margin, 245);
    for (const PictureRecipe &icon : buttonIcons()) {
        painter.drawImage(slot, sheet.picture(icon.fileName));
        slot.rx() += 38;
    }

    // The help window puts the plug 116 px right of and 19 px below the meter.
    const QPointF meter(margin, 300);
    painter.drawImage(meter, sheet.picture("UT71B_370.png"));
    painter.drawImage(meter + QPointF(116, 19), sheet.picture("usb_plug.png"));
    painter.drawImage(meter + QPointF(496, 0), sheet.picture("Logo_KW_64.png"));
    return image;
}

} // namespace metrolog::pictures
