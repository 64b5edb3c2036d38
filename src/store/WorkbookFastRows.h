#pragma once

#include "store/WorksheetRows.h"

#include <xlsxwriter.h>

#include <cstdint>
#include <memory>

namespace metrolog {

// The rows of a constant-memory worksheet written straight into
// libxlsxwriter's temporary file of rows (WorksheetRows), past the library's
// cell calls, which format every number with printf and are several times
// slower. This reaches into the library's structures, which change between
// its versions without notice, so it is allowed only for the versions the
// workbook read-back tests have passed on, and only when the library the
// program runs with is the one it was built against. Otherwise open() gives
// nothing and the caller writes the cells through the library's own calls.
class WorkbookFastRows
{
public:
    // Whether this build, and the library it runs with, allow the fast rows.
    static bool usable();

    // For a sheet of a workbook in constant-memory mode whose rows so far
    // (the header) went in through the library; null when the fast rows are
    // not usable or the library keeps no file of rows for the sheet.
    static std::unique_ptr<WorkbookFastRows> open(lxw_worksheet *sheet);

    // The bytes of rows in the sheet's temporary file once its last row is
    // written out; -1 when they did not all get there (the library does not
    // look at the outcome of those writes) or cannot be known (the fast rows
    // not usable).
    static std::int64_t rowBytes(lxw_worksheet *sheet);

    // The index a cell gives for the format, as WorksheetRows takes it.
    static std::int32_t style(lxw_format *format);

    WorksheetRows &rows() { return mRows; }

    // After the last row given: writes out what is buffered and tells the
    // library the sheet's extent, which it takes from the cells it was given
    // itself. The bytes of rows as rowBytes() gives them.
    std::int64_t finish(std::uint32_t lastRow);

    explicit WorkbookFastRows(lxw_worksheet *sheet);

private:
    lxw_worksheet *mSheet;
    WorksheetRows mRows;
};

} // namespace metrolog
