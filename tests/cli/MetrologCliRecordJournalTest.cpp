/*
 * Runs the tool's record command through RecordRun in a scratch folder, against meters from
 * PacedMeter or PtyMeterSimulator, and checks the journal it keeps of each recording.
 * JournalFolder reads a journal back as a summary of its samples and whether it ended, and
 * JournalLock tries to take the journal's lock. The default journals lie under
 * data/Metrolog/recordings in the scratch folder. The tests cover a journal name that begins with
 * "file:", the lock held for as long as the tool records, a file-size limit lifted mid-recording,
 * and journals that cannot be made, either at the start or when the meter first sends.
 */
#include "CliHarness.h"
#include "FileContents.h"

#include "store/JournalFolder.h"
#include "store/JournalLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/stat.h>

namespace metrolog {
namespace {

using namespace std::chrono_literals;

// A journal name is a file name, whatever it starts with.
TEST(MetrologCliRecord, AJournalNameStartingWithFileIsAFileName)
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("meter"));
    PacedMeter meter(link);
    const QString here = QDir::currentPath();
    // The test's current folder is changed so that the relative journal name resolves inside the
    // scratch folder.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    // "file:j.db" must be taken as the whole name of a file, prefix included.
    RecordRun recorder(dir, {link, QStringLiteral("--count"), QStringLiteral("2"), QStringLiteral("--journal"),
                            QStringLiteral("file:j.db")});
    // The folder is put back before any assertion can end the test with it still changed.
    QDir::setCurrent(here);
    ASSERT_EQ(recorder.exitCode(), 0) << recorder.standardError().toStdString();
    // Nothing was made under the name that is left once the prefix is dropped.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("j.db"))));
    // The file whose name keeps the prefix holds both rows.
    EXPECT_EQ(rowsOf(dir.filePath(QStringLiteral("file:j.db"))).size(), 2u);
}

// While the tool records, a window started meanwhile does not offer its
// recording back, nor deletes it; once it ended, nothing is left beside it.
TEST(MetrologCliRecord, TheJournalIsHeldWhileTheToolRecords)
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("meter"));
    PacedMeter meter(link);
    RecordRun recorder(dir, {link});
    // The default folder under the scratch folder's data home, where the window looks for
    // journals.
    const JournalFolder folder(dir.filePath(QStringLiteral("data/Metrolog/recordings")));
    // True once the first journal in the folder holds at least two samples, so the tool is truly
    // recording when the checks below run.
    const auto recording = [&] {
        const QStringList journals = folder.journals();
        const std::optional<JournalSummary> summary =
            journals.isEmpty() ? std::nullopt : JournalFolder::read(journals.front());
        return summary && summary->samples >= 2;
    };
    ASSERT_TRUE(waitUntil(recording, 10s))
        << recorder.standardError().toStdString();
    const QString journal = folder.journals().front();
    // A recording in progress is not listed as unfinished, so a window would not offer to restore
    // it.
    EXPECT_TRUE(folder.unfinished().empty());
    JournalLock lock;
    // The tool holds the journal's lock: a second lock fails, and the failure says that another
    // process holds it.
    EXPECT_FALSE(lock.lock(journal));
    EXPECT_TRUE(lock.heldByAnother()) << lock.errorText().toStdString();
    // SIGTERM ends the recording normally, with status 0.
    recorder.signal(SIGTERM);
    ASSERT_EQ(recorder.exitCode(), 0) << recorder.standardError().toStdString();

    // After the tool ended, only the journal itself remains in the folder, with no file left
    // beside it.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QFileInfo(journal).fileName()});
}

// The disk full for a few seconds in the middle of a recording: the tool
// says so, writes what it kept once there is room, says that once, and the
// journal ends holding every row of the recording.
TEST(MetrologCliRecord, AFullDiskLeavesNoHoleInTheJournal)
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("meter"));
    PacedMeter meter(link);
    const QString journal = dir.filePath(QStringLiteral("journal.db"));
    const QString out = dir.filePath(QStringLiteral("out.db"));
    RecordRun recorder(dir, {link, QStringLiteral("--output"), out, QStringLiteral("--journal"), journal});
    const auto samples = [&] {
        const std::optional<JournalSummary> summary = JournalFolder::read(journal);
        // The number of samples in the journal so far, or 0 while it cannot be read.
        return summary ? summary->samples : 0;
    };
    ASSERT_TRUE(waitUntil([&] { return samples() >= 2; }, 10s)) << recorder.standardError().toStdString();
    // From here on the tool cannot grow a file past 1024 bytes, so writes to the journal fail as
    // they would on a full disk.
    ASSERT_TRUE(recorder.limitFileSize(1024));
    spinFor(4s);
    // The count the journal held while it could not grow.
    const std::int64_t whileFull = samples();
    ASSERT_TRUE(recorder.limitFileSize(RLIM_INFINITY));
    // At least four samples more show that the journal is being written again.
    ASSERT_TRUE(waitUntil([&] { return samples() >= whileFull + 4; }, 10s))
        << recorder.standardError().toStdString();
    recorder.signal(SIGTERM);
    ASSERT_EQ(recorder.exitCode(), 0) << recorder.standardError().toStdString();

    const QString error = QString::fromLocal8Bit(recorder.standardError());
    // Each message appears exactly once, however many writes failed while the limit was in force.
    EXPECT_EQ(error.count(QStringLiteral("Couldn't keep the recording on disk: ")), 1) << error.toStdString();
    EXPECT_EQ(error.count(QStringLiteral("The recording is on disk again: ")), 1) << error.toStdString();
    const auto dates = [](const std::vector<SampleRecord> &rows) {
        QStringList texts;
        for (const SampleRecord &row : rows)
            texts << row.SDATE;
        return texts.join(QLatin1Char(' ')).toStdString();
    };
    // The number in this message counts the samples that were kept while the disk was full and
    // written once there was room.
    const QRegularExpressionMatch late =
        QRegularExpression(QStringLiteral("on disk again: (\\d+) samples written late\\.\n")).match(error);
    ASSERT_TRUE(late.hasMatch()) << error.toStdString();
    // At least two samples had to wait for room.
    EXPECT_GE(late.captured(1).toInt(), 2);
    const std::vector<SampleRecord> recorded = rowsOf(out);
    // The journal and the output hold the same dates in the same order, so no sample was lost in
    // the gap.
    EXPECT_EQ(dates(rowsOf(journal)), dates(recorded));
    const std::optional<JournalSummary> summary = JournalFolder::read(journal);
    ASSERT_TRUE(summary.has_value());
    // The journal is marked as ended once the tool stopped.
    EXPECT_TRUE(summary->ended);
}

// One way a journal can fail to be made, with the name the error must give and the reason it must
// state.
struct JournalCase {
    const char *name;
    const char *journal;   // --journal, in the scratch folder unless absolute; empty for the default folder
    const char *dataHome;  // XDG_DATA_HOME in the scratch folder; empty for "data"
    const char *named;     // the file or folder the message names, as the journal
    // Text that the error must contain as its reason.
    const char *reason;
    bool needsPermissions; // only a user that permissions bind can find the folder unwritable
};

// Without a journal and an output nobody could save the recording: that is
// refused before the device is even opened. With an output file the
// recording goes on, into that file.
TEST(MetrologCliRecord, AJournalThatCannotBeMadeIsSaidAtTheStart)
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("meter"));
    PacedMeter meter(link);
    QFile existing(dir.filePath(QStringLiteral("existing.db")));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("an earlier file");
    existing.close();
    // dangling.db points at nowhere.db, which does not exist.
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("nowhere.db")), dir.filePath(QStringLiteral("dangling.db"))));
    // A FIFO sits where the journal would go.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("fifo.db"))).constData(), 0644), 0);
    // An empty file used as a data home, so no folder can be made below it.
    QFile plain(dir.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("locked")));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("locked-data/Metrolog/recordings")));
    // Read and search permission only, with no write, for the owner.
    const QFile::Permissions readOnly = QFile::ReadOwner | QFile::ExeOwner;
    ASSERT_TRUE(QFile::setPermissions(dir.filePath(QStringLiteral("locked")), readOnly));
    ASSERT_TRUE(QFile::setPermissions(dir.filePath(QStringLiteral("locked-data/Metrolog/recordings")), readOnly));
    QFile probe(dir.filePath(QStringLiteral("locked/probe")));
    // If writing into a read-only folder still succeeds, as it does for root, permissions do not
    // bind this user, and the cases that rely on them are skipped.
    const bool permissionsBind = !probe.open(QIODevice::WriteOnly);
    // Removes the probe in case it was made.
    probe.remove();

    const JournalCase cases[] = {
        {"existing file", "existing.db", "", "existing.db", "File exists", false},
        {"dangling link", "dangling.db", "", "dangling.db", "File exists", false},
        {"missing folder", "no/such/folder/journal.db", "", "no/such/folder/journal.db", "No such file or directory",
         false},
        {"FIFO", "fifo.db", "", "fifo.db", "File exists", false},
        {"read-only folder", "locked/journal.db", "", "locked/journal.db", "Permission denied", true},
        // Refused to every user, root included.
        {"unwritable folder", "/sys/journal.db", "", "/sys/journal.db", "Permission denied", false},
        {"default folder that cannot be made", "", "plain", "plain/Metrolog/recordings", "cannot be made", false},
        {"unwritable default folder", "", "locked-data", "locked-data/Metrolog/recordings", "Permission denied", true},
    };
    // Absolute names such as /sys/journal.db are kept as they are; any other name is placed in the
    // scratch folder.
    const auto scratch = [&](const char *name) {
        const QString path = QString::fromUtf8(name);
        return QDir::isAbsolutePath(path) ? path : dir.filePath(path);
    };
    int run = 0;
    for (const JournalCase &c : cases) {
        if (c.needsPermissions && !permissionsBind) {
            // Printed in the form Google Test uses for skips, so a skipped case still shows in the
            // output.
            std::printf("[ SKIPPED  ] %s: this user may write into read-only folders\n", c.name);
            continue;
        }
        QStringList journal;
        // An empty journal adds no --journal option, so the tool uses its default folder under
        // dataHome.
        if (*c.journal != '\0')
            journal = QStringList{QStringLiteral("--journal"), scratch(c.journal)};
        const QString dataHome = *c.dataHome == '\0' ? QString() : scratch(c.dataHome);
        const QByteArray named = scratch(c.named).toUtf8();

        // A device that does not exist: its error would come first were the
        // journal tried only once the meter sends.
        RecordRun refused(dir, QStringList{dir.filePath(QStringLiteral("no-such-meter"))} + journal, dataHome);
        // The journal fails first, so the run ends with status 1 and says nothing of the missing
        // device.
        EXPECT_EQ(refused.exitCode(), 1) << c.name;
        const QByteArray error = refused.standardError();
        // The error is a single line, the journal error, naming the file and giving the reason.
        EXPECT_TRUE(error.startsWith("metrolog-cli: Couldn't make the journal: ") && error.contains(named)
                    && error.contains(c.reason) && error.count('\n') == 1)
            << c.name << ": " << error.toStdString();

        // Each case gets its own output: out-0.csv, out-1.csv and so on.
        const QString out = dir.filePath(QStringLiteral("out-%1.csv").arg(run++));
        // The same journal with a real meter and an output file: the recording goes on despite the
        // journal.
        RecordRun kept(dir, QStringList{link, QStringLiteral("--count"), QStringLiteral("2"), QStringLiteral("--output"), out}
                               + journal, dataHome);
        EXPECT_EQ(kept.exitCode(), 0) << c.name;
        const QByteArray warning = kept.standardError();
        EXPECT_TRUE(warning.contains("Couldn't make the journal: ") && warning.contains(named) && warning.contains(c.reason)
                    && warning.contains("The samples go to " + out.toUtf8() + " only."))
            << c.name << ": " << warning.toStdString();
        // The tool does not say that it keeps the samples in memory instead.
        EXPECT_FALSE(warning.contains("in memory")) << c.name << ": " << warning.toStdString();
        // Both samples reached the output.
        EXPECT_EQ(datesOfTextExport(readAll(out)).size(), 2u) << c.name;
    }
    // Write permission is given back so that the temporary folder can remove what is inside.
    QFile::setPermissions(dir.filePath(QStringLiteral("locked")), readOnly | QFile::WriteOwner);
    QFile::setPermissions(dir.filePath(QStringLiteral("locked-data/Metrolog/recordings")), readOnly | QFile::WriteOwner);
    // The earlier file kept its contents.
    EXPECT_EQ(readAll(existing.fileName()), "an earlier file");
    // No file was made at the end of the dangling link.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("nowhere.db"))));
    struct stat fifo {};
    // lstat looks at the entry itself rather than through a link, and it is still a FIFO.
    EXPECT_TRUE(::lstat(QFile::encodeName(dir.filePath(QStringLiteral("fifo.db"))).constData(), &fifo) == 0
                && S_ISFIFO(fifo.st_mode));
}

// The journal is made when the meter first sends, perhaps hours after the
// start: a journal that could be made at the start but no longer can then
// is handled as at the start.
TEST(MetrologCliRecord, AJournalThatCanNoLongerBeMadeWhenTheMeterFirstSendsIsHandledAsAtTheStart)
{
    QTemporaryDir dir;
    // Each pass runs the journal alone first, then the journal together with an output file.
    for (const bool withOutput : {false, true}) {
        const QString folder = dir.filePath(withOutput ? QStringLiteral("with-output") : QStringLiteral("alone"));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString journal = folder + QStringLiteral("/journal.db");
        const QString out = dir.filePath(QStringLiteral("out.csv"));
        // This meter sends only when the timer below makes it.
        PtyMeterSimulator meter;
        ASSERT_TRUE(meter.open());
        QStringList arguments{meter.devicePath(), QStringLiteral("--count"), QStringLiteral("2"),
                              QStringLiteral("--journal"), journal};
        if (withOutput)
            arguments << QStringLiteral("--output") << out;
        RecordRun recorder(dir, arguments);
        QByteArray error;
        // Standard error is gathered as it arrives; by the time the tool waits for the meter, the
        // journal has passed the check made at the start.
        ASSERT_TRUE(waitUntil([&] {
            error += recorder.standardError();
            return error.contains("waiting for the meter");
        }, 10s)) << error.toStdString();
        // The folder is removed now, so the journal cannot be made when the first sample arrives.
        ASSERT_TRUE(QDir(folder).removeRecursively());
        QTimer pace;
        // The meter sends a frame every 200 ms until the tool ends.
        QObject::connect(&pace, &QTimer::timeout, [&] { meter.send(meterFrameBytes(countDigits(12345), 4, 1, 0, 1)); });
        pace.start(200);

        // With an output the recording goes on and ends with status 0; with the journal alone the
        // samples have nowhere to go, and the run ends with status 1.
        EXPECT_EQ(recorder.exitCode(), withOutput ? 0 : 1) << withOutput;
        error += recorder.standardError();
        // The same words as at the start, with the same reason.
        const QByteArray reason = "Couldn't make the journal: " + journal.toUtf8() + ": No such file or directory.";
        EXPECT_TRUE(error.contains(reason)) << error.toStdString();
        EXPECT_FALSE(error.contains("in memory")) << error.toStdString();
        if (withOutput) {
            // Two samples reached the output, as --count asks.
            EXPECT_EQ(datesOfTextExport(readAll(out)).size(), 2u);
        } else {
            // Without an output, the journal error is the last thing the tool says.
            EXPECT_TRUE(error.trimmed().split('\n').last().startsWith("metrolog-cli: " + reason)) << error.toStdString();
        }
    }
}

} // namespace
} // namespace metrolog
