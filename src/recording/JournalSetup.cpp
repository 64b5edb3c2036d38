/*
 * Prunes the folder to the kept journals when a folder and a positive limit are given, then hands
 * the recorder the folder, the file and the version.
 */
#include "recording/JournalSetup.h"

#include "store/JournalFolder.h"
#include "store/Recorder.h"

namespace metrolog {

void setUpJournal(Recorder &recorder, const JournalPlace &place)
{
    if (!place.folder.isEmpty() && place.keepRecordings > 0)
        JournalFolder(place.folder).prune(place.keepRecordings);
    recorder.setJournalFolder(place.folder);
    recorder.setJournalFile(place.file);
    recorder.setJournalVersion(place.version);
}

} // namespace metrolog
