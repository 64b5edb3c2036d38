// The recordings a crash left unfinished, offered back at the next start,
// and the journals the start-up keeps.

#include "MainWindowFixture.h"
#include "Readings.h"
#include "SampleRows.h"
#include "UnfinishedJournals.h"

#include "app/BevelButton.h"
#include "store/RecordingJournal.h"
#include "store/SqliteDatabase.h"

#include <QDir>

namespace metrolog {
namespace {

TEST_F(MainWindowFixture, AnUnfinishedRecordingIsOfferedAtStartAndRestored)
{
    const QDateTime started(QDate(2026, 12, 14), QTime(22, 15, 30));
    const QString path = leaveUnfinishedJournal(journalFolder, started, 3);
    openOnMeter();

    ASSERT_EQ(messages.asked.size(), 1u);
    EXPECT_EQ(messages.asked[0],
              QStringLiteral("The recording started 2026-12-14 22:15:30 (3 samples) did not end normally. "
                             "Restore it?"));
    EXPECT_EQ(journalRows(path), allRows(window->store().database()));
    EXPECT_EQ(window->state().RecordInterval, 2);
    EXPECT_EQ(window->chartState().Page, 1);
    EXPECT_FALSE(window->state().Record);
    EXPECT_TRUE(window->controls().bvlSave->isEnabled());
    EXPECT_TRUE(window->controls().bvlStart->isEnabled());
    EXPECT_TRUE(messages.shown.empty());

    // Saved, the restored journal stays as it was: only the running
    // recording's own journal notes its exports.
    QFile restored(path);
    ASSERT_TRUE(restored.open(QIODevice::ReadOnly));
    const QByteArray bytes = restored.readAll();
    restored.close();
    const QString csv = dir.filePath(QStringLiteral("restored.csv"));
    saveDialog.answer = csv;
    window->bvlSave_Action();
    EXPECT_TRUE(QFile::exists(csv));
    ASSERT_TRUE(restored.open(QIODevice::ReadOnly));
    EXPECT_EQ(restored.readAll(), bytes);
}

TEST_F(MainWindowFixture, NoLeavesTheUnfinishedRecordingWhereItIs)
{
    const QString path =
        leaveUnfinishedJournal(journalFolder, QDateTime(QDate(2026, 12, 14), QTime(8, 0, 0)), 4);
    messages.answer = false;
    openOnMeter();
    ASSERT_EQ(messages.asked.size(), 1u);
    EXPECT_EQ(window->store().GetRecordCount(), 0);
    EXPECT_EQ(journalRows(path).size(), 4);
}

// A window crashed, then other recordings were made (metrolog-cli record,
// another crash): every interrupted one is offered, newest first.
TEST_F(MainWindowFixture, EveryUnfinishedRecordingIsOfferedNewestFirst)
{
    const QDateTime first(QDate(2026, 12, 13), QTime(8, 0, 0));
    const QDateTime second(QDate(2026, 12, 14), QTime(9, 0, 0));
    leaveUnfinishedJournal(journalFolder, first, 2);
    leaveUnfinishedJournal(journalFolder, second, 3);
    leaveUnfinishedJournal(journalFolder, second.addSecs(60), 0);
    const QString ended = leaveUnfinishedJournal(journalFolder, QDateTime(QDate(2026, 12, 15), QTime(7, 0, 0)), 4);
    {
        SqliteDatabase journal;
        ASSERT_TRUE(journal.openExisting(ended));
        ASSERT_TRUE(journal.exec("UPDATE Recording SET ENDED = 1;"));
    }
    messages.answer = false;
    openOnMeter();
    EXPECT_EQ(messages.asked, (std::vector<QString>{restoreQuestion(second, 3), restoreQuestion(first, 2)}));
    EXPECT_EQ(window->store().GetRecordCount(), 0);
}

// A recording made in another time zone is asked about in this
// machine's time, which orders it among the others as the user reads them.
TEST_F(MainWindowFixture, TheOfferGivesTheStartInLocalTime)
{
    const QDateTime here(QDate(2026, 12, 14), QTime(9, 0, 0));
    const QDateTime elsewhere(here.date(), here.time(), Qt::OffsetFromUTC, here.offsetFromUtc() + 7200);
    leaveUnfinishedJournal(journalFolder, elsewhere, 2);
    messages.answer = false;
    openOnMeter();
    EXPECT_EQ(messages.asked, (std::vector<QString>{restoreQuestion(here.addSecs(-7200), 2)}));
}

// Yes restores the newest; the window shows one recording, so the older
// waits for the next start instead of replacing it.
TEST_F(MainWindowFixture, EachUnfinishedRecordingIsAskedAboutOnce)
{
    const QDateTime first(QDate(2026, 12, 13), QTime(8, 0, 0));
    const QDateTime second(QDate(2026, 12, 14), QTime(9, 0, 0));
    const QString firstPath = leaveUnfinishedJournal(journalFolder, first, 2);
    const QString secondPath = leaveUnfinishedJournal(journalFolder, second, 3);
    const QStringList firstRows = journalRows(firstPath);
    const QStringList secondRows = journalRows(secondPath);
    struct Start {
        bool answer;
        std::vector<QString> asked;
        QStringList shown;
    };
    const Start starts[] = {
        {true, {restoreQuestion(second, 3)}, secondRows},
        {false, {restoreQuestion(first, 2)}, {}},
        {true, {}, {}},
    };
    ASSERT_TRUE(meter.open());
    writeFile(settingsPath, "[Serial]\nserialport=" + meter.devicePath().toUtf8() + "\n");
    int number = 0;
    for (const Start &start : starts) {
        ++number;
        messages.asked.clear();
        messages.answer = start.answer;
        window.reset();
        makeWindow();
        window->Event_Open();
        EXPECT_EQ(messages.asked, start.asked) << "start " << number;
        EXPECT_EQ(allRows(window->store().database()), start.shown) << "start " << number;
    }
    EXPECT_EQ(journalRows(firstPath), firstRows);
    EXPECT_EQ(journalRows(secondPath), secondRows);
    // Still opens on request, answered or not.
    EXPECT_TRUE(window->openRecording(firstPath));
    EXPECT_EQ(allRows(window->store().database()), firstRows);
}

TEST_F(MainWindowFixture, AFinishedOrEmptyRecordingIsNotOffered)
{
    leaveUnfinishedJournal(journalFolder, QDateTime(QDate(2026, 12, 14), QTime(8, 0, 0)), 0);
    openOnMeter();
    EXPECT_TRUE(messages.asked.empty());
}

// The start-up deletes only the journals of recordings that ended (or whose
// offer was answered) beyond the newest the settings keep, newest by the
// instant they started: never one a running recording writes, one that
// crashed, or a file that is no journal.
TEST_F(MainWindowFixture, StartUpKeepsTheNewestJournalsTheSettingsAskFor)
{
    const QDateTime day(QDate(2026, 12, 1), QTime(8, 0, 0), Qt::OffsetFromUTC, 3600);
    JournalHeader header;
    header.started = day;
    RecordingJournal running;
    ASSERT_TRUE(running.create(journalFolder, header));
    ASSERT_TRUE(running.append(volts(1000), day));
    const QString crashed = leaveUnfinishedJournal(journalFolder, day.addDays(1), 1);
    const QString declined = leaveUnfinishedJournal(journalFolder, day.addDays(2), 1);
    QString error;
    ASSERT_TRUE(RecordingJournal::noteAnswer(declined, RestoreAnswer::Declined, &error));
    const auto leaveEnded = [&](const QDateTime &started) {
        const QString path = leaveUnfinishedJournal(journalFolder, started, 1);
        SqliteDatabase journal;
        EXPECT_TRUE(journal.openExisting(path));
        EXPECT_TRUE(journal.exec("UPDATE Recording SET ENDED = 1;"));
        return path;
    };
    const QString ended = leaveEnded(day.addDays(3));
    // The clock went back in between: the later start has the earlier name.
    const QString before = leaveEnded(day.addDays(4));
    const QString after = leaveEnded(day.addDays(4).addSecs(1800).toOffsetFromUtc(0));
    const QString noJournal = QDir(journalFolder).filePath(QStringLiteral("2026-12-09T08-00-00.db"));
    writeFile(noJournal, QByteArray());

    ASSERT_TRUE(meter.open());
    writeFile(settingsPath, "[Serial]\nserialport=" + meter.devicePath().toUtf8() + "\n[DB]\nkeeprecordings=2\n");
    messages.answer = false;
    makeWindow();
    window->Event_Open();
    EXPECT_EQ(messages.asked, std::vector<QString>{restoreQuestion(day.addDays(1).toLocalTime(), 1)});
    for (const QString &kept : {running.filePath(), crashed, before, after, noJournal})
        EXPECT_TRUE(QFile::exists(kept)) << kept.toStdString();
    for (const QString &deleted : {declined, ended})
        EXPECT_FALSE(QFile::exists(deleted)) << deleted.toStdString();
    EXPECT_TRUE(running.append(volts(1001), day.addSecs(1)));
    EXPECT_TRUE(running.finish());
}

} // namespace
} // namespace metrolog
