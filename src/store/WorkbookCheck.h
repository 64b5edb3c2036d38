#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace metrolog {

// How many rows a worksheet part of a workbook must hold, and where known,
// how many bytes of rows between <sheetData> and </sheetData>.
struct SheetDataSize
{
    QByteArray part;  // "xl/worksheets/sheet1.xml"
    std::int64_t rows = 0;
    std::int64_t bytes = -1;  // -1: not known
};

// Reads a finished workbook back and tells whether every part of it is
// whole: each member of the zip file inflates to its recorded size and
// checksum and ends with the closing tag of its root element, and each
// named worksheet holds exactly the rows it was given, to the byte where
// their bytes are known.
//
// libxlsxwriter assembles the parts in temporary files without looking at
// the outcome of its writes, so a disk that fills up meanwhile can give a
// workbook with rows cut out that the library still reports as written.
// Reading with a 64 KiB buffer, whatever the size of the workbook.
bool workbookIsWhole(const QString &path, const std::vector<SheetDataSize> &sheets);

} // namespace metrolog
