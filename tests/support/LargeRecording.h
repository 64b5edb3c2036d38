#pragma once

#include "Readings.h"

#include "meter/Reading.h"
#include "store/SampleInsert.h"
#include "store/SqliteDatabase.h"
#include "store/SqliteStatement.h"

#include <QDateTime>

#include <cstdint>

namespace metrolog {

// Writes `rows` samples of a drifting DC voltage a second apart from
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
    Reading reading = volts(0);
    for (std::int64_t i = 0; written && i < rows; ++i) {
        reading.UT_Digits = static_cast<std::int32_t>(12000 + (i * 37) % 900);
        insert.reset();
        bindSample(insert, reading, start.addSecs(i));
        written = insert.step() == SqliteStatement::Step::Done;
    }
    insert = SqliteStatement();
    return database.exec(written ? "COMMIT;" : "ROLLBACK;") && written;
}

} // namespace metrolog
