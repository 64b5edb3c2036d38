/*
 * Turns the result rows of a record query into SampleRecord values by fixed column position.
 * decodeSampleRecord reads the leading sample columns of the current row. decodeRecordQuery steps
 * the statement from its start, adds SECONDS and optionally the column after it, and rewinds the
 * statement when done.
 */
#include "store/SampleRecordDecoding.h"

#include "store/SqliteStatement.h"

namespace metrolog {

SampleRecord decodeSampleRecord(const SqliteStatement &row, bool withAcdc)
{
    SampleRecord record;
    record.SDATE = row.columnText(0);
    record.UNIT = row.columnInt(1);
    record.RANGE = row.columnInt(2);
    record.AUTO = row.columnInt(3);
    record.DIGITS = row.columnInt(4);
    record.SIGN = row.columnDouble(5);
    record.MULTIPLY = row.columnDouble(6);
    if (withAcdc)
        record.ACDC = row.columnInt(7);
    return record;
}

std::vector<SampleRecord> decodeRecordQuery(SqliteStatement &statement, bool withAcdc,
                                            std::vector<std::int64_t> *recorded)
{
    std::vector<SampleRecord> records;
    if (!statement.isValid())
        return records;
    // Rewinding first means a statement left partway through an earlier run starts again from its
    // first row.
    statement.reset();
    // With ACDC at column 7, SECONDS moves from column 7 to 8, and the row id from 8 to 9.
    const int seconds = withAcdc ? 8 : 7;
    while (statement.step() == SqliteStatement::Step::Row) {
        SampleRecord record = decodeSampleRecord(statement, withAcdc);
        record.SECONDS = statement.columnInt64(seconds);
        if (recorded)
            recorded->push_back(statement.columnInt64(seconds + 1));
        records.push_back(std::move(record));
    }
    statement.reset();
    return records;
}

} // namespace metrolog
