#include "HostileRecordings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace metrolog {
namespace {

using namespace hostile;

struct CliRun {
    bool finished = false;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// The tool in `folder`; one that has not finished within a minute is
// stopped and counts as hanging.
CliRun runCli(const QString &folder, const QStringList &arguments)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral(METROLOG_CLI_PATH), arguments);
    CliRun run;
    run.finished = process.waitForFinished(60000);
    if (!run.finished) {
        process.kill();
        process.waitForFinished(5000);
    }
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

int dataLines(const QString &csv)
{
    QFile file(csv);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return static_cast<int>(file.readAll().count('\n')) - 1;
}

struct HostileCase {
    const char *name;
    const char *sql;
    int status;             // of the export
    const char *message;    // in its standard error, if it fails
};

// A recording file's stored SQL never runs: the export ends, reads only the
// real tables and leaves the file as it was.
TEST(MetrologCliExportFiles, StoredSqlNeverRuns)
{
    const HostileCase cases[] = {
        {"samples an endless view, the rows in Records", EndlessSamplesSql, 0, ""},
        {"recording an endless view", EndlessRecordingSql, 0, ""},
        {"a computed SDATE", ComputedDateSql, 1, "its table SampleRecords has computed columns"},
    };
    for (const HostileCase &c : cases) {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("in"));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString path = journal(QDir(folder).filePath(QStringLiteral("hostile.db")), 3);
        // An exported table of the same rows beside them.
        alter(path, "CREATE TABLE Records AS SELECT * FROM SampleRecords;");
        alter(path, c.sql);
        const auto before = folderPrint(folder);
        const QString output = dir.filePath(QStringLiteral("out.xlsx"));
        const CliRun run = runCli(dir.path(), {QStringLiteral("export"), path, QStringLiteral("--output"), output});
        ASSERT_TRUE(run.finished) << c.name;
        EXPECT_EQ(run.exitCode, c.status) << c.name << ": " << run.err.toStdString();
        if (c.status == 0) {
            EXPECT_EQ(run.out.trimmed(), "3 data records written to out.xlsx") << c.name;
        } else {
            EXPECT_TRUE(run.err.contains(c.message)) << c.name << ": " << run.err.toStdString();
            EXPECT_FALSE(QFile::exists(output)) << c.name;
        }
        EXPECT_EQ(folderPrint(folder), before) << c.name;
    }
}

// A journal left by a crash (its samples still in the log beside it) is
// exported whole, and its folder keeps the same files with the same bytes.
TEST(MetrologCliExportFiles, ACrashLeftJournalIsReadWithoutChangingIt)
{
    QTemporaryDir dir;
    const QString crashed = dir.filePath(QStringLiteral("crashed"));
    ASSERT_TRUE(QDir().mkpath(crashed));
    {
        JournalHeader header;
        header.started = QDateTime(QDate(2026, 12, 15), QTime(10, 0, 0));
        RecordingJournal running;
        const QString path = dir.filePath(QStringLiteral("running.db"));
        ASSERT_TRUE(running.createAt(path, header));
        for (int i = 0; i < 5; ++i)
            ASSERT_TRUE(running.append(volts(1000 + i), header.started.addSecs(i)));
        // The files as the crash leaves them: the samples in the log.
        for (const char *side : {"", "-wal", "-shm"})
            ASSERT_TRUE(QFile::copy(path + QLatin1String(side),
                                    QDir(crashed).filePath(QStringLiteral("journal.db") + QLatin1String(side))));
    }
    const auto before = folderPrint(crashed);
    ASSERT_EQ(before.size(), 3);

    const QString output = dir.filePath(QStringLiteral("out.csv"));
    const CliRun run = runCli(dir.path(), {QStringLiteral("export"), QDir(crashed).filePath(QStringLiteral("journal.db")),
                                        QStringLiteral("--output"), output});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(dataLines(output), 5);
    EXPECT_EQ(folderPrint(crashed), before);
}

// A database left by a crash in the middle of a change, with its rollback
// journal beside it, is read as of its last commit and left as it was.
TEST(MetrologCliExportFiles, ADatabaseLeftMidChangeIsReadAsCommitted)
{
    QTemporaryDir dir;
    const QString crashed = dir.filePath(QStringLiteral("crashed"));
    ASSERT_TRUE(QDir().mkpath(crashed));
    const QString path = QDir(crashed).filePath(QStringLiteral("recording.db"));
    journal(path, 3);
    alter(path, "CREATE TABLE Records AS SELECT * FROM SampleRecords;");
    const pid_t child = fork();
    if (child == 0) {
        // Rows deleted and a table filled past the cache, then the crash.
        SqliteDatabase file;
        if (!file.openExisting(path) || !file.exec("PRAGMA cache_size = 1; BEGIN; DELETE FROM SampleRecords; "
                                                   "CREATE TABLE Filler (x); INSERT INTO Filler "
                                                   "SELECT zeroblob(5000) FROM Records, Records, Records;"))
            _exit(1);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(QFile::exists(path + QStringLiteral("-journal")));
    const auto before = folderPrint(crashed);

    const QString output = dir.filePath(QStringLiteral("out.csv"));
    const CliRun run = runCli(dir.path(), {QStringLiteral("export"), path, QStringLiteral("--output"), output});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(dataLines(output), 3);
    EXPECT_EQ(folderPrint(crashed), before);
}

// Rows whose columns are not what the program writes are left out, and the
// tool says how many.
TEST(MetrologCliExportFiles, UnreadableRowsAreLeftOutAndCounted)
{
    QTemporaryDir dir;
    const QString path = journal(dir.filePath(QStringLiteral("odd.db")), 2);
    alter(path, UnreadableRowsSql);
    const QString output = dir.filePath(QStringLiteral("out.csv"));
    const CliRun run = runCli(dir.path(), {QStringLiteral("export"), path, QStringLiteral("--output"), output});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out.trimmed(), "2 data records written to out.csv");
    EXPECT_EQ(run.err.trimmed().toStdString(),
              QStringLiteral("metrolog-cli: %1 rows of %2 were not readable and were left out")
                  .arg(UnreadableRows)
                  .arg(path)
                  .toStdString());
    EXPECT_EQ(dataLines(output), 2);
}

// A name is a file name, whatever it starts with.
TEST(MetrologCliExportFiles, ANameStartingWithFileIsAFileName)
{
    QTemporaryDir dir;
    journal(dir.filePath(QStringLiteral("file:uri.db")), 3);
    const CliRun run = runCli(dir.path(), {QStringLiteral("export"), QStringLiteral("file:uri.db"),
                                        QStringLiteral("--output"), QStringLiteral("file:out.db")});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out.trimmed(), "3 data records written to file:out.db");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name),
              QStringList({QStringLiteral("file:out.db"), QStringLiteral("file:uri.db")}));
}

// The recording is never the file written.
TEST(MetrologCliExportFiles, TheOutputMayNotBeTheRecording)
{
    QTemporaryDir dir;
    const QString path = journal(dir.filePath(QStringLiteral("rec.db")), 3);
    const auto before = folderPrint(dir.path());
    const CliRun run = runCli(dir.path(), {QStringLiteral("export"), path, QStringLiteral("--output"),
                                        QStringLiteral("./rec.db")});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains("is the recording read")) << run.err.toStdString();
    EXPECT_EQ(folderPrint(dir.path()), before);
}

// A name that is not text in the system's encoding is refused, rather than
// read or written under another name.
TEST(MetrologCliExportFiles, ANameThatIsNotTextIsRefused)
{
    QTemporaryDir dir;
    journal(dir.filePath(QStringLiteral("rec.db")), 3);
    const pid_t child = fork();
    if (child == 0) {
        if (chdir(QFile::encodeName(dir.path()).constData()) != 0)
            _exit(100);
        const int null = ::open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execl(METROLOG_CLI_PATH, METROLOG_CLI_PATH, "export", "rec.db", "--output", "\xff.csv", nullptr);
        _exit(101);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList(QStringLiteral("rec.db")));
}

} // namespace
} // namespace metrolog
