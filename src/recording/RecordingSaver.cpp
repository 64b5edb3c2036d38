/*
 * Writes the recording to files the user named and later notes each written file in the recorder's
 * own journal. save() collects the absolute path of every write that returned a positive count;
 * noteSaved() writes those notes and empties the list.
 */
#include "recording/RecordingSaver.h"

#include "store/Clock.h"
#include "store/RecordExporter.h"
#include "store/Recorder.h"
#include "store/RecordingJournal.h"

#include <QFileInfo>

namespace metrolog {

RecordingSaver::RecordingSaver(Recorder &recorder, const Clock &clock) : mRecorder(recorder), mClock(clock) {}

int RecordingSaver::save(RecordExporter &exporter, const QString &file)
{
    const int written = exporter.Save(file, mRecorder.journalPath());
    // A count of zero or less leaves the recording unmarked and the path uncollected.
    if (written > 0) {
        mRecorder.markSaved();
        mWritten.append(QFileInfo(file).absoluteFilePath());
    }
    return written;
}

void RecordingSaver::noteSaved()
{
    const QString journal = mRecorder.ownJournalPath();
    for (const QString &file : std::as_const(mWritten)) {
        // Without its own journal nothing is noted, but the paths are still dropped by the clear
        // below.
        if (!journal.isEmpty()) {
            QString ignored;
            // Each note takes its own clock reading; its failure text is discarded.
            RecordingJournal::noteExport(journal, file, mClock.now(), &ignored);
        }
    }
    mWritten.clear();
}

} // namespace metrolog
