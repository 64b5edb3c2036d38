/*
 * Tests the guards around a recording in the main window. These are the sample limit from the
 * settings file, refusing to start at that limit, and the save, discard or cancel question before
 * any action that replaces unsaved samples. The last is the question when exiting while a
 * recording runs. The fixture opens the window on the simulated meter and takes every sample by
 * hand: it moves the fake clock and calls the interval handler, so no real timer decides the
 * counts. Drops go straight to the window's event handler.
 */
#include "MainWindowFixture.h"

#include "app/BevelButton.h"
#include "store/JournalFolder.h"
#include "store/Recorder.h"

#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include <functional>

namespace metrolog {
namespace {

// The tests compare asked questions as whole strings, so this text must match the window's wording
// exactly.
QString unsavedQuestion(int samples)
{
    return QStringLiteral("The recording of %1 samples has not been saved. Save it, discard it, or cancel?")
        .arg(samples);
}

class RecordingGuards : public MainWindowFixture {
protected:
    // `more` is appended after the serial section, so it can add whole sections such as "[DB]"
    // with a record limit.
    void openWithSettings(const QByteArray &more)
    {
        // A failed ASSERT returns only from this helper; the test goes on, with later checks then
        // failing against a missing window or link.
        ASSERT_TRUE(meter.open()) << meter.errorText().toStdString();
        ports = {{QStringLiteral("Simulated meter"), meter.devicePath(), meter.devicePath()}};
        writeFile(settingsPath, "[Serial]\nserialport=" + meter.devicePath().toUtf8() + "\n" + more);
        makeWindow();
        window->Event_Open();
        ASSERT_TRUE(window->link().Connected());
    }

    // A recording of `samples` samples, stopped.
    void record(int samples)
    {
        // Start takes the first sample from this reading, so the loop adds only samples - 1. For
        // example, record(3) is the start plus two interval calls.
        receive(meterFrameBytes(countDigits(12345), 4, 1, 0, 1));
        window->UpdateUI();
        window->bvlStart_Action();
        ASSERT_TRUE(window->state().Record);
        for (int i = 1; i < samples; ++i) {
            // Each sample gets a clock one second later, so no two samples share a time.
            clock.time = clock.time.addSecs(1);
            window->Timer3_Interval_Action();
        }
        window->bvlStop_Action();
        ASSERT_EQ(window->GetRecordCount(), samples);
    }

    void drop(const QString &path)
    {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        QDropEvent event(QPointF(200, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // Straight to the window's handler: the application delivers a drop
        // only within a drag it started.
        static_cast<QObject *>(window.get())->event(&event);
    }
};

// With maxrecords=3 the start and two interval calls reach the limit. The last two calls take
// nothing and must not repeat the message.
TEST_F(RecordingGuards, TheLimitStopsTheRecordingWithOneMessageAndStartSaysWhy)
{
    openWithSettings("[DB]\nmaxrecords=3\n");
    const MainWindowControls &ui = window->controls();
    receive(meterFrameBytes(countDigits(12345), 4, 1, 0, 1));
    window->UpdateUI();
    window->bvlStart_Action();
    for (int i = 0; i < 4; ++i) {
        clock.time = clock.time.addSecs(1);
        window->Timer3_Interval_Action();
    }
    EXPECT_EQ(window->GetRecordCount(), 3);
    EXPECT_FALSE(window->state().Record);
    EXPECT_FALSE(ui.Timer3_Interval->isActive());
    EXPECT_TRUE(ui.bvlStart->isEnabled());
    EXPECT_TRUE(ui.bvlSave->isEnabled());
    ASSERT_EQ(messages.shown, std::vector<QString>{Recorder::limitReachedMessage(3)});
    EXPECT_TRUE(messages.shown[0].contains(QStringLiteral("maxrecords"))) << messages.shown[0].toStdString();
    EXPECT_TRUE(messages.shown[0].contains(QStringLiteral(" 3 "))) << messages.shown[0].toStdString();

    // A start at the limit is refused with its own message and asks nothing, since there is
    // nothing to replace.
    window->bvlStart_Action();
    EXPECT_FALSE(window->state().Record);
    EXPECT_EQ(window->GetRecordCount(), 3);
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[1], Recorder::startAtLimitMessage(3, 3));
    EXPECT_TRUE(messages.asked.empty()) << "no question before a start that cannot happen";

    // The journal holds the whole recording, ended normally.
    const std::optional<JournalSummary> journal = JournalFolder::read(window->recorder().journalPath());
    ASSERT_TRUE(journal.has_value());
    EXPECT_TRUE(journal->ended);
    EXPECT_EQ(journal->samples, 3);
}

// Five samples saved under a limit of five, then reopened after lowering the limit to four. The
// opened recording is already over the limit, so start names both numbers.
TEST_F(RecordingGuards, StartAfterOpeningALongerFileSaysWhy)
{
    openWithSettings("[DB]\nmaxrecords=5\n");
    record(5);
    const QString saved = dir.filePath(QStringLiteral("five.db"));
    saveDialog.answer = saved;
    window->bvlSave_Action();
    // Cleared so that only start's message is compared, not the save report.
    messages.shown.clear();
    window->state().MaxRecords = 4;
    ASSERT_TRUE(window->openRecording(saved));

    window->bvlStart_Action();
    EXPECT_FALSE(window->state().Record);
    ASSERT_EQ(messages.shown, std::vector<QString>{Recorder::startAtLimitMessage(5, 4)});
}

// Each action that replaces the recording in memory asks while it holds
// samples not saved; Cancel keeps it; once saved, the action goes ahead
// without a word.
TEST_F(RecordingGuards, EachReplacingActionAsksWhileTheRecordingIsUnsaved)
{
    openWithSettings("");
    window->show();
    const QString saved = dir.filePath(QStringLiteral("saved.db"));
    // `act` runs the action; `done` tells whether it actually went ahead.
    struct Action {
        const char *name;
        std::function<void()> act;
        std::function<bool()> done;
    };
    const Action actions[] = {
        {"Start", [&] { window->bvlStart_Action(); }, [&] { return window->state().Record; }},
        {"Clear", [&] { window->bvlClear_Action(); }, [&] { return window->GetRecordCount() == 0; }},
        {"open", [&] { window->openRecording(saved); },
         [&] { return window->recorder().journalPath().isEmpty() && window->GetRecordCount() == 3; }},
        {"drop", [&] { drop(saved); },
         [&] { return window->recorder().journalPath().isEmpty() && window->GetRecordCount() == 3; }},
        {"Exit", [&] { window->bvlExit_Action(); }, [&] { return quits == 1; }},
    };
    for (const Action &action : actions) {
        SCOPED_TRACE(action.name);
        // The Start row leaves a recording running, and record's own start must begin from a
        // stopped window.
        if (window->state().Record)
            window->bvlStop_Action();
        // Discard lets record's start go ahead if it asks about the recording of the previous row.
        messages.saveChoice = SaveChoice::Discard;
        record(3);
        messages.asked.clear();
        // Cancel: the action must ask exactly once and then change nothing.
        messages.saveChoice = SaveChoice::Cancel;
        action.act();
        ASSERT_EQ(messages.asked, std::vector<QString>{unsavedQuestion(3)});
        EXPECT_FALSE(action.done());
        EXPECT_EQ(window->GetRecordCount(), 3);
        // An opened or dropped file leaves the journal path empty, so a non-empty one shows the
        // recorded samples are still in memory.
        EXPECT_FALSE(window->recorder().journalPath().isEmpty()) << "the recording is still the one recorded";
        EXPECT_EQ(quits, 0);

        // Saving marks the samples saved and also writes the three-record file that the open and
        // drop rows load.
        saveDialog.answer = saved;
        window->bvlSave_Action();
        messages.asked.clear();
        action.act();
        EXPECT_TRUE(messages.asked.empty());
        EXPECT_TRUE(action.done());
    }
}

// First Save is chosen but the dialog is cancelled, so Clear keeps all three samples. Then a path
// is given, the CSV is written and Clear goes ahead; that makes two questions so far. Then Discard
// clears without writing anything.
TEST_F(RecordingGuards, SaveInTheQuestionOpensTheSaveDialogAndGoesOnOnlyWhenSaved)
{
    openWithSettings("");
    record(3);
    messages.saveChoice = SaveChoice::Save;
    saveDialog.answer.reset();
    window->bvlClear_Action();
    EXPECT_EQ(window->GetRecordCount(), 3) << "the save dialog was cancelled";

    const QString csv = dir.filePath(QStringLiteral("asked.csv"));
    saveDialog.answer = csv;
    window->bvlClear_Action();
    EXPECT_EQ(window->GetRecordCount(), 0);
    EXPECT_EQ(readFile(csv).count(QStringLiteral(";1234.5;V=;AUTO\n")), 3);
    EXPECT_EQ(messages.asked.size(), 2u);

    record(2);
    messages.saveChoice = SaveChoice::Discard;
    window->bvlClear_Action();
    EXPECT_EQ(window->GetRecordCount(), 0);
}

// Saying No to the exit question leaves the recording, its interval timer and the display timer
// running. Closing the window asks again, and Yes quits and stops the interval timer.
TEST_F(RecordingGuards, ExitWhileRecordingAsksToStopAndQuit)
{
    openWithSettings("");
    window->show();
    receive(meterFrameBytes(countDigits(12345), 4, 1, 0, 1));
    window->UpdateUI();
    window->bvlStart_Action();
    clock.time = clock.time.addSecs(1);
    window->Timer3_Interval_Action();

    messages.answer = false;
    window->bvlExit_Action();
    // Two samples: the one taken by start plus one interval call.
    const QString question = QStringLiteral("A recording of 2 samples is running. Stop the recording and quit?");
    ASSERT_EQ(messages.asked, std::vector<QString>{question});
    EXPECT_EQ(quits, 0);
    EXPECT_TRUE(window->state().Record);
    EXPECT_TRUE(window->controls().Timer3_Interval->isActive());
    EXPECT_TRUE(window->controls().Timer1_UI->isActive());

    messages.answer = true;
    window->close();
    // Two questions in all, so quitting after Yes asked nothing more.
    EXPECT_EQ(messages.asked.size(), 2u);
    EXPECT_EQ(quits, 1);
    EXPECT_FALSE(window->controls().Timer3_Interval->isActive());
}

// The recording goes on while the question is open; one that stops at its
// limit meanwhile is no longer offered back at the next start, so Yes must
// not quit without the question about its unsaved samples.
TEST_F(RecordingGuards, ARecordingThatStopsAtItsLimitDuringTheExitQuestionIsNotLost)
{
    openWithSettings("[DB]\nmaxrecords=3\n");
    window->show();
    receive(meterFrameBytes(countDigits(12345), 4, 1, 0, 1));
    window->UpdateUI();
    window->bvlStart_Action();
    clock.time = clock.time.addSecs(1);
    window->Timer3_Interval_Action();

    // While the exit question is open, a third sample arrives and stops the recording at
    // maxrecords=3. Yes must then lead to the unsaved question, whose Cancel keeps the window open
    // with all three samples.
    messages.whileAsking = [this] {
        clock.time = clock.time.addSecs(1);
        window->Timer3_Interval_Action();
    };
    messages.answer = true;
    messages.saveChoice = SaveChoice::Cancel;
    window->bvlExit_Action();
    ASSERT_FALSE(window->state().Record);
    ASSERT_EQ(messages.asked.size(), 2u);
    EXPECT_EQ(messages.asked[1], unsavedQuestion(3));
    EXPECT_EQ(quits, 0);
    EXPECT_EQ(window->GetRecordCount(), 3);
}

} // namespace
} // namespace metrolog
