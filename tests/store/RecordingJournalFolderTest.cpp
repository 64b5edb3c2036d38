#include "RecordingJournalFixture.h"

#include "store/JournalFolder.h"
#include "store/JournalLock.h"
#include "store/RecordingJournal.h"
#include "store/SqliteDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace metrolog {
namespace {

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

} // namespace
} // namespace metrolog
