#pragma once

// What the tests of metrolog-cli share: runs of the built tool, whose path
// the test target defines as METROLOG_CLI_PATH, and a meter for it to record.
//
// Every run of the tool has a home of its own. Before the first test, the
// test program points HOME and the XDG folders at a new temporary folder,
// so that every child inherits them however it is started (QProcess, fork,
// posix_spawn): a developer's own ~/.config/Metrolog/Metrolog.ini (a low
// [UT71] maxcounts, say) or journal folder never changes an outcome. A run
// that needs its own settings file sets XDG_CONFIG_HOME over that (RecordRun).

#include "EventLoopWait.h"
#include "simulator/MeterFrameBytes.h"
#include "simulator/PtyMeterSimulator.h"
#include "store/RecordStore.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <sys/resource.h>
#include <vector>

namespace metrolog {

// The temporary home of a test program's runs of the tool.
class CliHome : public testing::Environment
{
public:
    void SetUp() override
    {
        mHome = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(mHome->isValid());
        const struct {
            const char *variable;
            const char *folder;
        } folders[] = {
            {"HOME", ""},
            {"XDG_CONFIG_HOME", "/.config"},
            {"XDG_DATA_HOME", "/.local/share"},
            {"XDG_STATE_HOME", "/.local/state"},
            {"XDG_CACHE_HOME", "/.cache"},
        };
        for (const auto &f : folders)
            ASSERT_EQ(::setenv(f.variable, QFile::encodeName(mHome->path() + QLatin1String(f.folder)).constData(), 1), 0);
    }
    void TearDown() override { mHome.reset(); }

private:
    std::unique_ptr<QTemporaryDir> mHome;
};

// Registered once in each test program, by whichever of its files comes first.
inline testing::Environment *const cliHome = testing::AddGlobalTestEnvironment(new CliHome);

struct CliRun {
    bool finished = false;
    int exitCode = -1;
    QString out;
    QString err;
};

// The tool with `input` on its standard input, in `folder` (this process's
// own when empty); one that has not finished within a minute is stopped and
// counts as hanging.
inline CliRun runCli(const QStringList &arguments, const QByteArray &input = QByteArray(),
                     const QString &folder = QString())
{
    QProcess process;
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    process.start(QStringLiteral(METROLOG_CLI_PATH), arguments);
    process.write(input);
    process.closeWriteChannel();
    CliRun run;
    run.finished = process.waitForFinished(60000);
    if (!run.finished) {
        process.kill();
        process.waitForFinished(5000);
    }
    run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// A simulated meter that keeps sending, as a real one does, on a link path
// that a recorder opens; it can be unplugged and plugged in again.
class PacedMeter
{
public:
    explicit PacedMeter(QString link) : mLink(std::move(link))
    {
        QObject::connect(&mPace, &QTimer::timeout, [this] {
            if (mMeter)
                mMeter->send(meterFrameBytes(countDigits(12345 + mSent++ % 7), 4, 1, 0, 1));
        });
        mPace.start(200);
        plugIn();
    }

    void plugIn()
    {
        mMeter = std::make_unique<PtyMeterSimulator>();
        EXPECT_TRUE(mMeter->open());
        EXPECT_TRUE(QFile::link(mMeter->devicePath(), mLink));
    }

    void unplug()
    {
        mMeter.reset();
        QFile::remove(mLink);
    }

private:
    QString mLink;
    std::unique_ptr<PtyMeterSimulator> mMeter;
    QTimer mPace;
    int mSent = 0;
};

// `metrolog-cli record` with `arguments`, at home in the scratch folder
// `dir`: its settings file is "config/Metrolog/Metrolog.ini" there.
class RecordRun
{
public:
    // `dataHome`: XDG_DATA_HOME, where the default journal folder lies;
    // empty for "data" in the scratch folder.
    RecordRun(const QTemporaryDir &dir, const QStringList &arguments, const QString &dataHome = QString())
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), dir.path());
        environment.insert(QStringLiteral("XDG_DATA_HOME"),
                           dataHome.isEmpty() ? dir.filePath(QStringLiteral("data")) : dataHome);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        mProcess.setProcessEnvironment(environment);
        // Writes beyond a file size limit (limitFileSize) fail as on a full
        // disk instead of ending the process.
        mProcess.setChildProcessModifier([] { std::signal(SIGXFSZ, SIG_IGN); });
        mProcess.start(QStringLiteral(METROLOG_CLI_PATH), QStringList{QStringLiteral("record")} + arguments);
        EXPECT_TRUE(mProcess.waitForStarted(5000));
    }

    // Runs the event loop (the meters keep sending) until the recorder ends.
    int exitCode()
    {
        EXPECT_TRUE(waitUntil([this] { return mProcess.state() == QProcess::NotRunning; }, std::chrono::seconds(30)));
        mError += mProcess.readAllStandardError();
        EXPECT_EQ(mProcess.exitStatus(), QProcess::NormalExit);
        return mProcess.exitCode();
    }

    void signal(int number) { ::kill(static_cast<pid_t>(mProcess.processId()), number); }
    // Every write of the recorder beyond `bytes` in a file fails, as on a
    // full disk.
    bool limitFileSize(rlim_t bytes)
    {
        rlimit limit{};
        if (::prlimit(static_cast<pid_t>(mProcess.processId()), RLIMIT_FSIZE, nullptr, &limit) != 0)
            return false;
        limit.rlim_cur = bytes;
        return ::prlimit(static_cast<pid_t>(mProcess.processId()), RLIMIT_FSIZE, &limit, nullptr) == 0;
    }
    QByteArray standardOutput() { return mProcess.readAllStandardOutput(); }
    QByteArray standardError() { return mError + mProcess.readAllStandardError(); }

private:
    QProcess mProcess;
    QByteArray mError;
};

// The rows of a recording file, as the window would restore them.
inline std::vector<SampleRecord> rowsOf(const QString &file)
{
    RecordStore store;
    EXPECT_TRUE(store.open());
    EXPECT_EQ(store.restoreFrom(file), QString()) << file.toStdString();
    return store.recordingRecords();
}

inline std::vector<QDateTime> datesOfTextExport(const QByteArray &text)
{
    std::vector<QDateTime> dates;
    const QList<QByteArray> lines = text.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (lines[i].isEmpty())
            continue;
        dates.push_back(QDateTime::fromString(QString::fromUtf8(lines[i].left(19)),
                                              QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    }
    return dates;
}

} // namespace metrolog
