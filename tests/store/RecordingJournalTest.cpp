/*
 * Checks RecordingJournal, which writes each recording into its own SQLite file in a folder. The
 * tests cover its rows against a RecordStore fed the same samples, the facts and file name it
 * records, and its failures on a blocked folder or a file size limit. They also cover the samples
 * it holds back and writes later, what survives a kill, and how the start is written. Each test
 * calls create, then append, then finish or close; JournalFolder and recordingText read the
 * results back.
 */
#include "FileSizeLimit.h"
#include "RecordingJournalFixture.h"
#include "SampleRows.h"

#include "store/JournalFolder.h"
#include "store/RecordStore.h"
#include "store/RecordingJournal.h"
#include "store/SqliteDatabase.h"
#include "store/SqliteStatement.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace metrolog {
namespace {

TEST_F(RecordingJournalTest, HoldsTheStoresRowsAndTheRecordingsFacts)
{
    RecordStore store;
    ASSERT_TRUE(store.open());
    RecordingJournal journal;
    ASSERT_TRUE(journal.create(folder(), header())) << journal.errorText().toStdString();
    // The file is named after the start in local time, with dashes for colons, so a start at
    // 13:04:05 on 2026-12-15 gives 2026-12-15T13-04-05.db.
    EXPECT_EQ(journal.filePath(), QDir(folder()).filePath(QStringLiteral("2026-12-15T13-04-05.db")));
    // Store and journal get the same five samples, two seconds apart, so their rows can be
    // compared whole.
    for (int i = 0; i < 5; ++i) {
        const QDateTime taken = Started.addSecs(2 * i);
        ASSERT_TRUE(store.insertSample(readingNumber(i), taken));
        ASSERT_TRUE(journal.append(readingNumber(i), taken));
    }
    ASSERT_TRUE(journal.finish());

    SqliteDatabase file;
    ASSERT_TRUE(file.openExisting(journal.filePath()));
    EXPECT_EQ(allRows(file), allRows(store.database()));
    SqliteStatement schema = file.prepare("SELECT sql FROM sqlite_master WHERE name = 'SampleRecords';");
    ASSERT_EQ(schema.step(), SqliteStatement::Step::Row);
    // sqlite_master keeps the CREATE statement without its closing semicolon, so one is added
    // before comparing with the store's text.
    EXPECT_EQ(schema.columnText(0) + QLatin1Char(';'), QString::fromLatin1(RecordStore::CreateTableSql));
    SqliteStatement facts = file.prepare("SELECT VERSION, STARTED, INTERVAL, DEVICE, ENDED FROM Recording;");
    ASSERT_EQ(facts.step(), SqliteStatement::Step::Row);
    EXPECT_EQ(facts.columnText(0), QStringLiteral("0.10"));
    EXPECT_EQ(QDateTime::fromString(facts.columnText(1), Qt::ISODate), Started);
    // STARTED carries its offset or a Z, so it reads back as the same instant whatever the local
    // zone.
    EXPECT_TRUE(facts.columnText(1).contains(QLatin1Char('+')) || facts.columnText(1).contains(QLatin1Char('-'))
                || facts.columnText(1).endsWith(QLatin1Char('Z')));
    EXPECT_EQ(facts.columnInt(2), 2);
    EXPECT_EQ(facts.columnText(3), QStringLiteral("/dev/ttyUSB0"));
    // ENDED is 1 here because finish succeeded; a finish that fails leaves the journal unended, as
    // the full-disk test shows.
    EXPECT_EQ(facts.columnInt(4), 1);
    SqliteStatement mode = file.prepare("PRAGMA journal_mode;");
    ASSERT_EQ(mode.step(), SqliteStatement::Step::Row);
    EXPECT_EQ(mode.columnText(0), QStringLiteral("wal"));
}

TEST_F(RecordingJournalTest, ASecondRecordingInTheSameSecondGetsItsOwnFile)
{
    RecordingJournal first;
    RecordingJournal second;
    ASSERT_TRUE(first.create(folder(), header()));
    // Both start in the same second: the second gets the suffix -2 rather than taking the first's
    // file, and the folder lists it last.
    ASSERT_TRUE(second.create(folder(), header()));
    EXPECT_NE(first.filePath(), second.filePath());
    EXPECT_TRUE(second.filePath().endsWith(QStringLiteral("2026-12-15T13-04-05-2.db")));
    const QStringList journals = JournalFolder(folder()).journals();
    ASSERT_EQ(journals.size(), 2);
    EXPECT_EQ(journals.back(), second.filePath());
}

TEST_F(RecordingJournalTest, AFileInTheWayOfTheFolderIsReported)
{
    // A plain file where the folder should be stops create from making the folder.
    QFile blocker(folder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    RecordingJournal journal;
    EXPECT_FALSE(journal.create(folder(), header()));
    EXPECT_TRUE(journal.errorText().contains(QStringLiteral("cannot be made"))) << journal.errorText().toStdString();
    EXPECT_FALSE(journal.isOpen());
}

TEST_F(RecordingJournalTest, AFullDiskFailsTheSampleAndALaterSampleStillGoesIn)
{
    RecordingJournal journal;
    ASSERT_TRUE(journal.create(folder(), header()));
    ASSERT_TRUE(journal.append(readingNumber(0), Started));

    // The soft file size limit drops to 1024 bytes; with SIGXFSZ ignored, a write past it fails
    // with an error instead of ending the process. Up to 49 appends are tried until one fails.
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tiny = previous;
    tiny.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
    bool failed = false;
    for (int i = 1; i < 50 && !failed; ++i)
        failed = !journal.append(readingNumber(i), Started.addSecs(i));
    // Limit and handler come back before the last append, which must then succeed without the
    // journal being made again.
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_TRUE(failed);
    EXPECT_FALSE(journal.errorText().isEmpty());
    EXPECT_TRUE(journal.append(readingNumber(99), Started.addSecs(99)));
}

// What a full disk refused goes in, in order, with the first sample it
// takes again, so the journal has no hole; at the end, a journal that still
// lacks samples does not count as ended.
TEST_F(RecordingJournalTest, SamplesAFullDiskRefusedGoInInOrderOnceThereIsRoom)
{
    RecordStore store;
    ASSERT_TRUE(store.open());
    RecordingJournal journal;
    ASSERT_TRUE(journal.create(folder(), header()));
    int next = 0;
    const auto take = [&] {
        const QDateTime taken = Started.addSecs(next);
        EXPECT_TRUE(store.insertSample(readingNumber(next), taken));
        return journal.append(readingNumber(next++), taken);
    };
    ASSERT_TRUE(take());
    int refused = 0;
    {
        const FileSizeLimit full(1024);
        for (int i = 0; i < 30; ++i)
            refused += take() ? 0 : 1;
        // Each refused sample is held back in the journal, so unwritten counts them.
        EXPECT_EQ(journal.unwritten(), static_cast<std::size_t>(refused));
    }
    EXPECT_EQ(refused, 30);
    // The first sample with room writes the 30 held back before itself, in order, so the journal's
    // rows equal the store's.
    ASSERT_TRUE(take()) << journal.errorText().toStdString();
    EXPECT_EQ(journal.unwritten(), 0u);
    {
        SqliteDatabase file;
        ASSERT_TRUE(file.openExisting(journal.filePath()));
        EXPECT_EQ(allRows(file), allRows(store.database()));
    }

    {
        const FileSizeLimit full(1024);
        EXPECT_FALSE(take());
        EXPECT_FALSE(journal.finish());
    }
    // 33 samples were taken and 32 written; the last is still held, and with the failed finish the
    // journal does not count as ended.
    const std::optional<JournalSummary> summary = JournalFolder::read(journal.filePath());
    ASSERT_TRUE(summary.has_value());
    EXPECT_FALSE(summary->ended);
    EXPECT_EQ(summary->samples, next - 1);
}

// A recording process killed in the middle of its run: every sample it
// committed is in the journal.
TEST_F(RecordingJournalTest, SamplesCommittedBeforeAKillSurvive)
{
    // The probe learns the name a journal with this header gets; its files are removed so the
    // child's journal takes that same name, without a -2 suffix.
    const int committed = 25;
    QString path;
    {
        RecordingJournal probe;
        ASSERT_TRUE(probe.create(folder(), header()));
        path = probe.filePath();
    }
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-wal"));
    QFile::remove(path + QStringLiteral("-shm"));

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        RecordingJournal journal;
        if (!journal.create(folder(), header()))
            _exit(2);
        for (int i = 0; i < committed; ++i) {
            if (!journal.append(readingNumber(i), Started.addSecs(i)))
                _exit(3);
        }
        // SIGKILL ends the child without destructors or a finish, as a crash would; _exit(4) runs
        // only if raise returned.
        raise(SIGKILL);
        _exit(4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Any other status, such as exit code 2 or 3 from a failed create or append, fails the test.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

    const std::optional<JournalSummary> summary = JournalFolder(folder()).newest();
    ASSERT_TRUE(summary.has_value());
    EXPECT_EQ(summary->path, path);
    EXPECT_EQ(summary->samples, committed);
    EXPECT_FALSE(summary->ended);
    EXPECT_EQ(summary->started, Started);

    RecordStore store;
    ASSERT_TRUE(store.open());
    // An empty text means the restore succeeded.
    ASSERT_EQ(store.restoreFrom(path), QString());
    EXPECT_EQ(store.GetRecordCount(), committed);
}

// Reads one column of the Recording row; the markers in angle brackets take part in the
// comparison, so a missing file or row shows in the failure text.
QString recordingText(const QString &path, const char *column)
{
    SqliteDatabase file;
    if (!file.openExisting(path))
        return QStringLiteral("<unreadable>");
    SqliteStatement statement = file.prepare(QByteArray("SELECT ") + column + " FROM Recording;");
    if (!statement.isValid() || statement.step() != SqliteStatement::Step::Row)
        return QStringLiteral("<none>");
    return statement.columnText(0);
}

TEST_F(RecordingJournalTest, TheStartIsWrittenWithItsOffsetFromUtc)
{
    // With the local zone set to Berlin, a date made without a zone is +01:00 in December and
    // +02:00 in July's summer time; a UTC start is written with Z.
    const TimeZoneForTest berlin("Europe/Berlin");
    struct Case {
        QDateTime started;
        const char *written;
    };
    const Case cases[] = {
        {QDateTime(QDate(2026, 12, 15), QTime(23, 24, 6)), "2026-12-15T23:24:06+01:00"},
        {QDateTime(QDate(2026, 7, 1), QTime(8, 0, 0)), "2026-07-01T08:00:00+02:00"},
        {QDateTime(QDate(2026, 12, 15), QTime(22, 24, 6), Qt::UTC), "2026-12-15T22:24:06Z"},
    };
    for (const Case &c : cases) {
        RecordingJournal journal;
        ASSERT_TRUE(journal.create(folder(), header(c.started)));
        ASSERT_TRUE(journal.append(readingNumber(0), c.started));
        journal.close();
        EXPECT_EQ(recordingText(journal.filePath(), "STARTED"), QString::fromLatin1(c.written));
        const std::optional<JournalSummary> summary = JournalFolder::read(journal.filePath());
        ASSERT_TRUE(summary.has_value()) << c.written;
        // QDateTime equality compares instants, so the start read back matches whatever zone it
        // was given in.
        EXPECT_EQ(summary->started, c.started) << c.written;
    }
}

} // namespace
} // namespace metrolog
