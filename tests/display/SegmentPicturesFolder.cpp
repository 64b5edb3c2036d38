/*
 * Builds the digit tests' scratch resource folder: seven cell-sized pictures, transparent except
 * for one band each, saved as 7seg_a.png through 7seg_g.png. The folder is then the resource
 * folder until the object is destroyed.
 */
#include "SegmentPicturesFolder.h"

#include "display/Digit.h"
#include "display/Pictures.h"

#include <QColor>
#include <QDir>
#include <QImage>

namespace metrolog {

SegmentPicturesFolder::SegmentPicturesFolder()
{
    for (int index = 0; index < 7; ++index) {
        QImage picture(Digit::kWidth, Digit::kHeight, QImage::Format_ARGB32);
        picture.fill(Qt::transparent);
        const QRect area = segmentArea(index);
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x)
                picture.setPixel(x, y, QColor::fromHsv(index * 50, 255, 200).rgba());
        }
        const QString name = QStringLiteral("7seg_%1.png").arg(QChar('a' + index));
        picture.save(QDir(mFolder.path()).filePath(name));
    }
    setResourceFolder(mFolder.path());
}

SegmentPicturesFolder::~SegmentPicturesFolder() { setResourceFolder(QString()); }

bool SegmentPicturesFolder::remove(const QString &fileName) const
{
    return QDir(mFolder.path()).remove(fileName);
}

QRect SegmentPicturesFolder::segmentArea(int index)
{
    // Bands are 8 rows tall, start every 12 rows from row 4, and are 40 pixels wide from column 4.
    // Index 6 covers rows 76 to 83, inside the 90-row cell, and 4 clear rows separate neighbouring
    // bands.
    return QRect(4, 4 + index * 12, 40, 8);
}

} // namespace metrolog
