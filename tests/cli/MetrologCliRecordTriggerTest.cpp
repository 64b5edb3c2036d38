/*
 * Runs the record command against scripted meter scenarios sent through a simulated
 * pseudo-terminal meter at a fast pace. It checks --stop-when, --start-when and --alarm with
 * --on-alarm by the CSV values, the journal's summary and events, and the lines on standard error.
 * FastScenarioMeter links the simulated device to a path in the scratch folder and sends nothing
 * until told. Each test starts the recorder, waits half a second in letTheRecorderOpen, and only
 * then starts sending, so the scenario's first frame reaches the recorder. valuesOf and eventsOf
 * read back what the run wrote.
 */
#include "CliHarness.h"
#include "FileContents.h"

#include "simulator/MeterScenario.h"
#include "store/JournalFolder.h"
#include "store/RecordingFile.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace metrolog {
namespace {

using namespace std::chrono_literals;

// A simulated meter sending a scenario far faster than the meter's pace, so
// that the discharge's two minutes take three seconds.
class FastScenarioMeter
{
public:
    // EXPECT rather than ASSERT: a fatal gtest assertion cannot be used in a constructor.
    FastScenarioMeter(const QString &link, const QString &scenario)
        : mScenario(MeterScenario::create(scenario))
    {
        EXPECT_TRUE(mScenario && mMeter.open());
        // The symlink gives the recorder a stable path in the scratch folder for the simulated
        // device.
        EXPECT_TRUE(QFile::link(mMeter.devicePath(), link));
        // Each tick sends the scenario's next frame. With startSending's 20 ms ticks that is 50
        // frames a second, so 75 frames take 1.5 s.
        QObject::connect(&mPace, &QTimer::timeout, [this] { mMeter.send(mScenario->next()); });
    }
    // Sending begins once the recorder has opened the port, so that it sees
    // the scenario from its start.
    void startSending() { mPace.start(20); }

private:
    std::unique_ptr<MeterScenario> mScenario;
    PtyMeterSimulator mMeter;
    QTimer mPace;
};

// The values of a CSV export, in volts.
std::vector<double> valuesOf(const QByteArray &csv)
{
    std::vector<double> values;
    const QList<QByteArray> lines = csv.split('\n');
    // Starts at 1 to skip the header row.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines[i].split(';');
        // Lines with fewer than three fields are skipped, such as the empty line after the last
        // newline.
        if (fields.size() > 2)
            values.push_back(fields[2].toDouble());
    }
    return values;
}

// "KIND: TEXT" of each event in a recording file, in order.
QStringList eventsOf(const QString &path)
{
    RecordingFile file;
    // An empty string from openRecording counts as success. On failure the test is marked failed,
    // but the events are still read.
    EXPECT_EQ(file.openRecording(path), QString());
    QStringList events;
    for (const RecordingEvent &event : file.events())
        events.append(event.KIND + QStringLiteral(": ") + event.TEXT);
    return events;
}

// The recorder has the port open: its journal's folder is made then.
void letTheRecorderOpen()
{
    // A fixed half-second wait, with no check that the port really is open.
    spinFor(500ms);
}

TEST(MetrologCliRecordTrigger, StopWhenEndsTheRecordingAtTheLimitWithItsRowsComplete)
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("meter"));
    FastScenarioMeter meter(link, QStringLiteral("discharge"));
    const QString out = dir.filePath(QStringLiteral("out.csv"));
    const QString journal = dir.filePath(QStringLiteral("journal.db"));
    RecordRun recorder(dir, {link, QStringLiteral("--stop-when"), QStringLiteral("below 3V"), QStringLiteral("--output"),
                             out, QStringLiteral("--journal"), journal});
    letTheRecorderOpen();
    meter.startSending();
    ASSERT_EQ(recorder.exitCode(), 0) << recorder.standardError().toStdString();
    const QString error = QString::fromUtf8(recorder.standardError());
    // The threshold is written as "3 V" with a space, and a clock time HH:MM:SS follows. (^|\n)
    // anchors the match at the start of a line.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("(^|\\n)stopped: below 3 V at \\d\\d:\\d\\d:\\d\\d\\n"))
                    .match(error)
                    .hasMatch())
        << error.toStdString();
    const std::vector<double> values = valuesOf(readAll(out));
    ASSERT_GE(values.size(), 2u) << error.toStdString();
    // A first value above 4 V shows the recording began at the scenario's start.
    EXPECT_GT(values.front(), 4.0);
    // No row is below 3 V, so the reading that met the stop condition is not written.
    for (double value : values)
        EXPECT_GE(value, 3.0);
    const std::optional<JournalSummary> summary = JournalFolder::read(journal);
    ASSERT_TRUE(summary.has_value());
    EXPECT_TRUE(summary->ended);
    // The journal and the CSV hold the same number of rows.
    EXPECT_EQ(static_cast<std::size_t>(summary->samples), values.size());
    const QStringList events = eventsOf(journal);
    ASSERT_FALSE(events.isEmpty());
    // In the journal the event ends in a parenthesis where standard error says "at".
    EXPECT_TRUE(events.back().startsWith(QStringLiteral("stopped: below 3 V ("))) << events.join('\n').toStdString();
}

TEST(MetrologCliRecordTrigger, StartWhenTakesNoRowBeforeTheCondition)
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("meter"));
    FastScenarioMeter meter(link, QStringLiteral("discharge"));
    const QString out = dir.filePath(QStringLiteral("out.csv"));
    const QString journal = dir.filePath(QStringLiteral("journal.db"));
    // --count 2 ends the run after two rows taken from the start condition on.
    RecordRun recorder(dir, {link, QStringLiteral("--start-when"), QStringLiteral("below 3.5V"),
                             QStringLiteral("--count"), QStringLiteral("2"), QStringLiteral("--output"), out,
                             QStringLiteral("--journal"), journal});
    letTheRecorderOpen();
    meter.startSending();
    ASSERT_EQ(recorder.exitCode(), 0) << recorder.standardError().toStdString();
    const std::vector<double> values = valuesOf(readAll(out));
    ASSERT_EQ(values.size(), 2u);
    // The first row is the reading that met the condition.
    EXPECT_GT(values[0], 3.45);
    // Every value below 3.5 V means no row from before the condition was kept.
    for (double value : values)
        EXPECT_LT(value, 3.5);
    const QStringList events = eventsOf(journal);
    // Exactly two events, waiting and then started. The end by --count adds no event.
    ASSERT_EQ(events.size(), 2) << events.join('\n').toStdString();
    EXPECT_EQ(events[0], QStringLiteral("waiting: below 3.5 V"));
    EXPECT_TRUE(events[1].startsWith(QStringLiteral("started: below 3.5 V ("))) << events[1].toStdString();
}

// The DC scenario swings through 1.75 V every 75 frames: a raise and a
// clear each 1.5 s at this pace.
TEST(MetrologCliRecordTrigger, OnAlarmRunsItsProgramOncePerRaise)
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("meter"));
    FastScenarioMeter meter(link, QStringLiteral("dc"));
    const QString runs = dir.filePath(QStringLiteral("runs"));
    const QString journal = dir.filePath(QStringLiteral("journal.db"));
    const QString script = dir.filePath(QStringLiteral("note.sh"));
    {
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Each run appends one line to the file named by its first argument: the alarm, value and
        // unit from the environment.
        file.write("#!/bin/sh\necho \"$METROLOG_ALARM $METROLOG_VALUE $METROLOG_UNIT\" >> \"$1\"\n");
    }
    // Adds owner execute so the tool can run the script directly.
    QFile::setPermissions(script, QFile::permissions(script) | QFileDevice::ExeOwner);
    RecordRun recorder(dir, {link, QStringLiteral("--alarm"), QStringLiteral("above 1.7V"),
                             QStringLiteral("--on-alarm"), script + QLatin1Char(' ') + runs,
                             QStringLiteral("--duration"), QStringLiteral("4"), QStringLiteral("--output"),
                             dir.filePath(QStringLiteral("out.csv")), QStringLiteral("--journal"), journal});
    letTheRecorderOpen();
    meter.startSending();
    ASSERT_EQ(recorder.exitCode(), 0) << recorder.standardError().toStdString();
    const QString error = QString::fromUtf8(recorder.standardError());
    const QRegularExpression raised(
        QStringLiteral("(^|\\n)alarm raised: above 1.7 V \\((1.7\\d*) V\\) at \\d\\d:\\d\\d:\\d\\d\\n"));
    QStringList raisedValues;
    for (auto match = raised.globalMatch(error); match.hasNext();)
        raisedValues.append(QStringLiteral("above 1.7 V %1 V").arg(match.next().captured(2)));
    // 4 s with a raise every 1.5 s gives at least two raises.
    EXPECT_GE(raisedValues.size(), 2) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("alarm cleared: above 1.7 V ("))) << error.toStdString();
    const QStringList ran = QString::fromUtf8(readAll(runs)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // One script line per raise, in the same order, so the program runs once per raise.
    EXPECT_EQ(ran, raisedValues);
    // Each line on standard error is an event of the journal.
    QStringList lines;
    for (const QString &line : error.split(QLatin1Char('\n'))) {
        if (line.startsWith(QStringLiteral("alarm ")))
            lines.append(line.mid(6).section(QStringLiteral(" at "), 0, 0));
    }
    // The journal's events must match these alarm lines one for one, in order.
    EXPECT_EQ(eventsOf(journal), lines);
}

} // namespace
} // namespace metrolog
