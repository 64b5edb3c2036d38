#pragma once

#include "store/SampleRecord.h"

#include <cstdint>
#include <vector>

namespace metrolog {

class SqliteStatement;

// The row a record query stands on, whose columns start with SDATE, UNIT,
// RANGE, AUTO, DIGITS, SIGN, MULTIPLY and, `withAcdc`, ACDC; SECONDS stays
// 0.
SampleRecord decodeSampleRecord(const SqliteStatement &row, bool withAcdc);

// Every row of a record query, run from its start: the columns of
// decodeSampleRecord, then SECONDS; `recorded` receives the column after
// SECONDS (the row id) of each. Empty when the statement is not valid. The
// statement is reset afterwards, so that a finished query does not hold
// the table.
std::vector<SampleRecord> decodeRecordQuery(SqliteStatement &statement, bool withAcdc,
                                            std::vector<std::int64_t> *recorded = nullptr);

} // namespace metrolog
