#include "store/WorkbookFastRows.h"

#include <cstdio>

// The libxlsxwriter versions whose structures the read-back tests have
// checked this file against: optimize_tmpfile, dim_rowmax,
// lxw_worksheet_write_single_row and lxw_format_get_xf_index. A later version
// may keep its rows in memory (its USE_FMEMOPEN build) or lay them out
// differently; add it here only once the tests pass with it.
#define METROLOG_FAST_ROWS_OLDEST 114
#define METROLOG_FAST_ROWS_NEWEST 114

#if LXW_VERSION_ID >= METROLOG_FAST_ROWS_OLDEST && LXW_VERSION_ID <= METROLOG_FAST_ROWS_NEWEST
#define METROLOG_FAST_ROWS 1
#else
#define METROLOG_FAST_ROWS 0
#endif

namespace metrolog {

bool WorkbookFastRows::usable()
{
    // A shared library of another version keeps the same name for as long as
    // its maintainers judge its interface compatible, which says nothing of
    // its structures.
    return METROLOG_FAST_ROWS && lxw_version_id() == LXW_VERSION_ID;
}

#if METROLOG_FAST_ROWS

WorkbookFastRows::WorkbookFastRows(lxw_worksheet *sheet) : mSheet(sheet), mRows(sheet->optimize_tmpfile) {}

std::unique_ptr<WorkbookFastRows> WorkbookFastRows::open(lxw_worksheet *sheet)
{
    if (!usable() || !sheet->optimize_tmpfile)
        return nullptr;
    // The rows so far go into the file before the ones given here.
    lxw_worksheet_write_single_row(sheet);
    return std::make_unique<WorkbookFastRows>(sheet);
}

std::int64_t WorkbookFastRows::rowBytes(lxw_worksheet *sheet)
{
    FILE *rows = usable() ? sheet->optimize_tmpfile : nullptr;
    if (!rows)
        return -1;
    lxw_worksheet_write_single_row(sheet);
    if (std::fflush(rows) != 0 || std::ferror(rows))
        return -1;
    return std::ftell(rows);
}

std::int32_t WorkbookFastRows::style(lxw_format *format)
{
    return lxw_format_get_xf_index(format);
}

std::int64_t WorkbookFastRows::finish(std::uint32_t lastRow)
{
    if (!mRows.flush())
        return -1;
    mSheet->dim_rowmax = static_cast<lxw_row_t>(lastRow);
    return rowBytes(mSheet);
}

#else

WorkbookFastRows::WorkbookFastRows(lxw_worksheet *sheet) : mSheet(sheet), mRows(nullptr) {}

std::unique_ptr<WorkbookFastRows> WorkbookFastRows::open(lxw_worksheet *)
{
    return nullptr;
}

std::int64_t WorkbookFastRows::rowBytes(lxw_worksheet *)
{
    return -1;
}

std::int32_t WorkbookFastRows::style(lxw_format *)
{
    return 0;
}

std::int64_t WorkbookFastRows::finish(std::uint32_t)
{
    return -1;
}

#endif

} // namespace metrolog
