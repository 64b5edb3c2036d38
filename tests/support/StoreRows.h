#pragma once

#include "Readings.h"

#include "meter/Reading.h"
#include "store/RecordStore.h"
#include "store/SampleInsert.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace metrolog {

// An open store and a way to put samples at given seconds of a recording.
class StoreRows
{
public:
    static const QDateTime &start()
    {
        static const QDateTime time(QDate(2026, 3, 1), QTime(10, 0, 0));
        return time;
    }

    void open() { ASSERT_TRUE(store.open()) << store.errorText().toStdString(); }

    void insertAt(int second, const Reading &reading)
    {
        ASSERT_TRUE(store.insertSample(reading, start().addSecs(second)))
            << store.errorText().toStdString();
    }

    // One sample every second from `first` to `last`, both included.
    void insertSeconds(int first, int last)
    {
        for (int second = first; second <= last; ++second)
            insertAt(second, volts(second));
    }

    // Many volts samples at once, one transaction: (second, digits) pairs.
    void insertMany(const std::vector<std::pair<std::int64_t, std::int32_t>> &samples)
    {
        SqliteDatabase &database = store.database();
        ASSERT_TRUE(database.exec("BEGIN;"));
        SqliteStatement insert = database.prepare(InsertSampleSql);
        for (const auto &[second, digits] : samples) {
            insert.reset();
            bindSample(insert, volts(digits), start().addSecs(second));
            ASSERT_EQ(insert.step(), SqliteStatement::Step::Done) << store.errorText().toStdString();
        }
        insert = SqliteStatement();
        ASSERT_TRUE(database.exec("COMMIT;"));
    }

    RecordStore store;
};

} // namespace metrolog
