#pragma once

#include "store/RecordStore.h"

#include <vector>

namespace metrolog {

// The rows of the store in time order with what a chart needs of them: the
// store's own list when it keeps one (RecordStore::plotRowsInTimeOrder), as
// it does for a recording as this program writes it, else the rows read
// back through the recording query into `read`. Reading a million rows back
// takes longer than restoring them, so the list is used whenever it exists.
// Valid until the store's next write.
const std::vector<RecordStore::PlotRow> &RecordingPlotRows(RecordStore &store,
                                                           std::vector<RecordStore::PlotRow> &read);

} // namespace metrolog
