/*
 * Loads the program's PNG pictures by file name from one resource folder and keeps each one found
 * in a process-wide map keyed by file name. resourceFolder picks the folder: the override from
 * setResourceFolder, else a resources folder beside the executable, else the installed share path.
 * Every accessor goes through resourcePicture, which answers from the map first. A failed load is
 * not kept, so a later call tries the file again. Changing the folder empties the map, so no
 * picture from the old folder is returned.
 */
#include "Pictures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <map>

namespace metrolog {

namespace {

// Created on the first call and shared by every caller for the rest of the run.
QString &folderOverride()
{
    static QString folder;
    return folder;
}

std::map<QString, QImage> &keptPictures()
{
    static std::map<QString, QImage> pictures;
    return pictures;
}

} // namespace

QString resourceFolder()
{
    // A non-empty override wins without any check that the folder exists.
    if (!folderOverride().isEmpty())
        return folderOverride();
    // applicationDirPath() only warns and answers nothing before the
    // application object exists.
    if (QCoreApplication::instance() == nullptr)
        return QString();
    const QDir programFolder(QCoreApplication::applicationDirPath());
    const QString beside = programFolder.filePath(QStringLiteral("resources"));
    // Only a folder counts; a plain file named resources falls through to the installed path.
    if (QFileInfo(beside).isDir())
        return beside;
    // A program in /usr/bin gives /usr/share/metrolog/resources; this path is returned whether or
    // not it exists.
    return QDir::cleanPath(programFolder.filePath(QStringLiteral("../share/metrolog/resources")));
}

void setResourceFolder(const QString &folder)
{
    folderOverride() = folder;
    // Kept pictures came from the old folder, so they are dropped and the next call reads from the
    // new one.
    keptPictures().clear();
}

QImage resourcePicture(const QString &fileName)
{
    auto &kept = keptPictures();
    const auto found = kept.find(fileName);
    if (found != kept.end())
        return found->second;
    const QString folder = resourceFolder();
    // Nothing is kept here, so once the application object exists the next call loads the file.
    if (folder.isEmpty())
        return QImage();
    const QImage picture(QDir(folder).filePath(fileName));
    // Only a successful load is kept; a missing or unreadable file yields a null QImage and is
    // read again on the next call.
    if (!picture.isNull())
        kept.emplace(fileName, picture);
    return picture;
}

// Each accessor names one file and returns its kept copy after the first successful load, until
// setResourceFolder clears the map.
QImage seg_a() { return resourcePicture(QStringLiteral("7seg_a.png")); }
QImage seg_b() { return resourcePicture(QStringLiteral("7seg_b.png")); }
QImage seg_c() { return resourcePicture(QStringLiteral("7seg_c.png")); }
QImage seg_d() { return resourcePicture(QStringLiteral("7seg_d.png")); }
QImage seg_e() { return resourcePicture(QStringLiteral("7seg_e.png")); }
QImage seg_f() { return resourcePicture(QStringLiteral("7seg_f.png")); }
QImage seg_g() { return resourcePicture(QStringLiteral("7seg_g.png")); }
QImage dot() { return resourcePicture(QStringLiteral("dot.png")); }
QImage neg() { return resourcePicture(QStringLiteral("neg.png")); }
QImage piep_32() { return resourcePicture(QStringLiteral("piep_32.png")); }
QImage diode_32() { return resourcePicture(QStringLiteral("diode_32.png")); }
QImage plugs_usb_A_micro_usb32() { return resourcePicture(QStringLiteral("plugs_usb_A_micro_usb-32.png")); }
QImage exit_32() { return resourcePicture(QStringLiteral("exit_32.png")); }
QImage Info_32() { return resourcePicture(QStringLiteral("Info_32.png")); }
QImage start_32() { return resourcePicture(QStringLiteral("start_32.png")); }
QImage stop_32() { return resourcePicture(QStringLiteral("stop_32.png")); }
QImage delete_32() { return resourcePicture(QStringLiteral("delete_32.png")); }
QImage save_32() { return resourcePicture(QStringLiteral("save_32.png")); }
QImage table_321() { return resourcePicture(QStringLiteral("table_32.png")); }
QImage plus_32() { return resourcePicture(QStringLiteral("plus_32.png")); }
QImage fit_32() { return resourcePicture(QStringLiteral("fit_32.png")); }
QImage minus_32() { return resourcePicture(QStringLiteral("minus_32.png")); }
QImage zoom_in_32() { return resourcePicture(QStringLiteral("zoom_in_32.png")); }
QImage rewind2_32() { return resourcePicture(QStringLiteral("rewind2_32.png")); }
QImage rewind_32() { return resourcePicture(QStringLiteral("rewind_32.png")); }
QImage forward_32() { return resourcePicture(QStringLiteral("forward_32.png")); }
QImage forward2_32() { return resourcePicture(QStringLiteral("forward2_32.png")); }
QImage UT71B_370() { return resourcePicture(QStringLiteral("UT71B_370.png")); }
QImage usb_plug() { return resourcePicture(QStringLiteral("usb_plug.png")); }
QImage Logo_KW_64() { return resourcePicture(QStringLiteral("Logo_KW_64.png")); }

} // namespace metrolog
