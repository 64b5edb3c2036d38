#pragma once

#include <QString>

namespace metrolog {

// True when the two names lead to one file: the same file where both exist
// (through links too), else the same name in the same folder.
bool sameFile(const QString &a, const QString &b);

// The output name's extension, which the window's export may do without:
// on a command line "notcsv" is more likely a slip than a CSV file.
bool hasExportExtension(const QString &file);
QString extensionError(const QString &file);

// Writes text to standard error as it is, file names readable.
void writeError(const QString &line);

} // namespace metrolog
