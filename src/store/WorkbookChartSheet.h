#pragma once

#include "store/WorkbookRecordsSheet.h"

#include <xlsxwriter.h>

namespace metrolog {

class WorkbookErrors;

// The sheet Chart of a workbook export: a line chart of BASE VALUE over
// SECONDS that reads the cells of the sheet Records, so it follows any
// value the user changes there, one series per stretch of the recording.
// False when a series could not be added; the library's other failures go
// to `errors`.
bool writeWorkbookChartSheet(lxw_chartsheet *sheet, lxw_chart *chart, const WorkbookRecordsSheet::Summary &records,
                             WorkbookErrors &errors);

} // namespace metrolog
