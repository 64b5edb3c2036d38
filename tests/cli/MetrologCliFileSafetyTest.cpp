#include "CliHarness.h"
#include "FileContents.h"
#include "Readings.h"

#include "meter/Reading.h"
#include "store/RecordExporter.h"
#include "store/RecordStore.h"
#include "store/RecordingState.h"
#include "store/SqliteDatabase.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

namespace metrolog {
namespace {

// An exported recording of `rows` samples of 12.345 V=, made through the
// store as the window makes one.
void makeRecording(const QString &file, int rows)
{
    RecordStore store;
    ASSERT_TRUE(store.open());
    ASSERT_TRUE(store.insertSample(reading(0, 12345, 1, 1, 1.0, 0.001, 1), QDateTime(QDate(2026, 3, 1), QTime(10, 0))));
    ASSERT_TRUE(store.database().exec(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                       "INSERT INTO SampleRecords SELECT s.* FROM SampleRecords AS s, n;")
            .arg(rows - 1)
            .toUtf8()
            .constData()));
    RecordingState state;
    RecordExporter exporter(store, state, [](const QString &) {});
    ASSERT_EQ(exporter.Save(file), rows);
}

struct StopCase {
    const char *format;
    int signal;
    // Where the export is held for the signal: its first write into a file
    // that holds bytes, or the first unlink of a scratch file (which the
    // workbook library makes by name and unlinks just after).
    const char *holdAt;
};

// A stop signal while an export writes: the export ends by the signal, no
// temporary file is left beside the target, and the earlier file is as it
// was, with nothing else beside it. A preloaded library holds the export
// at its first write into a file of the target's folder that already holds
// bytes (the partial temporary file), or where the workbook library has a
// scratch file of its own there, and tells when it is there, so that the
// signal comes mid-write however loaded the machine is.
TEST(MetrologCliExport, AStopSignalLeavesNoPartialFileAndTheEarlierFileAsItWas)
{
    QTemporaryDir dir;
    const QString recording = dir.filePath(QStringLiteral("big.db"));
    makeRecording(recording, 400000);
    const StopCase cases[] = {{"csv", SIGTERM, "write"}, {"txt", SIGINT, "write"}, {"db", SIGHUP, "write"},
                              {"xlsx", SIGTERM, "write"}, {"xlsx", SIGINT, "unlink"}};
    for (const StopCase &c : cases) {
        const QString name = QLatin1String(c.format) + QLatin1Char('-') + QLatin1String(c.holdAt);
        SCOPED_TRACE(name.toStdString());
        const QString folder = dir.filePath(name);
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString target = folder + QStringLiteral("/big.") + QLatin1String(c.format);
        const QByteArray earlier = "an earlier file, kept whole\n";
        QFile before(target);
        ASSERT_TRUE(before.open(QIODevice::WriteOnly));
        before.write(earlier);
        before.close();

        const QString held = dir.filePath(QStringLiteral("held-") + name);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(WRITE_HOLD_PRELOAD));
        environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("verify_asan_link_order=0"));
        environment.insert(QStringLiteral("METROLOG_HOLD_FOLDER"), folder);
        environment.insert(QStringLiteral("METROLOG_HOLD_MARK"), held);
        environment.insert(QStringLiteral("METROLOG_HOLD_AT"), QLatin1String(c.holdAt));
        QProcess cli;
        cli.setProcessEnvironment(environment);
        cli.start(QStringLiteral(METROLOG_CLI_PATH), {QStringLiteral("export"), recording, QStringLiteral("--output"), target});
        // A start that fails says so at once; a loaded machine may take
        // seconds to start one that does not.
        ASSERT_TRUE(cli.waitForStarted(-1)) << c.format << ": " << cli.errorString().toStdString();
        QElapsedTimer waited;
        waited.start();
        while (!QFile::exists(held) && cli.state() == QProcess::Running && waited.elapsed() < 60000)
            cli.waitForFinished(1);
        ASSERT_TRUE(QFile::exists(held)) << c.format << ": " << cli.readAllStandardError().toStdString();
        ASSERT_GT(QDir(folder).entryList(QDir::Files).size(), 1) << c.format << ": no file is being written";
        ::kill(static_cast<pid_t>(cli.processId()), c.signal);
        ASSERT_TRUE(cli.waitForFinished(20000)) << c.format;

        EXPECT_EQ(cli.exitStatus(), QProcess::CrashExit) << c.format << ": ended before the signal";
        EXPECT_EQ(cli.exitCode(), c.signal) << c.format;
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("big.") + QLatin1String(c.format)})
            << c.format;
        EXPECT_EQ(readAll(target), earlier) << c.format;
    }
}

// What an export did to its files, as a preloaded library in the child
// notes it: renames and syncs, one a line.
struct SyncedExport {
    int exitCode = -1;
    QByteArray error;
    QStringList log;
};

SyncedExport exportNotingSyncs(const QTemporaryDir &dir, const QString &recording, const QString &target,
                               bool failFolderSync)
{
    const QString log = dir.filePath(QStringLiteral("sync.log"));
    QFile::remove(log);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(SYNC_LOG_PRELOAD));
    // A sanitized tool wants its own runtime first; the preloaded library
    // does not mind.
    environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("verify_asan_link_order=0"));
    environment.insert(QStringLiteral("METROLOG_SYNC_LOG"), log);
    if (failFolderSync)
        environment.insert(QStringLiteral("METROLOG_FAIL_FOLDER_SYNC"), QStringLiteral("1"));
    QProcess cli;
    cli.setProcessEnvironment(environment);
    cli.start(QStringLiteral(METROLOG_CLI_PATH), {QStringLiteral("export"), recording, QStringLiteral("--output"), target});
    SyncedExport result;
    if (!cli.waitForFinished(20000))
        return result;
    result.exitCode = cli.exitCode();
    result.error = cli.readAllStandardError();
    result.log = QString::fromLocal8Bit(readAll(log)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return result;
}

// The new name lives in the folder: until the folder is synced a power cut
// may bring back the earlier file, or none. A folder that fails to sync
// fails the export, which says so, with the new file in place.
TEST(MetrologCliExport, TheFolderIsSyncedAfterTheRename)
{
    QTemporaryDir dir;
    const QString recording = dir.filePath(QStringLiteral("small.db"));
    makeRecording(recording, 3);
    const QString folder = QDir(dir.path()).canonicalPath() + QStringLiteral("/out");
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const char *format : {"csv", "txt", "db", "xlsx"}) {
        const QString target = folder + QStringLiteral("/small.") + QLatin1String(format);
        const SyncedExport run = exportNotingSyncs(dir, recording, target, false);
        EXPECT_EQ(run.exitCode, 0) << format << ": " << run.error.toStdString();
        qsizetype renamed = -1;
        for (qsizetype i = 0; i < run.log.size() && renamed < 0; ++i) {
            if (run.log[i].startsWith(QStringLiteral("rename %1.").arg(target)) && run.log[i].endsWith(QLatin1Char(' ') + target))
                renamed = i;
        }
        ASSERT_GE(renamed, 0) << format << ":\n" << run.log.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(run.log.mid(renamed + 1).contains(QStringLiteral("fsync folder ") + folder))
            << format << ":\n" << run.log.join(QLatin1Char('\n')).toStdString();

        const SyncedExport failing = exportNotingSyncs(dir, recording, target, true);
        EXPECT_EQ(failing.exitCode, 1) << format;
        EXPECT_TRUE(failing.error.endsWith(
            QStringLiteral("metrolog-cli: ERROR: Couldn't write file %1: its folder could not be synced "
                           "(Input/output error); the file is in place, but a power cut may lose it\n")
                .arg(target)
                .toUtf8()))
            << format << ": " << failing.error.toStdString();
        EXPECT_EQ(QDir(folder).entryList(QDir::Files).filter(QStringLiteral("small.") + QLatin1String(format)),
                  QStringList{QStringLiteral("small.") + QLatin1String(format)})
            << format;
    }
}

} // namespace
} // namespace metrolog
