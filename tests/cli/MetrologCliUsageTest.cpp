/*
 * Runs the command line with good and bad arguments and checks how it answers: the version line, a
 * single-line error with a nonzero status and empty standard output for each bad input, the same
 * range and wording for --max-counts in every command that takes it, and help texts that give each
 * command's usage and describe every option with its default or that it is required. helpEntries
 * turns a help text into entries, which the help tests search, and the top-level help must list
 * each command once.
 */
#include "CliHarness.h"

#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

namespace metrolog {
namespace {

TEST(MetrologCli, VersionNamesTheTool)
{
    const CliRun run = runCli({QStringLiteral("--version")});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.out.startsWith(QStringLiteral("metrolog-cli "))) << run.out.toStdString();
    // Exactly one newline: the version is one line.
    EXPECT_EQ(run.out.count(QLatin1Char('\n')), 1);
}

// name becomes the suffix of the test's name, so each must be unique and made of letters and
// digits.
struct ErrorCase {
    const char *name;
    QStringList arguments;
};

class MetrologCliErrorTest : public testing::TestWithParam<ErrorCase> {};

TEST_P(MetrologCliErrorTest, PrintsOneLineAndFails)
{
    // Any nonzero status passes here; which status a usage error gets is checked for --max-counts
    // below.
    const CliRun run = runCli(GetParam().arguments);
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.err.startsWith(QStringLiteral("metrolog-cli: "))) << run.err.toStdString();
    EXPECT_EQ(run.err.count(QLatin1Char('\n')), 1) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty());
}

// Each case fails on one thing: a missing or unknown word, a file that does not exist, an option
// that does not fit its source, a value out of range, or two options that exclude each other. The
// last interval is the largest signed 64-bit number, which still parses as an integer yet must be
// refused.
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
    // The accepted values are those of int32: -1, 0 and 2147483647 pass, while 2147483648, one
    // past the top, 5000000000 and text are refused.
    struct ValueCase {
        const char *value;
        bool accepted;
    };
    const ValueCase values[] = {
        {"5000000000", false}, {"-1", true}, {"0", true}, {"2147483647", true}, {"2147483648", false}, {"abc", false},
    };
    // Every source or output here is missing, so an accepted value can only end in status 1 on the
    // file.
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
                // The failure must be about the file, not the option.
                EXPECT_FALSE(run.err.contains(QLatin1String("--max-counts"))) << run.err.toStdString();
            } else {
                EXPECT_EQ(run.exitCode, 2);
                // The whole message is compared, trailing newline included, so every command must
                // word it alike.
                EXPECT_EQ(run.err.toStdString(), std::string("metrolog-cli: option --max-counts needs a whole number "
                                                             "from -2147483648 to 2147483647, not \"")
                                                     + c.value + "\"\n");
            }
        }
    }
}

TEST(MetrologCli, HelpOfEachCommandPrintsItsUsage)
{
    // Only decode and simulate are checked for the usage line here; the next test covers record
    // and export too.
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
        // An entry begins on a line indented by exactly two spaces. A line indented further is
        // appended to the last entry, and before any entry it is dropped. For example "  --count N
        // frames" followed by "      default: endless" gives "--count N  frames default: endless".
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
            // The option must start the entry and be followed by a space, so "--count" does not
            // match a longer option that starts with it; exactly one entry must match.
            const QStringList described = entries.filter(QRegularExpression(QStringLiteral("^%1 ").arg(option)));
            ASSERT_EQ(described.size(), 1) << c.command << " " << option.toStdString() << ":\n" << run.out.toStdString();
            // Either word may stand on a continuation line, since helpEntries has joined them.
            EXPECT_TRUE(described.front().contains(QLatin1String("default")) || described.front().contains(QLatin1String("required")))
                << c.command << ": " << described.front().toStdString();
        }
    }
    // The top-level help must start exactly one entry with each command's name.
    const CliRun overview = runCli({QStringLiteral("--help")});
    for (const char *command : {"simulate", "decode", "record", "export"})
        EXPECT_EQ(helpEntries(overview.out).filter(QRegularExpression(QStringLiteral("^%1 ").arg(QLatin1String(command)))).size(), 1)
            << command << ":\n" << overview.out.toStdString();
}

} // namespace
} // namespace metrolog
