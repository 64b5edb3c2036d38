/*
 * Helpers for the command-line tool's output names and error text: one checks whether two names
 * reach one file by device and inode, one checks export extensions and words the refusal, and one
 * writes to standard error.
 */
#include "OutputFiles.h"

#include "files/FileNameBytes.h"

#include <QFileInfo>

#include <cstdio>
#include <sys/stat.h>

namespace metrolog {

bool sameFile(const QString &a, const QString &b)
{
    struct stat first {};
    struct stat second {};
    const bool firstExists = ::stat(fileNameBytes(a).constData(), &first) == 0;
    const bool secondExists = ::stat(fileNameBytes(b).constData(), &second) == 0;
    // If only one name exists they are different files; if both exist, matching device and inode
    // means one file even through links.
    if (firstExists || secondExists)
        return firstExists && secondExists && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
    // Neither exists yet: the names match when their last parts are equal and their folders are
    // one folder by device and inode.
    const QFileInfo firstInfo(a);
    const QFileInfo secondInfo(b);
    const bool sameFolder = ::stat(fileNameBytes(firstInfo.path()).constData(), &first) == 0
        && ::stat(fileNameBytes(secondInfo.path()).constData(), &second) == 0 && first.st_dev == second.st_dev
        && first.st_ino == second.st_ino;
    return firstInfo.fileName() == secondInfo.fileName() && sameFolder;
}

bool hasExportExtension(const QString &file)
{
    // The suffix after the last dot, lowercased, so "DATA.CSV" passes and "notcsv" gives an empty
    // suffix.
    const QString extension = QFileInfo(file).suffix().toLower();
    return extension == QLatin1String("txt") || extension == QLatin1String("csv")
        || extension == QLatin1String("db") || extension == QLatin1String("xlsx");
}

QString extensionError(const QString &file)
{
    return QStringLiteral("--output %1: the name must end in .txt, .csv, .db or .xlsx").arg(file);
}

void writeError(const QString &line)
{
    std::fputs(readableFileName(line).toLocal8Bit().constData(), stderr);
    // Flushed so the line shows at once.
    std::fflush(stderr);
}

} // namespace metrolog
