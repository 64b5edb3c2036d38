/*
 * Computes the statistics of a recording file by reading its rows twice, one at a time. The first
 * pass finds the smallest positive step between dated rows; it is skipped once an interval is
 * known. The second pass feeds each dated row to RecordingStatistics, with SECONDS counted from
 * the first dated row. Span ends given as dates become offsets from that first row once it is
 * seen. A read error in either pass sets mError and gives nothing.
 */
#include "RecordingFileStatistics.h"

#include "store/RecordStore.h"
#include "store/RecordingFile.h"
#include "store/SampleDate.h"

#include <algorithm>
#include <limits>

namespace metrolog {

namespace {

// A null SDATE gives nothing, so both passes skip the row. Otherwise one parser is tried, then the
// other, on the same bytes.
std::optional<std::int64_t> secondOfRow(const SqliteStatement &rows)
{
    int size = 0;
    const char *text = rows.columnUtf8(RecordStore::ColumnSDATE, &size);
    if (!text)
        return std::nullopt;
    if (const std::optional<std::int64_t> second = sampleSecond(text, size))
        return second;
    return sqliteSecond(text, size);
}

} // namespace

// Text that sqliteSecond can read is a date (sinceFirst false). Otherwise it must be a bare
// integer: "90" gives {90, true}, while " 90" and "+90" give nothing.
std::optional<RecordingTime> RecordingTime::fromText(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    if (const std::optional<std::int64_t> second = sqliteSecond(bytes.constData(), bytes.size()))
        return RecordingTime{*second, false};
    bool number = false;
    const qlonglong seconds = text.toLongLong(&number);
    if (!number || text.trimmed() != text || text.startsWith(QLatin1Char('+')))
        return std::nullopt;
    return RecordingTime{seconds, true};
}

RecordingFileStatistics::RecordingFileStatistics(RecordingFile &file, std::int32_t maxCounts)
    : mFile(file), mMaxCounts(maxCounts)
{
}

void RecordingFileStatistics::setSpan(std::optional<RecordingTime> from, std::optional<RecordingTime> to)
{
    mFrom = from;
    mTo = to;
}

std::optional<std::int32_t> RecordingFileStatistics::smallestStep()
{
    SqliteStatement rows = mFile.selectRows();
    std::optional<std::int64_t> previous;
    std::int64_t step = 0;
    SqliteStatement::Step result;
    while ((result = rows.step()) == SqliteStatement::Step::Row) {
        const std::optional<std::int64_t> second = secondOfRow(rows);
        if (!second)
            continue;
        // Only steps that go forward count, so repeated or out-of-order dates never give a zero or
        // negative step. For seconds 10, 10, 13, 15 the step becomes 3 and then 2.
        if (previous && *second > *previous && (step == 0 || *second - *previous < step))
            step = *second - *previous;
        previous = second;
    }
    if (result == SqliteStatement::Step::Error) {
        mError = mFile.errorText();
        return std::nullopt;
    }
    // With fewer than two distinct dated seconds the step stays 0, and the clamp makes it 1.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(step, 1, std::numeric_limits<std::int32_t>::max()));
}

std::optional<RecordingStatistics> RecordingFileStatistics::read()
{
    // The first pass runs only when no interval was set or cached, so later reads do a single
    // pass.
    if (!mInterval) {
        mInterval = smallestStep();
        if (!mInterval)
            return std::nullopt;
    }
    RecordingStatistics statistics(mMaxCounts, *mInterval);
    SqliteStatement rows = mFile.selectRows();
    std::optional<std::int64_t> first;
    SampleRecord row;
    SqliteStatement::Step result;
    while ((result = rows.step()) == SqliteStatement::Step::Row) {
        const std::optional<std::int64_t> second = secondOfRow(rows);
        if (!second)
            continue;
        if (!first) {
            first = second;
            // A date given as such becomes seconds since the first sample.
            const auto since = [&](const std::optional<RecordingTime> &time) -> std::optional<std::int64_t> {
                if (!time)
                    return std::nullopt;
                // For example, a date of second 1000 with a first sample at second 900 gives 100.
                return time->sinceFirst ? time->seconds : time->seconds - *first;
            };
            statistics.setSpan(since(mFrom), since(mTo));
        }
        row.SDATE = rows.columnText(RecordStore::ColumnSDATE);
        row.ACDC = rows.columnInt(RecordStore::ColumnACDC);
        row.DIGITS = rows.columnInt(RecordStore::ColumnDIGITS);
        row.UNIT = rows.columnInt(RecordStore::ColumnUNIT);
        row.RANGE = rows.columnInt(RecordStore::ColumnRANGE);
        row.SIGN = rows.columnDouble(RecordStore::ColumnSIGN);
        row.MULTIPLY = rows.columnDouble(RecordStore::ColumnMULTIPLY);
        row.AUTO = rows.columnInt(RecordStore::ColumnAUTO);
        // This is relative to the first dated row, so that row has 0.
        row.SECONDS = *second - *first;
        statistics.add(row);
    }
    if (result == SqliteStatement::Step::Error) {
        mError = mFile.errorText();
        return std::nullopt;
    }
    return statistics;
}

} // namespace metrolog
