// The recording's events: noted by the recorder into the store and the
// journal, back on restore, and carried by the exports.

#include "FileSizeLimit.h"
#include "ManualClock.h"
#include "Readings.h"
#include "store/RecordExporter.h"
#include "store/RecordStore.h"
#include "store/Recorder.h"
#include "store/RecordingFile.h"
#include "store/RecordingState.h"
#include "store/SqliteDatabase.h"
#include "store/SqliteStatement.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QTime>

#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace metrolog {

namespace {

// Begin is the moment every recording here starts, so the SECONDS of an event is counted from it:
// "started" at Begin carries 0 and "raised" five seconds later carries 5.
const QDateTime Begin(QDate(2026, 5, 4), QTime(8, 0, 0));
// One fixed reading serves as every sample, so runs differ only in their events and in how many
// samples they hold.
const Reading Volts = volts(1234);

// Builds a RecordingEvent from literals: the date and kind are read as Latin-1 and the text as
// UTF-8, so Noted's text can hold multibyte characters.
RecordingEvent event(const char *date, std::int64_t seconds, const char *kind, const char *text)
{
    return RecordingEvent{QString::fromLatin1(date), seconds, QString::fromLatin1(kind), QString::fromUtf8(text)};
}

// What a start-when recording notes: a wait before it, a start, an alarm.
const std::vector<RecordingEvent> Noted = {
    event("2026-05-04 07:59:50", 0, "waiting", "V > 1.2 V"),
    event("2026-05-04 08:00:00", 0, "started", "V > 1.2 V"),
    event("2026-05-04 08:00:05", 5, "raised", "\xC2\xB5" "A < 3 <b>&amp;</b>"),
    event("2026-05-04 08:00:07", 7, "cleared", ""),
};

// Renders events one per line as SDATE|SECONDS|KIND|TEXT. Comparing these strings checks every
// field, and a mismatch prints readably; an empty text leaves the last field blank, as in
// "…|7|cleared|".
std::string shown(const std::vector<RecordingEvent> &events)
{
    std::string text;
    for (const RecordingEvent &e : events)
        text += QStringLiteral("%1|%2|%3|%4\n").arg(e.SDATE).arg(e.SECONDS).arg(e.KIND, e.TEXT).toStdString();
    return text;
}

// Each test gets a fresh temporary folder and an opened store, a manual clock set to Begin, and a
// RecordingState for the exporters.
class RecordingEventsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // An ASSERT in SetUp ends the test before its body runs, so no test uses a missing folder
        // or a closed store.
        ASSERT_TRUE(mDir.isValid());
        ASSERT_TRUE(store.open());
    }

    QString path(const QString &name) const { return mDir.filePath(name); }
    // The folder that setJournalFolder is pointed at; journals then land inside the temporary
    // folder.
    QString folder() const { return path(QStringLiteral("recordings")); }

    // Records Noted with eight samples a second apart; the journal stays
    // open unless `stop`.
    void record(Recorder &recorder, ManualClock &clock, bool stop = true)
    {
        // The wait is noted ten seconds before Start, while nothing is recording, and Noted
        // expects 0 seconds for it, just as for the start.
        clock.time = Begin.addSecs(-10);
        recorder.noteEvent(QStringLiteral("waiting"), QStringLiteral("V > 1.2 V"));
        clock.time = Begin;
        // Start takes the first sample at Begin; the loop adds seven more, one for each of seconds
        // 1 to 7, so a recording made here holds eight samples.
        ASSERT_TRUE(recorder.Start(true, Volts).accepted);
        recorder.noteEvent(QStringLiteral("started"), QStringLiteral("V > 1.2 V"));
        for (int second = 1; second < 8; ++second) {
            clock.time = Begin.addSecs(second);
            recorder.RecordValue(Volts);
            // Each event is noted after that second's sample, so "raised" carries second 5 and
            // "cleared" carries second 7, matching Noted.
            if (second == 5)
                recorder.noteEvent(QStringLiteral("raised"), QString::fromUtf8("\xC2\xB5" "A < 3 <b>&amp;</b>"));
            if (second == 7)
                recorder.noteEvent(QStringLiteral("cleared"), QString());
        }
        // With stop false the journal is left open, which is what the kill test needs: a run that
        // never finished.
        if (stop)
            recorder.Stop();
    }

    QTemporaryDir mDir;
    RecordStore store;
    // record() sets the clock itself, so starting it at Begin matters only to tests that advance
    // it from there.
    ManualClock clock{Begin};
    RecordingState state;
};

} // namespace

// The store receives every event with its seconds, and a new Start clears them.
TEST_F(RecordingEventsTest, TheStoreHoldsTheEventsNotedWithTheirSeconds)
{
    Recorder recorder(store, clock);
    record(recorder, clock);
    EXPECT_EQ(shown(store.events()), shown(Noted));
    // A new recording begins without them.
    ASSERT_TRUE(recorder.Start(true, Volts).accepted);
    EXPECT_TRUE(store.events().empty());
}

// A recording process killed in the middle of its run: every event it noted
// is in the journal, and comes back with it.
TEST_F(RecordingEventsTest, EventsNotedBeforeAKillComeBackWithTheJournal)
{
    // The journal is named explicitly so that the parent knows where the killed child left it.
    const QString journal = path(QStringLiteral("killed.db"));
    // Forking lets SIGKILL end a real process mid-run. The parent then restores only what the
    // child had already written to disk.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child builds its own store, clock and recorder; none of the parent's objects are
        // touched after the fork.
        RecordStore childStore;
        ManualClock childClock;
        Recorder recorder(childStore, childClock);
        recorder.setJournalFile(journal);
        // The exit codes 2 and 3 mark a failure to open and a survived kill. The parent accepts
        // only death by SIGKILL, and it prints the status otherwise.
        if (!childStore.open())
            _exit(2);
        record(recorder, childClock, false);
        // SIGKILL runs no destructors and no Stop, so nothing gets a last chance to flush or
        // finish the journal.
        raise(SIGKILL);
        // _exit rather than return keeps the child from running gtest's teardown and exit
        // handlers, which belong to the parent.
        _exit(3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The journal counts only if the child really died of SIGKILL; an ordinary exit could have
    // closed the journal cleanly.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

    Recorder recorder(store, clock);
    // Restoring from the journal must bring back all eight samples and the four events, in order.
    const RecordingUpdate update = recorder.Restore(journal);
    ASSERT_TRUE(update.accepted) << update.message.toStdString();
    EXPECT_EQ(store.GetRecordCount(), 8);
    EXPECT_EQ(shown(store.events()), shown(Noted));
}

// A full disk refuses events as it refuses samples: they are kept and go in
// with the next write that succeeds, an event's, a sample's or the stop's,
// which tells that the recording is on disk again.
enum class CatchUp { Event, Sample, Stop };

// The parameter chooses which write first succeeds once there is room again: an event, a sample or
// the stop.
class EventsAFullDiskRefused : public RecordingEventsTest, public ::testing::WithParamInterface<CatchUp>
{
};

TEST_P(EventsAFullDiskRefused, GoInOnceThereIsRoom)
{
    Recorder recorder(store, clock);
    // The folder is set before Start so the journal is created there; journalPath is read only
    // after Start has made it.
    recorder.setJournalFolder(folder());
    clock.time = Begin;
    ASSERT_TRUE(recorder.Start(true, Volts).accepted);
    const QString journal = recorder.journalPath();

    // The limit is held in an optional so it can be lifted in the middle of the test with reset(),
    // rather than at the end of a scope.
    std::optional<FileSizeLimit> full(1024);
    QString failure;
    int noted = 0;
    // Events are noted until one is refused, up to 50 of them. Because ++noted runs after the
    // refusing call, noted counts the refused event as well. If the third call fails, noted is 3
    // here, 4 after "cleared", and 5 if the catch-up is an event.
    for (; noted < 50 && failure.isEmpty(); ++noted) {
        clock.advance(1);
        failure = recorder.noteEvent(QStringLiteral("raised"), QStringLiteral("event %1").arg(noted));
    }
    // Refused too, and kept.
    clock.advance(1);
    // This event is noted while writes are still refused; its message is ignored, but the event
    // must still reach the store and, later, the journal.
    recorder.noteEvent(QStringLiteral("cleared"), QStringLiteral("event %1").arg(noted++));
    full.reset();

    // If all 50 calls succeeded, failure is empty and this check fails: the limit never bit.
    EXPECT_TRUE(failure.startsWith(QStringLiteral("Couldn't keep the recording on disk"))) << failure.toStdString();
    clock.advance(1);
    QString caughtUp;
    // For Stop nothing is written before it, so Stop itself becomes the first write with room, and
    // its message is the one checked.
    switch (GetParam()) {
    case CatchUp::Event:
        caughtUp = recorder.noteEvent(QStringLiteral("raised"), QStringLiteral("event %1").arg(noted++));
        break;
    case CatchUp::Sample:
        caughtUp = recorder.RecordValue(Volts);
        break;
    case CatchUp::Stop:
        break;
    }
    const QString stopped = recorder.Stop().message;
    // The caught-up message is expected exactly once, from the first write that succeeds,
    // whichever kind that write is.
    EXPECT_EQ(GetParam() == CatchUp::Stop ? stopped : caughtUp, Recorder::journalCaughtUpMessage(0));
    const std::vector<RecordingEvent> events = store.events();
    // The store must hold every event that was tried, the refused ones included.
    ASSERT_EQ(events.size(), std::size_t(noted));

    // A fresh store restored from the journal must show the same events, which proves that the
    // kept events were written to disk after the catch-up.
    RecordStore restored;
    ASSERT_TRUE(restored.open());
    ASSERT_EQ(restored.restoreFrom(journal), QString());
    EXPECT_EQ(shown(restored.events()), shown(events));
}

// Maps each parameter to a test-name suffix by its position in the enum; the array's order must
// follow Event, Sample, Stop.
std::string catchUpName(const ::testing::TestParamInfo<CatchUp> &info)
{
    const char *const names[] = {"AnEvent", "ASample", "TheStop"};
    return names[int(info.param)];
}

INSTANTIATE_TEST_SUITE_P(By, EventsAFullDiskRefused,
                         ::testing::Values(CatchUp::Event, CatchUp::Sample, CatchUp::Stop), catchUpName);

// A lean recorder whose journal fails takes the journal's rows back into
// the store: the events the journal has not taken stay.
TEST_F(RecordingEventsTest, ALeanRecorderKeepsTheEventsTheJournalHasNotTaken)
{
    Recorder recorder(store, clock);
    recorder.setJournalFolder(folder());
    // Lean mode is set before Start. Once its journal fails, the recorder takes the journal's rows
    // back into the store.
    recorder.setLean(true);
    ASSERT_TRUE(recorder.Start(true, Volts).accepted);
    // This event is written while there is room, so it is on disk before the limit starts.
    recorder.noteEvent(QStringLiteral("raised"), QStringLiteral("on disk"));
    {
        // The scope bounds the limit: it ends at the closing brace, before the next sample is
        // recorded.
        FileSizeLimit full(1024);
        clock.advance(1);
        // The refused event returns a message, and it is kept only in memory.
        EXPECT_FALSE(recorder.noteEvent(QStringLiteral("cleared"), QStringLiteral("in memory")).isEmpty());
        clock.advance(1);
        recorder.RecordValue(Volts);
        // After the refusals, the recorder reports that its journal lacks some rows.
        EXPECT_FALSE(recorder.journalHoldsAll());
    }
    // The clock starts at Begin, so "on disk" has 0 seconds and "in memory", noted one second
    // later, has 1.
    const std::string both = "2026-05-04 08:00:00|0|raised|on disk\n2026-05-04 08:00:01|1|cleared|in memory\n";
    EXPECT_EQ(shown(store.events()), both);
    clock.advance(1);
    recorder.RecordValue(Volts);
    recorder.Stop();
    // Taking rows back from the journal must not drop the event that the journal never took, nor
    // duplicate the one it did.
    EXPECT_EQ(shown(store.events()), both);
    RecordStore restored;
    ASSERT_TRUE(restored.open());
    ASSERT_EQ(restored.restoreFrom(recorder.journalPath()), QString());
    EXPECT_EQ(shown(restored.events()), both);
    // Three samples survive: the one from Start, the one recorded under the limit, and the one
    // recorded after it.
    EXPECT_EQ(restored.GetRecordCount(), 3);
}

// A .db export carries the events, and every file that holds them, or
// fails to, restores its samples.
struct EventsTable
{
    // The test-name suffix, which PrintTo also uses.
    const char *name;
    // Run on an export of Noted and three samples.
    const char *sql;
    // The events expected after the restore; for ManyRows, only the first of them are compared.
    std::vector<RecordingEvent> events;
    // The number of rows the restore is expected to report as skipped.
    std::int64_t skipped;
};

// gtest finds this overload through the argument's namespace and prints the parameter by its name
// instead of its raw bytes.
void PrintTo(const EventsTable &table, std::ostream *out)
{
    *out << table.name;
}

class EventsTableRestore : public RecordingEventsTest, public ::testing::WithParamInterface<EventsTable>
{
};

TEST_P(EventsTableRestore, TheSamplesComeBackWithTheEventsThatCanBeRead)
{
    // The export holds three samples, one second apart, and Noted's four events, so the restore
    // must bring back three samples.
    for (int second = 0; second < 3; ++second)
        ASSERT_TRUE(store.insertSample(Volts, Begin.addSecs(second)));
    for (const RecordingEvent &noted : Noted)
        ASSERT_TRUE(store.insertEvent(noted));
    // Messages from the exporter are ignored; its failures show through SaveDB's count and
    // errorText.
    RecordExporter exporter(store, state, [](const QString &) {});
    const QString file = path(QStringLiteral("export.db"));
    ASSERT_EQ(exporter.SaveDB(file), 3) << exporter.errorText().toStdString();
    {
        SqliteDatabase edited;
        ASSERT_TRUE(edited.openExisting(file));
        ASSERT_TRUE(edited.exec(GetParam().sql)) << edited.errorText().toStdString();
    }
    // What was in the store before goes.
    ASSERT_TRUE(store.insertEvent(event("2026-01-01 00:00:00", 0, "old", "old")));

    Recorder recorder(store, clock);
    const RecordingUpdate update = recorder.Restore(file);
    ASSERT_TRUE(update.accepted) << update.message.toStdString();
    EXPECT_EQ(store.GetRecordCount(), 3);
    EXPECT_EQ(store.skippedEvents(), GetParam().skipped);
    // The restore speaks up exactly when it skipped rows, and stays silent otherwise.
    EXPECT_EQ(update.message.isEmpty(), GetParam().skipped == 0) << update.message.toStdString();
    std::vector<RecordingEvent> events = store.events();
    // Only ManyRows gives more than ten events. The store then holds exactly MaxEvents, and
    // trimming to four checks that the rows kept first are Noted's.
    if (events.size() > 10) {
        EXPECT_EQ(std::int64_t(events.size()), RecordingEventSql::MaxEvents);
        events.resize(GetParam().events.size());
    }
    EXPECT_EQ(shown(events), shown(GetParam().events));

    // An export from the file itself, as the command-line tool writes its
    // outputs from the journal, carries what a restore takes.
    RecordingFile read;
    // openRecording returns an empty string when it succeeds and a reason when it refuses.
    ASSERT_EQ(read.openRecording(file), QString());
    RecordExporter fromFile(read, state, [](const QString &) {});
    const QString again = path(QStringLiteral("again.db"));
    ASSERT_EQ(fromFile.SaveDB(again), 3) << fromFile.errorText().toStdString();
    RecordStore second;
    ASSERT_TRUE(second.open());
    ASSERT_EQ(second.restoreFrom(again), QString());
    // The second export is made from the file rather than the store, and restoring it must give
    // the same events. It must report no skipped rows, since it carries only the rows that could
    // be read.
    EXPECT_EQ(shown(second.events()), shown(store.events()));
    EXPECT_EQ(second.skippedEvents(), 0);
}

// The recursive query adds 100100 rows with SECONDS running from 1 to 100100. Together with Noted,
// that makes 100104 rows, all but MaxEvents of which must be skipped.
const char *const ManyRows =
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100100) "
    "INSERT INTO Events SELECT '2026-05-04 08:00:09', i, 'raised', 'x' FROM n;";

// In WrongTypes, each row has one field that is NULL or of the wrong type, and all six are
// skipped. In HugeTexts, hex(zeroblob(n)) yields 2n characters: a 4000000-character text, and a
// kind and a date of 2000 characters each. A view, a missing column or a computed column give no
// events and no skips, while the samples still come back.
INSTANTIATE_TEST_SUITE_P(
    Files, EventsTableRestore,
    ::testing::Values(
        EventsTable{"AsExported", "SELECT 1;", Noted, 0},
        EventsTable{"WithoutEvents", "DROP TABLE Events;", {}, 0},
        EventsTable{"WrongTypes",
                    "INSERT INTO Events VALUES (x'00', 1, 'raised', 't');"
                    "INSERT INTO Events VALUES ('2026-05-04 08:00:09', 'five', 'raised', 't');"
                    "INSERT INTO Events VALUES ('2026-05-04 08:00:09', 5.5, 'raised', 't');"
                    "INSERT INTO Events VALUES ('2026-05-04 08:00:09', 5, x'07', 't');"
                    "INSERT INTO Events VALUES ('2026-05-04 08:00:09', 5, 'raised', NULL);"
                    "INSERT INTO Events VALUES (NULL, 5, 'raised', 't');",
                    Noted, 6},
        EventsTable{"HugeTexts",
                    "INSERT INTO Events VALUES ('2026-05-04 08:00:09', 5, 'raised', hex(zeroblob(2000000)));"
                    "INSERT INTO Events VALUES ('2026-05-04 08:00:09', 5, hex(zeroblob(1000)), 't');"
                    "INSERT INTO Events VALUES (hex(zeroblob(1000)), 5, 'raised', 't');",
                    Noted, 3},
        EventsTable{"ManyRows", ManyRows, Noted, 4 + 100100 - RecordingEventSql::MaxEvents},
        EventsTable{"AView",
                    "DROP TABLE Events; CREATE VIEW Events AS SELECT '2026-05-04 08:00:09' AS SDATE, "
                    "1 AS SECONDS, 'raised' AS KIND, 't' AS TEXT;",
                    {}, 0},
        EventsTable{"AColumnMissing",
                    "DROP TABLE Events; CREATE TABLE Events (SDATE TEXT, SECONDS INTEGER, TEXT TEXT);"
                    "INSERT INTO Events VALUES ('2026-05-04 08:00:09', 1, 't');",
                    {}, 0},
        EventsTable{"AComputedColumn",
                    "DROP TABLE Events; CREATE TABLE Events (SDATE TEXT, SECONDS INTEGER, KIND TEXT, "
                    "TEXT TEXT AS (KIND || 'x'));"
                    "INSERT INTO Events (SDATE, SECONDS, KIND) VALUES ('2026-05-04 08:00:09', 1, 'raised');",
                    {}, 0}),
    [](const ::testing::TestParamInfo<EventsTable> &info) { return std::string(info.param.name); });

// The text exports stay as they were, byte for byte, with events in the
// store.
TEST_F(RecordingEventsTest, TheTextExportsLeaveTheEventsOut)
{
    // The exporter reads the store each time it saves, so it can be made before the samples and
    // events are put in.
    RecordExporter exporter(store, state, [](const QString &) {});
    for (int second = 0; second < 2; ++second)
        ASSERT_TRUE(store.insertSample(Volts, Begin.addSecs(second)));
    // Each save must write both samples; the same two calls are repeated once the events are in
    // the store.
    ASSERT_EQ(exporter.SaveTXT(1, path(QStringLiteral("before.txt"))), 2);
    ASSERT_EQ(exporter.SaveTXT(2, path(QStringLiteral("before.csv"))), 2);
    for (const RecordingEvent &noted : Noted)
        ASSERT_TRUE(store.insertEvent(noted));
    ASSERT_EQ(exporter.SaveTXT(1, path(QStringLiteral("after.txt"))), 2);
    ASSERT_EQ(exporter.SaveTXT(2, path(QStringLiteral("after.csv"))), 2);
    // Each format's file from after the events are added must equal its file from before, byte for
    // byte.
    for (const char *kind : {"txt", "csv"}) {
        QFile before(path(QStringLiteral("before.") + QLatin1String(kind)));
        QFile after(path(QStringLiteral("after.") + QLatin1String(kind)));
        ASSERT_TRUE(before.open(QIODevice::ReadOnly) && after.open(QIODevice::ReadOnly));
        EXPECT_EQ(after.readAll(), before.readAll()) << kind;
    }
}

// The workbook's sheet Events, read back by openpyxl; a recording without
// events has none.
TEST_F(RecordingEventsTest, TheWorkbookHasASheetOfTheEvents)
{
    RecordExporter exporter(store, state, [](const QString &) {});
    // Eight samples, so every SaveXLSX call here must report 8 rows.
    for (int second = 0; second < 8; ++second)
        ASSERT_TRUE(store.insertSample(Volts, Begin.addSecs(second)));
    // The script prints the sheet names, then, if there is an Events sheet, the repr of each row's
    // values, so dates print as datetime values and empty cells as None.
    const char *const script =
        "import sys, openpyxl\n"
        "book = openpyxl.load_workbook(sys.argv[1])\n"
        "print(book.sheetnames)\n"
        "if 'Events' in book.sheetnames:\n"
        "    for row in book['Events'].iter_rows():\n"
        "        print(repr([cell.value for cell in row]))\n";
    // Standard error is appended to the output, so a Python failure appears in the mismatch
    // instead of as empty output.
    const auto readBack = [&](const QString &file) {
        QProcess reader;
        // Debian's interpreter, which has the python3-openpyxl package.
        reader.start("/usr/bin/python3", {"-c", script, file});
        EXPECT_TRUE(reader.waitForFinished(60000));
        return reader.readAllStandardOutput().toStdString() + reader.readAllStandardError().toStdString();
    };
    ASSERT_EQ(exporter.SaveXLSX(path(QStringLiteral("none.xlsx"))), 8);
    // Without events the workbook has only its three usual sheets.
    EXPECT_EQ(readBack(path(QStringLiteral("none.xlsx"))), "['Records', 'Chart', 'About']\n");

    for (const RecordingEvent &noted : Noted)
        ASSERT_TRUE(store.insertEvent(noted));
    // An unparseable date must stay text, while the others become dates; a tab inside the text
    // must survive the round trip.
    ASSERT_TRUE(store.insertEvent(event("not a date", 9, "raised", "tab\there")));
    // Both cell modes must produce the same Events sheet, row for row.
    for (const RecordExporter::WorkbookCells cells :
         {RecordExporter::WorkbookCells::Fastest, RecordExporter::WorkbookCells::Public}) {
        // The output file is overwritten in each pass, so each pass's check reads only that pass's
        // workbook.
        ASSERT_EQ(exporter.SaveXLSX(path(QStringLiteral("events.xlsx")), QString(), cells), 8)
            << exporter.errorText().toStdString();
        EXPECT_EQ(readBack(path(QStringLiteral("events.xlsx"))),
                  "['Records', 'Chart', 'About', 'Events']\n"
                  "['DATE', 'SECONDS', 'KIND', 'TEXT']\n"
                  "[datetime.datetime(2026, 5, 4, 7, 59, 50), 0, 'waiting', 'V > 1.2 V']\n"
                  "[datetime.datetime(2026, 5, 4, 8, 0), 0, 'started', 'V > 1.2 V']\n"
                  "[datetime.datetime(2026, 5, 4, 8, 0, 5), 5, 'raised', '\xC2\xB5" "A < 3 <b>&amp;</b>']\n"
                  "[datetime.datetime(2026, 5, 4, 8, 0, 7), 7, 'cleared', None]\n"
                  "['not a date', 9, 'raised', 'tab\\there']\n");
    }
}

} // namespace metrolog
