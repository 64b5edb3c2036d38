/*
 * Runs the command-line tool's export against recordings and checks its outputs, messages and exit
 * status. A journal is made by running the recorder against a PacedMeter through RecordRun, or a
 * large recording is written straight through SqliteDatabase. The tool then runs as a child
 * process, started by QProcess, by fork and exec, or with a pseudo-terminal as its standard error.
 * Text outputs are compared byte for byte with the window's RecordExporter, the progress line is
 * read from the terminal, and peak memory comes from wait4. Failures are provoked with missing
 * folders, a folder, a link loop and an inherited file size limit, each test in its own
 * QTemporaryDir.
 */
#include "CliHarness.h"
#include "FileContents.h"
#include "FileSizeLimit.h"
#include "LargeRecording.h"

#include "store/RecordExporter.h"
#include "store/RecordStore.h"
#include "store/RecordingState.h"
#include "store/SqliteDatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <memory>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace metrolog {
namespace {

// The window's exporter reads the same journal through a RecordStore restored from it, so txt and
// csv can be compared byte for byte with the tool's files.
TEST(MetrologCliExport, AJournalExportsAsTheWindowWouldAndNoRecordingIsRefused)
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("meter"));
    PacedMeter meter(link);
    const QString journal = dir.filePath(QStringLiteral("journal.db"));
    RecordRun recorder(dir, {link, QStringLiteral("--count"), QStringLiteral("3"), QStringLiteral("--journal"), journal});
    ASSERT_EQ(recorder.exitCode(), 0);

    RecordStore store;
    ASSERT_TRUE(store.open());
    // An empty message means the journal was restored; any text is its error, shown by the failed
    // assertion.
    ASSERT_EQ(store.restoreFrom(journal), QString());
    RecordingState state;
    // The callback drops every message the exporter gives.
    RecordExporter window(store, state, [](const QString &) {});
    for (const char *format : {"txt", "csv", "db", "xlsx"}) {
        const QString mine = dir.filePath(QStringLiteral("window.") + QLatin1String(format));
        const QString theirs = dir.filePath(QStringLiteral("cli.") + QLatin1String(format));
        // Save returns the count of data records written, three because the recorder ran with
        // --count 3.
        ASSERT_EQ(window.Save(mine), 3);
        QProcess cli;
        cli.start(QStringLiteral(METROLOG_CLI_PATH), {QStringLiteral("export"), journal, QStringLiteral("--output"), theirs});
        ASSERT_TRUE(cli.waitForFinished(10000));
        EXPECT_EQ(cli.exitCode(), 0) << format;
        if (QLatin1String(format) == QLatin1String("db")) {
            EXPECT_EQ(rowsOf(theirs).size(), 3u);
        } else if (QLatin1String(format) == QLatin1String("xlsx")) {
            // A workbook names the time it was made, so only its kind is compared.
            EXPECT_TRUE(readAll(theirs).startsWith("PK\x03\x04"));
            EXPECT_EQ(cli.readAllStandardOutput().trimmed(), "3 data records written to cli.xlsx");
        } else {
            EXPECT_EQ(readAll(theirs), readAll(mine)) << format;
        }
    }

    // A text file with a .db name must be refused with exactly one line on standard error, status
    // 1 and no output file.
    const QString text = dir.filePath(QStringLiteral("notes.db"));
    QFile notes(text);
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("DATE;VALUE\n");
    notes.close();
    QProcess cli;
    const QString target = dir.filePath(QStringLiteral("never.csv"));
    cli.start(QStringLiteral(METROLOG_CLI_PATH), {QStringLiteral("export"), text, QStringLiteral("--output"), target});
    ASSERT_TRUE(cli.waitForFinished(10000));
    EXPECT_EQ(cli.exitCode(), 1);
    const QByteArray error = cli.readAllStandardError();
    EXPECT_TRUE(error.startsWith("metrolog-cli: ") && error.contains("is not a recording")) << error.toStdString();
    EXPECT_EQ(error.count('\n'), 1);
    EXPECT_FALSE(QFile::exists(target));
}

// A long export tells how far it has come on standard error when that is
// a terminal, in place on one line that it clears at the end; into a pipe
// or a log it writes nothing there.
TEST(MetrologCliExport, ShowsItsProgressOnlyOnATerminal)
{
    QTemporaryDir dir;
    const QString recording = dir.filePath(QStringLiteral("long.db"));
    {
        SqliteDatabase file;
        ASSERT_TRUE(file.open(recording));
        ASSERT_TRUE(file.exec(RecordStore::CreateTableSql));
        // Two hundred thousand rows make the export last long enough to report progress.
        ASSERT_TRUE(writeLargeRecording(file, 200000));
    }
    const QString target = dir.filePath(QStringLiteral("long.csv"));
    const QStringList arguments = {QStringLiteral("export"), recording, QStringLiteral("--output"), target};

    QProcess piped;
    piped.start(QStringLiteral(METROLOG_CLI_PATH), arguments);
    ASSERT_TRUE(piped.waitForFinished(60000));
    EXPECT_EQ(piped.exitCode(), 0);
    EXPECT_EQ(piped.readAllStandardOutput(), "200000 data records written to long.csv\n");
    // With standard error a pipe, not one byte is written there.
    EXPECT_EQ(piped.readAllStandardError(), QByteArray());

    int terminal = -1;
    int side = -1;
    // The child's standard error is put on the side end, so the tool sees a terminal there while
    // its standard output stays a QProcess pipe.
    ASSERT_EQ(openpty(&terminal, &side, nullptr, nullptr, nullptr), 0);
    // Non-blocking, so drain returns as soon as no bytes wait instead of stalling the polling
    // loop.
    fcntl(terminal, F_SETFL, fcntl(terminal, F_GETFL) | O_NONBLOCK);
    QProcess shown;
    shown.setChildProcessModifier([side] { dup2(side, STDERR_FILENO); });
    shown.start(QStringLiteral(METROLOG_CLI_PATH), arguments);
    ASSERT_TRUE(shown.waitForStarted(5000));
    // The child holds its own copy of the side end; the parent keeps only the other end.
    close(side);
    // Read as it comes, so that a full terminal never holds the export up.
    QByteArray screen;
    const auto drain = [&] {
        char bytes[4096];
        ssize_t count;
        while ((count = read(terminal, bytes, sizeof bytes)) > 0)
            screen.append(bytes, int(count));
    };
    // Polls every 20 ms and drains between waits, so the terminal's buffer never fills.
    while (!shown.waitForFinished(20))
        drain();
    // A last drain takes whatever was written just before the exit.
    drain();
    close(terminal);
    EXPECT_EQ(shown.exitCode(), 0);
    EXPECT_EQ(shown.readAllStandardOutput(), "200000 data records written to long.csv\n");
    // Each update begins with a carriage return and the erase-to-end-of-line escape, so it
    // overwrites the one before in place; the first shows 0 %.
    EXPECT_TRUE(screen.contains("\r\033[Kexporting: 0 %")) << screen.toStdString();
    EXPECT_TRUE(screen.endsWith(" %\r\033[K")) << screen.toStdString();
    // Eleven is the length of "exporting: ", so for a final update of "97 %\r\033[K" the number
    // read up to the space is 97.
    const QByteArray last = screen.mid(screen.lastIndexOf("exporting: ") + 11);
    EXPECT_GE(last.left(last.indexOf(' ')).toInt(), 90) << screen.toStdString();
    // No newline means progress never moves to a new line.
    EXPECT_FALSE(screen.contains('\n'));
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang reports AddressSanitizer through __has_feature; GCC defines __SANITIZE_ADDRESS__, and
// either sets the flag below.
#define METROLOG_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(METROLOG_TEST_ASAN)
constexpr bool builtWithAddressSanitizer = true;
#else
constexpr bool builtWithAddressSanitizer = false;
#endif

// An export reads the recording from its file as it writes, so its memory
// is the same at any length: a million rows cost what a few do.
TEST(MetrologCliExport, AMillionRowsExportInLittleMemory)
{
    QTemporaryDir dir;
    const QString recording = dir.filePath(QStringLiteral("recording.db"));
    {
        SqliteDatabase file;
        ASSERT_TRUE(file.open(recording));
        ASSERT_TRUE(file.exec(RecordStore::CreateTableSql));
        ASSERT_TRUE(writeLargeRecording(file, 1000000));
    }
    for (const char *format : {"csv", "db"}) {
        const QByteArray target = QFile::encodeName(dir.filePath(QStringLiteral("million.") + QLatin1String(format)));
        const QByteArray source = QFile::encodeName(recording);
        // fork and execl rather than QProcess, so that wait4 can return the child's resource usage
        // with its peak resident size.
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            const int null = ::open("/dev/null", O_WRONLY);
            // The summary line is discarded; standard error stays shared with the test.
            dup2(null, STDOUT_FILENO);
            execl(METROLOG_CLI_PATH, METROLOG_CLI_PATH, "export", source.constData(), "--output", target.constData(),
                  static_cast<char *>(nullptr));
            // Reached only if exec fails, giving a status the test reports as nonzero.
            _exit(127);
        }
        int status = 0;
        struct rusage usage {};
        ASSERT_EQ(wait4(pid, &status, 0, &usage), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << format;
        // ru_maxrss is in kibibytes. AddressSanitizer's shadow memory and
        // quarantine make a sanitized build's figure say nothing of the
        // program's own.
        if (!builtWithAddressSanitizer) {
            // 64 * 1024 KiB is a 64 MiB ceiling on the peak resident size.
            EXPECT_LT(usage.ru_maxrss, 64 * 1024) << format;
        }
    }
    // One line for each of the million rows plus one header line.
    EXPECT_EQ(readAll(dir.filePath(QStringLiteral("million.csv"))).count('\n'), 1000001);
}

// One way to make the export fail, with the message the tool must end on.
struct ExportFailure {
    const char *name;
    const char *output;    // in the scratch folder
    std::size_t fileSizeLimit;  // 0 for none; else every write beyond fails, as on a full disk
    const char *reason;    // empty for a usage error (status 2)
};

// The reason comes with the file, whatever the format; a database adds its
// own message first, which names SQLite's error, never "not an error".
TEST(MetrologCliExport, AFileThatCannotBeWrittenIsNamedWithTheReason)
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("meter"));
    PacedMeter meter(link);
    const QString journal = dir.filePath(QStringLiteral("journal.db"));
    RecordRun recorder(dir, {link, QStringLiteral("--count"), QStringLiteral("3"), QStringLiteral("--journal"), journal});
    ASSERT_EQ(recorder.exitCode(), 0);
    // An exported database, which is read without writing beside it as a
    // journal's shared memory file is.
    const QString recording = dir.filePath(QStringLiteral("recording.db"));
    QProcess copy;
    copy.start(QStringLiteral(METROLOG_CLI_PATH), {QStringLiteral("export"), journal, QStringLiteral("--output"), recording});
    ASSERT_TRUE(copy.waitForFinished(20000));
    ASSERT_EQ(copy.exitCode(), 0);
    // The name passes the extension check but is a folder, so it cannot be written as a file.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.csv")));
    // Each link points at the other, so opening loop-a.db fails with too many levels of links.
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("loop-b.db")), dir.filePath(QStringLiteral("loop-a.db"))));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("loop-a.db")), dir.filePath(QStringLiteral("loop-b.db"))));

    // With a 40-byte limit the text and workbook writers report the system's error, while the
    // database reports SQLite's own text.
    const ExportFailure failures[] = {
        {"missing folder", "no/such/folder/a.csv", 0, "No such file or directory"},
        {"missing folder of a database", "no/such/folder/a.db", 0, "No such file or directory"},
        {"missing folder of a workbook", "no/such/folder/a.xlsx", 0, "No such file or directory"},
        {"folder", "folder.csv", 0, "it is a folder"},
        {"link loop", "loop-a.db", 0, "Too many levels of symbolic links"},
        {"full disk", "full.txt", 40, "File too large"},
        {"full disk under a database", "full.db", 40, "disk I/O error"},
        {"full disk under a workbook", "full.xlsx", 40, "File too large"},
        {"extension without its dot", "notcsv", 0, ""},
    };
    for (const ExportFailure &failure : failures) {
        const QString target = dir.filePath(QString::fromUtf8(failure.output));
        QProcess cli;
        {
            // The child inherits the limit.
            std::unique_ptr<FileSizeLimit> limit;
            // Scoped to the start, when the child is made and inherits the limit then in force.
            if (failure.fileSizeLimit > 0)
                limit = std::make_unique<FileSizeLimit>(failure.fileSizeLimit);
            cli.start(QStringLiteral(METROLOG_CLI_PATH), {QStringLiteral("export"), recording, QStringLiteral("--output"), target});
            ASSERT_TRUE(cli.waitForStarted(10000)) << failure.name;
        }
        ASSERT_TRUE(cli.waitForFinished(20000)) << failure.name;
        const QString error = QString::fromUtf8(cli.readAllStandardError());
        // No failure writes the summary line to standard output.
        EXPECT_TRUE(cli.readAllStandardOutput().isEmpty()) << failure.name;
        EXPECT_FALSE(error.contains(QStringLiteral("not an error"))) << failure.name << ": " << error.toStdString();
        // An empty reason marks the usage error: status 2, exactly this message and no file left.
        if (*failure.reason == '\0') {
            EXPECT_EQ(cli.exitCode(), 2) << failure.name;
            EXPECT_EQ(error, QStringLiteral("metrolog-cli: --output %1: the name must end in .txt, .csv, .db or .xlsx\n")
                                 .arg(target)) << failure.name;
            EXPECT_FALSE(QFile::exists(target)) << failure.name;
            continue;
        }
        EXPECT_EQ(cli.exitCode(), 1) << failure.name;
        // endsWith, because a database failure puts its own message on the lines before this one.
        EXPECT_TRUE(error.endsWith(QStringLiteral("metrolog-cli: ERROR: Couldn't write file %1: %2\n")
                                       .arg(target, QString::fromUtf8(failure.reason))))
            << failure.name << ": " << error.toStdString();
    }
}

} // namespace
} // namespace metrolog
