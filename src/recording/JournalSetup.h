#pragma once

#include <QString>

namespace metrolog {

class Recorder;

// Where a front end's recordings are journaled.
struct JournalPlace
{
    // A new journal per recording in this folder; with neither folder nor
    // file the recordings are kept in memory only.
    QString folder;
    // The next recording's journal at exactly this path instead.
    QString file;
    // The program version the journal records.
    QString version;
    // How many journals of recordings that ended stay in the folder (the
    // newest); 0 or less keeps all.
    int keepRecordings = 0;
};

// Deletes the folder's journals beyond keepRecordings and points the
// recorder at the place.
void setUpJournal(Recorder &recorder, const JournalPlace &place);

} // namespace metrolog
