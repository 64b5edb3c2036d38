#pragma once

// The folder, readings and journal header every part of the journal's tests
// starts from, and the time zone some of them set.

#include "JournalHeaders.h"

#include "store/RecordingJournal.h"

#include "meter/Reading.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTemporaryDir>
#include <QTime>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace metrolog {

const QDateTime Started(QDate(2026, 12, 15), QTime(13, 4, 5));

inline Reading readingNumber(int i)
{
    Reading reading;
    reading.UT_Range = i % 7;
    reading.UT_Unit = i % 13;
    reading.UT_ACDC = i % 3;
    reading.UT_AUTO = i % 2;
    reading.UT_Digits = 1000 + i * 37;
    reading.UT_Sign = i % 4 == 0 ? -1.0 : 1.0;
    reading.UT_Multiply = 0.001;
    return reading;
}

inline JournalHeader header(const QDateTime &started = Started)
{
    return journalHeader(started, 2);
}

class RecordingJournalTest : public ::testing::Test
{
protected:
    QTemporaryDir mDir;
    QString folder() const { return mDir.filePath(QStringLiteral("recordings")); }
};

// The time zone of the process for one test.
class TimeZoneForTest
{
public:
    explicit TimeZoneForTest(const char *zone)
    {
        const char *before = std::getenv("TZ");
        mHad = before != nullptr;
        if (mHad)
            mBefore = before;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~TimeZoneForTest()
    {
        if (mHad)
            ::setenv("TZ", mBefore.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    bool mHad = false;
    std::string mBefore;
};

} // namespace metrolog
