#include "SaveFileDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace metrolog {

namespace {

struct ExportType {
    const char *filter;
    const char *extension;
};

constexpr ExportType kTypes[] = {
    {"Text File (*.txt)", "txt"},
    {"DB File (*.db)", "db"},
    {"CSV File (*.csv)", "csv"},
};

} // namespace

std::optional<QString> QtSaveFileDialog::chooseExportFile(QWidget *parent)
{
    QStringList filters;
    for (const ExportType &type : kTypes)
        filters << QString::fromLatin1(type.filter);

    QFileDialog dialog(parent, QStringLiteral("Title Property"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(filters);
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("Prompt Text"));
    dialog.setDirectory(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
    dialog.selectFile(QStringLiteral("DataFile"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;

    QString file = dialog.selectedFiles().constFirst();
    // A name typed without an extension gets the one of the chosen type, as
    // people expect of a save dialog; the export itself goes by the name.
    if (QFileInfo(file).suffix().isEmpty()) {
        const int type = filters.indexOf(dialog.selectedNameFilter());
        if (type >= 0)
            file += QLatin1Char('.') + QString::fromLatin1(kTypes[type].extension);
    }
    return file;
}

} // namespace metrolog
