/*
 * Covers how RecordExporter fails and what it leaves behind, for each format chosen by file
 * extension. Missing and read-only folders, read-only files, symbolic links, link loops and full
 * disks are tested. The full disk is imitated by a file size limit held only for the Save call.
 * Each failure must return -1, leave the earlier file and its mode untouched, leave no stray
 * files, and give a reason text without the file's name. The Linux-only cases also check modes
 * under a umask and that a link is written through.
 */
#include "CaseName.h"
#include "FileContents.h"
#include "RecordExporterFixture.h"
#include "store/RecordExporter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#ifdef Q_OS_LINUX
#include "FileSizeLimit.h"

#include <sys/stat.h>
#include <unistd.h>
#endif

namespace metrolog {
namespace {

TEST_F(RecordExporterTest, AMissingFolderCannotBeWritten)
{
    fill(ThreeReadings);
    const QString csv = path("missing/out.csv");
    const QString db = path("missing/out.db");
    // A text export fails without posting a message, while the database export posts one database
    // message.
    EXPECT_EQ(exporter.Save(csv), -1);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(exporter.Save(db), -1);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("Database error: ")) << messages[0].toStdString();
    EXPECT_GT(messages[0].size(), QString("Database error: ").size());
    EXPECT_EQ(RecordExporter::ResultMessage(-1, db, exporter.errorText()),
              "ERROR: Couldn't write file " + db + ": No such file or directory");
    // A failed export leaves nothing in the folder.
    EXPECT_TRUE(folderEntries().isEmpty());
}

TEST_F(RecordExporterTest, AReadOnlyFolderKeepsItsFiles)
{
    fill(ThreeReadings);
    for (const char *name : {"kept.txt", "kept.csv", "kept.db", "kept.xlsx"})
        writeFile(path(name), "earlier export");
    // The owner keeps read and search but loses write permission.
    const QFile::Permissions readOnly = QFile::ReadOwner | QFile::ExeOwner;
    ASSERT_TRUE(QFile::setPermissions(folder.path(), readOnly));
    QFile probe(path("probe"));
    // If the probe can be written, as it can for a user that bypasses permissions, write
    // permission is put back before skipping so the folder can be cleaned up.
    if (probe.open(QIODevice::WriteOnly)) {
        probe.remove();
        QFile::setPermissions(folder.path(), readOnly | QFile::WriteOwner);
        GTEST_SKIP() << "this user may write into read-only folders";
    }

    for (const char *name : {"kept.txt", "kept.csv", "kept.db", "kept.xlsx"}) {
        EXPECT_EQ(exporter.Save(path(name)), -1) << name;
        EXPECT_EQ(contents(path(name)), "earlier export") << name;
    }
    // Write permission is restored so the fixture can remove the folder; the listing must show no
    // leftover files from the failed exports.
    QFile::setPermissions(folder.path(), readOnly | QFile::WriteOwner);
    EXPECT_EQ(folderEntries(), (QStringList{"kept.csv", "kept.db", "kept.txt", "kept.xlsx"}));
}

#ifdef Q_OS_LINUX
struct TargetCase
{
    const char *name;
    const char *extension;
    Written written;
};

// Every format treats the file it replaces alike.
class ExportTarget : public RecordExporterTest, public ::testing::WithParamInterface<TargetCase>
{
protected:
    QString file(const QString &base) const { return path(base + '.' + GetParam().extension); }

    // Keeps the permission, setuid, setgid and sticky bits and drops the file type; returns 0 when
    // stat fails.
    static mode_t mode(const QString &file)
    {
        struct stat status{};
        if (stat(QFile::encodeName(file).constData(), &status) != 0)
            return 0;
        return status.st_mode & 07777;
    }

    static void setMode(const QString &file, mode_t mode)
    {
        ASSERT_EQ(chmod(QFile::encodeName(file).constData(), mode), 0);
    }
};

TEST_P(ExportTarget, ANewFileGetsTheModeOfTheUmask)
{
    fill(ThreeReadings);
    // A file created as 0666 under umask 027 gets 0666 & ~027 = 0640.
    const mode_t previous = umask(027);
    const int result = exporter.Save(file("new"));
    // The previous umask is restored before any check, so a failure cannot leave it changed.
    umask(previous);
    EXPECT_EQ(result, 3);
    EXPECT_EQ(mode(file("new")), mode_t{0640});
}

TEST_P(ExportTarget, AnExistingFileKeepsItsMode)
{
    fill(ThreeReadings);
    writeFile(file("kept"), "earlier export");
    // 0604 is not what the umask above would give, so finding it afterwards proves the mode was
    // kept.
    setMode(file("kept"), 0604);
    EXPECT_EQ(exporter.Save(file("kept")), 3);
    EXPECT_EQ(kind(file("kept")), GetParam().written);
    EXPECT_EQ(mode(file("kept")), mode_t{0604});
}

// A file that grants no one write access is refused even to root, whom the
// file system would let write it.
TEST_P(ExportTarget, AReadOnlyFileIsRefused)
{
    fill(ThreeReadings);
    writeFile(file("locked"), "earlier export");
    // 0444 grants write access to no one.
    setMode(file("locked"), 0444);
    EXPECT_EQ(exporter.Save(file("locked")), -1);
    EXPECT_EQ(contents(file("locked")), "earlier export");
    EXPECT_EQ(mode(file("locked")), mode_t{0444});
    // Only the locked file remains: nothing was created beside it.
    EXPECT_EQ(folderEntries(), QStringList{QFileInfo(file("locked")).fileName()});
}

TEST_P(ExportTarget, ALinkIsWrittenThroughToItsFile)
{
    fill(ThreeReadings);
    ASSERT_TRUE(QDir(folder.path()).mkdir("real"));
    const QString real = QStringLiteral("real/data.") + GetParam().extension;
    writeFile(path(real), "earlier export");
    setMode(path(real), 0640);
    // Relative, as links usually are: it names the file from the link's folder.
    ASSERT_EQ(symlink(QFile::encodeName(real).constData(), QFile::encodeName(file("link")).constData()), 0);

    // The link must still point to the same file, which receives the new export, keeps 0640, and
    // has no extra or hidden file beside it.
    EXPECT_EQ(exporter.Save(file("link")), 3);
    EXPECT_EQ(QFileInfo(file("link")).symLinkTarget(), path(real));
    EXPECT_EQ(kind(path(real)), GetParam().written);
    EXPECT_EQ(mode(path(real)), mode_t{0640});
    EXPECT_EQ(QDir(path("real")).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QFileInfo(real).fileName()});
}

INSTANTIATE_TEST_SUITE_P(Formats, ExportTarget,
                         ::testing::Values(TargetCase{"tab separated", "txt", Written::TabText},
                                           TargetCase{"CSV", "csv", Written::Csv},
                                           TargetCase{"database", "db", Written::Database},
                                           TargetCase{"workbook", "xlsx", Written::Workbook}),
                         caseName<TargetCase>);

// A small export stays in Qt's write buffer until the file is closed, so
// only the last write fails.
struct FailedWriteCase
{
    // Label for failure output; it appears in each check of the test.
    const char *name;
    const char *file;
    std::size_t rows;
    rlim_t limit;
    // Only the database format posts a message in these cases.
    int expectedMessages;
};

class FailedWrite : public RecordExporterTest, public ::testing::WithParamInterface<FailedWriteCase> {};

TEST_P(FailedWrite, ReportsFailureAndKeepsTheEarlierFile)
{
    const FailedWriteCase &c = GetParam();
    // Every row is a copy of ThreeReadings[1].
    std::vector<Reading> many(c.rows, ThreeReadings[1]);
    fill(many);
    writeFile(path(c.file), "earlier export");

    int result = 0;
    {
        // The limit's scope ends right after Save, so the checks below run without it.
        FileSizeLimit limit(c.limit);
        result = exporter.Save(path(c.file));
    }
    EXPECT_EQ(result, -1) << c.name;
    EXPECT_EQ(contents(path(c.file)), "earlier export") << c.name;
    EXPECT_EQ(folderEntries(), QStringList{c.file}) << c.name;
    ASSERT_EQ(messages.size(), c.expectedMessages) << c.name;
    // SQLite's text for the failed copy, not for a statement after it.
    for (const QString &message : messages)
        EXPECT_EQ(message, "DB Error: disk I/O error") << c.name;
}

// 5000 rows under a 16 KiB limit fail during writing; the small cases write 3 rows under a 40-byte
// limit.
INSTANTIATE_TEST_SUITE_P(Cases, FailedWrite,
                         ::testing::Values(FailedWriteCase{"tab separated", "full.txt", 5000, 16 * 1024, 0},
                                           FailedWriteCase{"CSV", "full.csv", 5000, 16 * 1024, 0},
                                           FailedWriteCase{"database", "full.db", 5000, 16 * 1024, 1},
                                           FailedWriteCase{"small tab separated", "full.txt", 3, 40, 0},
                                           FailedWriteCase{"small CSV", "full.csv", 3, 40, 0},
                                           FailedWriteCase{"small database", "full.db", 3, 40, 1},
                                           FailedWriteCase{"workbook", "full.xlsx", 5000, 16 * 1024, 0},
                                           FailedWriteCase{"small workbook", "full.xlsx", 3, 40, 0}),
                         caseName<FailedWriteCase>);

struct ReasonCase
{
    const char *name;
    const char *file;
    rlim_t limit;  // RLIM_INFINITY for none
    const char *reason;
};

class FailureReason : public RecordExporterTest, public ::testing::WithParamInterface<ReasonCase> {};

// Each way an export can fail gives a reason without the file's name, for
// the message that names it.
TEST_P(FailureReason, SaysWhyTheFileCouldNotBeWritten)
{
    const ReasonCase &c = GetParam();
    fill(std::vector<Reading>(3, ThreeReadings[1]));
    // Folders named like export files, one for each extension.
    ASSERT_TRUE(QDir(folder.path()).mkpath("folder.txt"));
    ASSERT_TRUE(QDir(folder.path()).mkpath("folder.db"));
    ASSERT_TRUE(QDir(folder.path()).mkpath("folder.xlsx"));
    for (const char *extension : {"txt", "db", "xlsx"}) {
        const QString a = path(QStringLiteral("loop-a.") + extension);
        const QString b = path(QStringLiteral("loop-b.") + extension);
        // loop-a points to loop-b and loop-b back to loop-a, so resolving either fails.
        ASSERT_EQ(symlink(QFile::encodeName(b).constData(), QFile::encodeName(a).constData()), 0);
        ASSERT_EQ(symlink(QFile::encodeName(a).constData(), QFile::encodeName(b).constData()), 0);
    }

    int result = 0;
    {
        std::unique_ptr<FileSizeLimit> limit;
        // Cases marked RLIM_INFINITY set no size limit.
        if (c.limit != RLIM_INFINITY)
            limit = std::make_unique<FileSizeLimit>(c.limit);
        result = exporter.Save(path(c.file));
    }
    EXPECT_EQ(result, -1) << c.name;
    EXPECT_EQ(exporter.errorText().toStdString(), c.reason) << c.name;
    // A later successful export must clear the earlier reason.
    EXPECT_EQ(exporter.Save(path("fine.csv")), 3);
    EXPECT_TRUE(exporter.errorText().isEmpty()) << c.name;
}

// A full disk under a database gives SQLite's text, while every other case gives the system's text
// for the error.
INSTANTIATE_TEST_SUITE_P(
    Cases, FailureReason,
    ::testing::Values(ReasonCase{"missing folder", "missing/out.txt", RLIM_INFINITY, "No such file or directory"},
                      ReasonCase{"missing folder of a database", "missing/out.db", RLIM_INFINITY,
                                 "No such file or directory"},
                      ReasonCase{"missing folder of a workbook", "missing/out.xlsx", RLIM_INFINITY,
                                 "No such file or directory"},
                      ReasonCase{"folder", "folder.txt", RLIM_INFINITY, "it is a folder"},
                      ReasonCase{"folder for a database", "folder.db", RLIM_INFINITY, "it is a folder"},
                      ReasonCase{"folder for a workbook", "folder.xlsx", RLIM_INFINITY, "it is a folder"},
                      ReasonCase{"link loop", "loop-a.txt", RLIM_INFINITY, "Too many levels of symbolic links"},
                      ReasonCase{"link loop of a database", "loop-a.db", RLIM_INFINITY,
                                 "Too many levels of symbolic links"},
                      ReasonCase{"link loop of a workbook", "loop-a.xlsx", RLIM_INFINITY,
                                 "Too many levels of symbolic links"},
                      ReasonCase{"full disk", "full.txt", 40, "File too large"},
                      ReasonCase{"full disk under a database", "full.db", 40, "disk I/O error"},
                      ReasonCase{"full disk under a workbook", "full.xlsx", 40, "File too large"}),
    caseName<ReasonCase>);

// libxlsxwriter's own calls do not look at the outcome of their writes
// either: a file of rows cut short by a full disk leaves the workbook
// without its last rows, which the count of rows read back finds.
TEST_F(RecordExporterTest, AWorkbookOfPublicCallsWithRowsCutShortIsNotKept)
{
    // 5000 rows cannot fit under the 16 KiB limit below.
    fill(std::vector<Reading>(5000, ThreeReadings[1]));
    writeFile(path("full.xlsx"), "earlier export");
    int result = 0;
    {
        FileSizeLimit limit(16 * 1024);
        // Selects the Public way of writing cells, with an empty second argument.
        result = exporter.SaveXLSX(path("full.xlsx"), QString(), RecordExporter::WorkbookCells::Public);
    }
    EXPECT_EQ(result, -1);
    EXPECT_EQ(contents(path("full.xlsx")), "earlier export");
    EXPECT_EQ(folderEntries(), QStringList{"full.xlsx"});
}

// The rows fit into libxlsxwriter's temporary file, but the worksheet part it
// assembles from them at the end does not; the library still says the
// workbook was written.
TEST_F(RecordExporterTest, AWorkbookCutShortWhileAssembledIsNotKept)
{
    fill(std::vector<Reading>(5000, ThreeReadings[1]));
    ASSERT_EQ(exporter.Save(path("whole.xlsx")), 5000);
    QProcess reader;
    // Reads the uncompressed size of the worksheet part from the zip file of a complete export.
    reader.start("/usr/bin/python3", {"-c",
                                      "import sys, zipfile\n"
                                      "print(zipfile.ZipFile(sys.argv[1]).getinfo('xl/worksheets/sheet1.xml').file_size)",
                                      path("whole.xlsx")});
    ASSERT_TRUE(reader.waitForFinished(60000));
    const rlim_t sheetSize = reader.readAllStandardOutput().trimmed().toULongLong();
    // A part over 100000 bytes makes a limit 50 bytes below it stop only the final part, not the
    // rows.
    ASSERT_GT(sheetSize, 100000u);
    writeFile(path("cut.xlsx"), "earlier export");

    int result = 0;
    {
        // Less than the part, more than its rows.
        FileSizeLimit limit(sheetSize - 50);
        result = exporter.Save(path("cut.xlsx"));
    }
    EXPECT_EQ(result, -1);
    EXPECT_EQ(contents(path("cut.xlsx")), "earlier export");
    // Only the complete export and the untouched earlier file remain.
    EXPECT_EQ(folderEntries(), (QStringList{"cut.xlsx", "whole.xlsx"}));
}
#endif

} // namespace
} // namespace metrolog
