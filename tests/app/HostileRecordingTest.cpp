#include "FileContents.h"
#include "HostileRecordings.h"
#include "MainWindowFixture.h"

#include <QDir>
#include <QFile>

namespace metrolog {
namespace {

using namespace hostile;

// An opened recording file is only read: saving the recording runs nothing
// stored in it (here a trigger that would wipe its samples) and the folder
// keeps the same files with the same bytes.
TEST_F(MainWindowFixture, AnOpenedRecordingIsOnlyRead)
{
    const QString folder = dir.filePath(QStringLiteral("opened"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = journal(QDir(folder).filePath(QStringLiteral("recording.db")), 3);
    alter(path, ExportsTriggerSql);
    const auto before = folderPrint(folder);
    openOnMeter();

    ASSERT_TRUE(window->openRecording(path));
    EXPECT_EQ(window->store().GetRecordCount(), 3);
    const QString csv = dir.filePath(QStringLiteral("saved.csv"));
    saveDialog.answer = csv;
    window->bvlSave_Action();
    EXPECT_EQ(dataLines(csv), 3);
    EXPECT_EQ(folderPrint(folder), before);
}

struct HostileJournal {
    const char *name;
    const char *sql;
};

// A journal in the recordings folder may be anything: the window still
// starts, offers nothing it cannot read and runs nothing stored in it.
TEST_F(MainWindowFixture, AHostileJournalInTheFolderIsNotOffered)
{
    const HostileJournal cases[] = {
        {"endless Recording view", EndlessRecordingSql},
        {"endless SampleRecords view", EndlessSamplesSql},
        {"computed SDATE", ComputedDateSql},
    };
    ASSERT_TRUE(QDir().mkpath(journalFolder));
    const QString path = QDir(journalFolder).filePath(QStringLiteral("2026-12-15T10-00-00.db"));
    for (const HostileJournal &c : cases) {
        QFile::remove(path);
        journal(path, 3, false);
        alter(path, c.sql);
        const auto before = folderPrint(journalFolder);
        messages.asked.clear();
        window.reset();
        makeWindow();
        window->Event_Open();
        EXPECT_TRUE(messages.asked.empty()) << c.name;
        EXPECT_EQ(window->store().GetRecordCount(), 0) << c.name;
        EXPECT_EQ(folderPrint(journalFolder), before) << c.name;
    }
}

// Rows that are not what the program writes are left out, and the window
// says how many with the recording.
TEST_F(MainWindowFixture, UnreadableRowsAreLeftOutAndSaid)
{
    const QString path = journal(dir.filePath(QStringLiteral("odd.db")), 2);
    alter(path, UnreadableRowsSql);
    openOnMeter();

    ASSERT_TRUE(window->openRecording(path));
    EXPECT_EQ(window->store().GetRecordCount(), 2);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0],
              QStringLiteral("%1 rows of odd.db were not readable and were left out").arg(UnreadableRows));
}

} // namespace
} // namespace metrolog
