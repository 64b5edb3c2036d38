#pragma once

#include "views/PictureFile.h"

#include <QString>

#include <optional>

class QFileDialog;
class QWidget;

namespace metrolog {

// Asks the user where to export the records, starting in `folder` (the one
// last saved to; empty when there is none yet). Returns the chosen file, or
// nothing when the user cancels.
class SaveFileDialog {
public:
    virtual ~SaveFileDialog() = default;
    virtual std::optional<QString> chooseExportFile(QWidget *parent, const QString &folder) = 0;
    // Asks where to save a picture of a chart, offering PictureFileTypes,
    // starting in `folder` as above. Returns the file and the filter of the
    // kind chosen, or nothing when the user cancels.
    virtual std::optional<PictureFileAnswer> choosePictureFile(QWidget *parent, const QString &folder) = 0;
};

// Production: Qt's save dialog "Save the recording" with the four export
// types and the name "DataFile", giving back that name with the extension of
// the chosen type; for a picture "Save the picture" with the picture types
// and the name "Chart".
class QtSaveFileDialog : public SaveFileDialog {
public:
    std::optional<QString> chooseExportFile(QWidget *parent, const QString &folder) override;
    std::optional<PictureFileAnswer> choosePictureFile(QWidget *parent, const QString &folder) override;

    // Sets up a dialog as the export dialog, starting in the given folder,
    // or when none is given or it is gone, on the desktop (or in the
    // documents or home folder when there is no desktop folder).
    static void prepare(QFileDialog &dialog, const QString &folder);
    // Sets up a dialog as the picture dialog, starting as above.
    static void preparePicture(QFileDialog &dialog, const QString &folder);
};

} // namespace metrolog
