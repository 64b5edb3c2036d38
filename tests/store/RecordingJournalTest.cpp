#include "store/JournalFolder.h"
#include "store/RecordStore.h"
#include "store/RecordingJournal.h"
#include "store/SqliteDatabase.h"
#include "store/SqliteStatement.h"

#include "meter/Reading.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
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
    JournalHeader h;
    h.version = QStringLiteral("0.10");
    h.started = started;
    h.interval = 2;
    h.device = QStringLiteral("/dev/ttyUSB0");
    return h;
}

// Every column of every row, in insertion order, as text: what "the same
// rows" means for the journal and the store.
QStringList allRows(SqliteDatabase &database, const char *table = "SampleRecords")
{
    const QByteArray sql = QByteArray("SELECT quote(ID), quote(SDATE), quote(ACDC), quote(DIGITS), "
                                      "quote(UNIT), quote(RANGE), quote(SIGN), quote(MULTIPLY), "
                                      "quote(AUTO) FROM ")
        + table + " ORDER BY rowid;";
    SqliteStatement statement = database.prepare(sql.constData());
    QStringList rows;
    while (statement.step() == SqliteStatement::Step::Row) {
        QStringList columns;
        for (int c = 0; c < 9; ++c)
            columns << statement.columnText(c);
        rows << columns.join(QLatin1Char('|'));
    }
    return rows;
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
