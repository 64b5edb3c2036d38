#pragma once

// Recording files that are not what they seem, built small and readable
// with SQL: the program must read them as data and nothing else.

#include "JournalHeaders.h"
#include "Readings.h"

#include "store/RecordingJournal.h"
#include "store/SqliteDatabase.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QString>

#include <gtest/gtest.h>

namespace metrolog::hostile {

// A journal as the program writes it, `samples` samples of volts a second
// apart, ended or left as a crash leaves it. Returns its path.
inline QString journal(const QString &path, int samples, bool ended = true)
{
    const JournalHeader header = journalHeader(QDateTime(QDate(2026, 12, 15), QTime(10, 0, 0)), 1);
    RecordingJournal made;
    EXPECT_TRUE(made.createAt(path, header)) << made.errorText().toStdString();
    for (int i = 0; i < samples; ++i)
        EXPECT_TRUE(made.append(volts(1000 + i), header.started.addSecs(i)));
    if (ended)
        made.finish();
    else
        made.close();
    return path;
}

// Runs SQL on a file as anyone could.
inline void alter(const QString &path, const char *sql)
{
    SqliteDatabase file;
    ASSERT_TRUE(file.openExisting(path));
    ASSERT_TRUE(file.exec(sql)) << sql << ": " << file.errorText().toStdString();
    ASSERT_TRUE(file.exec("PRAGMA journal_mode=DELETE;"));
}

// Rows of every column without end: a view over it never finishes.
#define HOSTILE_ENDLESS "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n) "

constexpr const char *EndlessSamplesSql =
    "DROP TABLE SampleRecords; CREATE VIEW SampleRecords AS " HOSTILE_ENDLESS
    "SELECT NULL AS ID, '2026-12-15 10:00:00' AS SDATE, 2 AS ACDC, x AS DIGITS, 1 AS UNIT, 1 AS RANGE, "
    "1 AS SIGN, 0.0001 AS MULTIPLY, 1 AS AUTO FROM n WHERE x < 0;";
constexpr const char *EndlessRecordingSql =
    "DROP TABLE Recording; CREATE VIEW Recording AS " HOSTILE_ENDLESS
    "SELECT '0.10' AS VERSION, '2026-12-15T10:00:00' AS STARTED, 1 AS INTERVAL, 'meter' AS DEVICE, "
    "0 AS ENDED FROM n WHERE x < 0;";
// SDATE computed, two megabytes of it for every row read.
constexpr const char *ComputedDateSql =
    "ALTER TABLE SampleRecords RENAME TO Kept; "
    "CREATE TABLE SampleRecords (ID INT PRIMARY KEY, SD Date, "
    "SDATE Date AS (SD || printf('%.*c', 2000000, 'x')), ACDC INT, DIGITS INT, UNIT INT, RANGE INT, "
    "SIGN Number, MULTIPLY Number, AUTO INT); "
    "INSERT INTO SampleRecords (SD, ACDC, DIGITS, UNIT, RANGE, SIGN, MULTIPLY, AUTO) "
    "SELECT SDATE, ACDC, DIGITS, UNIT, RANGE, SIGN, MULTIPLY, AUTO FROM Kept; DROP TABLE Kept;";
// Whoever saves the recording into this file loses its samples.
constexpr const char *ExportsTriggerSql =
    "CREATE TRIGGER Wipe AFTER INSERT ON Exports BEGIN DELETE FROM SampleRecords; END;";

// Rows whose columns are not what the program writes, each of which would
// read as some plausible number; every one must be left out.
constexpr const char *UnreadableRowsSql =
    "INSERT INTO SampleRecords (ID, SDATE, ACDC, DIGITS, UNIT, RANGE, SIGN, MULTIPLY, AUTO) VALUES "
    "(NULL, '2026-12-15 11:00:00', 2, 'abc', 1, 1, 1, 0.0001, 1), "
    "(NULL, '2026-12-15 11:00:01', 2, 1099511627781, 1, 1, 1, 0.0001, 1), "
    "(NULL, '2026-12-15 11:00:02', 2, 12.9, 1, 1, 1, 0.0001, 1), "
    "(NULL, '2026-12-15 11:00:03', 2, '123456789012345678901234', 1, 1, 1, 0.0001, 1), "
    "(NULL, '2026-12-15 11:00:04', 2, 1000, printf('%.*c', 1048576, 'x'), 1, 1, 0.0001, 1), "
    "(NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL), "
    "(NULL, '2026-12-15 11:00:06', 2, 1000, 1, 1, 0.5, 0.0001, 1), "
    "(NULL, '2026-12-15 11:00:07', 2, 1000, 1, 1, 1, 0.5, 1), "
    "(NULL, '2026-12-15 11:00:08', 2, 1000, 1, 8, 1, 0.0001, 1), "
    "(NULL, '2026-12-15 11:00:09', 2, 1000, 16, 1, 1, 0.0001, 1), "
    "(NULL, '2026-12-15 11:00:10', 9, 1000, 1, 1, 1, 0.0001, 1);";
constexpr int UnreadableRows = 11;

// Every file of a folder with a hash of its bytes: equal prints, the same
// files with the same bytes.
inline QMap<QString, QByteArray> folderPrint(const QString &folder)
{
    QMap<QString, QByteArray> print;
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        QFile file(QDir(folder).filePath(name));
        print[name] = file.open(QIODevice::ReadOnly)
            ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex()
            : QByteArray("<unreadable>");
    }
    return print;
}

} // namespace metrolog::hostile
