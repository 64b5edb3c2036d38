#include "CliHarness.h"
#include "FileContents.h"

#include "files/FileNameBytes.h"
#include "store/JournalFolder.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace metrolog {
namespace {

using namespace std::chrono_literals;

TEST(MetrologCliRecord, SigtermLeavesACompleteFileAndAnEndedJournal)
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("meter"));
    PacedMeter meter(link);
    const QString journal = dir.filePath(QStringLiteral("journal.db"));
    const QString out = dir.filePath(QStringLiteral("out.csv"));
    RecordRun recorder(dir, {link, QStringLiteral("--output"), out, QStringLiteral("--journal"), journal});
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(journal) && JournalFolder::read(journal)
                                    && JournalFolder::read(journal)->samples >= 2; }, 10s))
        << recorder.standardError().toStdString();
    recorder.signal(SIGTERM);
    ASSERT_EQ(recorder.exitCode(), 0) << recorder.standardError().toStdString();

    const std::optional<JournalSummary> summary = JournalFolder::read(journal);
    ASSERT_TRUE(summary.has_value());
    EXPECT_TRUE(summary->ended);
    EXPECT_EQ(datesOfTextExport(readAll(out)).size(), static_cast<std::size_t>(summary->samples));
}

// The tool with its standard output into a pipe, as in `| head -3`, and its
// standard error into a file.
class PipedRun
{
public:
    PipedRun(const QStringList &arguments, const QString &stderrFile)
    {
        int ends[2] = {-1, -1};
        if (::pipe(ends) != 0)
            return;
        mReader = ends[0];
        fcntl(mReader, F_SETFL, fcntl(mReader, F_GETFL) | O_NONBLOCK);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, QFile::encodeName(stderrFile).constData(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addclose(&actions, mReader);
        posix_spawn_file_actions_addclose(&actions, ends[1]);
        std::vector<QByteArray> texts{QByteArray(METROLOG_CLI_PATH), QByteArray("record")};
        for (const QString &argument : arguments)
            texts.push_back(fileNameBytes(argument));
        std::vector<char *> argv;
        for (QByteArray &text : texts)
            argv.push_back(text.data());
        argv.push_back(nullptr);
        if (posix_spawn(&mChild, METROLOG_CLI_PATH, &actions, nullptr, argv.data(), environ) != 0)
            mChild = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(ends[1]);
    }
    ~PipedRun()
    {
        if (mChild > 0 && !mEnded) {
            ::kill(mChild, SIGKILL);
            waitpid(mChild, nullptr, 0);
        }
        closeReader();
    }

    bool started() const { return mChild > 0; }

    // Reads (the meter keeps sending) until `lines` whole lines came.
    bool readLines(int lines)
    {
        return waitUntil([&] {
            char buffer[4096];
            ssize_t n = 0;
            while ((n = ::read(mReader, buffer, sizeof buffer)) > 0)
                mRead.append(buffer, n);
            return mRead.count('\n') >= lines;
        }, 15s);
    }

    void closeReader()
    {
        if (mReader >= 0)
            ::close(mReader);
        mReader = -1;
    }

    // The exit status, -1 if the tool did not end by exit (a signal).
    int exitCode()
    {
        int status = 0;
        waitUntil([&] { return mEnded = mEnded || waitpid(mChild, &status, WNOHANG) == mChild; }, 30s);
        return mEnded && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    int mReader = -1;
    pid_t mChild = -1;
    bool mEnded = false;
    QByteArray mRead;
};

// `| head -3`: the reader takes the header and two rows and goes. The
// recording then ends as on SIGTERM, whatever else it writes complete.
TEST(MetrologCliRecord, AReaderThatGoesAwayEndsTheRecordingAsSigtermDoes)
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("meter"));
    PacedMeter meter(link);
    for (const bool withFile : {false, true}) {
        const QString tag = withFile ? QStringLiteral("file") : QStringLiteral("stream");
        const QString journal = dir.filePath(tag + QStringLiteral(".db"));
        const QString out = dir.filePath(tag + QStringLiteral(".csv"));
        const QString errors = dir.filePath(tag + QStringLiteral(".err"));
        QStringList arguments{link, QStringLiteral("--interval"), QStringLiteral("2"), QStringLiteral("--output"),
                              QStringLiteral("-"), QStringLiteral("--journal"), journal};
        if (withFile)
            arguments << QStringLiteral("--output") << out;
        PipedRun tool(arguments, errors);
        ASSERT_TRUE(tool.started());
        ASSERT_TRUE(tool.readLines(3)) << tag.toStdString() << ": " << readAll(errors).toStdString();
        tool.closeReader();
        EXPECT_EQ(tool.exitCode(), 0) << tag.toStdString() << ": " << readAll(errors).toStdString();

        const std::optional<JournalSummary> summary = JournalFolder::read(journal);
        ASSERT_TRUE(summary.has_value()) << tag.toStdString();
        EXPECT_TRUE(summary->ended) << tag.toStdString();
        EXPECT_GE(summary->samples, 2) << tag.toStdString();
        if (withFile) {
            EXPECT_EQ(datesOfTextExport(readAll(out)).size(), static_cast<std::size_t>(summary->samples));
        }
        const QByteArray error = readAll(errors);
        EXPECT_FALSE(error.contains("metrolog-cli:")) << tag.toStdString() << ": " << error.toStdString();
    }
}

// The meter unplugged for four seconds: the recorder opens it again by
// itself, takes no rows meanwhile, and goes on after.
TEST(MetrologCliRecord, AnUnplugLeavesAGapAndTheRecordingGoesOn)
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("meter"));
    PacedMeter meter(link);
    const QString out = dir.filePath(QStringLiteral("out.db"));
    RecordRun recorder(dir, {link, QStringLiteral("--duration"), QStringLiteral("15"), QStringLiteral("--output"), out});
    spinFor(3s);
    meter.unplug();
    // Samples go on until the link times out (1.5 s) and start again a
    // moment after the meter is back, so a 6 s unplug leaves at least 4 s
    // without rows, however busy the machine.
    spinFor(6s);
    meter.plugIn();
    ASSERT_EQ(recorder.exitCode(), 0) << recorder.standardError().toStdString();

    const std::vector<SampleRecord> rows = rowsOf(out);
    ASSERT_GE(rows.size(), 4u);
    std::size_t gapEnd = 1;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        if (rows[i].SECONDS - rows[i - 1].SECONDS > rows[gapEnd].SECONDS - rows[gapEnd - 1].SECONDS)
            gapEnd = i;
    }
    EXPECT_GE(rows[gapEnd].SECONDS - rows[gapEnd - 1].SECONDS, 4);
    // No rows made up for the gap, and the recording went on after it.
    EXPECT_LE(rows.size(), 12u);
    EXPECT_GE(rows.size() - gapEnd, 2u);
}

} // namespace
} // namespace metrolog
