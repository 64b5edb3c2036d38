/*
 * Checks that exporting straight from a recording file through RecordingFile yields the same txt,
 * csv, db and xlsx output as restoring the file into a RecordStore and exporting the store. The
 * source is either a journal written in SetUp with sixty awkward rows, or a database exported from
 * that journal. Workbooks are compared by the hashes of their zip members, with creation times
 * removed; the other formats are compared byte for byte. Other tests check that reading leaves the
 * file and its folder unchanged, and that a file which is not a recording is refused with the
 * reason a restore would give.
 */
#include "FileContents.h"
#include "Readings.h"
#include "meter/Reading.h"
#include "store/RecordExporter.h"
#include "store/RecordStore.h"
#include "store/RecordingFile.h"
#include "store/RecordingJournal.h"
#include "store/RecordingState.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace metrolog {
namespace {

// The members of a workbook with its creation time taken out, one line
// each: what two exports of the same rows must share.
std::string workbookMembers(const QString &book)
{
    // Hashes each zip member in name order. In docProps/core.xml it first removes the created and
    // modified elements, so two workbooks made at different moments hash alike.
    const char *script =
        "import sys, zipfile, re, hashlib\n"
        "z = zipfile.ZipFile(sys.argv[1])\n"
        "for n in sorted(z.namelist()):\n"
        "    d = z.read(n)\n"
        "    if n == 'docProps/core.xml':\n"
        "        d = re.sub(rb'<dcterms:(created|modified)[^<]*</dcterms:(created|modified)>', b'', d)\n"
        "    print(n, hashlib.sha256(d).hexdigest())\n";
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(script), book});
    // On a timeout or a nonzero exit, the marker and the error text are returned instead, so
    // comparing two such results fails visibly rather than matching.
    if (!python.waitForFinished(60000) || python.exitCode() != 0)
        return "<unreadable> " + python.readAllStandardError().toStdString();
    return python.readAllStandardOutput().toStdString();
}

// The rows of a recording in every shape the exports must keep: both
// couplings, an overload, the clock set back an hour halfway (so that SDATE
// order is not the order of recording) and samples that share their
// second.
const QDateTime Start(QDate(2026, 10, 25), QTime(2, 59, 57));

std::vector<std::pair<Reading, QDateTime>> awkwardRows()
{
    // Six readings are cycled through the sixty rows, so each one appears ten times.
    const std::vector<Reading> kinds = {
        reading(2, 12345, 1, 1, -1.0, 0.001, 1),
        reading(1, 12345, 7, 0, 1.0, 0.0001, 2),
        reading(0, 215, 6, 0, 1.0, 0.1, 0),
        reading(2, 99999, 1, 1, 1.0, 0.001, 1),  // over MaxCounts: OL
        reading(0, 110130, 4, 5, 1.0, 0.01, 1),
        reading(2, 0, 1, 1, -1.0, 0.001, 1),
    };
    std::vector<std::pair<Reading, QDateTime>> rows;
    QDateTime taken = Start;
    // Row 0 falls one second after Start. When i % 7 == 3 (rows 3, 10, 17, …) the time does not
    // advance, so that row shares its second with the row before it. By row 29 there have been 26
    // advances, so row 30 is set 3600 s back from 26 s after Start.
    for (int i = 0; i < 60; ++i) {
        if (i == 30)
            taken = taken.addSecs(-3600);
        else if (i % 7 != 3)  // every seventh a second sample in the same second
            taken = taken.addSecs(1);
        rows.emplace_back(kinds[std::size_t(i) % kinds.size()], taken);
    }
    return rows;
}

class RecordingFileExport : public ::testing::TestWithParam<const char *>
{
protected:
    // Writes the journal with RecordingJournal and finishes it, so every test starts from a
    // complete file in the temporary folder.
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        journal = folder.filePath(QStringLiteral("journal.db"));
        RecordingJournal writer;
        ASSERT_TRUE(writer.createAt(journal, {QStringLiteral("1.0"), Start, 1, QStringLiteral("/dev/ttyUSB0")}));
        for (const auto &[r, taken] : awkwardRows())
            ASSERT_TRUE(writer.append(r, taken));
        ASSERT_TRUE(writer.finish());
    }

    // The output of the exporter of a store restored from `recording`, as
    // the program wrote it before it read files directly, and that of the
    // exporter of the file itself.
    void exportBoth(const QString &recording, const QString &format, QString &restored, QString &streamed)
    {
        restored = folder.filePath(QStringLiteral("restored.") + format);
        streamed = folder.filePath(QStringLiteral("streamed.") + format);
        // Any message from either exporter fails the test, since both paths are expected to export
        // quietly.
        const auto noMessage = [](const QString &message) { ADD_FAILURE() << message.toStdString(); };
        RecordStore store;
        ASSERT_TRUE(store.open());
        ASSERT_EQ(store.restoreFrom(recording), QString());
        // Both exporters must report all sixty rows.
        const int rows = int(awkwardRows().size());
        RecordExporter fromStore(store, state, noMessage);
        ASSERT_EQ(fromStore.Save(restored, recording), rows);
        RecordingFile file;
        ASSERT_EQ(file.openRecording(recording), QString());
        RecordExporter fromFile(file, state, noMessage);
        ASSERT_EQ(fromFile.Save(streamed, recording), rows) << fromFile.errorText().toStdString();
    }

    void expectSameOutput(const QString &recording)
    {
        const QString format = QLatin1String(GetParam());
        QString restored;
        QString streamed;
        exportBoth(recording, format, restored, streamed);
        // A workbook zip carries its creation time, so workbooks are compared member by member
        // with that time removed.
        if (format == QLatin1String("xlsx")) {
            const std::string members = workbookMembers(restored);
            // The presence of a worksheet member shows that the listing came from a real workbook,
            // not from an error line.
            EXPECT_NE(members.find("xl/worksheets/sheet1.xml"), std::string::npos) << members;
            EXPECT_EQ(workbookMembers(streamed), members);
        } else {
            const QByteArray bytes = readAll(restored);
            // The size floor keeps two empty or failed outputs from passing as equal.
            EXPECT_GT(bytes.size(), 100);
            EXPECT_TRUE(readAll(streamed) == bytes) << "the outputs differ";
        }
    }

    QTemporaryDir folder;
    QString journal;
    RecordingState state;
};

TEST_P(RecordingFileExport, AJournalExportsTheBytesOfItsRestoredStore)
{
    expectSameOutput(journal);
}

TEST_P(RecordingFileExport, AnExportedDatabaseExportsTheBytesOfItsRestoredStore)
{
    // The export is made from the restored journal, so the same rows now sit in a database laid
    // out as an export rather than as a journal.
    const QString exported = folder.filePath(QStringLiteral("exported.db"));
    RecordStore store;
    ASSERT_TRUE(store.open());
    ASSERT_EQ(store.restoreFrom(journal), QString());
    RecordExporter exporter(store, state, [](const QString &) {});
    ASSERT_EQ(exporter.Save(exported), int(awkwardRows().size()));
    expectSameOutput(exported);
}

TEST_P(RecordingFileExport, TheFileIsLeftAsItWas)
{
    const QByteArray before = readAll(journal);
    {
        RecordingFile file;
        ASSERT_EQ(file.openRecording(journal), QString());
        RecordExporter exporter(file, state, [](const QString &) {});
        ASSERT_GT(exporter.Save(folder.filePath(QStringLiteral("out.") + QLatin1String(GetParam())), journal), 0);
    }
    EXPECT_TRUE(readAll(journal) == before);
    // Any SQLite side file (-shm, -wal or -journal) left next to the recording would mean it was
    // opened for writing.
    EXPECT_FALSE(QFile::exists(journal + QStringLiteral("-shm")));
    EXPECT_FALSE(QFile::exists(journal + QStringLiteral("-wal")));
    EXPECT_FALSE(QFile::exists(journal + QStringLiteral("-journal")));
}

INSTANTIATE_TEST_SUITE_P(Formats, RecordingFileExport, ::testing::Values("txt", "csv", "db", "xlsx"),
                         [](const ::testing::TestParamInfo<const char *> &info) { return std::string(info.param); });

struct RefusedCase {
    const char *name;
    QByteArray bytes;  // written to the file; "<none>" for no file at all
    // The exact text openRecording must return for this file.
    const char *reason;
};

class RecordingFileRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RecordingFileRefused, SaysWhyAsARestoreWould)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("r.db"));
    if (GetParam().bytes != "<none>") {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(GetParam().bytes);
    }
    RecordingFile file;
    EXPECT_EQ(file.openRecording(path).toStdString(), GetParam().reason);
    // After a refusal, the RecordingFile must not be left open.
    EXPECT_FALSE(file.isOpen());
}

// A text file is refused as not a database, while an empty file is refused for holding no samples.
INSTANTIATE_TEST_SUITE_P(
    Files, RecordingFileRefused,
    ::testing::Values(RefusedCase{"Missing", "<none>", "the file does not exist"},
                      RefusedCase{"Text", "DATE;VALUE\n", "file is not a database"},
                      RefusedCase{"Empty", "", "it holds no recorded samples"}),
    [](const ::testing::TestParamInfo<RefusedCase> &info) { return std::string(info.param.name); });

} // namespace
} // namespace metrolog
