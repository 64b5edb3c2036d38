/*
 * Provides the starting point for the recorder tests: an opened RecordStore, a ManualClock at
 * Start and a Recorder bound to both. The journaled variant also points the recorder at a
 * temporary folder and sets journal details.
 */
#pragma once

// The store, clock and recorder every part of the recorder's tests starts
// from, and the journal folder of those that keep one.

#include "ManualClock.h"
#include "Readings.h"
#include "meter/Reading.h"
#include "store/RecordStore.h"
#include "store/Recorder.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTemporaryDir>
#include <QTime>

#include <gtest/gtest.h>

namespace metrolog {

// One hour before midnight, so recordings longer than an hour cross into the next day.
const QDateTime Start(QDate(2026, 3, 1), QTime(23, 0, 0));

inline Reading milliamps()
{
    return reading(2, 4321, 8, 1, -1.0, 0.01, 1);
}

class RecorderTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(store.open()); }

    void fill(int rows)
    {
        for (int i = 0; i < rows; ++i)
            ASSERT_TRUE(store.insertSample(reading, Start.addSecs(-1000 + i)));
    }

    RecordStore store;
    ManualClock clock{Start};
    // Members are initialised in declaration order, so store and clock exist before the recorder
    // takes references to them.
    Recorder recorder{store, clock};
    Reading reading = milliamps();
};

class JournaledRecorderTest : public RecorderTest
{
protected:
    void SetUp() override
    {
        // The base SetUp runs first so that the store is open before the journal is set up.
        RecorderTest::SetUp();
        ASSERT_TRUE(mDir.isValid());
        recorder.setJournalFolder(mDir.filePath(QStringLiteral("recordings")));
        recorder.setJournalDevice(QStringLiteral("/dev/ttyUSB0"));
        recorder.setJournalVersion(QStringLiteral("0.10"));
    }

    QTemporaryDir mDir;
};

} // namespace metrolog
