#pragma once

#include "store/SampleDate.h"
#include "store/SqliteStatement.h"

#include <QDateTime>
#include <QString>

namespace metrolog {

struct Reading;

// The one way a sample becomes a row of SampleRecords, shared by the record
// store and the recording journal so that both hold identical rows.
constexpr const char *InsertSampleSql =
    "INSERT INTO SampleRecords (SDATE, ACDC, DIGITS, UNIT, RANGE, SIGN, MULTIPLY, AUTO) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8);";

// Binds the sample to a statement prepared from InsertSampleSql.
void bindSample(SqliteStatement &insert, const Reading &reading, const QDateTime &taken);

} // namespace metrolog
