#pragma once

#include <QString>

#include <optional>

class QFileDialog;
class QWidget;

namespace metrolog {

// Asks the user where to export the records. Returns the chosen file, or
// nothing when the user cancels.
class SaveFileDialog {
public:
    virtual ~SaveFileDialog() = default;
    virtual std::optional<QString> chooseExportFile(QWidget *parent) = 0;
};

// Production: Qt's save dialog with the four export types, starting on the
// desktop with the name "DataFile" and giving back that name with the
// extension of the chosen type.
class QtSaveFileDialog : public SaveFileDialog {
public:
    std::optional<QString> chooseExportFile(QWidget *parent) override;

    // Sets up a dialog as the export dialog, starting in the given folder.
    static void prepare(QFileDialog &dialog, const QString &folder);
};

} // namespace metrolog
