/*
 * Gives a chart the store's rows in time order: the store's kept list when there is one, else a
 * copy built into `read` from recordingRecords().
 */
#include "store/RecordingPlotRows.h"

#include "store/SampleRecord.h"

namespace metrolog {

const std::vector<RecordStore::PlotRow> &RecordingPlotRows(RecordStore &store,
                                                           std::vector<RecordStore::PlotRow> &read)
{
    if (const std::vector<RecordStore::PlotRow> *kept = store.plotRowsInTimeOrder())
        return *kept;
    read.clear();
    for (const SampleRecord &record : store.recordingRecords())
        read.push_back({record.SECONDS, record.DIGITS, record.SIGN, record.MULTIPLY, record.UNIT, record.RANGE,
                        record.AUTO});
    return read;
}

} // namespace metrolog
