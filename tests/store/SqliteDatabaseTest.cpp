/*
 * Checks the SqliteDatabase and SqliteStatement wrappers. The tests cover failures keeping
 * SQLite's own message in errorText, a file opened for reading stopping a query that does endless
 * work, and a statement running again after reset with new bindings. They also check that moving a
 * database hands over its connection, and that a writer waits out a brief read lock instead of
 * failing.
 */
#include "store/SqliteDatabase.h"
#include "store/SqliteStatement.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <utility>

namespace metrolog {
namespace {

TEST(SqliteDatabase, AFailedOpenKeepsSqlitesText)
{
    QTemporaryDir folder;
    SqliteDatabase database;
    // A folder is no database file.
    EXPECT_FALSE(database.open(folder.path()));
    EXPECT_FALSE(database.isOpen());
    EXPECT_EQ(database.errorText().toStdString(), "unable to open database file");
}

TEST(SqliteDatabase, FailuresCarrySqlitesText)
{
    SqliteDatabase database;
    ASSERT_TRUE(database.open(QStringLiteral(":memory:")));
    // A statement cut short fails exec with SQLite's incomplete input; a prepare on a missing
    // table gives a statement that is not valid and sets errorText.
    EXPECT_FALSE(database.exec("CREATE TABLE"));
    EXPECT_EQ(database.errorText().toStdString(), "incomplete input");
    EXPECT_FALSE(database.prepare("SELECT * FROM Missing;").isValid());
    EXPECT_EQ(database.errorText().toStdString(), "no such table: Missing");
}

// A file opened for reading bounds the work of what is asked of it: a
// query that would never end is stopped with a clear text, and the file
// opened still reads.
TEST(SqliteDatabase, AFileOpenedForReadingStopsEndlessWork)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("small.db"));
    {
        SqliteDatabase made;
        ASSERT_TRUE(made.open(path));
        ASSERT_TRUE(made.exec("CREATE TABLE t (x INT); INSERT INTO t VALUES (1);"));
    }
    // Both the immutable and the ordinary reading open are checked.
    for (const bool immutable : {true, false}) {
        SqliteDatabase database;
        ASSERT_TRUE(database.openForReading(path, immutable));
        // The recursive count never yields x < 0, so the query would never finish on its own; it
        // stops with the budget text, and the insert fails because the file was opened for
        // reading.
        SqliteStatement endless = database.prepare(
            "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n) SELECT x FROM n WHERE x < 0;");
        ASSERT_TRUE(endless.isValid());
        EXPECT_EQ(endless.step(), SqliteStatement::Step::Error);
        EXPECT_TRUE(database.budgetExceeded());
        EXPECT_EQ(database.errorText().toStdString(),
                  "reading it takes far more work than a recording of its size needs");
        EXPECT_FALSE(database.exec("INSERT INTO t VALUES (2);"));
    }
}

TEST(SqliteDatabase, AStatementRunsAgainWithNewBindings)
{
    SqliteDatabase database;
    ASSERT_TRUE(database.open(QStringLiteral(":memory:")));
    SqliteStatement echo = database.prepare("SELECT ?1, ?2, ?3;");
    ASSERT_TRUE(echo.isValid());
    for (int run = 0; run < 2; ++run) {
        echo.reset();
        // 5000000000 needs more than 32 bits, and µ more than one byte of UTF-8, so both show that
        // values come back whole.
        ASSERT_TRUE(echo.bindInt(1, 5000000000LL + run));
        ASSERT_TRUE(echo.bindDouble(2, 0.0001 * run));
        ASSERT_TRUE(echo.bindText(3, QStringLiteral("\u00B5A %1").arg(run)));
        ASSERT_EQ(echo.step(), SqliteStatement::Step::Row);
        EXPECT_EQ(echo.columnInt64(0), 5000000000LL + run);
        EXPECT_EQ(echo.columnDouble(1), 0.0001 * run);
        EXPECT_EQ(echo.columnText(2), QStringLiteral("\u00B5A %1").arg(run));
        // After its one row the statement is done; reset readies it for the next run.
        EXPECT_EQ(echo.step(), SqliteStatement::Step::Done);
    }
}

TEST(SqliteDatabase, MovingHandsOverTheConnection)
{
    SqliteDatabase first;
    ASSERT_TRUE(first.open(QStringLiteral(":memory:")));
    ASSERT_TRUE(first.exec("CREATE TABLE T (A INT); INSERT INTO T VALUES (1);"));
    SqliteDatabase second = std::move(first);
    // The moved-from object no longer holds a connection, and totalChanges on the new one still
    // counts the insert made through the old.
    EXPECT_FALSE(first.isOpen());
    SqliteStatement count = second.prepare("SELECT count(*) FROM T;");
    ASSERT_EQ(count.step(), SqliteStatement::Step::Row);
    EXPECT_EQ(count.columnInt(0), 1);
    EXPECT_EQ(second.totalChanges(), 1);
}

// Another process reading a recording file (a journal being exported, say)
// holds its lock for moments only; a writer that meets it must wait those
// moments out instead of failing, or a journal is lost for a brief read.
TEST(SqliteDatabase, AWriterWaitsOutAShortReadInsteadOfFailing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("file.db"));
    SqliteDatabase writer;
    ASSERT_TRUE(writer.open(path));
    ASSERT_TRUE(writer.exec("CREATE TABLE T (A INT);"));

    SqliteDatabase reader;
    ASSERT_TRUE(reader.openExisting(path));
    // The open read transaction holds a lock that both the switch to WAL and the insert must wait
    // for; the thread ends it after 300 ms.
    ASSERT_TRUE(reader.exec("BEGIN; SELECT count(*) FROM T;"));
    std::thread release([&reader] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        reader.exec("COMMIT;");
    });
    const bool switched = writer.exec("PRAGMA journal_mode=WAL;");
    const bool inserted = writer.exec("INSERT INTO T VALUES (1);");
    // Join before checking, so the reader's COMMIT has run before the mode is queried.
    release.join();
    EXPECT_TRUE(switched) << writer.errorText().toStdString();
    EXPECT_TRUE(inserted) << writer.errorText().toStdString();
    SqliteStatement mode = writer.prepare("PRAGMA journal_mode;");
    ASSERT_EQ(mode.step(), SqliteStatement::Step::Row);
    EXPECT_EQ(mode.columnText(0), QStringLiteral("wal"));
}

} // namespace
} // namespace metrolog
