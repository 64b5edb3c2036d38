#pragma once

#include <QRect>
#include <QString>
#include <QTemporaryDir>

namespace metrolog {

// A resource folder holding seven stand-in segment pictures, each opaque
// only in a band of rows of its own, so a rendered digit tells exactly which
// segments it shows. The accessors read from it while it lives.
class SegmentPicturesFolder {
public:
    SegmentPicturesFolder();
    ~SegmentPicturesFolder();

    SegmentPicturesFolder(const SegmentPicturesFolder &) = delete;
    SegmentPicturesFolder &operator=(const SegmentPicturesFolder &) = delete;

    QString path() const { return mFolder.path(); }
    bool remove(const QString &fileName) const;

    // The band segment index (0 a ... 6 g) paints in a 51 x 90 cell.
    static QRect segmentArea(int index);

private:
    QTemporaryDir mFolder;
};

} // namespace metrolog
