#include "CliHarness.h"
#include "FileContents.h"
#include "HostileRecordings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace metrolog {
namespace {

using namespace hostile;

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
        const CliRun run = runCli({QStringLiteral("export"), path, QStringLiteral("--output"), output}, {}, dir.path());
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
    const CliRun run = runCli({QStringLiteral("export"), QDir(crashed).filePath(QStringLiteral("journal.db")),
                               QStringLiteral("--output"), output}, {}, dir.path());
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
    const CliRun run = runCli({QStringLiteral("export"), path, QStringLiteral("--output"), output}, {}, dir.path());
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
    const CliRun run = runCli({QStringLiteral("export"), path, QStringLiteral("--output"), output}, {}, dir.path());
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
    const CliRun run = runCli({QStringLiteral("export"), QStringLiteral("file:uri.db"),
                               QStringLiteral("--output"), QStringLiteral("file:out.db")}, {}, dir.path());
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
    const CliRun run = runCli({QStringLiteral("export"), path, QStringLiteral("--output"),
                               QStringLiteral("./rec.db")}, {}, dir.path());
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains("is the recording read")) << run.err.toStdString();
    EXPECT_EQ(folderPrint(dir.path()), before);
}

// The tool in `folder` with arguments that are bytes, as a shell passes
// them; its exit status, and its standard output in `out`.
int runCliWithBytes(const QByteArray &folder, const std::vector<QByteArray> &arguments, QByteArray *out)
{
    const QByteArray outFile = folder + "/stdout.txt";
    const pid_t child = fork();
    if (child == 0) {
        if (chdir(folder.constData()) != 0)
            _exit(100);
        const int output = ::open(outFile.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const int null = ::open("/dev/null", O_WRONLY);
        dup2(output, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        std::vector<char *> argv{const_cast<char *>(METROLOG_CLI_PATH)};
        for (const QByteArray &argument : arguments)
            argv.push_back(const_cast<char *>(argument.constData()));
        argv.push_back(nullptr);
        execv(METROLOG_CLI_PATH, argv.data());
        _exit(101);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    QFile file;
    const int fd = ::open(outFile.constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0 && file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        *out = file.readAll();
    ::unlink(outFile.constData());
    return WEXITSTATUS(status);
}

// The names in a folder, as the system holds them.
std::set<QByteArray> namesIn(const QByteArray &folder)
{
    std::set<QByteArray> names;
    if (DIR *dir = opendir(folder.constData())) {
        while (const dirent *entry = readdir(dir)) {
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names.insert(QByteArray(entry->d_name));
        }
        closedir(dir);
    }
    return names;
}

// Removes a folder of files by their bytes, which QTemporaryDir, removing
// them by their text, cannot where a name is not text.
void removeFolder(const QByteArray &folder)
{
    for (const QByteArray &name : namesIn(folder))
        ::unlink((folder + '/' + name).constData());
    ::rmdir(folder.constData());
}

// A name is bytes, not text: one that is not UTF-8 is read and written as
// given, in a folder whose name is not text either, and a message shows it.
TEST(MetrologCliExportFiles, ANameThatIsNotTextIsUsedAsGiven)
{
    QTemporaryDir dir;
    const QByteArray top = QFile::encodeName(dir.path());
    ASSERT_EQ(::mkdir((top + "/\xfd").constData(), 0777), 0);
    ASSERT_EQ(::rename(QFile::encodeName(journal(dir.filePath(QStringLiteral("rec.db")), 3)).constData(),
                       (top + "/\xfd/rec\xff.db").constData()),
              0);
    for (const char *format : {"csv", "db", "xlsx"}) {
        const QByteArray output = QByteArray("\xfd/out\xfe.") + format;
        QByteArray out;
        EXPECT_EQ(runCliWithBytes(top, {"export", "\xfd/rec\xff.db", "--output", output}, &out), 0) << format;
        EXPECT_EQ(out, QByteArray("3 data records written to out\\xFE.") + format + '\n') << format;
    }
    EXPECT_EQ(namesIn(top + "/\xfd"), (std::set<QByteArray>{"rec\xff.db", "out\xfe.csv", "out\xfe.db", "out\xfe.xlsx"}));
    QFile csv;
    const int fd = ::open((top + "/\xfd/out\xfe.csv").constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_TRUE(fd >= 0 && csv.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
    EXPECT_EQ(csv.readAll().count('\n'), 4);
    csv.close();
    removeFolder(top + "/\xfd");
}

} // namespace
} // namespace metrolog
