/*
 * Runs the tool's record command with arguments and meters that must fail, and checks how it
 * fails: its exit status, and a last line of standard error that starts with "metrolog-cli: " and
 * holds the expected message. One table covers usage errors, which end with status 2, and errors
 * met while the tool opens the device, writes the output or waits for a condition, which end with
 * status 1. Two more tests feed the tool noise or nothing at all, and check that it reports no
 * sample taken with status 1; for the silent meter they also check that no output and no journal
 * were made.
 */
#include "CliHarness.h"
#include "MeterNoise.h"

#include "store/JournalFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSerialPort>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace metrolog {
namespace {

// One run that must fail: its arguments, the status it must end with, and a part of its last
// message.
struct Failure {
    const char *name;
    QStringList arguments;  // after "record"; %DIR% is the scratch folder
    // 2 for arguments the tool refuses, 1 for failures met once it runs.
    int status;
    const char *message;    // %DIR% as in the arguments
};

TEST(MetrologCliRecord, FailuresGiveOneClearMessageAndTheDocumentedStatus)
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("meter"));
    // A meter that sends, so runs with valid arguments reach the checks made after the device is
    // opened.
    PacedMeter meter(link);
    // A folder named like an output file.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.csv")));
    // loop-a.csv and loop-b.csv point at each other, so following either link never reaches a
    // file.
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("loop-b.csv")), dir.filePath(QStringLiteral("loop-a.csv"))));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("loop-a.csv")), dir.filePath(QStringLiteral("loop-b.csv"))));
    // A meter another program holds.
    PtyMeterSimulator held;
    ASSERT_TRUE(held.open());
    QSerialPort holder(held.devicePath());
    // This test holds the port open, so the tool finds it in use.
    ASSERT_TRUE(holder.open(QIODevice::ReadWrite)) << holder.errorString().toStdString();
    const QByteArray heldDevice = held.devicePath().toUtf8();
    const QByteArray inUse = "Couldn't open the serial device: " + heldDevice
        + " is in use by another program. Close that program and try again.";
    // In "output on the journal", %DIR%/./same.db and %DIR%/same.db are one file, so the tool must
    // see through the ./ to refuse it.
    const Failure failures[] = {
        // No settings file names a port either.
        {"no device", {}, 2, "give DEVICE or choose a port in the window"},
        {"two devices", {link, link}, 2, "record takes one DEVICE"},
        {"bad interval", {link, "--interval", "0"}, 2, "--interval"},
        {"duration and count", {link, "--duration", "5", "--count", "3"}, 2, "not both"},
        {"unknown format", {link, "--output", "%DIR%/out.xls"}, 2, "the name must end in .txt, .csv, .db or .xlsx"},
        {"extension without its dot", {link, "--output", "%DIR%/notcsv"}, 2,
         "--output %DIR%/notcsv: the name must end in .txt, .csv, .db or .xlsx"},
        {"a second file with a wrong name", {link, "--output", "%DIR%/out.csv", "--output", "%DIR%/out.xls"}, 2,
         "--output %DIR%/out.xls: the name must end in .txt, .csv, .db or .xlsx"},
        {"standard output twice", {link, "--output", "-", "--output", "-"}, 2, "give --output - once"},
        {"missing device", {"%DIR%/no-such-meter"}, 1, "Couldn't open the serial device: %DIR%/no-such-meter does not exist"},
        {"not a serial port", {"/dev/null"}, 1, "Couldn't open the serial device: /dev/null is not a serial port"},
        {"port in use", {held.devicePath()}, 1, inUse.constData()},
        // Said at the start, not after the hour.
        {"unwritable output", {link, "--duration", "3600", "--output", "%DIR%/no/such/folder/out.csv"}, 1,
         "ERROR: Couldn't write file %DIR%/no/such/folder/out.csv: No such file or directory"},
        {"output on a folder", {link, "--duration", "3600", "--output", "%DIR%/folder.csv"}, 1,
         "ERROR: Couldn't write file %DIR%/folder.csv: it is a folder"},
        {"output on a link loop", {link, "--duration", "3600", "--output", "%DIR%/loop-a.csv"}, 1,
         "ERROR: Couldn't write file %DIR%/loop-a.csv: Too many levels of symbolic links"},
        {"output on the journal", {link, "--journal", "%DIR%/same.db", "--output", "%DIR%/./same.db"}, 2,
         "--output %DIR%/./same.db is the journal file"},
        {"alarm with a word it cannot read", {link, "--alarm", "below 3Q"}, 2,
         R"(--alarm: cannot read "3Q" in "below 3Q": unknown unit "Q")"},
        {"start-when with a word it cannot read", {link, "--start-when", "abve 3V"}, 2,
         R"(--start-when: cannot read "abve" in "abve 3V")"},
        {"stop-when with a word it cannot read", {link, "--stop-when", "below 3V for 5"}, 2,
         R"(--stop-when: cannot read "5" in "below 3V for 5")"},
        {"on-alarm without an alarm", {link, "--on-alarm", "true"}, 2, "--on-alarm runs at an --alarm"},
        {"start-when that never holds", {link, "--start-when", "below 1mV", "--duration", "2"}, 1,
         R"(no sample was taken: --start-when "below 1 mV" never held)"},
        {"on-alarm naming no program", {link, "--alarm", "overload", "--on-alarm", " "}, 2, "names no program"},
    };
    for (const Failure &failure : failures) {
        QStringList arguments;
        for (const QString &argument : failure.arguments)
            arguments << QString(argument).replace(QStringLiteral("%DIR%"), dir.path());
        RecordRun recorder(dir, arguments);
        EXPECT_EQ(recorder.exitCode(), failure.status) << failure.name;
        const QByteArray error = recorder.standardError();
        // Only the last line counts, since other lines may come before it.
        const QByteArray last = error.trimmed().split('\n').last();
        const QByteArray message = QString::fromUtf8(failure.message).replace(QStringLiteral("%DIR%"), dir.path()).toUtf8();
        // The message must appear in that line, after the tool's prefix.
        EXPECT_TRUE(last.startsWith("metrolog-cli: ") && last.contains(message))
            << failure.name << ": " << error.toStdString();
    }
}

// Noise on the port (a loose contact, a wrong baud rate) is no reading: no
// row is taken, and the end tells how many damaged frames were dropped.
TEST(MetrologCliRecord, RandomBytesRecordNothingAndTheDroppedCountIsTold)
{
    QTemporaryDir dir;
    PtyMeterSimulator meter;
    ASSERT_TRUE(meter.open()) << meter.errorText().toStdString();
    const MeterNoise noise(meter);
    RecordRun recorder(dir, {meter.devicePath(), QStringLiteral("--duration"), QStringLiteral("2"),
                            QStringLiteral("--output"), QStringLiteral("-")});
    // Noise is no reading: the run took no sample, which is a failure.
    ASSERT_EQ(recorder.exitCode(), 1) << recorder.standardError().toStdString();
    EXPECT_EQ(recorder.standardOutput().count('\n'), 1);
    EXPECT_TRUE(recorder.standardError().contains("no sample was taken")) << recorder.standardError().toStdString();
    // The tool ends by telling how many damaged frames it dropped.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("metrolog-cli: [0-9]+ damaged frames were dropped\n"))
                    .match(QString::fromUtf8(recorder.standardError()))
                    .hasMatch())
        << recorder.standardError().toStdString();
}

// A meter that was never made to send: no sample, said so, status 1, and
// the status never claimed a connection.
TEST(MetrologCliRecord, AMeterThatNeverSendsIsNoSuccess)
{
    QTemporaryDir dir;
    // This meter is opened but never made to send.
    PtyMeterSimulator silent;
    ASSERT_TRUE(silent.open());
    const QString out = dir.filePath(QStringLiteral("out.csv"));
    RecordRun recorder(dir, {silent.devicePath(), QStringLiteral("--duration"), QStringLiteral("3"),
                            QStringLiteral("--output"), out});
    // No reading within three seconds is a failure.
    EXPECT_EQ(recorder.exitCode(), 1);
    const QByteArray error = recorder.standardError();
    EXPECT_TRUE(error.contains("waiting for the meter")) << error.toStdString();
    // The tool never said that the meter was connected.
    EXPECT_FALSE(error.contains("meter connected")) << error.toStdString();
    // The last line names the device that sent nothing.
    EXPECT_TRUE(error.trimmed().split('\n').last().startsWith(
        "metrolog-cli: no sample was taken: " + silent.devicePath().toUtf8() + " sent no reading"))
        << error.toStdString();
    // The output file was never made.
    EXPECT_FALSE(QFileInfo::exists(out));
    // No journal was made in the default folder either.
    EXPECT_TRUE(JournalFolder(dir.filePath(QStringLiteral("data/Metrolog/recordings"))).journals().isEmpty());
}

} // namespace
} // namespace metrolog
