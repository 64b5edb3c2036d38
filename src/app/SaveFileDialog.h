#pragma once

#include <QString>

#include <optional>

class QWidget;

namespace metrolog {

// Asks the user where to export the records. Returns the chosen file, or
// nothing when the user cancels.
class SaveFileDialog {
public:
    virtual ~SaveFileDialog() = default;
    virtual std::optional<QString> chooseExportFile(QWidget *parent) = 0;
};

// Production: Qt's save dialog with the three export types, starting on the
// desktop with the name "DataFile".
class QtSaveFileDialog : public SaveFileDialog {
public:
    std::optional<QString> chooseExportFile(QWidget *parent) override;
};

} // namespace metrolog
