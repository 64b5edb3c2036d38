#include "CliRun.h"
#include "WireBytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <random>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace metrolog {
namespace {

// The frames seen from a real meter, each with the line the decode command
// must print for it.
TEST(MetrologCliDecode, PrintsTheListedReadingOfEveryRealFrame)
{
    QFile table(QStringLiteral(REAL_FRAMES_TSV));
    ASSERT_TRUE(table.open(QIODevice::ReadOnly | QIODevice::Text));
    QByteArray stream;
    QStringList expected;
    table.readLine();
    while (!table.atEnd()) {
        const QString row = QString::fromUtf8(table.readLine()).remove(QLatin1Char('\n'));
        if (row.isEmpty())
            continue;
        QString frame = row.section(QLatin1Char('\t'), 0, 0);
        frame.replace(QLatin1String("\\r"), QLatin1String("\r")).replace(QLatin1String("\\n"), QLatin1String("\n"));
        stream += frame.toLatin1();
        expected << row.section(QLatin1Char('\t'), 1);
    }
    ASSERT_FALSE(expected.isEmpty());

    const CliRun run = runCli({QStringLiteral("decode"), QStringLiteral("-")}, stream);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out.toStdString(), (expected.join(QLatin1Char('\n')) + QLatin1Char('\n')).toStdString());
    EXPECT_EQ(run.err.toStdString(), "");
}

// Noise (a loose contact, a wrong baud rate) holds line feeds, but nothing
// before them that the meter could have sent.
TEST(MetrologCliDecode, RandomBytesPrintNoReadingsAndTheDroppedCount)
{
    std::mt19937 random(2400);
    QByteArray noise(50000, '\0');
    for (char &c : noise)
        c = static_cast<char>(std::uniform_int_distribution<int>(0, 255)(random));
    const CliRun run = runCli({QStringLiteral("decode"), QStringLiteral("-")}, noise);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out.toStdString(), "");
    const QRegularExpressionMatch told =
        QRegularExpression(QStringLiteral("^metrolog-cli: ([0-9]+) damaged frames were dropped\n$")).match(run.err);
    ASSERT_TRUE(told.hasMatch()) << run.err.toStdString();
    EXPECT_GT(told.captured(1).toInt(), 100);

    // A damaged frame among good ones is told too; a clean stream tells nothing.
    const CliRun one = runCli({QStringLiteral("decode"), QStringLiteral("-")},
                              "000001102\r\n" "0500X2102\r\n" "099610300\r\n");
    EXPECT_EQ(one.out.toStdString(), "0.0000\tV=\t\tMAN\n99.61\tmV=\t\t\n");
    EXPECT_EQ(one.err.toStdString(), "metrolog-cli: 1 damaged frame was dropped\n");
}

TEST(MetrologCliDecode, ReadsAFileAndHonoursMaxCounts)
{
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    file.write("2\r\n" "123454121\r\n" "543210405\r\n" "150001101\r\n" "020002401\r\n");
    file.close();
    const CliRun run = runCli({QStringLiteral("decode"), QStringLiteral("--max-counts"), QStringLiteral("60000"),
                               file.fileName()});
    EXPECT_EQ(run.exitCode, 0);
    // Each value with the decimals of its range, as the meter shows it.
    EXPECT_EQ(run.out.toStdString(), "1234.5\tV=\tDC\tAUTO\n-54321\t\u2126\t\tAUTO\n1.5000\tV=\t\tAUTO\n"
                                     "0.2000\tk\u2126\t\tAUTO\n");
}

// The real frames' bytes, back to back.
QByteArray realFrameStream()
{
    QFile table(QStringLiteral(REAL_FRAMES_TSV));
    if (!table.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QByteArray stream;
    table.readLine();
    while (!table.atEnd()) {
        QString frame = QString::fromUtf8(table.readLine()).section(QLatin1Char('\t'), 0, 0).trimmed();
        frame.replace(QLatin1String("\\r"), QLatin1String("\r")).replace(QLatin1String("\\n"), QLatin1String("\n"));
        stream += frame.toLatin1();
    }
    return stream;
}

// What `cat /dev/hidrawN` writes for the stream: input reports of varying
// fill, an empty report now and then, the parity bits set; the 8-byte
// reports of the CH9325 and HE2325U padded with stale bytes.
QByteArray hidCapture(const QByteArray &stream, bool eightByteReports)
{
    const int maxData = eightByteReports ? 7 : 63;
    QByteArray capture;
    int size = 0;
    for (qsizetype at = 0; at < stream.size();) {
        size = size % maxData + 1;
        if (eightByteReports && size % 3 == 0)
            capture += QByteArray("\xF0" "\xB0\xB0\xB0\xB0\xB0\xB0\xB0", 8);
        QByteArray data = stream.mid(at, size);
        at += data.size();
        for (char &c : data)
            c = withOddParity(c);
        if (eightByteReports) {
            capture += static_cast<char>(0xF0 | data.size());
            capture += data;
            capture += QByteArray(7 - data.size(), '\x8A');
        } else {
            capture += static_cast<char>(data.size());
            capture += data;
        }
    }
    return capture;
}

TEST(MetrologCliDecode, HidCaptureDecodesAsThePlainStream)
{
    const QByteArray stream = realFrameStream();
    ASSERT_FALSE(stream.isEmpty());
    const CliRun plain = runCli({QStringLiteral("decode"), QStringLiteral("-")}, stream);
    ASSERT_EQ(plain.exitCode, 0);
    ASSERT_FALSE(plain.out.isEmpty());
    for (const char *chip : {"ch9325", "he2325u", "cp2110", "CP2110"}) {
        const bool eightByteReports = QByteArray(chip).toLower() != "cp2110";
        QTemporaryFile file;
        ASSERT_TRUE(file.open());
        file.write(hidCapture(stream, eightByteReports));
        file.close();
        const CliRun run = runCli({QStringLiteral("decode"), QStringLiteral("--hid-chip"), QString::fromLatin1(chip),
                                   file.fileName()});
        EXPECT_EQ(run.exitCode, 0) << chip << ": " << run.err.toStdString();
        EXPECT_EQ(run.out.toStdString(), plain.out.toStdString()) << chip;
        EXPECT_EQ(run.err.toStdString(), "") << chip;
    }
    const CliRun piped = runCli({QStringLiteral("decode"), QStringLiteral("--hid-chip=ch9325")}, hidCapture(stream, true));
    EXPECT_EQ(piped.out.toStdString(), plain.out.toStdString());
}

// A pipe from a cable (`cat /dev/hidraw3 | ...`) never ends: each reading
// prints as its reports arrive.
TEST(MetrologCliDecode, HidCaptureFromAPipePrintsEachReadingAsItArrives)
{
    const QByteArray stream = realFrameStream();
    ASSERT_GE(stream.size(), 22);
    const CliRun plain = runCli({QStringLiteral("decode"), QStringLiteral("-")}, stream.left(22));
    const QStringList lines = plain.out.split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 2);

    QProcess process;
    process.start(QStringLiteral(METROLOG_CLI_PATH), {QStringLiteral("decode"), QStringLiteral("--hid-chip=ch9325")});
    ASSERT_TRUE(process.waitForStarted());
    for (int frame = 0; frame < 2; ++frame) {
        process.write(hidCapture(stream.mid(frame * 11, 11), true));
        while (!process.canReadLine() && process.waitForReadyRead(10000)) {
        }
        ASSERT_TRUE(process.canReadLine()) << "frame " << frame;
        EXPECT_EQ(QString::fromUtf8(process.readLine()).chopped(1), lines.at(frame));
    }
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitCode(), 0);
}

// A device is no capture, also when it comes as standard input: /dev/zero
// would otherwise be read for ever.
TEST(MetrologCliDecode, HidChipRefusesADeviceOnStandardInput)
{
    QProcess process;
    process.setStandardInputFile(QStringLiteral("/dev/zero"));
    process.start(QStringLiteral(METROLOG_CLI_PATH), {QStringLiteral("decode"), QStringLiteral("--hid-chip=ch9325")});
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitCode(), 2);
    EXPECT_EQ(QString::fromUtf8(process.readAllStandardError()).toStdString(),
              "metrolog-cli: --hid-chip decodes a capture file, not the device /dev/zero (standard input)\n");
    EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
}

// However long a capture runs, the tool holds no more than a report of it.
TEST(MetrologCliDecode, HidCaptureFromAPipeKeepsItsMemoryFlat)
{
    int input[2];
    ASSERT_EQ(pipe(input), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        dup2(input[0], STDIN_FILENO);
        ::close(input[0]);
        ::close(input[1]);
        execl(METROLOG_CLI_PATH, METROLOG_CLI_PATH, "decode", "--hid-chip=ch9325", "-", static_cast<char *>(nullptr));
        _exit(127);
    }
    ::close(input[0]);
    // Empty reports, as a CH9325 sends them between characters.
    QByteArray block;
    for (int i = 0; i < 8192; ++i)
        block += QByteArray("\xF0\0\0\0\0\0\0\0", 8);
    constexpr qsizetype Total = 64 * 1024 * 1024;
    bool written = true;
    for (qsizetype sent = 0; sent < Total && written; sent += block.size()) {
        for (qsizetype at = 0; at < block.size();) {
            const ssize_t n = ::write(input[1], block.constData() + at, static_cast<size_t>(block.size() - at));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                written = false;
                break;
            }
            at += n;
        }
    }
    ::close(input[1]);
    int status = 0;
    struct rusage usage {};
    ASSERT_EQ(wait4(pid, &status, 0, &usage), pid);
    EXPECT_TRUE(written);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // ru_maxrss is in kibibytes.
    EXPECT_LT(usage.ru_maxrss, 48 * 1024);
}

TEST(MetrologCli, VersionNamesTheTool)
{
    const CliRun run = runCli({QStringLiteral("--version")});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.out.startsWith(QStringLiteral("metrolog-cli "))) << run.out.toStdString();
    EXPECT_EQ(run.out.count(QLatin1Char('\n')), 1);
}

struct ErrorCase {
    const char *name;
    QStringList arguments;
};

class MetrologCliErrorTest : public testing::TestWithParam<ErrorCase> {};

TEST_P(MetrologCliErrorTest, PrintsOneLineAndFails)
{
    const CliRun run = runCli(GetParam().arguments);
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.err.startsWith(QStringLiteral("metrolog-cli: "))) << run.err.toStdString();
    EXPECT_EQ(run.err.count(QLatin1Char('\n')), 1) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty());
}

const ErrorCase ErrorCases[] = {
    {"NoCommand", {}},
    {"UnknownCommand", {QStringLiteral("frobnicate")}},
    {"RecordWithoutDevice", {QStringLiteral("record")}},
    {"UnknownOption", {QStringLiteral("decode"), QStringLiteral("--verbose")}},
    {"MissingFile", {QStringLiteral("decode"), QStringLiteral("/nonexistent/frames.bin")}},
    {"UnknownHidChip", {QStringLiteral("decode"), QStringLiteral("--hid-chip"), QStringLiteral("ch9329"), QStringLiteral("-")}},
    {"HidChipOnADevice", {QStringLiteral("decode"), QStringLiteral("--hid-chip=cp2110"), QStringLiteral("/dev/zero")}},
    {"MissingHidCapture", {QStringLiteral("decode"), QStringLiteral("--hid-chip=ch9325"), QStringLiteral("/nonexistent/c.bin")}},
    {"MaxCountsNotANumber", {QStringLiteral("decode"), QStringLiteral("--max-counts=many"), QStringLiteral("-")}},
    {"OptionWithoutValue", {QStringLiteral("simulate"), QStringLiteral("--count")}},
    {"UnknownScenario", {QStringLiteral("simulate"), QStringLiteral("--scenario"), QStringLiteral("storm")}},
    {"ZeroInterval", {QStringLiteral("simulate"), QStringLiteral("--interval-ms"), QStringLiteral("0")}},
    {"MissingReplayFile", {QStringLiteral("simulate"), QStringLiteral("--replay"), QStringLiteral("/nonexistent/r.bin")}},
    {"ReplayOfADevice", {QStringLiteral("simulate"), QStringLiteral("--replay"), QStringLiteral("/dev/zero")}},
    {"ReplayWithAScenario", {QStringLiteral("simulate"), QStringLiteral("--replay"), QStringLiteral(REAL_FRAMES_TSV),
                             QStringLiteral("--scenario"), QStringLiteral("dc")}},
    {"IntervalBeyondTheClock", {QStringLiteral("simulate"), QStringLiteral("--interval-ms"),
                                QStringLiteral("9223372036854775807")}},
};

INSTANTIATE_TEST_SUITE_P(BadInput, MetrologCliErrorTest, testing::ValuesIn(ErrorCases),
                         [](const testing::TestParamInfo<ErrorCase> &info) { return info.param.name; });

// --max-counts takes the int32 range of the window's [UT71] maxcounts in
// every command, and says so in the same words. Each command is given a
// source that does not exist: an accepted value gets as far as failing on it
// (status 1), a refused one is a usage error (status 2) before it is opened.
TEST(MetrologCli, MaxCountsIsTheSameOptionInEveryCommand)
{
    struct ValueCase {
        const char *value;
        bool accepted;
    };
    const ValueCase values[] = {
        {"5000000000", false}, {"-1", true}, {"0", true}, {"2147483647", true}, {"2147483648", false}, {"abc", false},
    };
    const QStringList commands[] = {
        {QStringLiteral("decode"), QStringLiteral("/nonexistent/frames.bin")},
        {QStringLiteral("record"), QStringLiteral("/nonexistent/ttyUSB9")},
        {QStringLiteral("export"), QStringLiteral("/nonexistent/r.db"), QStringLiteral("--output"),
         QStringLiteral("/nonexistent/r.csv")},
    };
    for (const QStringList &command : commands) {
        for (const ValueCase &c : values) {
            SCOPED_TRACE(command.front().toStdString() + " --max-counts " + c.value);
            const CliRun run = runCli(command + QStringList{QStringLiteral("--max-counts"), QString::fromLatin1(c.value)});
            EXPECT_TRUE(run.out.isEmpty());
            if (c.accepted) {
                EXPECT_EQ(run.exitCode, 1);
                EXPECT_FALSE(run.err.contains(QLatin1String("--max-counts"))) << run.err.toStdString();
            } else {
                EXPECT_EQ(run.exitCode, 2);
                EXPECT_EQ(run.err.toStdString(), std::string("metrolog-cli: option --max-counts needs a whole number "
                                                             "from -2147483648 to 2147483647, not \"")
                                                     + c.value + "\"\n");
            }
        }
    }
}

// A HID device name is a port, not a file name: the command looks for the
// cable among the system's HID devices (no meter cable has these ids).
TEST(MetrologCliDecode, AUsbCableNameIsLookedUpAsAPort)
{
    const CliRun run = runCli({QStringLiteral("decode"), QStringLiteral("hid:1234:5678")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, QStringLiteral("metrolog-cli: no USB cable hid:1234:5678 is plugged in\n"));
    EXPECT_TRUE(run.out.isEmpty());
}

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

TEST(MetrologCli, HelpOfEachCommandPrintsItsUsage)
{
    for (const char *command : {"decode", "simulate"}) {
        const CliRun run = runCli({QString::fromLatin1(command), QStringLiteral("--help")});
        EXPECT_EQ(run.exitCode, 0) << command << ": " << run.err.toStdString();
        EXPECT_TRUE(run.out.startsWith(QStringLiteral("usage: metrolog-cli %1 ").arg(QLatin1String(command))))
            << run.out.toStdString();
        EXPECT_TRUE(run.err.isEmpty());
    }
}

struct HelpCase {
    const char *command;
    QStringList options;
};

// The entries of a help text: an entry starts on a line indented by two
// spaces and goes on over the lines indented further.
QStringList helpEntries(const QString &help)
{
    QStringList entries;
    for (const QString &line : help.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("  ")) && line.at(2) != QLatin1Char(' '))
            entries << line.trimmed();
        else if (line.startsWith(QLatin1String("   ")) && !entries.isEmpty())
            entries.last() += QLatin1Char(' ') + line.trimmed();
    }
    return entries;
}

// Every option a command takes is described, with what it is when not given.
TEST(MetrologCli, HelpOfEachCommandDescribesEveryOptionAndItsDefault)
{
    const HelpCase cases[] = {
        {"simulate", {"--link", "--scenario", "--replay", "--interval-ms", "--count"}},
        {"decode", {"--max-counts", "--hid-chip"}},
        {"record", {"--interval", "--duration", "--count", "--output", "--journal", "--max-counts"}},
        {"export", {"--output", "--max-counts"}},
    };
    for (const HelpCase &c : cases) {
        const CliRun run = runCli({QString::fromLatin1(c.command), QStringLiteral("--help")});
        EXPECT_EQ(run.exitCode, 0) << c.command;
        const QStringList entries = helpEntries(run.out);
        for (const QString &option : c.options) {
            const QStringList described = entries.filter(QRegularExpression(QStringLiteral("^%1 ").arg(option)));
            ASSERT_EQ(described.size(), 1) << c.command << " " << option.toStdString() << ":\n" << run.out.toStdString();
            EXPECT_TRUE(described.front().contains(QLatin1String("default")) || described.front().contains(QLatin1String("required")))
                << c.command << ": " << described.front().toStdString();
        }
    }
    const CliRun overview = runCli({QStringLiteral("--help")});
    for (const char *command : {"simulate", "decode", "record", "export"})
        EXPECT_EQ(helpEntries(overview.out).filter(QRegularExpression(QStringLiteral("^%1 ").arg(QLatin1String(command)))).size(), 1)
            << command << ":\n" << overview.out.toStdString();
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
