#pragma once

#include "store/WorkbookRecordsSheet.h"

#include <xlsxwriter.h>

#include <cstdint>
#include <optional>

namespace metrolog {

class WorkbookErrors;
struct JournalSummary;

// The sheet About of a workbook export: start and end, samples, overloads,
// interval, device and program version. Start, device and version come
// from the recording's journal where one is given (`journaled`), else from
// the records and this program; `interval` is the recording's. Below them
// the statistics of the records: the gaps and their time, then a table of
// one row per quantity with the figures metrolog-cli stats prints, numbers
// and times as number cells. `bold` is the labels' format, `dateTime` the
// times'. Gives the rows that hold cells; the library's failures go to
// `errors`.
std::int64_t writeWorkbookAboutSheet(lxw_worksheet *sheet, lxw_format *bold, lxw_format *dateTime,
                                     const WorkbookRecordsSheet::Summary &records,
                                     const std::optional<JournalSummary> &journaled, std::int32_t interval,
                                     WorkbookErrors &errors);

} // namespace metrolog
