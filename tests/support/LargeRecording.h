#pragma once

#include "Readings.h"

#include "meter/Reading.h"
#include "store/SampleInsert.h"
#include "store/SqliteDatabase.h"
#include "store/SqliteStatement.h"

#include <QDateTime>

#include <cstdint>

namespace metrolog {

// Sample i of a slowly drifting DC voltage, 12.000 V to 12.899 V.
inline Reading driftingVolts(std::int64_t i)
{
    return volts(static_cast<std::int32_t>(12000 + (i * 37) % 900));
}

// Writes `rows` samples of the drifting DC voltage a second apart from
// `start` into the SampleRecords of an open database (a record store's or
// a journal file's), as the recording writes them but in one transaction:
// 200,000 rows in well under a second.
inline bool writeLargeRecording(SqliteDatabase &database, std::int64_t rows,
                                const QDateTime &start = QDateTime(QDate(2026, 3, 1), QTime(8, 0, 0), Qt::UTC))
{
    if (!database.exec("BEGIN;"))
        return false;
    SqliteStatement insert = database.prepare(InsertSampleSql);
    bool written = insert.isValid();
    for (std::int64_t i = 0; written && i < rows; ++i) {
        insert.reset();
        bindSample(insert, driftingVolts(i), start.addSecs(i));
        written = insert.step() == SqliteStatement::Step::Done;
    }
    insert = SqliteStatement();
    return database.exec(written ? "COMMIT;" : "ROLLBACK;") && written;
}

} // namespace metrolog
