/*
 * Checks that record refuses an .xlsx output whose planned samples pass a workbook's 1048575 rows,
 * with exit code 2 and a single line on standard error, and creates no workbook. Every case uses
 * /dev/null as the device. A plan that fits gets past the check and fails at the device with exit
 * code 1, which shows the check let it through.
 */
#include "CliHarness.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace metrolog {
namespace {

struct PlanCase {
    const char *name;
    // %DIR% is replaced by the scratch folder's path before the tool runs.
    QStringList arguments;  // after the device; %DIR% is the scratch folder
    // Text the one-line error must contain.
    const char *refusal;    // empty where the plan fits
};

// A workbook's rows end at 1048575 samples: a run planned past that is
// refused before the device is opened, not after days of recording.
TEST(MetrologCliRecord, AWorkbookThatCannotHoldThePlannedSamplesIsRefusedAtTheStart)
{
    QTemporaryDir dir;
    // A duration plans one sample at each end. 2000000 at interval 1 gives 2000001, and 2097152 /
    // 2 + 1 gives 1048577, both refused. 2097148 / 2 + 1 gives 1048575, which fits. --count
    // 1048576 is one too many. Runs with no end, and text outputs, are never refused.
    const PlanCase cases[] = {
        {"duration", {"--duration", "2000000", "--output", "%DIR%/x.xlsx"},
         "--output %DIR%/x.xlsx: a workbook holds at most 1048575 samples, --duration 2000000 at --interval 1 "
         "takes up to 2000001; write .csv, .txt or .db instead"},
        {"duration at an interval", {"--interval", "2", "--duration", "2097152", "--output", "%DIR%/x.xlsx"},
         "--duration 2097152 at --interval 2 takes up to 1048577"},
        {"count", {"--count", "1048576", "--output", "%DIR%/x.xlsx"}, "--count asks for 1048576"},
        {"count that fits", {"--count", "1048575", "--output", "%DIR%/x.xlsx"}, ""},
        {"duration that fits", {"--interval", "2", "--duration", "2097148", "--output", "%DIR%/x.xlsx"}, ""},
        {"no end", {"--output", "%DIR%/x.xlsx"}, ""},
        {"text file", {"--duration", "2000000", "--output", "%DIR%/x.csv"}, ""},
    };
    for (const PlanCase &c : cases) {
        QStringList arguments{QStringLiteral("record"), QStringLiteral("/dev/null")};
        for (const QString &argument : c.arguments)
            arguments << QString(argument).replace(QStringLiteral("%DIR%"), dir.path());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The data folder points into the scratch folder.
        environment.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
        QProcess cli;
        cli.setProcessEnvironment(environment);
        cli.start(QStringLiteral(METROLOG_CLI_PATH), arguments);
        ASSERT_TRUE(cli.waitForFinished(20000)) << c.name;
        const QByteArray error = cli.readAllStandardError();
        // An empty refusal marks a case that must pass the check.
        if (*c.refusal == '\0') {
            // Past the check, as far as the device, which is no meter.
            EXPECT_EQ(cli.exitCode(), 1) << c.name;
            EXPECT_TRUE(error.contains("/dev/null is not a serial port")) << c.name << ": " << error.toStdString();
            continue;
        }
        // Exit code 2 is the refusal, distinct from the device failure's 1.
        EXPECT_EQ(cli.exitCode(), 2) << c.name;
        const QByteArray refusal = QString::fromUtf8(c.refusal).replace(QStringLiteral("%DIR%"), dir.path()).toUtf8();
        // The refusal must be one line with the tool's prefix, containing the expected text after
        // %DIR% is replaced.
        EXPECT_TRUE(error.startsWith("metrolog-cli: ") && error.contains(refusal) && error.count('\n') == 1)
            << c.name << ": " << error.toStdString();
        // A refused plan leaves no workbook behind.
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("x.xlsx")))) << c.name;
    }
}

} // namespace
} // namespace metrolog
