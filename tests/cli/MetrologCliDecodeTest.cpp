#include "CliHarness.h"
#include "WireBytes.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryFile>
#include <cerrno>
#include <gtest/gtest.h>
#include <random>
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

// A HID device name is a port, not a file name: the command looks for the
// cable among the system's HID devices (no meter cable has these ids).
TEST(MetrologCliDecode, AUsbCableNameIsLookedUpAsAPort)
{
    const CliRun run = runCli({QStringLiteral("decode"), QStringLiteral("hid:1234:5678")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, QStringLiteral("metrolog-cli: no USB cable hid:1234:5678 is plugged in\n"));
    EXPECT_TRUE(run.out.isEmpty());
}

} // namespace
} // namespace metrolog
