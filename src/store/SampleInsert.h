#pragma once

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

// SDATE as stored: local time to the second in the form SQLite's date
// functions parse, since every view computes SECONDS from it.
QString sampleDateText(const QDateTime &taken);

// Binds the sample to a statement prepared from InsertSampleSql.
void bindSample(SqliteStatement &insert, const Reading &reading, const QDateTime &taken);

} // namespace metrolog
