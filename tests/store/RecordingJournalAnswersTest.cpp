/*
 * Checks how journals are answered, listed and restored. A journal in the older layout, without
 * the ANSWER column and with its start in local time, must still be read with its start and sample
 * count, and answered without changing its rows. JournalFolder::unfinished must offer each
 * journal, locked, newest start first, dropping the answered ones and leaving out the finished and
 * the empty ones. RestoreTest compares restored rows with a store filled directly, and checks that
 * a file which is not a recording leaves the target store with its single row.
 */
#include "RecordingJournalFixture.h"
#include "SampleRows.h"

#include "store/JournalFolder.h"
#include "store/RecordStore.h"
#include "store/RecordingJournal.h"
#include "store/SqliteDatabase.h"
#include "store/SqliteStatement.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace metrolog {
namespace {

// A journal as versions before the offset and the answer wrote it: read as
// before, its start in local time, and answered without losing a row.
TEST_F(RecordingJournalTest, AJournalOfAnOlderVersionIsReadAndAnswered)
{
    // In Berlin in December, local time is UTC+1, so a start of 13:04:05 written without an offset
    // must read back as 12:04:05 UTC.
    const TimeZoneForTest berlin("Europe/Berlin");
    RecordingJournal journal;
    ASSERT_TRUE(journal.create(folder(), header()));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(journal.append(readingNumber(i), Started.addSecs(i)));
    journal.close();
    const QString path = journal.filePath();
    QStringList rows;
    {
        SqliteDatabase file;
        ASSERT_TRUE(file.openExisting(path));
        // Removing ANSWER and writing STARTED without an offset gives the layout of an older
        // version.
        ASSERT_TRUE(file.exec("ALTER TABLE Recording DROP COLUMN ANSWER;")) << file.errorText().toStdString();
        ASSERT_TRUE(file.exec("UPDATE Recording SET STARTED = '2026-12-15T13:04:05';"));
        // The rows are captured before answering, so the end of the test can prove that answering
        // changed none of them.
        rows = allRows(file);
    }

    std::optional<JournalSummary> summary = JournalFolder::read(path);
    ASSERT_TRUE(summary.has_value());
    EXPECT_EQ(summary->started, Started);
    EXPECT_EQ(summary->started.toSecsSinceEpoch(),
              QDateTime(QDate(2026, 12, 15), QTime(12, 4, 5), Qt::UTC).toSecsSinceEpoch());
    EXPECT_EQ(summary->samples, 3);
    // A journal without the ANSWER column reads as never asked.
    EXPECT_EQ(summary->answer, RestoreAnswer::NotAsked);

    QString error;
    // Answering an old-layout journal must work, and a later answer must replace an earlier one.
    ASSERT_TRUE(RecordingJournal::noteAnswer(path, RestoreAnswer::Declined, &error)) << error.toStdString();
    summary = JournalFolder::read(path);
    ASSERT_TRUE(summary.has_value());
    EXPECT_EQ(summary->answer, RestoreAnswer::Declined);
    EXPECT_EQ(summary->started, Started);
    ASSERT_TRUE(RecordingJournal::noteAnswer(path, RestoreAnswer::Restored, &error)) << error.toStdString();
    EXPECT_EQ(JournalFolder::read(path)->answer, RestoreAnswer::Restored);
    SqliteDatabase file;
    ASSERT_TRUE(file.openExisting(path));
    EXPECT_EQ(allRows(file), rows);
}

TEST_F(RecordingJournalTest, UnfinishedJournalsComeNewestFirstUntilAnswered)
{
    const TimeZoneForTest berlin("Europe/Berlin");
    // Leaves a journal in the folder with the given start and number of samples, finishing it only
    // when ended is true, and returns its path.
    const auto leave = [&](const QDateTime &started, int samples, bool ended) {
        RecordingJournal journal;
        EXPECT_TRUE(journal.create(folder(), header(started)));
        for (int i = 0; i < samples; ++i)
            EXPECT_TRUE(journal.append(readingNumber(i), started.addSecs(i)));
        if (ended)
            journal.finish();
        journal.close();
        return journal.filePath();
    };
    const QString older = leave(Started, 2, false);
    leave(Started.addSecs(60), 0, false);
    // Named after a later local time, but started earlier: the clock or
    // the time zone changed in between.
    const QString earliest = leave(Started.addSecs(-120).toOffsetFromUtc(10 * 3600), 1, false);
    const QString newer = leave(Started.addSecs(3600), 5, false);
    leave(Started.addSecs(7200), 3, true);

    const JournalFolder journals(folder());
    QStringList offered;
    for (const UnfinishedJournal &journal : journals.unfinished()) {
        offered << journal.summary.path;
        // Each offered journal holds its lock for as long as it is in the list.
        EXPECT_TRUE(journal.lock.isLocked());
    }
    // The journal with no samples and the finished one are left out; the rest are ordered by real
    // start time.
    EXPECT_EQ(offered, (QStringList{newer, older, earliest}));

    QString error;
    ASSERT_TRUE(RecordingJournal::noteAnswer(newer, RestoreAnswer::Restored, &error));
    ASSERT_TRUE(RecordingJournal::noteAnswer(earliest, RestoreAnswer::Declined, &error));
    // Both answers take their journals out of the list, whether the answer was Restored or
    // Declined.
    const std::vector<UnfinishedJournal> left = journals.unfinished();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].summary.path, older);
}

class RestoreTest : public RecordingJournalTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mSource.open());
        for (int i = 0; i < 7; ++i)
            ASSERT_TRUE(mSource.insertSample(readingNumber(i), Started.addSecs(i % 3 == 0 ? i : i - 1)));
        ASSERT_TRUE(mTarget.open());
        // One row that is not part of the source: a restore must replace it, and a refusal must
        // leave it alone.
        ASSERT_TRUE(mTarget.insertSample(readingNumber(42), Started));
    }

    // Creates file.db in the temporary folder and runs the given SQL in it.
    QString makeFile(const QByteArray &sql)
    {
        const QString path = mDir.filePath(QStringLiteral("file.db"));
        SqliteDatabase database;
        EXPECT_TRUE(database.open(path));
        EXPECT_TRUE(database.exec(sql.constData())) << database.errorText().toStdString();
        return path;
    }

    RecordStore mSource;
    RecordStore mTarget;
};

TEST_F(RestoreTest, AJournalComesBackRowForRow)
{
    RecordingJournal journal;
    ASSERT_TRUE(journal.create(folder(), header()));
    for (int i = 0; i < 7; ++i)
        ASSERT_TRUE(journal.append(readingNumber(i), Started.addSecs(i % 3 == 0 ? i : i - 1)));
    journal.close();

    const std::uint64_t before = mTarget.revision();
    ASSERT_EQ(mTarget.restoreFrom(journal.filePath()), QString());
    EXPECT_EQ(allRows(mTarget.database()), allRows(mSource.database()));
    // A restore must change the store's revision.
    EXPECT_NE(mTarget.revision(), before);
}

TEST_F(RestoreTest, AnExportedDatabaseComesBackRowForRow)
{
    // An empty Records table with the export's columns; the source's rows are then copied into it
    // through an attached database.
    const QByteArray copy = QByteArray("CREATE TABLE Records (ID INT PRIMARY KEY, SDATE Date, ACDC INT, "
                                       "DIGITS INT, UNIT INT, RANGE INT, SIGN Number, MULTIPLY Number, "
                                       "AUTO INT);");
    const QString path = makeFile(copy);
    SqliteStatement attach = mSource.database().prepare("ATTACH DATABASE ?1 AS x;");
    attach.bindText(1, path);
    ASSERT_EQ(attach.step(), SqliteStatement::Step::Done);
    // The prepared statement is released before the database is detached.
    attach = SqliteStatement();
    ASSERT_TRUE(mSource.database().exec("INSERT INTO x.Records SELECT * FROM main.SampleRecords;"));
    ASSERT_TRUE(mSource.database().exec("DETACH DATABASE x;"));

    ASSERT_EQ(mTarget.restoreFrom(path), QString());
    EXPECT_EQ(allRows(mTarget.database()), allRows(mSource.database()));
}

TEST_F(RestoreTest, WhatIsNoRecordingChangesNothing)
{
    struct Case {
        const char *name;
        QByteArray sql;      // a database made with this, or
        QByteArray content;  // a plain file with this
    };
    const Case cases[] = {
        {"text file", {}, "DATE;ACDC;VALUE;UNIT;AUTO\n"},
        {"empty file", {}, ""},
        {"other database", "CREATE TABLE Parts (NAME TEXT);", {}},
        {"table without the columns", "CREATE TABLE Records (SDATE Date, VALUE Number);", {}},
    };
    for (const Case &c : cases) {
        const QString path = mDir.filePath(QStringLiteral("case.db"));
        // The file left by the previous case is removed, so each case starts from a new file.
        QFile::remove(path);
        if (!c.sql.isEmpty()) {
            SqliteDatabase database;
            ASSERT_TRUE(database.open(path));
            ASSERT_TRUE(database.exec(c.sql.constData()));
        } else {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.content);
        }
        const QString why = mTarget.restoreFrom(path);
        EXPECT_FALSE(why.isEmpty()) << c.name;
        EXPECT_EQ(mTarget.GetRecordCount(), 1) << c.name;
    }
    EXPECT_FALSE(mTarget.restoreFrom(mDir.filePath(QStringLiteral("missing.db"))).isEmpty());
    // A refused restore of a missing file must not create that file.
    EXPECT_FALSE(QFile::exists(mDir.filePath(QStringLiteral("missing.db"))));
    // A folder is refused as well, and through all these refusals the target keeps its one row.
    EXPECT_FALSE(mTarget.restoreFrom(mDir.path()).isEmpty());
    EXPECT_EQ(mTarget.GetRecordCount(), 1);
}

} // namespace
} // namespace metrolog
