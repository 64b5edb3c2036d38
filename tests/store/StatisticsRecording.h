/*
 * Builds a seeded synthetic recording and works out, independently of the program, the statistics
 * it should yield. statisticsRecording produces the rows, each tagged with its quantity, displayed
 * unit and decimal exponent. expectedStatistics takes those rows and an optional inclusive time
 * window and computes gaps, per-quantity extremes, mean, sample standard deviation and trapezoid
 * integrals. insertStatisticsRow feeds one row to a RecordStore the way the recorder does.
 * writeStatisticsRecording instead writes all rows in one transaction into a SampleRecords table.
 */
#pragma once

#include "meter/Reading.h"
#include "store/RecordStore.h"
#include "store/RecordingGap.h"
#include "store/SampleDate.h"
#include "store/SampleRecord.h"
#include "store/SqliteDatabase.h"
#include "store/SqliteStatement.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <vector>

namespace metrolog {

// A generated recording for the statistics: two samples every two seconds
// of interval, with gaps, overloads (count 25000 over MaxCounts 20000),
// range changes within a quantity and the switch turned between volts, a
// current and a power. Each row carries what the table shows for it, so the
// expected statistics are computed without the program's unit tables.
struct StatisticsRow
{
    SampleRecord record;
    QString quantity;  // one per quantity and coupling
    QString unit;      // the row's unit as the table shows it
    int exponent = 0;  // the row's unit is 10^exponent base units
    bool summed = false;   // a current or a power
    // "Ah" for the current segments, "Wh" for the power and empty for volts; expectedStatistics
    // keeps the last counted row's value per quantity.
    QString integralUnit;
};

// A row whose DIGITS exceed this counts as an overload and is left out of the measured values.
constexpr std::int32_t StatisticsMaxCounts = 20000;
// The seconds between samples; expectedStatistics counts a step longer than twice this (over 4 s)
// as a gap.
constexpr std::int32_t StatisticsInterval = 2;

inline std::vector<StatisticsRow> statisticsRecording(int rows = 3000)
{
    // One stretch of the recording; its code, acdc, range and multiply go into UNIT, ACDC, RANGE
    // and MULTIPLY of every row it produces.
    struct Segment
    {
        std::int32_t code, acdc, range;
        double multiply;
        const char *quantity, *unit;
        int exponent;
        bool summed;
        const char *integralUnit;
    };
    // mV= then V= (one quantity), mA then µA then mA, then W, then volts
    // again.
    const Segment segments[] = {
        {3, 0, 0, 0.01, "V", "mV=", -3, false, ""},
        {1, 0, 0, 0.0001, "V", "V=", 0, false, ""},
        {8, 2, 0, 0.01, "A", "mA DC", -3, true, "Ah"},
        {7, 2, 0, 0.1, "A", "\u00B5A DC", -6, true, "Ah"},
        {8, 2, 0, 0.001, "A", "mA DC", -3, true, "Ah"},
        {14, 0, 0, 0.1, "W", "W", 0, true, "Wh"},
        {1, 0, 0, 0.001, "V", "V=", 0, false, ""},
    };
    // The fixed seed makes every run produce the same rows, so a failing case repeats.
    std::mt19937 random(71);
    std::vector<StatisticsRow> result;
    const std::int64_t start = SampleDate{2026, 3, 1, 8, 0, 0}.secondsSince1970();
    std::int64_t seconds = 0;
    // Rows left over by the division are dropped: 3000 rows give 428 per segment, 2996 in all, and
    // 700 give exactly 100.
    const int perSegment = rows / static_cast<int>(std::size(segments));
    for (const Segment &segment : segments) {
        for (int i = 0; i < perSegment; ++i) {
            // The first row sits at second 0. After that, a 1 in 40 draw inserts a jump of 5 to
            // 304 s. Since 5 already exceeds 4, every such jump is a gap; otherwise the step is
            // the 2 s interval.
            if (!result.empty())
                seconds += random() % 40 == 0 ? 5 + random() % 300 : StatisticsInterval;
            StatisticsRow row;
            SampleRecord &record = row.record;
            record.SDATE = sampleDateText(start + seconds);
            record.SECONDS = seconds;
            record.UNIT = segment.code;
            record.RANGE = segment.range;
            record.AUTO = 1;
            record.ACDC = segment.acdc;
            // About 1 in 30 rows are overloads at 25000 counts; the rest fall between 15000 and
            // 16999, below the limit.
            record.DIGITS = random() % 30 == 0 ? 25000 : 15000 + static_cast<std::int32_t>(random() % 2000);
            // About 1 in 5 values are negative, so minima and integrals also see signs.
            record.SIGN = random() % 5 == 0 ? -1.0 : 1.0;
            record.MULTIPLY = segment.multiply;
            row.quantity = QString::fromUtf8(segment.quantity);
            row.unit = QString::fromUtf8(segment.unit);
            row.exponent = segment.exponent;
            row.summed = segment.summed;
            row.integralUnit = QString::fromUtf8(segment.integralUnit);
            result.push_back(row);
        }
    }
    return result;
}

// The statistics of one quantity computed directly, in two passes.
struct ExpectedQuantity
{
    QString unit;
    std::int64_t samples = 0, overloads = 0;
    double minimum = 0, maximum = 0, mean = 0, stddev = NAN, integral = 0;
    QString minimumTime, maximumTime, first, last, integralUnit;
};

struct ExpectedStatistics
{
    QString from, to;
    std::int64_t gaps = 0, gapSeconds = 0;
    std::vector<ExpectedQuantity> quantities;
};

// The window is inclusive at both ends, and an absent bound is open. With no rows in the window,
// everything keeps its default: empty times, zero counts and no quantities.
inline ExpectedStatistics expectedStatistics(const std::vector<StatisticsRow> &all, std::optional<std::int64_t> from,
                                             std::optional<std::int64_t> to)
{
    std::vector<const StatisticsRow *> rows;
    for (const StatisticsRow &row : all)
        if ((!from || row.record.SECONDS >= *from) && (!to || row.record.SECONDS <= *to))
            rows.push_back(&row);
    ExpectedStatistics expected;
    if (rows.empty())
        return expected;
    expected.from = rows.front()->record.SDATE;
    expected.to = rows.back()->record.SDATE;
    // Gaps are measured over all windowed rows, whatever their quantity. The whole step counts as
    // gap time, so a 2 s step followed by a 37 s jump adds 37.
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const std::int64_t step = rows[i]->record.SECONDS - rows[i - 1]->record.SECONDS;
        if (step > 2 * StatisticsInterval) {
            ++expected.gaps;
            expected.gapSeconds += step;
        }
    }
    // The quantity is shown in the unit of its first sample counted.
    QStringList names;
    // Quantities keep the order in which they first appear. "V" appears once although it spans the
    // mV, V and final V segments.
    for (const StatisticsRow *row : rows)
        if (!names.contains(row->quantity))
            names << row->quantity;
    for (const QString &name : names) {
        ExpectedQuantity quantity;
        std::vector<const StatisticsRow *> measured;
        // The first counted sample fixes the shown exponent; e.g. for "V" that is mV (-3).
        int shown = 0;
        for (const StatisticsRow *row : rows) {
            if (row->quantity != name)
                continue;
            // Overloads still count as samples and set first and last times, but they are never
            // measured.
            if (quantity.samples++ == 0) {
                quantity.first = row->record.SDATE;
                quantity.unit = row->unit;
                shown = row->exponent;
            }
            quantity.last = row->record.SDATE;
            quantity.integralUnit = row->integralUnit;
            if (row->record.DIGITS > StatisticsMaxCounts)
                ++quantity.overloads;
            else
                measured.push_back(row);
        }
        // Rescales a value into the shown unit. A V= row (exponent 0) shown in mV (-3) is
        // multiplied by 10^3.
        const auto inShown = [shown](const StatisticsRow *row) {
            return row->record.value() * std::pow(10.0, row->exponent - shown);
        };
        // Base units (A or W) for the integral, so Ah or Wh come out independent of the shown
        // unit.
        const auto inBase = [](const StatisticsRow *row) {
            return row->record.value() * std::pow(10.0, row->exponent);
        };
        double sum = 0;
        for (std::size_t i = 0; i < measured.size(); ++i) {
            const double value = inShown(measured[i]);
            sum += value;
            // Ties keep the earlier time, because only strictly smaller or larger values replace
            // the current extreme.
            if (i == 0 || value < quantity.minimum) {
                quantity.minimum = value;
                quantity.minimumTime = measured[i]->record.SDATE;
            }
            if (i == 0 || value > quantity.maximum) {
                quantity.maximum = value;
                quantity.maximumTime = measured[i]->record.SDATE;
            }
            // Steps are taken between consecutive measured rows, so an overload between two
            // samples 2 s apart gives a 4 s step that still counts. Example: 10 mA then 12 mA over
            // 2 s adds (0.010+0.012)/2·2/3600 ≈ 6.1e-6 Ah.
            if (i > 0 && measured[i]->summed) {
                const std::int64_t step = measured[i]->record.SECONDS - measured[i - 1]->record.SECONDS;
                if (step <= 2 * StatisticsInterval)
                    quantity.integral += (inBase(measured[i - 1]) + inBase(measured[i]))
                                         / 2 * static_cast<double>(step) / 3600;
            }
        }
        // With no measured row the mean stays 0 and stddev stays NaN.
        if (!measured.empty())
            quantity.mean = sum / static_cast<double>(measured.size());
        if (measured.size() > 1) {
            double squares = 0;
            for (const StatisticsRow *row : measured)
                squares += std::pow(inShown(row) - quantity.mean, 2);
            // Sample standard deviation, dividing by n−1; it needs at least two measured rows.
            quantity.stddev = std::sqrt(squares / static_cast<double>(measured.size() - 1));
        }
        expected.quantities.push_back(quantity);
    }
    return expected;
}

// Inserts a row into a record store as the recorder inserts a sample.
inline bool insertStatisticsRow(RecordStore &store, const SampleRecord &row)
{
    // Copies the stored fields into the reading the store takes, field by field.
    Reading reading;
    reading.UT_Unit = row.UNIT;
    reading.UT_Range = row.RANGE;
    reading.UT_AUTO = row.AUTO;
    reading.UT_ACDC = row.ACDC;
    reading.UT_Digits = row.DIGITS;
    reading.UT_Sign = row.SIGN;
    reading.UT_Multiply = row.MULTIPLY;
    // SDATE is parsed as "yyyy-MM-dd HH:mm:ss" for the sample's time.
    return store.insertSample(reading, QDateTime::fromString(row.SDATE, QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

// Writes the rows as a journal's table SampleRecords of an open database.
inline bool writeStatisticsRecording(SqliteDatabase &database, const std::vector<StatisticsRow> &rows)
{
    // If creating the table or BEGIN fails, the function returns false without rolling back.
    if (!database.exec("CREATE TABLE SampleRecords (ID INT PRIMARY KEY, SDATE Date, ACDC INT, DIGITS INT, "
                       "UNIT INT, RANGE INT, SIGN Number, MULTIPLY Number, AUTO INT);")
        || !database.exec("BEGIN;"))
        return false;
    SqliteStatement insert = database.prepare("INSERT INTO SampleRecords VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?);");
    // A failed prepare leaves written false, so no row is bound and the transaction is rolled
    // back.
    bool written = insert.isValid();
    for (std::size_t i = 0; written && i < rows.size(); ++i) {
        const SampleRecord &r = rows[i].record;
        insert.reset();
        // IDs run from 1 in row order.
        insert.bindInt(1, static_cast<std::int64_t>(i + 1));
        insert.bindText(2, r.SDATE);
        insert.bindInt(3, r.ACDC);
        insert.bindInt(4, r.DIGITS);
        insert.bindInt(5, r.UNIT);
        insert.bindInt(6, r.RANGE);
        insert.bindDouble(7, r.SIGN);
        insert.bindDouble(8, r.MULTIPLY);
        insert.bindInt(9, r.AUTO);
        // The first step that does not finish stops the loop.
        written = insert.step() == SqliteStatement::Step::Done;
    }
    // Replaces the prepared statement with an empty one before COMMIT or ROLLBACK ends the
    // transaction.
    insert = SqliteStatement();
    // True only when every row was written and the commit succeeded.
    return database.exec(written ? "COMMIT;" : "ROLLBACK;") && written;
}

} // namespace metrolog
