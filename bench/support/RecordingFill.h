#pragma once

// What the recording benchmarks share: a large recording made quickly, and
// the resident memory a piece of work takes at its peak.

#include "meter/Reading.h"
#include "store/SampleInsert.h"
#include "store/SqliteDatabase.h"
#include "store/SqliteStatement.h"

#include <QDateTime>

#include <cstdint>
#include <fstream>
#include <string>

namespace metrolog {

// Sample i of a slowly drifting DC voltage.
inline Reading driftingVolts(std::int64_t i)
{
    Reading reading;
    reading.UT_Unit = 1;
    reading.UT_ACDC = 2;
    reading.UT_AUTO = 1;
    reading.UT_Multiply = 0.001;
    reading.UT_Sign = 1.0;
    reading.UT_Digits = static_cast<std::int32_t>(12000 + (i * 37) % 900);
    return reading;
}

// Writes `rows` samples a second apart from `start` into the SampleRecords
// of an open database in one transaction, as the store writes them: a
// million rows in a few seconds. A start in UTC spares the time zone
// arithmetic per row.
inline void bulkFill(SqliteDatabase &database, std::int64_t rows, const QDateTime &start)
{
    database.exec("BEGIN;");
    SqliteStatement insert = database.prepare(InsertSampleSql);
    for (std::int64_t i = 0; i < rows; ++i) {
        insert.reset();
        bindSample(insert, driftingVolts(i), start.addSecs(i));
        insert.step();
    }
    insert = SqliteStatement();
    database.exec("COMMIT;");
}

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM"); 0 when unknown.
inline double statusKiB(const std::string &field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, field.size() + 1, field + ":") == 0)
            return std::stod(line.substr(field.size() + 1));
    }
    return 0.0;
}

// Measures how far the resident memory rises above its level at the start
// while `work` runs, in MiB: the peak (VmHWM) is set back to the present
// first, which Linux allows through clear_refs.
template <typename Work>
double residentGrowthMiB(Work work)
{
    {
        std::ofstream clear("/proc/self/clear_refs");
        clear << "5";
    }
    const double before = statusKiB("VmRSS");
    work();
    return (statusKiB("VmHWM") - before) / 1024.0;
}

} // namespace metrolog
