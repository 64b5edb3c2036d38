#include "SaveFileDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

#include <iterator>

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
    {"Excel Workbook (*.xlsx)", "xlsx"},
};

// The folder last saved to while it is still there (not removed or
// unmounted since), else the first of the user's desktop, documents and home
// folders that exists; Qt would fall back to a folder of its own choosing.
QString startFolder(const QString &lastFolder)
{
    const QString candidates[] = {
        lastFolder,
        QStandardPaths::writableLocation(QStandardPaths::DesktopLocation),
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
    };
    for (const QString &candidate : candidates) {
        if (!candidate.isEmpty() && QDir(candidate).exists())
            return candidate;
    }
    return QDir::homePath();
}

// A save dialog over `types` (each a name filter and its extension), the
// first chosen. A name typed without an extension gets the one of the
// chosen type. The dialog adds it itself, so that its question before
// replacing a file is about the name that will be written.
template <typename Types>
void prepareSaveDialog(QFileDialog &dialog, const QString &title, const QString &name, const QString &folder,
                       const Types &types)
{
    QStringList filters;
    for (const auto &type : types)
        filters << QString::fromLatin1(type.filter);
    dialog.setWindowTitle(title);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(filters);
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("File name:"));
    dialog.setDirectory(startFolder(folder));
    dialog.selectFile(name);
    dialog.setDefaultSuffix(QString::fromLatin1(std::begin(types)->extension));
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, &types](const QString &filter) {
        for (const auto &type : types) {
            if (filter == QLatin1String(type.filter))
                dialog.setDefaultSuffix(QString::fromLatin1(type.extension));
        }
    });
}

} // namespace

void QtSaveFileDialog::prepare(QFileDialog &dialog, const QString &folder)
{
    prepareSaveDialog(dialog, QStringLiteral("Save the recording"), QStringLiteral("DataFile"), folder, kTypes);
}

void QtSaveFileDialog::preparePicture(QFileDialog &dialog, const QString &folder)
{
    prepareSaveDialog(dialog, QStringLiteral("Save the picture"), QStringLiteral("Chart"), folder, PictureFileTypes);
}

std::optional<PictureFileAnswer> QtSaveFileDialog::choosePictureFile(QWidget *parent, const QString &folder)
{
    QFileDialog dialog(parent);
    preparePicture(dialog, folder);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return PictureFileAnswer{dialog.selectedFiles().constFirst(), dialog.selectedNameFilter()};
}

std::optional<QString> QtSaveFileDialog::chooseExportFile(QWidget *parent, const QString &folder)
{
    QFileDialog dialog(parent);
    prepare(dialog, folder);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

} // namespace metrolog
