// The main window's handling of its recording: start, stop, clear, the
// samples due and saving it to a file, opening a recording file (named at
// start, dropped on the window, or offered back after a crash), and whether
// the recording in memory may be replaced or the window closed.

#include "winMain.h"

#include "BevelButton.h"
#include "MessageReporter.h"
#include "ProgressDialog.h"
#include "RecordingDrop.h"
#include "RestoreOffer.h"
#include "SaveFileDialog.h"

#include "mqtt/MqttPublisher.h"
#include "recording/RecordingSaver.h"
#include "store/LiveStatistics.h"
#include "store/RecordExporter.h"
#include "views/ChartNavigation.h"
#include "views/winTable.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QTimer>

namespace metrolog {

// Runs work with the sample timer paused, the tables' repainting frozen and mBusy set, which makes
// drops refused. The work runs under the progress service if there is one, otherwise with an empty
// callback. Afterwards, everything is restored in reverse.
void winMain::runLong(const QString &label, const std::function<void(const ProgressCallback &)> &work)
{
    // The timer restarts afterwards only if it was running before, so a stopped timer stays
    // stopped.
    const bool ticking = mUi.Timer1_UI->isActive();
    mUi.Timer1_UI->stop();
    // QPointer entries become null if a table is deleted during the work, so the loop below skips
    // it.
    std::vector<QPointer<winTable>> tables;
    for (winTable *table : findChildren<winTable *>()) {
        table->setUpdatesEnabled(false);
        tables.emplace_back(table);
    }
    mBusy = true;
    if (mServices.progress)
        mServices.progress->run(this, label, work);
    else
        work({});
    mBusy = false;
    for (const QPointer<winTable> &table : tables) {
        if (table)
            table->setUpdatesEnabled(true);
    }
    if (ticking)
        mUi.Timer1_UI->start();
}

// Offers the recordings in the journal folder back. The one the user picks is opened through
// openRecording, and whether that succeeded goes back to RestoreOffer.
void winMain::offerUnfinishedRecording()
{
    RestoreOffer(mServices.journalFolder, *mServices.messages).ask([this](const QString &path) {
        return openRecording(path);
    });
}

// Loads a recording file in place of the one in memory, under a progress dialog. Only an accepted
// restore resets publishing, the buttons, the chart and the statistics. A refusal shows its
// message, if any, and returns false.
bool winMain::openRecording(const QString &path)
{
    // A running recording refuses the file with its own message.
    if (!state().Record && !mayReplaceRecording())
        return false;
    RecordingUpdate update;
    runLong(QStringLiteral("Opening %1 …").arg(QFileInfo(path).fileName()),
            [&](const ProgressCallback &progress) { update = mSession->restore(path, progress); });
    if (!update.accepted) {
        if (!update.message.isEmpty())
            showMessage(update.message);
        return false;
    }
    forgetPublishedRecording();
    applyRecordingControls(update.permissions);
    ResetChart(mChartState, update, reading(), store());
    mLiveStatistics->recordingChanged(update.change);
    if (!update.message.isEmpty())
        showMessage(update.message);
    return true;
}

void winMain::dragEnterEvent(QDragEnterEvent *event)
{
    // A drag is offered only for a recording file while nothing records and no long task runs.
    if (droppedRecording(*event->mimeData()) && !state().Record && !mBusy)
        event->acceptProposedAction();
}

// A drop does not check for a running recording itself. openRecording's restore refuses it with
// its own message.
void winMain::dropEvent(QDropEvent *event)
{
    const std::optional<QString> recording = droppedRecording(*event->mimeData());
    if (!recording || mBusy)
        return;
    event->acceptProposedAction();
    openRecording(*recording);
}

bool winMain::mayQuit()
{
    // A running recording's journal stays unfinished, so the next start
    // offers its samples back.
    if (state().Record) {
        if (!mServices.messages->askYesNoDefaultNo(
                QStringLiteral("A recording of %1 samples is running. Stop the recording and quit?")
                    .arg(GetRecordCount())))
            return false;
        if (state().Record)
            return true;
        // It stopped at its limit while the question was open: its journal
        // ended normally and will not be offered back, so it is unsaved.
    }
    // Reached when nothing records, or when the recording stopped during the question. Either way,
    // unsaved samples must be saved or discarded before quitting.
    return mayReplaceRecording();
}

// Returns true when the recording has no samples or nothing unsaved. Otherwise it asks. Save
// returns whether samples were written, so a cancelled file dialog keeps the recording; Discard
// allows the replacement; Cancel refuses it.
bool winMain::mayReplaceRecording()
{
    const std::int32_t samples = GetRecordCount();
    if (!recorder().unsaved() || samples <= 0)
        return true;
    const QString question =
        QStringLiteral("The recording of %1 samples has not been saved. Save it, discard it, or cancel?")
            .arg(samples);
    switch (mServices.messages->askSaveDiscardCancel(question)) {
    case SaveChoice::Save:
        return saveRecording();
    case SaveChoice::Discard:
        return true;
    case SaveChoice::Cancel:
        break;
    }
    return false;
}

// Takes one sample on each tick and updates the statistics, the publisher and the chart. The
// buttons are refreshed too, since an update may change what they allow, as when the recording
// stops at its limit.
void winMain::Timer3_Interval_Action()
{
    const RecordingUpdate update = mSession->takeSample();
    mLiveStatistics->update();
    mPublisher->recordingGrew();
    FollowNewest(mChartState, GetRecordCount());
    applyRecordingControls(update.permissions);
    if (!update.message.isEmpty())
        showMessage(update.message);
}

void winMain::applyRecordingControls(const RecordingPermissions &permissions)
{
    mUi.bvlStart->setEnabled(permissions.mayStart);
    mUi.bvlClear->setEnabled(permissions.mayClearAndSave);
    mUi.bvlSave->setEnabled(permissions.mayClearAndSave);
    mUi.txtInterval->setReadOnly(!permissions.intervalEditable);
}

void winMain::bvlStart_Action()
{
    // The save-or-discard question is asked only when a start would be allowed, so a refused start
    // never prompts for it.
    if (mSession->mayStart() && !mayReplaceRecording())
        return;
    // The journal device is set before the session starts, so the new recording's journal names
    // the serial port.
    recorder().setJournalDevice(SerialPortName);
    const RecordingUpdate update = mSession->start();
    if (!update.accepted) {
        if (!update.message.isEmpty())
            showMessage(update.message);
        return;
    }
    // Does nothing while the publisher is off. Otherwise the new recording replaces whatever was
    // published before.
    publishRecording();
    applyRecordingControls(update.permissions);
    ResetChart(mChartState, update, reading(), store());
    mLiveStatistics->recordingChanged(update.change);
    if (!update.message.isEmpty())
        showMessage(update.message);
}

void winMain::bvlStop_Action()
{
    // Stopping adds no samples, but the publisher is still told the recording grew.
    const RecordingUpdate update = mSession->stop();
    mPublisher->recordingGrew();
    applyRecordingControls(update.permissions);
    if (!update.message.isEmpty())
        showMessage(update.message);
}

void winMain::bvlClear_Action()
{
    // As in openRecording, a running recording is left for the session to refuse. A stopped
    // recording with unsaved samples must be saved or discarded first.
    if (!state().Record && !mayReplaceRecording())
        return;
    const RecordingUpdate update = mSession->clear();
    if (update.accepted) {
        forgetPublishedRecording();
        applyRecordingControls(update.permissions);
        ResetChart(mChartState, update, reading(), store());
        mLiveStatistics->recordingChanged(update.change);
    }
}

void winMain::bvlSave_Action()
{
    saveRecording();
}

// Asks for a file, remembers its folder for next time, and exports under a progress dialog. It
// returns false on a cancelled file choice or a cancelled export. Otherwise it marks the recording
// saved, shows the result and returns whether any samples were written.
bool winMain::saveRecording()
{
    const std::optional<QString> file = mServices.saveDialog->chooseExportFile(this, ExportFolder);
    if (!file)
        return false;
    ExportFolder = QFileInfo(*file).absolutePath();
    int written = 0;
    runLong(QStringLiteral("Exporting to %1 …").arg(QFileInfo(*file).fileName()),
            [&](const ProgressCallback &progress) {
                mExporter->setProgress(progress);
                written = mSaver->save(*mExporter, *file);
                // The progress callback is detached once the export ends, so the exporter keeps no
                // callback into the closed dialog.
                mExporter->setProgress({});
            });
    if (written == RecordExporter::Cancelled)
        return false;
    mSaver->noteSaved();
    showMessage(RecordExporter::ResultMessage(written, *file, mExporter->errorText()));
    return written > 0;
}

void winMain::txtInterval_TextChange()
{
    // SetIntervalText returns a text only when the field should show something other than what was
    // typed. With no result, the typed text stays.
    if (const std::optional<QString> text = recorder().SetIntervalText(mUi.txtInterval->text()))
        mUi.txtInterval->setText(*text);
}

} // namespace metrolog
