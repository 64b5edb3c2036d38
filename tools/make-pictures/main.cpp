// Writes every picture of the program's resource folder, or a preview sheet.
//   make-pictures <output-folder>
//   make-pictures --preview <file.png>
#include "PictureRecipe.h"
#include "PreviewSheet.h"

#include <QDir>
#include <QGuiApplication>
#include <QSaveFile>
#include <QTextStream>

namespace {

// A failed open, save or commit stops at that step and returns false; QSaveFile only replaces the
// file at path on commit, so an earlier picture stays as it was.
bool writePng(const QImage &image, const QString &path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit()) {
        QTextStream(stderr) << "make-pictures: cannot write " << path << ": " << file.errorString()
                            << '\n';
        return false;
    }
    return true;
}

bool writeAll(const QString &folder)
{
    if (!QDir().mkpath(folder)) {
        QTextStream(stderr) << "make-pictures: cannot create " << folder << '\n';
        return false;
    }
    const QDir dir(folder);
    bool ok = true;
    for (const metrolog::pictures::PictureRecipe &recipe : metrolog::pictures::allPictures())
        ok = writePng(metrolog::pictures::render(recipe), dir.filePath(recipe.fileName)) && ok;
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    // Drawing needs no screen; this keeps the tool usable on build machines.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();

    // Exactly one path after "--preview"; any other count of arguments falls through to the usage
    // text.
    if (args.size() == 3 && args[1] == "--preview")
        return writePng(metrolog::pictures::previewSheet(), args[2]) ? 0 : 1;
    // A lone argument starting with "--" is not taken as a folder name, so a mistyped option
    // prints the usage and exits with 2 instead of creating a folder.
    if (args.size() == 2 && !args[1].startsWith("--"))
        return writeAll(args[1]) ? 0 : 1;

    QTextStream(stderr) << "usage: make-pictures <output-folder>\n"
                           "       make-pictures --preview <file.png>\n";
    return 2;
}
