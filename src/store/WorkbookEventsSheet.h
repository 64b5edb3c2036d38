#pragma once

#include "store/RecordingEvent.h"

#include <xlsxwriter.h>

#include <cstdint>
#include <vector>

namespace metrolog {

class WorkbookErrors;

// The sheet Events of a workbook export, for a recording with events: a
// bold header row that stays in view, then one row per event in the order
// they were noted with DATE (a date-time cell as on the sheet Records, the
// SDATE's text where it is no date a cell can hold), SECONDS, KIND and
// TEXT. `bold` is the header's format, `dateTime` DATE's. Gives the rows
// written, the header's among them; the library's failures go to `errors`.
std::int64_t writeWorkbookEventsSheet(lxw_worksheet *sheet, lxw_format *bold, lxw_format *dateTime,
                                      const std::vector<RecordingEvent> &events, WorkbookErrors &errors);

} // namespace metrolog
