#include "CliHarness.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace metrolog {
namespace {

// The simulator's frames, read back through a serial port by the decode
// command, give the scenario's readings; when the simulator ends, the device
// hangs up and the decode command ends too, saying so. The port drops what
// waited in it before the decode command opened it, so the readings are
// those of the frames sent since: the last ones of the run.
TEST(MetrologCliSimulate, WalkScenarioDecodesThroughTheSerialPort)
{
    QProcess simulator;
    simulator.start(QStringLiteral(METROLOG_CLI_PATH),
                    {QStringLiteral("simulate"), QStringLiteral("--scenario"), QStringLiteral("walk"),
                     QStringLiteral("--interval-ms"), QStringLiteral("1000"), QStringLiteral("--count"),
                     QStringLiteral("4")});
    ASSERT_TRUE(simulator.waitForReadyRead(5000));
    const QString device = QString::fromLocal8Bit(simulator.readLine()).trimmed();
    ASSERT_TRUE(device.startsWith(QStringLiteral("/dev/"))) << device.toStdString();

    QProcess decoder;
    decoder.start(QStringLiteral(METROLOG_CLI_PATH), {QStringLiteral("decode"), device});
    const bool decoderEnded = decoder.waitForFinished(20000);
    if (!decoderEnded)
        decoder.kill();
    simulator.waitForFinished(10000);
    EXPECT_EQ(simulator.exitCode(), 0);
    ASSERT_TRUE(decoderEnded);
    // Unit 0 (mV~, AC), range 0, count 12345: AUTO, MAN, then negative.
    const std::string walk = "123.45\tmV~\tAC\tAUTO\n123.45\tmV~\tAC\tMAN\n"
                             "-123.45\tmV~\tAC\tAUTO\n-123.45\tmV~\tAC\tMAN\n";
    const std::string decoded = decoder.readAllStandardOutput().toStdString();
    EXPECT_FALSE(decoded.empty());
    EXPECT_TRUE(decoded.size() <= walk.size() && walk.compare(walk.size() - decoded.size(), decoded.size(), decoded) == 0
                && (decoded.size() == walk.size() || walk[walk.size() - decoded.size() - 1] == '\n'))
        << decoded;
    const QString err = QString::fromLocal8Bit(decoder.readAllStandardError());
    EXPECT_EQ(decoder.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(decoder.exitCode(), 1);
    EXPECT_TRUE(err.startsWith(QStringLiteral("metrolog-cli: ")) && err.contains(device)) << err.toStdString();
    EXPECT_EQ(err.count(QLatin1Char('\n')), 1) << err.toStdString();
}

TEST(MetrologCliSimulate, RefusesToReplayAFileLargerThanAMebibyte)
{
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    ASSERT_TRUE(file.resize(1024 * 1024 + 1));
    file.close();
    const CliRun run = runCli({QStringLiteral("simulate"), QStringLiteral("--replay"), file.fileName()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("larger than"))) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty());
}

// A simulator run as a child process, with its device open for reading.
class SimulatorRun
{
public:
    explicit SimulatorRun(const QStringList &arguments)
    {
        mProcess.start(QStringLiteral(METROLOG_CLI_PATH), QStringList{QStringLiteral("simulate")} + arguments);
        if (!mProcess.waitForReadyRead(5000))
            return;
        mDevice = QString::fromLocal8Bit(mProcess.readLine()).trimmed();
        mFd = ::open(QFile::encodeName(mDevice).constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    }
    ~SimulatorRun()
    {
        if (mFd >= 0)
            ::close(mFd);
        if (mProcess.state() != QProcess::NotRunning) {
            mProcess.kill();
            mProcess.waitForFinished(5000);
        }
    }

    bool isReading() const { return mFd >= 0; }
    const QString &device() const { return mDevice; }

    // Reads what the simulator sends until the device hangs up, or, given a
    // length, until that many bytes have come.
    QByteArray read(qsizetype length = -1)
    {
        QByteArray received;
        pollfd fd{mFd, POLLIN, 0};
        while ((length < 0 || received.size() < length) && poll(&fd, 1, 10000) > 0) {
            char buffer[256];
            const ssize_t n = ::read(mFd, buffer, length < 0 ? sizeof buffer
                                                             : std::min<size_t>(sizeof buffer, length - received.size()));
            if (n == 0 || (n < 0 && errno != EAGAIN))
                break;
            if (n > 0)
                received.append(buffer, n);
        }
        return received;
    }

    // Bytes sent and not read yet.
    int waiting() const
    {
        int n = 0;
        ioctl(mFd, FIONREAD, &n);
        return n;
    }

    void signal(int number) { ::kill(static_cast<pid_t>(mProcess.processId()), number); }

    // The exit status, or -1 when the simulator does not end.
    int exitCode()
    {
        if (!mProcess.waitForFinished(10000) || mProcess.exitStatus() != QProcess::NormalExit)
            return -1;
        return mProcess.exitCode();
    }

private:
    QProcess mProcess;
    QString mDevice;
    int mFd = -1;
};

QByteArray threeFrames()
{
    return QByteArrayLiteral("123454121\r\n" "543210405\r\n" "000010305\r\n");
}

TEST(MetrologCliSimulate, ReplayStopsAfterCountFrames)
{
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    file.write(threeFrames());
    file.close();
    SimulatorRun simulator({QStringLiteral("--replay"), file.fileName(), QStringLiteral("--count"), QStringLiteral("2"),
                            QStringLiteral("--interval-ms"), QStringLiteral("1")});
    ASSERT_TRUE(simulator.isReading()) << simulator.device().toStdString();
    EXPECT_EQ(simulator.read(), threeFrames().left(22));
    EXPECT_EQ(simulator.exitCode(), 0);
}

// With a day between frames, a stop after the first replayed frame cuts the
// run short.
TEST(MetrologCliSimulate, ReplayWaitsTheIntervalBetweenFrames)
{
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    file.write(threeFrames());
    file.close();
    SimulatorRun simulator({QStringLiteral("--replay"), file.fileName(), QStringLiteral("--interval-ms"),
                            QStringLiteral("86400000")});
    ASSERT_TRUE(simulator.isReading());
    EXPECT_EQ(simulator.read(11), threeFrames().left(11));
    simulator.signal(SIGTERM);
    EXPECT_EQ(simulator.exitCode(), 128 + SIGTERM);
}

class MetrologCliStopTest : public testing::TestWithParam<int> {};

// A run that never ends of itself is always cut short by a stop.
TEST_P(MetrologCliStopTest, StopBeforeTheWorkIsDoneExitsWith128PlusTheSignal)
{
    SimulatorRun simulator({QStringLiteral("--interval-ms"), QStringLiteral("1")});
    ASSERT_TRUE(simulator.isReading());
    EXPECT_EQ(simulator.read(11).size(), 11);
    simulator.signal(GetParam());
    EXPECT_EQ(simulator.exitCode(), 128 + GetParam());
}

// The last frame is out and the simulator waits for it to be read: a stop
// then ends a finished run.
TEST_P(MetrologCliStopTest, StopAfterTheWorkIsDoneExitsZero)
{
    SimulatorRun simulator({QStringLiteral("--count"), QStringLiteral("1")});
    ASSERT_TRUE(simulator.isReading());
    for (int i = 0; i < 500 && simulator.waiting() < 11; ++i)
        usleep(10000);
    ASSERT_EQ(simulator.waiting(), 11);
    simulator.signal(GetParam());
    EXPECT_EQ(simulator.exitCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(Signals, MetrologCliStopTest, testing::Values(SIGINT, SIGTERM),
                         [](const testing::TestParamInfo<int> &info) {
                             return std::string(info.param == SIGINT ? "SIGINT" : "SIGTERM");
                         });

TEST(MetrologCliSimulate, LinkPointsAtTheDeviceWhileItRuns)
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("meter"));
    SimulatorRun simulator({QStringLiteral("--link"), link, QStringLiteral("--count"), QStringLiteral("1")});
    ASSERT_TRUE(simulator.isReading());
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), simulator.device());
    simulator.read();
    EXPECT_EQ(simulator.exitCode(), 0);
    EXPECT_FALSE(QFileInfo(link).isSymLink());
}

// A meter unplugged and plugged in again: a stopped simulator leaves its
// path free, and the next one takes it.
TEST(MetrologCliSimulate, AStoppedSimulatorStartsAgainOnTheSameLink)
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("meter"));
    QString firstDevice;
    {
        SimulatorRun first({QStringLiteral("--link"), link});
        ASSERT_TRUE(first.isReading());
        firstDevice = first.device();
        first.signal(SIGTERM);
        EXPECT_EQ(first.exitCode(), 128 + SIGTERM);
    }
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    SimulatorRun second({QStringLiteral("--link"), link, QStringLiteral("--count"), QStringLiteral("1")});
    ASSERT_TRUE(second.isReading());
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), second.device());
    second.read();
    EXPECT_EQ(second.exitCode(), 0);
}

// Whatever is at the link's path before the run, or is put there during it,
// is someone else's and stays.
TEST(MetrologCliSimulate, LinkLeavesWhatItDidNotMake)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("file"));
    const QString link = dir.filePath(QStringLiteral("link"));
    ASSERT_TRUE(QFile(file).open(QIODevice::WriteOnly));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), link));
    for (const QString &path : {file, link}) {
        const CliRun run = runCli({QStringLiteral("simulate"), QStringLiteral("--link"), path});
        EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty());
    }
    EXPECT_TRUE(QFileInfo(file).isFile());
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), QStringLiteral("/dev/null"));

    const QString replaced = dir.filePath(QStringLiteral("replaced"));
    SimulatorRun simulator({QStringLiteral("--link"), replaced, QStringLiteral("--count"), QStringLiteral("1")});
    ASSERT_TRUE(simulator.isReading());
    ASSERT_TRUE(QFile::remove(replaced));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), replaced));
    simulator.read();
    EXPECT_EQ(simulator.exitCode(), 0);
    EXPECT_EQ(QFileInfo(replaced).symLinkTarget(), QStringLiteral("/dev/null"));
}

} // namespace
} // namespace metrolog
