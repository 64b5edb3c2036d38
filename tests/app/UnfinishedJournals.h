/*
 * Helpers for the restore-offer tests: leaveUnfinishedJournal writes a journal as a crash would
 * leave it, journalRows reads its rows back for comparison, and restoreQuestion builds the exact
 * question the window is expected to ask.
 */
#pragma once

#include "JournalHeaders.h"
#include "Readings.h"
#include "SampleRows.h"

#include "store/RecordingJournal.h"
#include "store/SqliteDatabase.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace metrolog {

inline QStringList journalRows(const QString &path)
{
    SqliteDatabase database;
    // An unopenable file yields one "<unreadable>" row, so comparing it with expected rows fails
    // visibly instead of matching an empty list.
    if (!database.openExisting(path))
        return {QStringLiteral("<unreadable>")};
    return allRows(database);
}

// An unfinished journal left by a crash, with `samples` samples.
inline QString leaveUnfinishedJournal(const QString &folder, const QDateTime &started, int samples)
{
    RecordingJournal journal;
    EXPECT_TRUE(journal.create(folder, journalHeader(started, 2)));
    // Sample i has value volts(1000 + i) and lies 2*i seconds after `started`; zero samples leave
    // a journal with no rows.
    for (int i = 0; i < samples; ++i)
        EXPECT_TRUE(journal.append(volts(1000 + i), started.addSecs(2 * i)));
    // Closed without finish(), so nothing in it says the recording ended.
    journal.close();
    return journal.filePath();
}

inline QString restoreQuestion(const QDateTime &started, int samples)
{
    // `started` is formatted as given, with no conversion, so callers pass it in local time.
    return QStringLiteral("The recording started %1 (%2 samples) did not end normally. Restore it?")
        .arg(started.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
        .arg(samples);
}

} // namespace metrolog
