/*
 * Runs the command-line program as a child process and checks what it writes to standard output
 * and standard error and the code it exits with. runCli feeds optional bytes to its standard
 * input, closes that input so the program sees the end of it, waits for it to finish and collects
 * both streams as UTF-8. The decode tests compare whole output texts. The error cases check the
 * single-line error message. The simulate test couples two live processes through the device path
 * the simulator prints first.
 */
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryFile>
#include <gtest/gtest.h>

namespace metrolog {
namespace {

// Result of one finished run. exitCode stays -1 only if nothing overwrites it.
struct CliRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Waits at most 20 seconds. Closing the write channel even for empty input matters, because decode
// reading "-" would otherwise keep waiting for more standard input.
CliRun runCli(const QStringList &arguments, const QByteArray &input = QByteArray())
{
    QProcess process;
    process.start(QStringLiteral(METROLOG_CLI_PATH), arguments);
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(20000);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// The frames seen from a real meter, each with the line the decode command
// must print for it.
TEST(MetrologCliDecode, PrintsTheListedReadingOfEveryRealFrame)
{
    // Reads a tab-separated table of captured frames. Its first line is a header and is skipped.
    // The first column of each row is a frame written with literal \r and \n escapes. The rest of
    // the row, tabs included, is the exact line decode must print for it.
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
        // Turns the escaped line endings back into real CR and LF bytes, so the frame reaches
        // decode byte for byte as the meter sent it.
        frame.replace(QLatin1String("\\r"), QLatin1String("\r")).replace(QLatin1String("\\n"), QLatin1String("\n"));
        // All frames are concatenated into one stream and sent on standard input in a single run,
        // so decode must also split frames that arrive back to back.
        stream += frame.toLatin1();
        expected << row.section(QLatin1Char('\t'), 1);
    }
    // Keeps an empty or header-only table from passing with no frames checked.
    ASSERT_FALSE(expected.isEmpty());

    const CliRun run = runCli({QStringLiteral("decode"), QStringLiteral("-")}, stream);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The expected text is every listed line joined by newlines plus a final newline, so one
    // missing, extra or reordered line fails the whole comparison.
    EXPECT_EQ(run.out.toStdString(), (expected.join(QLatin1Char('\n')) + QLatin1Char('\n')).toStdString());
}

TEST(MetrologCliDecode, ReadsAFileAndHonoursMaxCounts)
{
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    // The short leading line produces no output of its own: the expected text has exactly two
    // lines, one for each full frame.
    file.write("2\r\n" "123454121\r\n" "543210405\r\n");
    file.close();
    const CliRun run = runCli({QStringLiteral("decode"), QStringLiteral("--max-counts"), QStringLiteral("60000"),
                               file.fileName()});
    EXPECT_EQ(run.exitCode, 0);
    // The full count 54321 appears under the raised maximum of 60000 passed on the command line.
    EXPECT_EQ(run.out.toStdString(), "1234.5\tV=\tDC\tAUTO\n-54321\t\u2126\t\tAUTO\n");
}

struct ErrorCase {
    const char *name;
    QStringList arguments;
};

class MetrologCliErrorTest : public testing::TestWithParam<ErrorCase> {};

// Every bad invocation must fail with a nonzero exit code and write nothing to standard output.
// Its standard error must be exactly one line that starts with the program's name prefix.
TEST_P(MetrologCliErrorTest, PrintsOneLineAndFails)
{
    const CliRun run = runCli(GetParam().arguments);
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.err.startsWith(QStringLiteral("metrolog-cli: "))) << run.err.toStdString();
    EXPECT_EQ(run.err.count(QLatin1Char('\n')), 1) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty());
}

// Each name becomes the test's suffix, so names must be unique and usable as identifiers.
const ErrorCase ErrorCases[] = {
    {"NoCommand", {}},
    {"UnknownCommand", {QStringLiteral("record")}},
    {"UnknownOption", {QStringLiteral("decode"), QStringLiteral("--verbose")}},
    {"MissingFile", {QStringLiteral("decode"), QStringLiteral("/nonexistent/frames.bin")}},
    {"MaxCountsNotANumber", {QStringLiteral("decode"), QStringLiteral("--max-counts=many"), QStringLiteral("-")}},
    {"OptionWithoutValue", {QStringLiteral("simulate"), QStringLiteral("--count")}},
    {"UnknownScenario", {QStringLiteral("simulate"), QStringLiteral("--scenario"), QStringLiteral("storm")}},
    {"ZeroInterval", {QStringLiteral("simulate"), QStringLiteral("--interval-ms"), QStringLiteral("0")}},
    {"MissingReplayFile", {QStringLiteral("simulate"), QStringLiteral("--replay"), QStringLiteral("/nonexistent/r.bin")}},
};

INSTANTIATE_TEST_SUITE_P(BadInput, MetrologCliErrorTest, testing::ValuesIn(ErrorCases),
                         [](const testing::TestParamInfo<ErrorCase> &info) { return info.param.name; });

// The simulator's frames, read back through a serial port by the decode
// command, give the scenario's readings.
TEST(MetrologCliSimulate, WalkScenarioDecodesThroughTheSerialPort)
{
    // The simulator's first output line is the path of the serial device it serves, and the test
    // waits up to five seconds for it.
    QProcess simulator;
    simulator.start(QStringLiteral(METROLOG_CLI_PATH),
                    {QStringLiteral("simulate"), QStringLiteral("--scenario"), QStringLiteral("walk"),
                     QStringLiteral("--interval-ms"), QStringLiteral("1"), QStringLiteral("--count"), QStringLiteral("4")});
    ASSERT_TRUE(simulator.waitForReadyRead(5000));
    const QString device = QString::fromLocal8Bit(simulator.readLine()).trimmed();
    ASSERT_TRUE(device.startsWith(QStringLiteral("/dev/"))) << device.toStdString();

    QProcess decoder;
    // Decode reads from the device the simulator named.
    decoder.start(QStringLiteral(METROLOG_CLI_PATH), {QStringLiteral("decode"), device});
    QString out;
    // Polls in 100 ms steps, at most 100 times, until four lines have arrived, so a silent decoder
    // fails after about ten seconds instead of hanging.
    for (int i = 0; i < 100 && out.count(QLatin1Char('\n')) < 4; ++i) {
        decoder.waitForReadyRead(100);
        out += QString::fromUtf8(decoder.readAllStandardOutput());
    }
    // The decoder is stopped with terminate, because the test does not wait for it to end on its
    // own. The simulator, limited by --count 4, is expected to exit by itself with code 0.
    decoder.terminate();
    decoder.waitForFinished(5000);
    simulator.waitForFinished(10000);
    EXPECT_EQ(simulator.exitCode(), 0);
    // Unit 0 (mV~, AC), range 0, count 12345: AUTO, MAN, then negative.
    EXPECT_EQ(out.toStdString(), "123.45\tmV~\tAC\tAUTO\n123.45\tmV~\tAC\tMAN\n"
                                 "-123.45\tmV~\tAC\tAUTO\n-123.45\tmV~\tAC\tMAN\n");
}

} // namespace
} // namespace metrolog
