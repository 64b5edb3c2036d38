/*
 * Walks the journal folder's unfinished recordings and asks the user about each. It notes Restored
 * or Declined in each journal that gets an answer, and the first recording that opens ends the
 * walk.
 */
#include "RestoreOffer.h"

#include "MessageReporter.h"

#include "store/JournalFolder.h"
#include "store/RecordingJournal.h"

namespace metrolog {

RestoreOffer::RestoreOffer(QString journalFolder, MessageReporter &messages)
    : mJournalFolder(std::move(journalFolder)), mMessages(messages)
{
}

void RestoreOffer::ask(const std::function<bool(const QString &path)> &open) const
{
    // An empty folder means recordings stay in memory, so there are no journals to offer.
    if (mJournalFolder.isEmpty())
        return;
    for (UnfinishedJournal &journal : JournalFolder(mJournalFolder).unfinished()) {
        const JournalSummary &recording = journal.summary;
        const QString question =
            QStringLiteral("The recording started %1 (%2 samples) did not end normally. Restore it?")
                .arg(recording.started.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                .arg(recording.samples);
        const bool restore = mMessages.askYesNo(question);
        // A restore that fails to open leaves its journal unnoted, so it is offered again at the
        // next start.
        if (restore && !open(recording.path))
            continue;
        // Not noted, the question would come back at every start; a failed
        // note costs only that.
        QString error;
        RecordingJournal::noteAnswer(recording.path, restore ? RestoreAnswer::Restored : RestoreAnswer::Declined,
                                     &error);
        // The journals after this one keep no answer and come up at the next start.
        if (restore)
            return;
    }
}

} // namespace metrolog
