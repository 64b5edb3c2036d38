#pragma once

// The store every part of the store's tests starts from, and the page
// query's own rows they compare the store's pages with.

#include "Readings.h"
#include "StoreRows.h"
#include "store/RecordStore.h"
#include "store/SqliteStatement.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QTime>

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace metrolog {

const QDateTime Start(QDate(2026, 3, 1), QTime(10, 0, 0));

// What stepping "SELECT * FROM SampleRecords;" counts, -1 when it fails.
inline std::int64_t selectAllCount(RecordStore &store)
{
    SqliteStatement all = store.database().prepare(RecordStore::SelectAllSql);
    if (!all.isValid())
        return -1;
    std::int64_t rows = 0;
    SqliteStatement::Step step;
    while ((step = all.step()) == SqliteStatement::Step::Row)
        ++rows;
    return step == SqliteStatement::Step::Done ? rows : -1;
}

// One row of a page as text, every column the page has.
inline std::string pageRow(const SampleRecord &r)
{
    return r.SDATE.toStdString() + " unit " + std::to_string(r.UNIT) + " range " + std::to_string(r.RANGE)
        + " auto " + std::to_string(r.AUTO) + " digits " + std::to_string(r.DIGITS) + " sign "
        + std::to_string(r.SIGN) + " x " + std::to_string(r.MULTIPLY) + " s " + std::to_string(r.SECONDS);
}

inline std::vector<std::string> pageRows(const std::vector<SampleRecord> &records)
{
    std::vector<std::string> rows;
    for (const SampleRecord &record : records)
        rows.push_back(pageRow(record));
    return rows;
}

// The page as the chart's own query gives it, run as it is written.
inline std::vector<SampleRecord> quotedPage(RecordStore &store, std::int32_t page, std::int32_t dataCount,
                                            std::int32_t recordInterval)
{
    const QByteArray sql = RecordStore::pageQuery(page, dataCount, recordInterval);
    SqliteStatement query = store.database().prepare(sql.constData());
    std::vector<SampleRecord> records;
    while (query.step() == SqliteStatement::Step::Row) {
        SampleRecord r;
        r.SDATE = query.columnText(0);
        r.UNIT = query.columnInt(1);
        r.RANGE = query.columnInt(2);
        r.AUTO = query.columnInt(3);
        r.DIGITS = query.columnInt(4);
        r.SIGN = query.columnDouble(5);
        r.MULTIPLY = query.columnDouble(6);
        r.SECONDS = query.columnInt64(7);
        records.push_back(r);
    }
    return records;
}

class RecordStoreTest : public ::testing::Test, public StoreRows
{
protected:
    void SetUp() override { open(); }

    void insertAtSeconds(std::initializer_list<int> seconds)
    {
        for (int second : seconds)
            insertAt(second, volts(second));
    }

    void insertEverySecond(int count) { insertSeconds(0, count - 1); }
};

} // namespace metrolog
