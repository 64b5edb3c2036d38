/*
 * Runs the tool's plot command as a separate process against a recording made for each test, and
 * judges it only by its exit status, its standard error and the bytes of what it draws. SetUp
 * fills a store with 600 rows from writeLargeRecording and saves them through RecordExporter as
 * recording.db in a temporary folder; every test then reads that file and may change it. The tests
 * cover the three drawing formats without a display, a span given as dates or as seconds, the
 * statuses and messages of failures, and rows and events that are left out of the picture.
 */
#include "CliHarness.h"
#include "LargeRecording.h"

#include "store/RecordExporter.h"
#include "store/RecordStore.h"
#include "store/RecordingState.h"
#include "store/SqliteDatabase.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace metrolog {
namespace {

class MetrologCliPlot : public testing::Test
{
protected:
    // A failed assertion here stops the test before its body runs, so no test plots a recording
    // that was not fully built.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        RecordStore store;
        ASSERT_TRUE(store.open());
        ASSERT_TRUE(writeLargeRecording(store.database(), 600));
        RecordingState state;
        // The message callback does nothing, so any text the exporter reports is dropped.
        RecordExporter exporter(store, state, [](const QString &) {});
        // Save returns the number of rows written; 600 means every row of the store reached the
        // file.
        ASSERT_EQ(exporter.Save(recording), 600);
    }

    // A missing or unreadable file gives an empty array, so a later startsWith or contains check
    // fails instead of the test stopping.
    static QByteArray bytesOf(const QString &file)
    {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    // dir is declared before this member, so it is made before this path is taken from it.
    const QString recording = dir.filePath(QStringLiteral("recording.db"));
};

TEST_F(MetrologCliPlot, DrawsEachFormatWithoutADisplay)
{
    // Each output file is paired with the first bytes that a file of its format begins with.
    const struct {
        const char *name;
        const char *start;
    } outputs[] = {{"chart.png", "\x89PNG"}, {"chart.svg", "<?xml"}, {"chart.pdf", "%PDF"}};
    for (const auto &output : outputs) {
        const QString file = dir.filePath(QLatin1String(output.name));
        QProcess cli;
        // No platform chosen and no display to reach: the command finds its own way.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // With these three variables gone, the tool has neither a chosen platform nor a display to
        // connect to.
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        cli.setProcessEnvironment(environment);
        cli.start(QStringLiteral(METROLOG_CLI_PATH),
                  {QStringLiteral("plot"), recording, QStringLiteral("--output"), file, QStringLiteral("--size"),
                   QStringLiteral("320x200"), QStringLiteral("--title"), QStringLiteral("Battery")});
        // Thirty seconds for each format; a run that hangs fails the test here.
        ASSERT_TRUE(cli.waitForFinished(30000));
        // On failure the tool's standard error is printed beside the format's name.
        EXPECT_EQ(cli.exitCode(), 0) << output.name << cli.readAllStandardError().toStdString();
        EXPECT_TRUE(bytesOf(file).startsWith(output.start)) << output.name;
    }
    // The PNG has exactly the pixels asked for with --size 320x200.
    EXPECT_EQ(QImage(dir.filePath(QStringLiteral("chart.png"))).size(), QSize(320, 200));
    // The title given with --title is written as text into the SVG.
    EXPECT_TRUE(bytesOf(dir.filePath(QStringLiteral("chart.svg"))).contains("Battery"));
}

TEST_F(MetrologCliPlot, SpanByTimeOrSecondsDrawsTheSamePicture)
{
    const QString byTime = dir.filePath(QStringLiteral("time.svg"));
    const QString bySeconds = dir.filePath(QStringLiteral("seconds.svg"));
    const QString whole = dir.filePath(QStringLiteral("whole.svg"));
    // The recording starts at 08:00:00 (its SDATE, local time).
    const CliRun time = runCli({QStringLiteral("plot"), recording, QStringLiteral("--output"), byTime,
                                QStringLiteral("--from"), QStringLiteral("2026-03-01 08:01:40"),
                                QStringLiteral("--to"), QStringLiteral("2026-03-01 08:03:20")});
    ASSERT_EQ(time.exitCode, 0) << time.err.toStdString();
    // 08:01:40 and 08:03:20 are 100 and 200 seconds after the 08:00:00 start, so these plain
    // numbers of seconds name the same span.
    const CliRun seconds = runCli({QStringLiteral("plot"), recording, QStringLiteral("--output"), bySeconds,
                                   QStringLiteral("--from"), QStringLiteral("100"), QStringLiteral("--to"),
                                   QStringLiteral("200")});
    ASSERT_EQ(seconds.exitCode, 0) << seconds.err.toStdString();
    ASSERT_EQ(runCli({QStringLiteral("plot"), recording, QStringLiteral("--output"), whole}).exitCode, 0);
    // The same span, given either way, draws byte for byte the same SVG.
    EXPECT_EQ(bytesOf(byTime), bytesOf(bySeconds));
    // The whole recording draws a different picture, so the span was not ignored.
    EXPECT_NE(bytesOf(byTime), bytesOf(whole));
}

TEST_F(MetrologCliPlot, ErrorsNameTheFileAndKeepAnEarlierOne)
{
    const QString kept = dir.filePath(QStringLiteral("kept.png"));
    // A first plot makes kept.png, so there is an earlier file the failed run could spoil.
    ASSERT_EQ(runCli({QStringLiteral("plot"), recording, QStringLiteral("--output"), kept}).exitCode, 0);
    const QByteArray before = bytesOf(kept);
    // Only the owner's read permission stays, so the next run cannot write the file.
    ASSERT_TRUE(QFile::setPermissions(kept, QFileDevice::ReadOwner));
    const CliRun unwritable = runCli({QStringLiteral("plot"), recording, QStringLiteral("--output"), kept,
                                      QStringLiteral("--size"), QStringLiteral("100x100")});
    // A file that cannot be written ends with status 1, and the message names it.
    EXPECT_EQ(unwritable.exitCode, 1);
    EXPECT_TRUE(unwritable.err.contains(QStringLiteral("kept.png"))) << unwritable.err.toStdString();
    // The failed run left the earlier picture exactly as it was.
    EXPECT_EQ(bytesOf(kept), before);

    // Usage errors: each run must end with status 2 and name the argument at fault, here an
    // unknown extension, a zero width and a date that cannot be read.
    const struct {
        QStringList arguments;
        const char *named;
    } usage[] = {
        {{QStringLiteral("--output"), dir.filePath(QStringLiteral("chart.gif"))}, "chart.gif"},
        {{QStringLiteral("--output"), dir.filePath(QStringLiteral("a.png")), QStringLiteral("--size"),
          QStringLiteral("0x10")}, "0x10"},
        {{QStringLiteral("--output"), dir.filePath(QStringLiteral("a.png")), QStringLiteral("--from"),
          QStringLiteral("yesterday")}, "yesterday"},
    };
    for (const auto &run : usage) {
        const CliRun bad = runCli(QStringList{QStringLiteral("plot"), recording} + run.arguments);
        EXPECT_EQ(bad.exitCode, 2) << run.named;
        EXPECT_TRUE(bad.err.contains(QLatin1String(run.named))) << bad.err.toStdString();
    }
    // None of the refused runs made a.png, though two of them named it.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("a.png"))));

    // A text file with a .db name: the tool must end with status 1 and say which file is not a
    // recording.
    const QString notes = dir.filePath(QStringLiteral("notes.db"));
    QFile text(notes);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a database\n");
    text.close();
    const CliRun notRecording = runCli({QStringLiteral("plot"), notes, QStringLiteral("--output"),
                                        dir.filePath(QStringLiteral("b.png"))});
    EXPECT_EQ(notRecording.exitCode, 1);
    EXPECT_TRUE(notRecording.err.contains(QStringLiteral("notes.db"))) << notRecording.err.toStdString();
}

// Rows and events the program would not write are left out and counted,
// as opening the recording in the window counts them; the readable event
// is marked.
TEST_F(MetrologCliPlot, UnreadableRowsAndEventsAreLeftOutAndCounted)
{
    {
        // The block ends before the tool runs, so this connection is closed by then.
        SqliteDatabase database;
        ASSERT_TRUE(database.open(recording));
        // Two more records are added, one with DIGITS -5 and the other with UNIT 99.
        ASSERT_TRUE(database.exec("INSERT INTO Records (SDATE, ACDC, DIGITS, UNIT, RANGE, SIGN, MULTIPLY, AUTO) "
                                  "VALUES ('2026-03-01 09:00:00', 2, -5, 1, 1, 1, 0.001, 1), "
                                  "('2026-03-01 09:00:01', 2, 1500, 99, 1, 1, 0.001, 1);"));
        // IF NOT EXISTS keeps this statement from failing when the recording already has an Events
        // table.
        ASSERT_TRUE(database.exec("CREATE TABLE IF NOT EXISTS Events (SDATE TEXT, SECONDS INTEGER, KIND TEXT, TEXT TEXT);"));
        // The first event's SECONDS, 300, matches its date five minutes after the 08:00:00 start;
        // the second event holds the word 'later' where a number of seconds belongs.
        ASSERT_TRUE(database.exec("INSERT INTO Events VALUES ('2026-03-01 08:05:00', 300, 'raised', 'below 3 V (2.9 V)'), "
                                  "('2026-03-01 08:06:00', 'later', 'raised', 'below 2 V (1.9 V)');"));
    }
    const QString svg = dir.filePath(QStringLiteral("odd.svg"));
    const CliRun run = runCli({QStringLiteral("plot"), recording, QStringLiteral("--output"), svg});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Three rows: the two records added above and the event whose seconds are a word.
    EXPECT_TRUE(run.err.contains(
        QStringLiteral("metrolog-cli: 3 rows of recording.db were not readable and were left out\n")))
        << run.err.toStdString();
    // The readable event's text is drawn; the other event's text is not.
    EXPECT_TRUE(bytesOf(svg).contains("below 3 V"));
    EXPECT_FALSE(bytesOf(svg).contains("below 2 V"));
}

} // namespace
} // namespace metrolog
