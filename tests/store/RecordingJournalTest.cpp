#include "FileSizeLimit.h"
#include "JournalHeaders.h"
#include "SampleRows.h"

#include "store/JournalFolder.h"
#include "store/JournalLock.h"
#include "store/RecordStore.h"
#include "store/RecordingJournal.h"
#include "store/SqliteDatabase.h"
#include "store/SqliteStatement.h"

#include "meter/Reading.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace metrolog {
namespace {

const QDateTime Started(QDate(2026, 12, 15), QTime(13, 4, 5));

Reading readingNumber(int i)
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

JournalHeader header(const QDateTime &started = Started)
{
    return journalHeader(started, 2);
}

class RecordingJournalTest : public ::testing::Test
{
protected:
    QTemporaryDir mDir;
    QString folder() const { return mDir.filePath(QStringLiteral("recordings")); }
};

TEST_F(RecordingJournalTest, HoldsTheStoresRowsAndTheRecordingsFacts)
{
    RecordStore store;
    ASSERT_TRUE(store.open());
    RecordingJournal journal;
    ASSERT_TRUE(journal.create(folder(), header())) << journal.errorText().toStdString();
    EXPECT_EQ(journal.filePath(), QDir(folder()).filePath(QStringLiteral("2026-12-15T13-04-05.db")));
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
    EXPECT_EQ(schema.columnText(0) + QLatin1Char(';'), QString::fromLatin1(RecordStore::CreateTableSql));
    SqliteStatement facts = file.prepare("SELECT VERSION, STARTED, INTERVAL, DEVICE, ENDED FROM Recording;");
    ASSERT_EQ(facts.step(), SqliteStatement::Step::Row);
    EXPECT_EQ(facts.columnText(0), QStringLiteral("0.10"));
    EXPECT_EQ(QDateTime::fromString(facts.columnText(1), Qt::ISODate), Started);
    EXPECT_TRUE(facts.columnText(1).contains(QLatin1Char('+')) || facts.columnText(1).contains(QLatin1Char('-'))
                || facts.columnText(1).endsWith(QLatin1Char('Z')));
    EXPECT_EQ(facts.columnInt(2), 2);
    EXPECT_EQ(facts.columnText(3), QStringLiteral("/dev/ttyUSB0"));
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
    ASSERT_TRUE(second.create(folder(), header()));
    EXPECT_NE(first.filePath(), second.filePath());
    EXPECT_TRUE(second.filePath().endsWith(QStringLiteral("2026-12-15T13-04-05-2.db")));
    const QStringList journals = JournalFolder(folder()).journals();
    ASSERT_EQ(journals.size(), 2);
    EXPECT_EQ(journals.back(), second.filePath());
}

TEST_F(RecordingJournalTest, AFileInTheWayOfTheFolderIsReported)
{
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

    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tiny = previous;
    tiny.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
    bool failed = false;
    for (int i = 1; i < 50 && !failed; ++i)
        failed = !journal.append(readingNumber(i), Started.addSecs(i));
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
        EXPECT_EQ(journal.unwritten(), static_cast<std::size_t>(refused));
    }
    EXPECT_EQ(refused, 30);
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
    const std::optional<JournalSummary> summary = JournalFolder::read(journal.filePath());
    ASSERT_TRUE(summary.has_value());
    EXPECT_FALSE(summary->ended);
    EXPECT_EQ(summary->samples, next - 1);
}

// A recording process killed in the middle of its run: every sample it
// committed is in the journal.
TEST_F(RecordingJournalTest, SamplesCommittedBeforeAKillSurvive)
{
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
        raise(SIGKILL);
        _exit(4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

    const std::optional<JournalSummary> summary = JournalFolder(folder()).newest();
    ASSERT_TRUE(summary.has_value());
    EXPECT_EQ(summary->path, path);
    EXPECT_EQ(summary->samples, committed);
    EXPECT_FALSE(summary->ended);
    EXPECT_EQ(summary->started, Started);

    RecordStore store;
    ASSERT_TRUE(store.open());
    ASSERT_EQ(store.restoreFrom(path), QString());
    EXPECT_EQ(store.GetRecordCount(), committed);
}

TEST_F(RecordingJournalTest, PruningKeepsTheNewestJournals)
{
    for (int i = 0; i < 5; ++i) {
        RecordingJournal journal;
        ASSERT_TRUE(journal.create(folder(), header(Started.addSecs(i * 3600))));
        ASSERT_TRUE(journal.finish());
    }
    QFile other(QDir(folder()).filePath(QStringLiteral("notes.db")));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();

    const JournalFolder journals(folder());
    EXPECT_EQ(journals.prune(0), 0);
    EXPECT_EQ(journals.prune(2), 3);
    const QStringList left = journals.journals();
    ASSERT_EQ(left.size(), 2);
    EXPECT_TRUE(left[0].endsWith(QStringLiteral("2026-12-15T16-04-05.db")));
    EXPECT_TRUE(left[1].endsWith(QStringLiteral("2026-12-15T17-04-05.db")));
    EXPECT_TRUE(other.exists());
}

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

// Files named as journals that are none: an empty one (as a recording's
// first instant leaves it), one of another kind, a database without the
// tables.
QStringList leaveFilesThatAreNoJournals(const QString &folder, const QStringList &names)
{
    QDir().mkpath(folder);
    QStringList paths;
    for (int i = 0; i < names.size(); ++i) {
        const QString path = QDir(folder).filePath(names[i]);
        if (i % 3 == 2) {
            SqliteDatabase database;
            EXPECT_TRUE(database.open(path));
            EXPECT_TRUE(database.exec("CREATE TABLE Notes (TEXT TEXT);"));
        } else {
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(i % 3 == 0 ? QByteArray() : QByteArray("DATE;ACDC;VALUE;UNIT;AUTO\n"));
        }
        paths << path;
    }
    return paths;
}

// Housekeeping counts and deletes only what the user no longer needs: the
// recordings that ended or whose offer was answered, the newest kept by the
// instant they started. What did not end, what runs, and what is no
// journal stays, whatever its age.
TEST_F(RecordingJournalTest, PruningCountsOnlyEndedOrAnsweredJournalsByTheirStart)
{
    const auto make = [&](const QDateTime &started, int samples, bool ended) {
        RecordingJournal journal;
        EXPECT_TRUE(journal.create(folder(), header(started)));
        for (int i = 0; i < samples; ++i)
            EXPECT_TRUE(journal.append(readingNumber(i), started.addSecs(i)));
        if (ended)
            journal.finish();
        journal.close();
        return journal.filePath();
    };
    const QDateTime day(QDate(2026, 12, 1), QTime(8, 0, 0), Qt::OffsetFromUTC, 3600);
    RecordingJournal running;
    ASSERT_TRUE(running.create(folder(), header(day)));
    ASSERT_TRUE(running.append(readingNumber(0), day));
    const QString crashed = make(day.addDays(1), 3, false);
    const QString crashedEmpty = make(day.addDays(2), 0, false);
    const QString declined = make(day.addDays(3), 2, false);
    QString error;
    ASSERT_TRUE(RecordingJournal::noteAnswer(declined, RestoreAnswer::Declined, &error));
    const QString ended = make(day.addDays(4), 2, true);
    // The clock went back an hour between these two: the later is named
    // after an earlier local time.
    const QString before = make(day.addDays(5), 2, true);
    const QString after = make(day.addDays(5).addSecs(1800).toOffsetFromUtc(0), 2, true);
    ASSERT_LT(QFileInfo(after).fileName(), QFileInfo(before).fileName());
    const QStringList noJournals = leaveFilesThatAreNoJournals(
        folder(), {QStringLiteral("2026-11-01T08-00-00.db"), QStringLiteral("2026-11-02T08-00-00.db"),
                   QStringLiteral("2026-11-03T08-00-00.db")});

    const JournalFolder journals(folder());
    EXPECT_EQ(journals.prune(2), 2);
    EXPECT_FALSE(QFile::exists(declined));
    EXPECT_FALSE(QFile::exists(ended));
    for (const QString &kept : QStringList{running.filePath(), crashed, crashedEmpty, before, after} + noJournals)
        EXPECT_TRUE(QFile::exists(kept)) << kept.toStdString();
    EXPECT_EQ(journals.prune(2), 0);
    EXPECT_EQ(journals.prune(1), 1);
    EXPECT_FALSE(QFile::exists(before));
    EXPECT_TRUE(QFile::exists(after));
}

// The order is that of the instants the recordings started, as recorded,
// not of the names in local time; a file that is no journal goes by its
// modification time and is never the newest journal.
TEST_F(RecordingJournalTest, JournalsComeInTheOrderTheyStarted)
{
    const TimeZoneForTest berlin("Europe/Berlin");
    const auto make = [&](const QDateTime &started, int samples) {
        RecordingJournal journal;
        EXPECT_TRUE(journal.create(folder(), header(started)));
        for (int i = 0; i < samples; ++i)
            EXPECT_TRUE(journal.append(readingNumber(i), started.addSecs(i)));
        journal.close();
        return journal.filePath();
    };
    // The night summer time ends, the hour from 02:00 comes twice: 02:30 and
    // 02:50 in summer time, then 02:35 in winter time.
    const QDateTime firstHalfPast(QDate(2026, 10, 25), QTime(0, 30, 0), Qt::UTC);
    const QString early = make(firstHalfPast.toLocalTime(), 2);
    const QString late = make(firstHalfPast.addSecs(3900).toLocalTime(), 3);
    const QString middle = make(firstHalfPast.addSecs(1200).toLocalTime(), 1);
    ASSERT_LT(QFileInfo(late).fileName(), QFileInfo(middle).fileName());
    const QString empty = leaveFilesThatAreNoJournals(folder(), {QStringLiteral("2026-10-26T08-00-00.db")}).front();
    {
        QFile file(empty);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2026, 10, 24), QTime(12, 0, 0), Qt::UTC),
                                     QFileDevice::FileModificationTime));
    }

    const JournalFolder journals(folder());
    EXPECT_EQ(journals.journals().join(QLatin1Char('\n')).toStdString(),
              (QStringList{empty, early, middle, late}).join(QLatin1Char('\n')).toStdString());
    const std::optional<JournalSummary> newest = journals.newest();
    ASSERT_TRUE(newest.has_value());
    EXPECT_EQ(newest->path, late);
    QStringList offered;
    for (const UnfinishedJournal &journal : journals.unfinished())
        offered << journal.summary.path;
    EXPECT_EQ(offered.join(QLatin1Char('\n')).toStdString(),
              (QStringList{late, middle, early}).join(QLatin1Char('\n')).toStdString());
}

TEST_F(RecordingJournalTest, TheStartIsWrittenWithItsOffsetFromUtc)
{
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
        EXPECT_EQ(summary->started, c.started) << c.written;
    }
}

// A journal as versions before the offset and the answer wrote it: read as
// before, its start in local time, and answered without losing a row.
TEST_F(RecordingJournalTest, AJournalOfAnOlderVersionIsReadAndAnswered)
{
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
        ASSERT_TRUE(file.exec("ALTER TABLE Recording DROP COLUMN ANSWER;")) << file.errorText().toStdString();
        ASSERT_TRUE(file.exec("UPDATE Recording SET STARTED = '2026-12-15T13:04:05';"));
        rows = allRows(file);
    }

    std::optional<JournalSummary> summary = JournalFolder::read(path);
    ASSERT_TRUE(summary.has_value());
    EXPECT_EQ(summary->started, Started);
    EXPECT_EQ(summary->started.toSecsSinceEpoch(),
              QDateTime(QDate(2026, 12, 15), QTime(12, 4, 5), Qt::UTC).toSecsSinceEpoch());
    EXPECT_EQ(summary->samples, 3);
    EXPECT_EQ(summary->answer, RestoreAnswer::NotAsked);

    QString error;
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
        EXPECT_TRUE(journal.lock.isLocked());
    }
    EXPECT_EQ(offered, (QStringList{newer, older, earliest}));

    QString error;
    ASSERT_TRUE(RecordingJournal::noteAnswer(newer, RestoreAnswer::Restored, &error));
    ASSERT_TRUE(RecordingJournal::noteAnswer(earliest, RestoreAnswer::Declined, &error));
    const std::vector<UnfinishedJournal> left = journals.unfinished();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].summary.path, older);
}

TEST_F(RecordingJournalTest, ARecordingHoldsItsJournalLockedUntilItEnds)
{
    RecordingJournal journal;
    ASSERT_TRUE(journal.create(folder(), header()));
    JournalLock other;
    EXPECT_FALSE(other.lock(journal.filePath()));
    EXPECT_TRUE(other.errorText().contains(QStringLiteral("in use"))) << other.errorText().toStdString();
    ASSERT_TRUE(journal.finish());
    EXPECT_TRUE(other.lock(journal.filePath())) << other.errorText().toStdString();
    other.unlock();
    // Nothing is left beside the journal.
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files), QStringList{QFileInfo(journal.filePath()).fileName()});
}

// A recording running in another process: its journal is neither offered
// back nor deleted while it runs, and both once the process is gone.
TEST_F(RecordingJournalTest, TheJournalOfALiveProcessIsNeitherOfferedNorPruned)
{
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        RecordingJournal journal;
        if (!journal.create(folder(), header()))
            _exit(2);
        for (int i = 0; i < 3; ++i) {
            if (!journal.append(readingNumber(i), Started.addSecs(i)))
                _exit(3);
        }
        const char byte = 1;
        if (::write(ready[1], &byte, 1) != 1)
            _exit(4);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char byte = 0;
    const bool started = ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    const auto endChild = [&] {
        ::kill(child, SIGKILL);
        int status = 0;
        return waitpid(child, &status, 0) == child;
    };
    if (!started) {
        endChild();
        FAIL() << "the child did not start its recording";
    }
    RecordingJournal later;
    ASSERT_TRUE(later.create(folder(), header(Started.addSecs(60))));
    ASSERT_TRUE(later.finish());
    const JournalFolder journals(folder());
    const QString live = journals.journals().front();

    EXPECT_TRUE(journals.unfinished().empty());
    EXPECT_EQ(journals.prune(1), 0);
    EXPECT_TRUE(QFile::exists(live));

    ASSERT_TRUE(endChild());
    {
        const std::vector<UnfinishedJournal> offered = journals.unfinished();
        ASSERT_EQ(offered.size(), 1u);
        EXPECT_EQ(offered[0].summary.path, live);
        EXPECT_EQ(offered[0].summary.samples, 3);
    }
    // Crashed, it waits for the user's answer to its offer.
    EXPECT_EQ(journals.prune(1), 0);
    QString error;
    ASSERT_TRUE(RecordingJournal::noteAnswer(live, RestoreAnswer::Declined, &error)) << error.toStdString();
    EXPECT_EQ(journals.prune(1), 1);
    EXPECT_EQ(journals.journals(), QStringList{later.filePath()});
}

// On a full disk or in a read-only folder no lock file can be made, and no
// recording holds one: the crashed recording is offered, and pruned once
// answered, as ever.
TEST_F(RecordingJournalTest, AJournalWhoseLockFileCannotBeMadeIsStillOfferedAndPruned)
{
    RecordingJournal crashed;
    ASSERT_TRUE(crashed.create(folder(), header()));
    ASSERT_TRUE(crashed.append(readingNumber(0), Started));
    crashed.close();
    RecordingJournal later;
    ASSERT_TRUE(later.create(folder(), header(Started.addSecs(60))));
    ASSERT_TRUE(later.finish());
    ASSERT_TRUE(QFile::link(mDir.filePath(QStringLiteral("missing/lock")),
                            JournalLock::lockPathFor(crashed.filePath())));

    const JournalFolder journals(folder());
    {
        const std::vector<UnfinishedJournal> offered = journals.unfinished();
        ASSERT_EQ(offered.size(), 1u);
        EXPECT_EQ(offered[0].summary.path, crashed.filePath());
        EXPECT_FALSE(offered[0].lock.isLocked());
    }
    QString error;
    ASSERT_TRUE(RecordingJournal::noteAnswer(crashed.filePath(), RestoreAnswer::Restored, &error));
    EXPECT_EQ(journals.prune(1), 1);
    EXPECT_EQ(journals.journals(), QStringList{later.filePath()});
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
        ASSERT_TRUE(mTarget.insertSample(readingNumber(42), Started));
    }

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
    EXPECT_NE(mTarget.revision(), before);
}

TEST_F(RestoreTest, AnExportedDatabaseComesBackRowForRow)
{
    const QByteArray copy = QByteArray("CREATE TABLE Records (ID INT PRIMARY KEY, SDATE Date, ACDC INT, "
                                       "DIGITS INT, UNIT INT, RANGE INT, SIGN Number, MULTIPLY Number, "
                                       "AUTO INT);");
    const QString path = makeFile(copy);
    SqliteStatement attach = mSource.database().prepare("ATTACH DATABASE ?1 AS x;");
    attach.bindText(1, path);
    ASSERT_EQ(attach.step(), SqliteStatement::Step::Done);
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
    EXPECT_FALSE(QFile::exists(mDir.filePath(QStringLiteral("missing.db"))));
    EXPECT_FALSE(mTarget.restoreFrom(mDir.path()).isEmpty());
    EXPECT_EQ(mTarget.GetRecordCount(), 1);
}

} // namespace
} // namespace metrolog
